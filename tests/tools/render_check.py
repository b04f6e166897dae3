#!/usr/bin/python3
"""Renders the pictures of `vesk render` with a real SVG renderer and looks at them.

usage: render_check.py VESK FIXTURE_DIR

Each case runs the tool, parses its SVG as XML, counts the drawn objects by their class, turns
the SVG into a PNG with rsvg-convert and checks that the picture is not blank. Exits 77 (a
skipped test for ctest) when rsvg-convert is missing.
"""
import math
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import unittest
import xml.etree.ElementTree as ElementTree
import zlib

SVG = "{http://www.w3.org/2000/svg}"
OBJECT_CLASSES = ("hit-circle", "slider", "spinner", "hold-note")
# The playfield's origin in the picture (the translate of its group).
PLAYFIELD_ORIGIN = (96, 120)
BACKGROUND = (0x1B, 0x1D, 0x23)

VESK = ""
FIXTURES = ""


def read_png(path):
    """(width, height, rows of RGBA tuples) of an 8-bit RGBA or RGB, non-interlaced PNG."""
    with open(path, "rb") as png:
        data = png.read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG"
    position, idat, header = 8, b"", None
    while position < len(data):
        length, kind = struct.unpack(">I4s", data[position:position + 8])
        body = data[position + 8:position + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        position += 12 + length
    width, height, depth, colour_type, _, _, interlace = header
    assert depth == 8 and colour_type in (2, 6) and interlace == 0, header
    channels = 4 if colour_type == 6 else 3
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, previous = [], bytearray(stride)
    for y in range(height):
        start = y * (stride + 1)
        kind, line = raw[start], bytearray(raw[start + 1:start + 1 + stride])
        for i in range(stride):
            left = line[i - channels] if i >= channels else 0
            up = previous[i]
            up_left = previous[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + left) & 0xFF
            elif kind == 2:
                line[i] = (line[i] + up) & 0xFF
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 0xFF
            elif kind == 4:
                p = left + up - up_left
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - up_left)
                predictor = left if pa <= pb and pa <= pc else (up if pb <= pc else up_left)
                line[i] = (line[i] + predictor) & 0xFF
        rows.append([tuple(line[x * channels:x * channels + 3]) for x in range(width)])
        previous = line
    return width, height, rows


def run_tool(*arguments):
    return subprocess.run([VESK, *arguments], capture_output=True, text=True, timeout=120)


class Picture:
    """One rendered picture: its XML tree and its pixels."""

    def __init__(self, directory, fixture, *options):
        self.svg_path = os.path.join(directory, "picture.svg")
        result = run_tool("render", os.path.join(FIXTURES, fixture), "-o", self.svg_path,
                          *options)
        assert result.returncode == 0, (result.returncode, result.stderr)
        self.tree = ElementTree.parse(self.svg_path)  # raises on malformed XML
        png_path = os.path.join(directory, "picture.png")
        subprocess.run(["rsvg-convert", self.svg_path, "-o", png_path], check=True,
                       timeout=120)
        self.width, self.height, self.rows = read_png(png_path)

    def elements(self, css_class):
        return [e for e in self.tree.iter() if css_class in e.get("class", "").split()]

    def object_count(self):
        return sum(len(self.elements(name)) for name in OBJECT_CLASSES)

    def text(self):
        return " ".join("".join(e.itertext()) for e in self.tree.iter(SVG + "text"))

    def colour_share(self):
        """Share of pixels that differ from the background, and the number of colours."""
        pixels = [p for row in self.rows for p in row]
        drawn = sum(1 for p in pixels if max(abs(a - b) for a, b in zip(p, BACKGROUND)) > 8)
        return drawn / len(pixels), len(set(pixels))

    def pixel(self, x, y):
        return self.rows[int(round(y))][int(round(x))]


def path_points(d):
    numbers = [float(n) for n in re.findall(r"-?\d+(?:\.\d+)?", d)]
    return list(zip(numbers[0::2], numbers[1::2]))


class RenderPictures(unittest.TestCase):
    def setUp(self):
        self.scratch = tempfile.TemporaryDirectory()
        self.directory = self.scratch.name

    def tearDown(self):
        self.scratch.cleanup()

    def picture(self, fixture, *options):
        return Picture(self.directory, fixture, *options)

    def assert_not_blank(self, picture, least_share):
        share, colours = picture.colour_share()
        self.assertGreater(share, least_share)
        self.assertGreater(colours, 8)

    def test_objects_of_the_window_are_drawn(self):
        cases = [  # options, circles, sliders, spinners
            ((), 3, 4, 1),  # the densest 10 seconds: 20000 to 30000 ms
            (("--from", "0", "--to", "6000"), 3, 0, 0),
            (("--from", "21500", "--to", "22500"), 1, 1, 0),  # the end is left out
            (("--from", "40000"), 2, 0, 0),
        ]
        for options, circles, sliders, spinners in cases:
            with self.subTest(options=options):
                picture = self.picture("window.qel", "--playfield", *options)
                self.assertEqual(len(picture.elements("hit-circle")), circles)
                self.assertEqual(len(picture.elements("slider")), sliders)
                self.assertEqual(len(picture.elements("spinner")), spinners)
                self.assertEqual(len(picture.elements("slider-body")), sliders)
                self.assert_not_blank(picture, 0.35)
        densest = self.picture("window.qel")
        self.assertIn("8 hit objects from 20000 to 30000 ms", densest.text())
        self.assertEqual(len(densest.elements("slider-repeat")), 1)

    def test_slider_path_ends_where_the_geometry_says(self):
        # A quarter of the circle through (64,192), (192,64) and (320,192): length 64 pi from
        # the head ends at the middle point.
        picture = self.picture("arc.qel", "--playfield")
        (body,) = picture.elements("slider-body")
        points = path_points(body.get("d"))
        self.assertEqual(points[0], (64, 192))
        self.assertLess(math.dist(points[-1], (192, 64)), 1.0)
        for point in points:
            self.assertLess(abs(math.dist(point, (192, 192)) - 128), 1.0)
        (tail,) = picture.elements("slider-tail")
        self.assertLess(math.dist((float(tail.get("cx")), float(tail.get("cy"))), (192, 64)), 1)
        # In the PNG: the body's colour halfway along the arc, background far from it.
        middle = (192 - 128 * math.cos(math.pi / 4), 192 - 128 * math.sin(math.pi / 4))
        along = picture.pixel(PLAYFIELD_ORIGIN[0] + middle[0], PLAYFIELD_ORIGIN[1] + middle[1])
        self.assertGreater(max(abs(a - b) for a, b in zip(along, BACKGROUND)), 40)
        self.assertEqual(picture.pixel(PLAYFIELD_ORIGIN[0] + 450, PLAYFIELD_ORIGIN[1] + 350),
                         (0x26, 0x2A, 0x33))  # the empty playfield

    def test_timeline_shows_density_timing_effects_and_breaks(self):
        picture = self.picture("window.qel", "--timeline")
        self.assertEqual(len(picture.elements("break")), 2)
        self.assertEqual(len(picture.elements("kiai")), 1)
        self.assertEqual(len(picture.elements("omit-barline")), 1)
        self.assertEqual(len(picture.elements("bpm")), 1)
        self.assertEqual(len(picture.elements("velocity")), 1)
        self.assertEqual(len(picture.elements("density-bar")), 11)  # 13 objects, 11 seconds
        self.assertIn("120", picture.text())  # 500 ms per beat
        self.assertIn("150", picture.text())  # 400 ms per beat
        self.assert_not_blank(picture, 0.3)

    def test_map_text_is_escaped(self):
        picture = self.picture("window.qel")
        self.assertIn("Escape & Test \u2013 Tags <b>&amp; \"quotes\" 'too' [<window>]",
                      picture.text())

    def test_bad_input_gives_a_picture_that_says_so(self):
        cases = [  # fixture, options, what the picture says
            ("empty.qel", ("--playfield",), "This map has no hit objects."),
            ("empty.qel", ("--timeline",), "Nothing to draw"),
            ("window.qel", ("--from", "100000", "--to", "200000"),
             "No hit objects in this time window."),
            ("arc.qel", ("--timeline",), "1 hit object, 1 timing point, 0 breaks, from"),
            ("absurd.qel", ("--playfield",),
             "3 hit objects from -2147483647 to -2147473647 ms"),
            ("absurd.qel", ("--playfield",), "2 outside the picture"),
            ("absurd.qel", ("--from", "-2147483000", "--to", "-2147482000"),
             "1 hit object from"),
            ("absurd.qel", ("--timeline",), "4 hit objects"),
        ]
        for fixture, options, message in cases:
            with self.subTest(fixture=fixture, options=options):
                picture = self.picture(fixture, *options)
                self.assertIn(message, picture.text())
                self.assert_not_blank(picture, 0.005)

    def test_command_line_errors(self):
        out = os.path.join(self.directory, "x.svg")
        window = os.path.join(FIXTURES, "window.qel")
        cases = [  # arguments, exit status
            (("render", window, "-o", out, "--from", "5", "--to", "5"), 2),
            (("render", window, "-o", out, "--from", "nan"), 2),
            (("render", window, "-o", out, "--timeline", "--from", "5"), 2),
            (("render", window), 2),
            (("render", os.path.join(FIXTURES, "missing.qel"), "-o", out), 3),
            (("render", window, "-o", os.path.join(self.directory, "no", "x.svg")), 6),
        ]
        for arguments, status in cases:
            with self.subTest(arguments=arguments):
                self.assertEqual(run_tool(*arguments).returncode, status)


if __name__ == "__main__":
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    if shutil.which("rsvg-convert") is None:
        print("rsvg-convert is missing (Debian package librsvg2-bin): skipped")
        sys.exit(77)
    VESK, FIXTURES = sys.argv[1], sys.argv[2]
    unittest.main(argv=[sys.argv[0]], verbosity=2)
