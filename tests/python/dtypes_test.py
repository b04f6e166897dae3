"""The NumPy dtypes mirror the C records: the layout engine.h pins, and the field order the
tool's JSON (which walks the records in C order) shows."""

import json

import numpy as np
import pytest
import vesk

from conftest import FIXTURES

# (dtype, itemsize, {field: offset}) as include/vesk/engine.h and vesk.h pin them.
LAYOUTS = [
    ("text_span", 16, {"data": 0, "length": 8}),
    ("array_slot", 16, {"data": 0, "count": 8}),
    ("breaks", 16, {"start_time": 0, "end_time": 8}),
    ("timing_points", 40, {"time": 0, "beat_length": 8, "uninherited": 32, "effects": 36}),
    ("hit_objects", 56, {"start_time": 16, "slider_index": 32, "combo_skip": 37, "hit_sample": 40}),
    ("sliders", 64, {"curve_type": 20, "pixel_length": 24, "edge_sets": 48}),
    ("slider_segments", 20, {"degree": 4, "has_degree": 8, "first_point": 12}),
    ("slider_points", 8, {"x": 0, "y": 4}),
    ("combo_colours", 4, {}),
    ("velocity_presets", 8, {}),
    ("slider_timing", 48, {"start_time": 0, "velocity_multiplier": 40}),
    ("summary", 56, {"first_object_time": 0, "bpm_main": 48}),
    ("diagnostics", 32, {"line": 0, "offset": 8, "length": 16, "section": 24, "reason": 28}),
    (
        "record",
        560,
        {
            "audio_filename": 8,
            "stack_leniency": 48,
            "mode": 56,
            "samples_match_playback_rate": 65,
            "countdown_offset": 68,
            "overlay_position": 72,
            "bookmarks": 104,
            "distance_spacing": 120,
            "timeline_zoom": 136,
            "title": 144,
            "tags": 256,
            "beatmap_id": 272,
            "hp_drain_rate": 288,
            "approach_rate": 312,
            "background_file": 336,
            "breaks": 368,
            "hit_objects": 416,
            "velocity_presets": 480,
            "reserved": 496,
            "fast_path_hit_object_count": 544,
            "ignored_event_count": 556,
        },
    ),
]


@pytest.mark.parametrize("name, itemsize, offsets", LAYOUTS, ids=[row[0] for row in LAYOUTS])
def test_dtype_matches_the_c_layout(name, itemsize, offsets):
    dtype = vesk.dtypes[name]
    assert dtype.itemsize == itemsize
    for field, offset in offsets.items():
        assert dtype.fields[field][1] == offset, field


def test_fields_cover_each_element_without_overlap():
    for name, dtype in vesk.dtypes.items():
        if dtype.names is None:
            continue
        spans = sorted((offset, offset + field.itemsize) for field, offset in dtype.fields.values())
        for (_, end), (start, _) in zip(spans, spans[1:]):
            assert end <= start, name
        assert spans[-1][1] <= dtype.itemsize, name


def test_fields_are_the_records_fields_in_c_order():
    records = [json.loads(p.read_text())["record"] for p in sorted(FIXTURES.glob("*.json"))]
    names = [n for n in vesk.dtypes["record"].names if n != "reserved"]
    checked = set()
    for record in records:
        assert names == list(record)
        for array in vesk.ARRAYS:
            if record[array] and isinstance(record[array][0], dict):
                assert list(vesk.dtypes[array].names) == list(record[array][0]), array
                checked.add(array)
    assert checked == {
        "breaks",
        "timing_points",
        "hit_objects",
        "sliders",
        "slider_segments",
        "slider_points",
    }


def test_member_types():
    hit_object = vesk.dtypes["hit_objects"]
    assert [hit_object[f].str for f in ("x", "type", "start_time", "slider_index", "combo_skip")] == [
        "<f4",
        "<u4",
        "<f8",
        "<i4",
        "|u1",
    ]
    assert hit_object["new_combo"] == np.bool_
    assert vesk.dtypes["record"]["beatmap_id"].str == "<i8"
    assert vesk.dtypes["record"]["reserved"].shape == (48,)
