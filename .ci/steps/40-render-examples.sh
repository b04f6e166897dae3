#!/usr/bin/env bash
# The README's pictures of the bundled example are what the tool draws today: redraws them with
# the build of scripts/test and compares them with the committed ones.
set -euo pipefail
cd "$(dirname "$0")/../.."

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
scripts/render-examples build "$work"
for picture in sample-playfield.svg sample-timeline.svg; do
  if ! cmp -s "$work/$picture" "docs/$picture"; then
    echo "docs/$picture is out of date: run scripts/render-examples and commit the result" >&2
    exit 1
  fi
  rsvg-convert "docs/$picture" -o "$work/${picture%.svg}.png"
done
echo "example pictures up to date"
