#!/usr/bin/env python3
"""The Python binding against libvesk's C parse, on the same generated corpus.

    cmake --build build -j2 --target vesk_python_extension parse_files_timing generate_corpus vesk
    PYTHONPATH=build/python /usr/bin/python3 bench/python_bench.py [CORPUS_DIR]

Without a directory it generates the default corpus (about 50 MB) in a temporary one. Each
measurement is wall time, the best of --repetitions rounds; the rounds visit the measurements
in turn, so that a burst of load on a shared machine hits them alike. The baseline is libvesk's
vesk_parse_file timed from C on one thread (bench/parse_files_timing.c), and the same function
called from this interpreter without the binding (ctypes: same process, same heap); the
binding's overhead is vesk.parse(path) on each file over each, in wall time and in CPU time (all threads of the
process; less disturbed by other jobs on a shared machine). The tool's single-worker throughput
(`vesk check -j 1`, its own figure, wall time only) is shown for reference.
"""

import argparse
import ctypes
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
    """Wall time and the process's CPU time (all its threads) of one run."""
    start, start_cpu = time.perf_counter(), time.process_time()
    run()
    return time.perf_counter() - start, time.process_time() - start_cpu


def c_parse_seconds(program, paths):
    # Best of three passes in one process, so that its heap is as warm as the interpreter's.
    done = subprocess.run([program, "--repetitions", "3", *paths], capture_output=True, check=True)
    figures = json.loads(done.stdout)
    return figures["seconds"], figures["cpu_seconds"]


def tool_seconds(tool, paths, total):
    done = subprocess.run(
        [tool, "check", "--json", "--no-progress", "-j", "1", *paths], capture_output=True
    )
    return total / 1e6 / json.loads(done.stdout)["megabytes_per_second"], float("nan")


class DirectParse:
    """libvesk's vesk_parse_file called from this interpreter without the binding (ctypes), so
    that the comparison with vesk.parse shares the process, its heap and its caches."""

    def __init__(self, library):
        self.lib = ctypes.CDLL(library)
        self.lib.vesk_parse_file.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_uint64,
                                             ctypes.POINTER(ctypes.c_void_p), ctypes.c_void_p]
        self.lib.vesk_beatmap_free.argtypes = [ctypes.c_void_p]
        self.error = ctypes.create_string_buffer(4 + 1024)  # VeskError
        self.engine = ctypes.c_void_p()
        if self.lib.vesk_engine_open(None, ctypes.byref(self.engine), self.error) != 0:
            message = self.error.raw[4:].split(b"\0")[0].decode()
            sys.exit(f"cannot open an engine: {message}")

    def parse_each(self, paths):
        beatmap = ctypes.c_void_p()
        for path in paths:
            status = self.lib.vesk_parse_file(self.engine, path, vesk._vesk.SECTION_ALL,
                                              ctypes.byref(beatmap), self.error)
            if status != 0:
                sys.exit(f"cannot parse {path!r}")
            self.lib.vesk_beatmap_free(beatmap)


def parse_each(sources):
    for source in sources:
        vesk.parse(source)


def measurements(paths, contents, arguments, total):
    """(label, function returning seconds), the baseline first."""
    direct = DirectParse(arguments.libvesk)
    encoded = [os.fsencode(p) for p in paths]
    return [
        ("libvesk from C: vesk_parse_file, each file", lambda: c_parse_seconds(arguments.c_program, paths)),
        ("libvesk from this process (ctypes), each file", lambda: timed(lambda: direct.parse_each(encoded))),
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
    wall = [float("inf")] * len(rows)
    cpu = [float("inf")] * len(rows)
    for _ in range(arguments.repetitions):
        for i, (_, measure) in enumerate(rows):
            seconds, cpu_seconds = measure()
            wall[i] = min(wall[i], seconds)
            cpu[i] = cpu_seconds if cpu_seconds != cpu_seconds else min(cpu[i], cpu_seconds)

    objects = sum(len(vesk.parse(p).hit_objects) for p in paths)
    print(f"corpus: {len(paths)} files, {total / 1e6:.1f} MB, {objects} hit objects; "
          f"engine {vesk.engine_info()['name']}; best of {arguments.repetitions} rounds")
    print(f"| {'Measurement':52} | wall s | MB/s | x C | CPU s | x C |")
    print(f"|{'-' * 54}|-------:|-----:|----:|------:|----:|")
    for (label, _), seconds, cpu_seconds in zip(rows, wall, cpu):
        cpu_columns = "    - |   -"
        if cpu_seconds == cpu_seconds:  # the tool reports no CPU time
            cpu_columns = f"{cpu_seconds:5.3f} | {cpu_seconds / cpu[0]:3.2f}"
        print(
            f"| {label:52} | {seconds:6.3f} | {total / 1e6 / seconds:4.0f} | "
            f"{seconds / wall[0]:3.2f} | {cpu_columns} |"
        )
    for baseline, name in ((0, "the C program"), (1, "libvesk called directly in this process")):
        print(f"binding overhead, vesk.parse(path) over {name}: "
              f"{(wall[3] / wall[baseline] - 1) * 100:+.1f}% wall, "
              f"{(cpu[3] / cpu[baseline] - 1) * 100:+.1f}% CPU")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("corpus", nargs="?", help="directory of .qel files (default: generate)")
    parser.add_argument("--megabytes", type=float, default=50, help="size of a generated corpus")
    parser.add_argument("--repetitions", type=int, default=10)
    parser.add_argument("--tool", default=str(BUILD / "tools" / "vesk"))
    parser.add_argument("--c-program", default=str(BUILD / "bench" / "parse_files_timing"))
    parser.add_argument("--generator", default=str(BUILD / "bench" / "generate_corpus"))
    parser.add_argument("--libvesk", default=str(BUILD / "libvesk.so.1"))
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
