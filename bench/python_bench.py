#!/usr/bin/env python3
"""The Python binding against the C parse, on the same generated corpus.

    cmake --build build -j2 --target vesk vesk_python_extension generate_corpus
    PYTHONPATH=build/python /usr/bin/python3 bench/python_bench.py

Measures, best of --repetitions runs, wall time: the C tool's single-worker throughput
(`vesk check --json -j 1`, which reads and parses every file), vesk.parse on each path, on each
file's bytes already in memory, parse_many on 1 and 2 threads, and the time from the paths to
one pandas DataFrame of all hit objects. The binding's overhead is the Python per-file parse
time over the C tool's.
"""

import argparse
import json
import os
import pathlib
import subprocess
import sys
import tempfile
import time

import vesk

BUILD = pathlib.Path(__file__).resolve().parents[1] / "build"


def best_time(run, repetitions):
    times = []
    for _ in range(repetitions):
        start = time.perf_counter()
        run()
        times.append(time.perf_counter() - start)
    return min(times)


def tool_seconds(tool, paths, repetitions):
    """Seconds the tool's single worker takes over the files (its own figure of MB/s, which
    counts the same bytes)."""
    total = sum(os.path.getsize(p) for p in paths)
    best = float("inf")
    for _ in range(repetitions):
        done = subprocess.run(
            [tool, "check", "--json", "--no-progress", "-j", "1", *paths],
            capture_output=True,
            check=False,
        )
        summary = json.loads(done.stdout)
        best = min(best, total / 1e6 / summary["megabytes_per_second"])
    return best


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("corpus", nargs="?", help="directory of .qel files (default: generate)")
    parser.add_argument("--megabytes", type=float, default=50, help="size of a generated corpus")
    parser.add_argument("--tool", default=str(BUILD / "tools" / "vesk"))
    parser.add_argument("--generator", default=str(BUILD / "bench" / "generate_corpus"))
    parser.add_argument("--repetitions", type=int, default=5)
    arguments = parser.parse_args()

    with tempfile.TemporaryDirectory() as scratch:
        directory = arguments.corpus
        if directory is None:
            directory = scratch
            megabytes = str(arguments.megabytes)
            subprocess.run([arguments.generator, directory, "--megabytes", megabytes], check=True)
        paths = sorted(str(p) for p in pathlib.Path(directory).rglob("*.qel"))
        run(paths, arguments)


def run(paths, arguments):
    total = sum(os.path.getsize(p) for p in paths)
    contents = [pathlib.Path(p).read_bytes() for p in paths]
    repetitions = arguments.repetitions
    vesk.parse(paths[0])  # loads the engine

    rows = [("C tool, vesk check -j 1", tool_seconds(arguments.tool, paths, repetitions))]
    rows.append(("vesk.parse(path), each file", best_time(lambda: [vesk.parse(p) for p in paths], repetitions)))
    rows.append(("vesk.parse(bytes), each file", best_time(lambda: [vesk.parse(c) for c in contents], repetitions)))
    for threads in (1, 2):
        seconds = best_time(lambda: vesk.parse_many(paths, threads=threads), repetitions)
        rows.append((f"vesk.parse_many(threads={threads})", seconds))
    seconds = best_time(
        lambda: vesk.frames(paths, threads=1, tables=["hit_objects"])["hit_objects"], repetitions
    )
    rows.append(("paths to one DataFrame of hit objects (1 thread)", seconds))
    seconds = best_time(
        lambda: vesk.frames(paths, threads=2, tables=["hit_objects"])["hit_objects"], repetitions
    )
    rows.append(("paths to one DataFrame of hit objects (2 threads)", seconds))

    c_seconds = rows[0][1]
    print(f"corpus: {len(paths)} files, {total / 1e6:.1f} MB; engine {vesk.engine_info()['name']}")
    print(f"{'what':52} {'seconds':>8} {'MB/s':>8} {'vs C':>7}")
    for what, seconds in rows:
        print(f"{what:52} {seconds:8.3f} {total / 1e6 / seconds:8.0f} {seconds / c_seconds:7.2f}")
    overhead = rows[1][1] / c_seconds - 1
    print(f"binding overhead on whole files (parse(path) vs C tool): {overhead * 100:+.1f}%")
    return 0


if __name__ == "__main__":
    sys.exit(main())
