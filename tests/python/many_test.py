"""parse_many and frames: results in order, failures in place, threads that change nothing but
the time, and pandas frames that hold what the arrays hold."""

import numpy as np
import pandas as pd
import pytest
import vesk

from conftest import SAMPLE, snapshot


def test_results_in_order_with_failures_in_place(corpus, tmp_path):
    paths = list(corpus)
    paths.insert(3, str(tmp_path / "missing.qel"))
    paths.insert(7, str(tmp_path))
    results = vesk.parse_many(paths, threads=2)
    assert [r.file if r else r.path for r in results] == paths
    assert isinstance(results[3].error, FileNotFoundError)
    assert isinstance(results[7].error, IsADirectoryError)
    assert not results[3] and not results[7]
    with pytest.raises(FileNotFoundError):
        results[3].raise_error()
    assert all(results[i] for i in range(len(paths)) if i not in (3, 7))


def test_threads_give_the_same_results(corpus):
    one = [snapshot(b) for b in vesk.parse_many(corpus, threads=1)]
    alone = [snapshot(vesk.parse(path)) for path in corpus]
    assert one == alone
    for threads in (2, 3, 64):
        assert [snapshot(b) for b in vesk.parse_many(corpus, threads=threads)] == one
    assert vesk.parse_many([]) == []
    with pytest.raises(ValueError):
        vesk.parse_many(corpus, threads=0)


def test_frames_hold_the_arrays(corpus):
    tables = vesk.frames(corpus, threads=2)
    beatmaps = vesk.parse_many(corpus)
    assert set(tables) == set(vesk.TABLES)
    settings = tables["settings"]
    assert list(settings["file"]) == corpus
    assert list(settings["title"]) == [b.title for b in beatmaps]
    for name in vesk.ARRAYS:
        frame = tables[name]
        arrays = [getattr(b, name) for b in beatmaps]
        assert list(settings[f"{name}_count"]) == [len(a) for a in arrays]
        assert len(frame) == sum(len(a) for a in arrays)
        files = np.repeat(corpus, [len(a) for a in arrays])
        assert list(frame["file"]) == list(files)
    hit_objects = np.concatenate([b.hit_objects for b in beatmaps])
    for field in ("x", "y", "type", "start_time", "end_time", "slider_index", "combo_skip"):
        np.testing.assert_array_equal(tables["hit_objects"][field].to_numpy(), hit_objects[field])
        assert tables["hit_objects"][field].dtype == hit_objects.dtype[field]
    samples = sum((b.texts(b.hit_objects["hit_sample"]) for b in beatmaps), [])
    assert list(tables["hit_objects"]["hit_sample"]) == samples
    sliders = tables["sliders"]
    assert set(sliders["curve_type"]) <= {"B", "C", "L", "P"}
    timing = np.concatenate([b.slider_timing for b in beatmaps])
    np.testing.assert_array_equal(sliders["duration"].to_numpy(), timing["duration"])


def test_one_beatmaps_frames():
    beatmap = vesk.parse(SAMPLE)
    tables = beatmap.to_frames()
    settings = tables["settings"]
    assert len(settings) == 1 and "file" not in settings
    for name in vesk.SCALAR_FIELDS + vesk.TEXT_FIELDS + vesk.SUMMARY_FIELDS:
        expected = getattr(beatmap, name)
        assert settings[name][0] == expected or (pd.isna(expected) and pd.isna(settings[name][0]))
    segments = tables["slider_segments"]
    assert str(segments["degree"].dtype) == "UInt32"
    assert isinstance(tables["combo_colours"], pd.DataFrame)
    assert list(tables["combo_colours"]["colour"]) == list(beatmap.combo_colours)


def test_frames_errors_argument(tmp_path):
    missing = str(tmp_path / "missing.qel")
    with pytest.raises(FileNotFoundError):
        vesk.frames([SAMPLE, missing])
    tables = vesk.frames([SAMPLE, missing], errors="skip")
    assert list(tables["settings"]["file"]) == [str(SAMPLE)]
