"""The arrays are views of libvesk's result, not copies, and they keep it alive: a Beatmap or
one of its arrays outlives the source and the Beatmap itself; nothing leaks."""

import gc

import numpy as np
import vesk

from conftest import SAMPLE


def address(array):
    return array.__array_interface__["data"][0]


def test_arrays_view_the_results_memory():
    beatmap = vesk.parse(SAMPLE)
    record = beatmap._parsed.record
    for name in vesk.ARRAYS:
        array = getattr(beatmap, name)
        assert not array.flags.owndata and not array.flags.writeable, name
        if len(array):
            assert address(array) == int(record[name]["data"]), name
            assert int(record[name]["count"]) == len(array), name
    # Texts inside the arrays point into the result's own copy of the input.
    start, size = address(beatmap.input), beatmap.size
    samples = beatmap.hit_objects["hit_sample"]
    present = samples["length"] > 0
    assert present.any()
    assert np.all(samples["data"][present] >= start)
    assert np.all(samples["data"][present] + samples["length"][present] <= start + size)


def test_results_outlive_their_source_and_their_beatmap():
    source = bytearray(SAMPLE.read_bytes())
    beatmap = vesk.parse(source)
    expected_title = beatmap.title
    expected_times = beatmap.hit_objects["start_time"].copy()
    source[:] = b"\0" * len(source)
    del source
    gc.collect()
    assert beatmap.title == expected_title
    np.testing.assert_array_equal(beatmap.hit_objects["start_time"], expected_times)

    hit_objects, samples = beatmap.hit_objects, beatmap.hit_objects["hit_sample"]
    texts = beatmap.texts(samples)
    del beatmap
    gc.collect()
    np.testing.assert_array_equal(hit_objects["start_time"], expected_times)
    assert texts[0] == "0:0:0:0:"


def resident_bytes():
    with open("/proc/self/statm") as statm:
        pages = int(statm.read().split()[1])
    import os

    return pages * os.sysconf("SC_PAGE_SIZE")


def exercise(data, missing):
    beatmap = vesk.parse(data)
    beatmap.hit_objects["start_time"].sum()
    beatmap.texts(beatmap.hit_objects["hit_sample"])
    _ = beatmap.title, beatmap.raw.tags, beatmap.summary, beatmap.slider_timing
    try:
        vesk.parse(missing)
    except FileNotFoundError:
        pass


def test_ten_thousand_parses_leave_memory_flat(tmp_path):
    data = SAMPLE.read_bytes()
    missing = str(tmp_path / "missing.qel")
    for _ in range(1000):
        exercise(data, missing)
    gc.collect()
    before = resident_bytes()
    for _ in range(10_000):
        exercise(data, missing)
    gc.collect()
    grown = resident_bytes() - before
    # One leaked result per parse would be over 10 MB (the input copy and eight arrays).
    assert grown < 2 * 1024 * 1024, f"resident memory grew by {grown} bytes"
