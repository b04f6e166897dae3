"""Shared fixtures of the Python package's tests. CTest runs them with PYTHONPATH at the build
tree's python/ directory and the paths of the built tools in VESK_TOOL and
VESK_GENERATE_CORPUS; a test that needs a tool the build left out skips."""

import json
import os
import pathlib
import subprocess

import pytest
import vesk

SOURCE_DIR = pathlib.Path(__file__).resolve().parents[2]
FIXTURES = SOURCE_DIR / "tests" / "tools" / "fixtures"
SAMPLE = SOURCE_DIR / "examples" / "sample.qel"
CLUSTER_TIMEOUT = 120  # seconds for any one step of a cluster test; the whole test takes a few


def snapshot(beatmap):
    """Everything a parse gave, as comparable values (spans as text, not addresses)."""
    arrays = {}
    for name in vesk.ARRAYS:
        array = getattr(beatmap, name)
        if array.dtype.names is None:
            arrays[name] = array.tobytes()
            continue
        for field in array.dtype.names:
            column = array[field]
            if column.dtype == vesk.dtypes["text_span"]:
                arrays[f"{name}.{field}"] = beatmap.texts(column)
            else:
                arrays[f"{name}.{field}"] = column.tobytes()
    settings = {name: getattr(beatmap, name) for name in vesk.SCALAR_FIELDS + vesk.TEXT_FIELDS}
    return beatmap.file, settings, arrays, beatmap.slider_timing.tobytes(), repr(beatmap.summary)


def built_tool(variable):
    path = os.environ.get(variable)
    if not path:
        pytest.skip(f"{variable} not set: the build left that program out")
    return path


@pytest.fixture(scope="session")
def vesk_tool():
    """Runs the vesk tool and returns its standard output."""
    tool = built_tool("VESK_TOOL")

    def run(*args, check=True):
        done = subprocess.run([tool, *map(str, args)], capture_output=True, timeout=120)
        if check and done.returncode not in (0, 1):
            raise AssertionError(f"vesk {' '.join(map(str, args))}: {done.stderr.decode()}")
        return done.stdout

    return run


@pytest.fixture(scope="session")
def inspect_records(vesk_tool):
    """The tool's JSON record of each file, by path."""

    def records(paths):
        lines = vesk_tool("inspect", "--compact", *paths).splitlines()
        documents = [json.loads(line) for line in lines]
        return {document["file"]: document["record"] for document in documents}

    return records


@pytest.fixture(scope="session")
def corpus(tmp_path_factory):
    """A small generated corpus: a few files of every kind, about 2 MB."""
    generator = built_tool("VESK_GENERATE_CORPUS")
    directory = tmp_path_factory.mktemp("corpus")
    subprocess.run(
        [generator, directory, "--kinds", "--count", "4", "--scale", "0.2"],
        check=True,
        capture_output=True,
        timeout=120,
    )
    paths = sorted(str(p) for p in directory.glob("*.qel"))
    assert paths
    return paths


@pytest.fixture(scope="session")
def fixture_paths():
    paths = sorted(str(p) for p in FIXTURES.glob("*.qel")) + [str(SAMPLE)]
    assert len(paths) > 1
    return paths


@pytest.fixture(scope="module")
def local_cluster():
    """Two worker processes of one thread each, the scheduler and every worker on the loopback
    interface only, no dashboards; both workers are up when a test gets it. No client stays
    connected: a test makes its own."""
    import distributed  # here, so that only the suites that start a cluster pay for the import

    with distributed.LocalCluster(
        n_workers=2,
        processes=True,
        threads_per_worker=1,
        host="127.0.0.1",
        scheduler_port=0,
        dashboard_address=None,
        worker_dashboard_address=None,
        timeout=CLUSTER_TIMEOUT,
    ) as cluster:
        with distributed.Client(cluster, timeout=CLUSTER_TIMEOUT) as client:
            client.wait_for_workers(2, timeout=CLUSTER_TIMEOUT)
            addresses = [cluster.scheduler_address, *client.scheduler_info()["workers"]]
        assert all(a.startswith("tcp://127.0.0.1:") for a in addresses), addresses
        yield cluster
