"""vesk.parse against the tool's JSON of the same files (both on the engine's C API): every
setting, every counter and every field of every array."""

import json
import math

import numpy as np
import pytest
import vesk

from conftest import FIXTURES, SAMPLE, snapshot

SPECIAL_NUMBERS = {"NaN": math.nan, "Infinity": math.inf, "-Infinity": -math.inf}


def number(value):
    return SPECIAL_NUMBERS.get(value, value) if isinstance(value, str) else value


def assert_same(actual, expected, what):
    if isinstance(expected, float) or isinstance(actual, float):
        assert actual == pytest.approx(number(expected), nan_ok=True, rel=0, abs=0), what
    else:
        assert actual == expected, what


def assert_column(beatmap, array, field, expected, what):
    column = array[field]
    if column.dtype == vesk.dtypes["text_span"]:
        assert beatmap.texts(column) == expected, what
    elif field == "curve_type":
        assert [chr(letter) for letter in column] == expected, what
    elif field == "degree":
        defined = array["has_degree"]
        assert [d if h else None for d, h in zip(column.tolist(), defined)] == expected, what
    else:
        want = np.array([number(value) for value in expected], dtype=column.dtype)
        np.testing.assert_array_equal(column, want, err_msg=what)


# What libvesk presets, as an empty input shows it (nothing is read from it).
DEFAULTS = vesk.parse(b"")


def assert_setting(beatmap, name, expected):
    """A setting equals the tool's. A tool that presets zeros rather than libvesk's customary
    defaults shows a field the file does not set as zero, where libvesk has its default."""
    actual = getattr(beatmap, name)
    if expected in (0, False, "") and actual != expected:
        expected = getattr(DEFAULTS, name)
    assert_same(actual, expected, f"{beatmap.file}: {name}")


def assert_matches_tool(beatmap, record):
    for name in vesk.SCALAR_FIELDS + vesk.TEXT_FIELDS:
        assert_setting(beatmap, name, record[name])
    for name in vesk.ARRAYS:
        array, expected = getattr(beatmap, name), record[name]
        what = f"{beatmap.file}: {name}"
        assert len(array) == len(expected), what
        if array.dtype.names is None:
            want = np.array([number(value) for value in expected], dtype=array.dtype)
            np.testing.assert_array_equal(array, want, err_msg=what)
            continue
        for field in array.dtype.names:
            values = [element[field] for element in expected]
            if name == "hit_objects" and field == "end_time":
                assert_end_times(beatmap, values, what)
                continue
            assert_column(beatmap, array, field, values, f"{what}.{field}")


def assert_end_times(beatmap, expected, what):
    """Sliders end where libvesk's derived timing says; every other object as the engine read."""
    objects = beatmap.hit_objects
    sliders = objects["slider_index"] >= 0
    derived = beatmap.slider_timing["end_time"][objects["slider_index"][sliders]]
    np.testing.assert_array_equal(objects["end_time"][sliders], derived, err_msg=what)
    read = np.array([number(v) for v in expected])[~sliders]
    np.testing.assert_array_equal(objects["end_time"][~sliders], read, err_msg=what)


def test_fixtures_match_the_tool(fixture_paths, inspect_records):
    records = inspect_records(fixture_paths)
    for path in fixture_paths:
        assert_matches_tool(vesk.parse(path), records[path])


def test_generated_corpus_matches_the_tool(corpus, inspect_records):
    records = inspect_records(corpus)
    for beatmap in vesk.parse_many(corpus):
        assert_matches_tool(beatmap, records[beatmap.file])


def test_derived_values_match_the_tool(fixture_paths, corpus, vesk_tool):
    """The tool's "summary" and "slider_timing" are libvesk's derived values, as Python has them."""
    out = vesk_tool("inspect", "--compact", *fixture_paths, *corpus)
    for document in map(json.loads, out.splitlines()):
        beatmap = vesk.parse(document["file"])
        for name, value in document["summary"].items():
            assert_same(getattr(beatmap, name), value, f"{beatmap.file}: {name}")
        timing, expected = beatmap.slider_timing, document["slider_timing"]
        assert len(timing) == len(expected), beatmap.file
        for field in timing.dtype.names:
            want = np.array([number(element[field]) for element in expected])
            np.testing.assert_array_equal(timing[field], want, err_msg=f"{beatmap.file}: {field}")


@pytest.mark.parametrize(
    "sections, tool_sections",
    [
        (["General", "HitObjects"], "General,HitObjects"),
        ("timingpoints", "TimingPoints"),
        (("Metadata", "Events", "Colours"), "Metadata,Events,Colours"),
    ],
)
def test_sections_match_the_tool(fixture_paths, vesk_tool, sections, tool_sections):
    import json

    for path in fixture_paths:
        out = vesk_tool("inspect", "--compact", "--sections", tool_sections, path)
        assert_matches_tool(vesk.parse(path, sections=sections), json.loads(out)["record"])


def test_a_buffer_parses_like_its_file(fixture_paths):
    for path in fixture_paths:
        from_file = vesk.parse(path)
        data = open(path, "rb").read()
        for source in (data, bytearray(data), memoryview(data), np.frombuffer(data, np.uint8)):
            from_buffer = vesk.parse(source)
            assert from_buffer.file is None
            assert from_buffer.title == from_file.title
            for name in vesk.ARRAYS:
                a, b = getattr(from_file, name), getattr(from_buffer, name)
                assert len(a) == len(b)
                for field in a.dtype.names or ():
                    if a.dtype[field] != vesk.dtypes["text_span"]:
                        assert a[field].tobytes() == b[field].tobytes(), f"{name}.{field}"


def test_path_like_sources_and_unknown_sections(tmp_path):
    import pathlib

    beatmap = vesk.parse(pathlib.Path(SAMPLE))
    assert beatmap.file == str(SAMPLE)
    assert beatmap.sections == (
        "General",
        "Editor",
        "Metadata",
        "Difficulty",
        "Events",
        "TimingPoints",
        "Colours",
        "HitObjects",
    )
    with pytest.raises(ValueError, match="unknown section 'Hitobject'"):
        vesk.parse(SAMPLE, sections=["Hitobject"])


# Bytes of a Title line and what the tool writes for them: each maximal invalid UTF-8 sequence
# is one U+FFFD.
TEXT_CASES = {
    "valid": "caf\u00e9 \u591c \U0001f3b5".encode(),
    "lone_continuation": b"a\x80b",
    "overlong_two_bytes": b"\xc0\xafz",
    "overlong_three_bytes": b"\xe0\x80\xafz",
    "surrogate": b"\xed\xa0\x80z",
    "truncated_four_bytes": b"\xf0\x90\x80z",
    "truncated_at_end": b"z\xe2\x82",
    "above_unicode": b"\xf4\x90\x80\x80z",
    "never_valid": b"\xf5\xff\xfez",
}


def test_invalid_utf8_is_replaced_like_the_tool(tmp_path, inspect_records):
    paths = {}
    for name, title in TEXT_CASES.items():
        path = tmp_path / f"{name}.qel"
        path.write_bytes(b"qel file format v14\n[Metadata]\nTitle:" + title + b"\nVersion:x\n")
        paths[name] = str(path)
    records = inspect_records(paths.values())
    for name, path in paths.items():
        beatmap = vesk.parse(path)
        assert beatmap.title == records[path]["title"], name
        assert beatmap.raw.title == TEXT_CASES[name], name
        assert beatmap.version == "x"


def test_every_engine_parses_alike(fixture_paths, corpus):
    engines = ["avx2", "generic"]
    if "avx2" not in vesk.engine_info()["name"]:
        engines.remove("avx2")  # this processor cannot run it
    # Only the counters of which reader took a hit-object line may differ.
    path_counters = {"fast_path_hit_object_count", "slow_path_hit_object_count"}
    for path in fixture_paths + corpus:
        results = [snapshot(vesk.parse(path, engine=engine)) for engine in engines]
        for _, settings, *_ in results:
            for name in path_counters:
                del settings[name]
        assert all(result == results[0] for result in results), path
    assert [vesk.parse(SAMPLE, engine=engine).engine for engine in engines] == engines


def test_slider_paths_start_at_their_head_and_run_their_length():
    beatmap = vesk.parse(SAMPLE)
    objects, sliders = beatmap.hit_objects, beatmap.sliders
    drawn = 0
    for index in np.flatnonzero(objects["slider_index"] >= 0):
        slider = sliders[objects["slider_index"][index]]
        path = beatmap.slider_path(index)
        assert path.points.shape == (len(path.distances), 2)
        np.testing.assert_array_equal(path.points[0], [objects["x"][index], objects["y"][index]])
        assert np.all(np.diff(path.distances) > 0)
        assert path.length == path.distances[-1]
        if slider["pixel_length"] > 0:
            assert path.length == pytest.approx(slider["pixel_length"], rel=1e-9)
        assert path.repeats == slider["repeats"]
        drawn += 1
    assert drawn == len(sliders) > 0
    for not_a_slider in (0, len(objects), -1):
        with pytest.raises(ValueError, match="not a slider"):
            beatmap.slider_path(not_a_slider)


def test_diagnostics_name_the_rejected_lines():
    path = FIXTURES / "rejections.qel"
    beatmap = vesk.parse(path)
    lines = path.read_bytes().decode().splitlines()
    found = beatmap.diagnostics()
    assert len(found) == beatmap.invalid_value_count
    assert [(d.line, d.section) for d in found] == [
        (4, "General"),
        (12, "TimingPoints"),
        (16, "Colours"),
        (20, "HitObjects"),
    ]
    for diagnostic in found:
        assert diagnostic.text == lines[diagnostic.line - 1]
        assert diagnostic.reason in {"bad number", "bad value", "out of range", "bad shape"}
    with_events = beatmap.diagnostics(include_ignored_events=True)
    events = [d for d in with_events if d.reason == "unknown event"]
    assert len(events) == beatmap.ignored_event_count
    assert all(d.section == "Events" for d in events)
