#!/usr/bin/env bash
# The installed tool: its manual page and bash completion are there and agree with its options,
# and the tool, the manual, the CMake packages and every pkg-config file report one version.
# Usage: tool_install_test.sh BUILD_DIR (everything built).
set -euo pipefail
build=$1
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
prefix="$work/prefix"
cmake --install "$build" --prefix "$prefix" >/dev/null

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

man="$prefix/share/man/man1/vesk.1"
completion="$prefix/share/bash-completion/completions/vesk"
[ -f "$man" ] || fail "no manual page at $man"
[ -f "$completion" ] || fail "no bash completion at $completion"

version="$("$prefix/bin/vesk" --version)"
version="${version#vesk }"
grep -qF "\"vesk $version\"" "$man" || fail "manual page not of version $version"
for pc in "$prefix"/lib*/pkgconfig/*.pc; do
  grep -qx "Version: $version" "$pc" || fail "$pc: not version $version"
done
for package in "$prefix"/lib*/cmake/*/*-config-version.cmake; do
  grep -qF "set(PACKAGE_VERSION \"$version\")" "$package" || fail "$package: not $version"
done

if command -v groff >/dev/null; then
  warnings="$(groff -man -ww -z "$man" 2>&1)"
  [ -z "$warnings" ] || fail "manual page: $warnings"
fi

# Every long option a command's help lists is in the manual and in the completion.
for command in inspect check render; do
  for option in $("$prefix/bin/vesk" "$command" --help | grep -oE -- '--[a-z][a-z-]*' | sort -u); do
    grep -qF -- "${option//-/\\-}" "$man" || fail "manual page lacks $command $option"
    grep -qF -- "$option" "$completion" || fail "completion lacks $command $option"
  done
done

complete_words() {
  bash -c 'source "$1"; shift; COMP_WORDS=("$@"); COMP_CWORD=$((${#COMP_WORDS[@]} - 1)); _vesk
           echo "${COMPREPLY[*]}"' _ "$completion" "$@"
}
[ "$(complete_words vesk ins)" = inspect ] || fail "completion of a command"
[ "$(complete_words vesk check --json)" = "--json --json-lines" ] || fail "completion of options"
[ "$(complete_words vesk check --sections General,Hit)" = "General,HitObjects" ] ||
  fail "completion of a section list"
echo "installed tool: manual, completion and version $version agree"
