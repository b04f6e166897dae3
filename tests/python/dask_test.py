"""vesk.dask on a cluster of two worker processes on this machine (loopback only): each worker
imports vesk and parses its partitions, and the totals equal the tool's."""

import json
import os

import distributed
import pytest
import vesk
import vesk.dask
from conftest import CLUSTER_TIMEOUT as TIMEOUT


def test_globs_directories_and_bad_arguments(corpus, tmp_path):
    """On the local threads, before the cluster of the tests below starts."""
    directory = os.path.dirname(corpus[0])
    by_glob = vesk.dask.read_beatmaps(os.path.join(directory, "*.qel"), table="settings")
    by_directory = vesk.dask.read_beatmaps(directory, table="settings")
    assert sorted(by_glob.compute(scheduler="sync")["file"]) == sorted(corpus)
    assert sorted(by_directory.compute(scheduler="sync")["file"]) == sorted(corpus)
    with pytest.raises(FileNotFoundError):
        vesk.dask.read_beatmaps(str(tmp_path / "*.qel"))
    with pytest.raises(ValueError):
        vesk.dask.read_beatmaps(corpus, table="no_table")
    missing = [corpus[0], str(tmp_path / "gone.qel")]
    with pytest.raises(FileNotFoundError):
        vesk.dask.read_beatmaps(missing).compute(scheduler="sync")
    skipped = vesk.dask.read_beatmaps(missing, table="settings", errors="skip")
    assert list(skipped.compute(scheduler="sync")["file"]) == [corpus[0]]


@pytest.fixture(scope="module")
def client(local_cluster):
    with distributed.Client(local_cluster, timeout=TIMEOUT) as client:
        yield client


def compute(client, collection):
    return client.compute(collection).result(timeout=TIMEOUT)


def test_totals_equal_the_tools(client, corpus, vesk_tool, inspect_records):
    summary = json.loads(vesk_tool("check", "--json", "--no-progress", *corpus))
    timing_points = sum(len(r["timing_points"]) for r in inspect_records(corpus).values())

    settings = vesk.dask.read_beatmaps(corpus, table="settings", files_per_partition=5)
    hit_objects = vesk.dask.read_beatmaps(corpus, files_per_partition=5)
    assert settings.npartitions == (len(corpus) + 4) // 5
    settings_frame = compute(client, settings)
    hit_object_count = compute(client, hit_objects.shape[0])
    timing_frame = compute(client, vesk.dask.read_beatmaps(corpus, "timing_points", 7))

    assert len(settings_frame) == summary["files"] == len(corpus)
    assert hit_object_count == settings_frame["hit_objects_count"].sum() == summary["hit_objects"]
    assert len(timing_frame) == timing_points
    assert settings_frame["invalid_value_count"].sum() == summary["invalid_value_count"]
    assert settings_frame["ignored_event_count"].sum() == summary["ignored_event_count"]
    assert sorted(settings_frame["file"]) == sorted(corpus)

    # The work ran in the worker processes, which loaded the engine themselves.
    engines = client.run(lambda: __import__("vesk").engine_info()["path"])
    assert len(engines) == 2 and len(set(engines.values())) == 1


def test_partitions_match_their_meta(client, corpus):
    for table in vesk.TABLES:
        frame = vesk.dask.read_beatmaps(corpus[:6], table=table, files_per_partition=4)
        computed = compute(client, frame)
        assert list(computed.columns) == list(frame._meta.columns)
        assert list(computed.dtypes) == list(frame._meta.dtypes), table
