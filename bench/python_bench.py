#!/usr/bin/env python3
"""The Python binding against libvesk's C parse, on the same generated corpus.

    cmake --build build -j2 --target vesk_python_extension parse_files_timing generate_corpus vesk
    PYTHONPATH=build/python /usr/bin/python3 bench/python_bench.py [CORPUS_DIR]

Without a directory it generates the default corpus (about 50 MB) in a temporary one. Each
measurement is wall time, the best of --repetitions rounds; the rounds visit the measurements
in turn, so that a burst of load on a shared machine hits them alike. The baseline is libvesk's
vesk_parse_file timed from C on one thread (bench/parse_files_timing.c); the binding's overhead
is vesk.parse(path) on each file over that. The tool's single-worker throughput (`vesk check -j
1`, its own figure) is shown for reference.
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


def timed(run):
    start = time.perf_counter()
    run()
    return time.perf_counter() - start


def c_parse_seconds(program, paths):
    done = subprocess.run([program, "--repetitions", "1", *paths], capture_output=True, check=True)
    return json.loads(done.stdout)["seconds"]


def tool_seconds(tool, paths, total):
    done = subprocess.run(
        [tool, "check", "--json", "--no-progress", "-j", "1", *paths], capture_output=True
    )
    return total / 1e6 / json.loads(done.stdout)["megabytes_per_second"]


def parse_each(sources):
    for source in sources:
        vesk.parse(source)


def measurements(paths, contents, arguments, total):
    """(label, function returning seconds), the baseline first."""
    return [
        ("libvesk from C: vesk_parse_file, each file", lambda: c_parse_seconds(arguments.c_program, paths)),
        ("C tool: vesk check -j 1", lambda: tool_seconds(arguments.tool, paths, total)),
        ("vesk.parse(path), each file", lambda: timed(lambda: parse_each(paths))),
        ("vesk.parse(bytes), each file", lambda: timed(lambda: parse_each(contents))),
        ("vesk.parse_many(paths, threads=1)", lambda: timed(lambda: vesk.parse_many(paths, threads=1))),
        ("vesk.parse_many(paths, threads=2)", lambda: timed(lambda: vesk.parse_many(paths, threads=2))),
        (
            "paths to a DataFrame of all hit objects, 1 thread",
            lambda: timed(lambda: vesk.frames(paths, threads=1, tables=["hit_objects"])),
        ),
        (
            "paths to a DataFrame of all hit objects, 2 threads",
            lambda: timed(lambda: vesk.frames(paths, threads=2, tables=["hit_objects"])),
        ),
    ]


def run(paths, arguments):
    total = sum(os.path.getsize(p) for p in paths)
    contents = [pathlib.Path(p).read_bytes() for p in paths]
    vesk.parse(paths[0])  # loads the engine
    rows = measurements(paths, contents, arguments, total)
    best = [float("inf")] * len(rows)
    for _ in range(arguments.repetitions):
        for i, (_, measure) in enumerate(rows):
            best[i] = min(best[i], measure())

    objects = sum(len(vesk.parse(p).hit_objects) for p in paths)
    print(f"corpus: {len(paths)} files, {total / 1e6:.1f} MB, {objects} hit objects; "
          f"engine {vesk.engine_info()['name']}; best of {arguments.repetitions} rounds")
    print(f"| {'Measurement':52} | {'seconds':>8} | {'MB/s':>6} | {'x C parse':>9} |")
    print(f"|{'-' * 54}|{'-' * 9}:|{'-' * 7}:|{'-' * 10}:|")
    for (label, _), seconds in zip(rows, best):
        print(f"| {label:52} | {seconds:8.3f} | {total / 1e6 / seconds:6.0f} | {seconds / best[0]:9.2f} |")
    print(f"binding overhead on whole files, vesk.parse(path) over the C parse: "
          f"{(best[2] / best[0] - 1) * 100:+.1f}%")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("corpus", nargs="?", help="directory of .qel files (default: generate)")
    parser.add_argument("--megabytes", type=float, default=50, help="size of a generated corpus")
    parser.add_argument("--repetitions", type=int, default=10)
    parser.add_argument("--tool", default=str(BUILD / "tools" / "vesk"))
    parser.add_argument("--c-program", default=str(BUILD / "bench" / "parse_files_timing"))
    parser.add_argument("--generator", default=str(BUILD / "bench" / "generate_corpus"))
    arguments = parser.parse_args()
    with tempfile.TemporaryDirectory() as scratch:
        directory = arguments.corpus
        if directory is None:
            directory = scratch
            megabytes = str(arguments.megabytes)
            subprocess.run(
                [arguments.generator, directory, "--megabytes", megabytes],
                check=True,
                stdout=subprocess.DEVNULL,
            )
        paths = sorted(str(p) for p in pathlib.Path(directory).rglob("*.qel"))
        if not paths:
            sys.exit(f"no .qel files in {directory}")
        run(paths, arguments)


if __name__ == "__main__":
    main()
