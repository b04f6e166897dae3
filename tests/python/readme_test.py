"""The Python examples of the README run as written, from the repository's root, against the
bundled example map; the cluster example against a two-worker LocalCluster on the loopback
interface in place of the scheduler address it names."""

import contextlib
import io
import os
import re

import pytest

from conftest import SOURCE_DIR

SCHEDULER = "tcp://scheduler:8786"


def python_section_blocks():
    readme = (SOURCE_DIR / "README.md").read_text()
    section = re.search(r"^## Python\n(.*?)(?=^## )", readme, re.M | re.S)
    assert section, "the README has no Python section"
    return re.findall(r"^```python\n(.*?)^```", section.group(1), re.M | re.S)


BLOCKS = python_section_blocks()
LOCAL = [pytest.param(b, id=f"block{i}") for i, b in enumerate(BLOCKS) if SCHEDULER not in b]
CLUSTER = [pytest.param(b, id=f"block{i}") for i, b in enumerate(BLOCKS) if SCHEDULER in b]


def run_block(code):
    output = io.StringIO()
    with contextlib.redirect_stdout(output):
        exec(compile(code, "README.md", "exec"), {"__name__": "readme"})
    return output.getvalue()


@pytest.fixture
def in_source_dir():
    before = os.getcwd()
    os.chdir(SOURCE_DIR)
    yield
    os.chdir(before)


@pytest.mark.parametrize("code", LOCAL)
def test_local_examples_run(code, in_source_dir):
    assert run_block(code).strip()


@pytest.mark.parametrize("code", CLUSTER)
def test_cluster_example_runs_against_a_local_cluster(code, in_source_dir, local_cluster):
    output = run_block(code.replace(SCHEDULER, local_cluster.scheduler_address))
    assert "Lantern Road" in output
