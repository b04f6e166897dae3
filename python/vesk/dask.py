"""Archives of beatmaps as Dask DataFrames, parsed where the partitions are computed.

    >>> import vesk.dask
    >>> hit_objects = vesk.dask.read_beatmaps("maps/**/*.qel", table="hit_objects")
    >>> hit_objects.groupby("file").size().compute()

Each partition is a handful of files; the worker that computes it imports vesk, which loads the
engine on that machine, and parses them there. Only the paths travel to the workers, so every
worker must see the files under the same paths (a shared or replicated file system).
"""

from __future__ import annotations

import glob
import os
from typing import Any, Iterable, Union

import vesk

__all__ = ["read_beatmaps", "meta"]

PathsOrGlob = Union[str, "os.PathLike[str]", Iterable[Union[str, "os.PathLike[str]"]]]


def _expand(paths_or_glob: PathsOrGlob) -> list[str]:
    """A glob pattern (`**` crosses directories), a directory (its .qel files, recursively), a
    single path, or paths as given."""
    if isinstance(paths_or_glob, (str, os.PathLike)):
        pattern = os.fspath(paths_or_glob)
        if os.path.isdir(pattern):
            pattern = os.path.join(pattern, "**", "*.qel")
        elif not glob.has_magic(pattern):
            return [pattern]
        return sorted(glob.glob(pattern, recursive=True))
    return [os.fspath(p) for p in paths_or_glob]


def meta(table: str) -> Any:
    """The empty pandas DataFrame that read_beatmaps' partitions of `table` match: a `file`
    column, then the table's columns with the dtypes of the C fields."""
    return vesk._frame(table, [], [])


def read_partition(
    paths: list[str], table: str, sections: Any, engine: Any, errors: str
) -> Any:
    """Parses one partition's files on the worker that computes it (one thread: Dask runs the
    partitions in parallel) and returns its DataFrame of `table`."""
    beatmaps = []
    for result in vesk.parse_many(paths, sections, engine, threads=1):
        if isinstance(result, vesk.ParseFailure):
            if errors == "raise":
                result.raise_error()
            continue
        beatmaps.append(result)
    return vesk._frame(table, beatmaps, [b.file or "" for b in beatmaps])


def read_beatmaps(
    paths_or_glob: PathsOrGlob,
    table: str = "hit_objects",
    files_per_partition: int = 64,
    sections: Any = "all",
    engine: Any = None,
    errors: str = "raise",
) -> Any:
    """A dask.dataframe of one table of many beatmap files, one partition per
    `files_per_partition` files, parsed on the workers.

    paths_or_glob: a glob pattern (expanded here, on the client; `**` crosses directories), a
    directory (its .qel files, recursively), or a list of paths.
    table: "settings" (one row per file) or an array of the record ("hit_objects", "sliders",
    "timing_points", ...); vesk.TABLES lists them. Every partition has a first column `file`.
    sections, engine: as for vesk.parse, applied on each worker.
    errors: "raise" fails the computation on the first file that cannot be parsed; "skip"
    leaves such files out.
    """
    import dask.dataframe as dd

    if table not in vesk.TABLES:
        raise ValueError(f"unknown table {table!r}; tables are {', '.join(vesk.TABLES)}")
    if errors not in ("raise", "skip"):
        raise ValueError('errors must be "raise" or "skip"')
    if files_per_partition < 1:
        raise ValueError("files_per_partition must be at least 1")
    paths = _expand(paths_or_glob)
    if not paths:
        raise FileNotFoundError(f"no beatmap files in {paths_or_glob!r}")
    partitions = [
        paths[i : i + files_per_partition] for i in range(0, len(paths), files_per_partition)
    ]
    return dd.from_map(
        read_partition,
        partitions,
        table=table,
        sections=sections,
        engine=engine,
        errors=errors,
        meta=meta(table),
        label=f"vesk-{table}",
        enforce_metadata=True,
    )
