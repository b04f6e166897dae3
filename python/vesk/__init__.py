"""Beatmap files parsed by the vesk engine, for NumPy and pandas.

    >>> import vesk
    >>> beatmap = vesk.parse("examples/sample.qel")
    >>> beatmap.title, len(beatmap.hit_objects)
    >>> beatmap.hit_objects["start_time"]          # a NumPy view of the parsed memory
    >>> frames = beatmap.to_frames()               # pandas DataFrames, one per table

Everything the engine and libvesk decide (which engine runs, the customary defaults of fields a
file does not set, the size of every array, slider end times, drain time, BPM) comes from
libvesk; this package only shows its results to Python.
"""

from __future__ import annotations

import errno
import os
import stat
from typing import Any, Iterable, NamedTuple, Sequence, Union

import numpy as np

from . import _vesk

__all__ = [
    "Beatmap",
    "Diagnostic",
    "EngineError",
    "NotABeatmapError",
    "ParseFailure",
    "SliderPath",
    "TABLES",
    "dtypes",
    "engine_info",
    "frames",
    "parse",
    "parse_many",
]

__version__ = _vesk.version()

#: NumPy dtypes of the C records, by the name of the array that holds them ("hit_objects", ...),
#: plus "record", "text_span", "array_slot", "slider_timing", "summary" and "diagnostics".
dtypes: dict[str, np.dtype] = dict(_vesk.dtypes)

_RECORD = dtypes["record"]
_TEXT_SPAN = dtypes["text_span"]
_ARRAY_SLOT = dtypes["array_slot"]

#: The record's arrays, in slot order.
ARRAYS: tuple[str, ...] = tuple(n for n in _RECORD.names if _RECORD[n] == _ARRAY_SLOT)
#: The record's text fields.
TEXT_FIELDS: tuple[str, ...] = tuple(n for n in _RECORD.names if _RECORD[n] == _TEXT_SPAN)
#: The record's numbers, flags and counters (everything but texts, arrays and `reserved`).
SCALAR_FIELDS: tuple[str, ...] = tuple(
    n for n in _RECORD.names if n not in ARRAYS and n not in TEXT_FIELDS and n != "reserved"
)
#: libvesk's values of the whole map.
SUMMARY_FIELDS: tuple[str, ...] = tuple(dtypes["summary"].names)
#: Tables of to_frames() and frames(): "settings" (one row per file) and one per array.
TABLES: tuple[str, ...] = ("settings",) + ARRAYS

_SECTION_BITS = {_vesk.section_name(bit).lower(): bit for bit in range(1, 9)}

PathLike = Union[str, "os.PathLike[str]", "os.PathLike[bytes]"]
Sections = Union[str, int, Iterable[str]]


class EngineError(RuntimeError):
    """No engine could be loaded (missing, truncated, another ABI, a processor that lacks its
    instructions), or an engine broke its contract. `status` is libvesk's status code."""

    def __init__(self, message: str, status: int) -> None:
        super().__init__(message)
        self.status = status


class NotABeatmapError(ValueError):
    """A file that libvesk refuses to parse: empty, or binary (a zero byte in its first 4 KiB).
    `filename` names it."""

    def __init__(self, message: str, filename: str | None) -> None:
        super().__init__(message)
        self.filename = filename


def _file_error(message: str, path: str) -> OSError:
    """The OSError subclass that fits why `path` could not be read; libvesk's message says
    the same for people."""
    reason = message[len(path) + 2 :] if message.startswith(path + ": ") else message
    try:
        mode = os.stat(path).st_mode
    except FileNotFoundError:
        return FileNotFoundError(errno.ENOENT, reason, path)
    except OSError as error:
        return type(error)(error.errno, reason, path)
    if stat.S_ISDIR(mode):
        return IsADirectoryError(errno.EISDIR, reason, path)
    if not os.access(path, os.R_OK):
        return PermissionError(errno.EACCES, reason, path)
    return OSError(errno.EIO, reason, path)


_ENGINE_STATUSES = {
    _vesk.STATUS_CPU,
    _vesk.STATUS_ENGINE_MISSING,
    _vesk.STATUS_ENGINE_LOAD,
    _vesk.STATUS_ENGINE_ABI,
    _vesk.STATUS_ENGINE_CONTRACT,
}


def _exception(status: int, message: str, path: str | None) -> Exception:
    """The Python exception for a failure libvesk reported."""
    if status in _ENGINE_STATUSES:
        return EngineError(message, status)
    if status == _vesk.STATUS_FILE and path is not None:
        return _file_error(message, path)
    if status == _vesk.STATUS_FILE:
        return OSError(errno.EIO, message)
    if status == _vesk.STATUS_NOT_BEATMAP:
        return NotABeatmapError(message, path)
    if status == _vesk.STATUS_OUT_OF_MEMORY:
        return MemoryError(message)
    return ValueError(message)


def _mask(sections: Sections) -> int:
    """The section mask for "all", a section name, names, or a mask as an int. Unrecognised
    headers in a file are always skipped, never a reason to stop."""
    if isinstance(sections, int):
        return sections
    if isinstance(sections, str):
        sections = [sections]
    mask = _vesk.SECTION_SKIP_UNKNOWN
    for name in sections:
        if name.lower() == "all":
            return _vesk.SECTION_ALL
        try:
            mask |= 1 << _SECTION_BITS[name.lower()]
        except KeyError:
            known = ", ".join(_vesk.section_name(bit) for bit in range(1, 9))
            raise ValueError(f"unknown section {name!r}; sections are {known}") from None
    return mask


def _engine_name(engine: PathLike | None) -> str:
    return "best" if engine is None else os.fsdecode(engine)


class Diagnostic(NamedTuple):
    """A line the engine rejected (or, when asked for, an event line it ignored)."""

    line: int  #: 1-based line number
    section: str  #: "General" ... "HitObjects"
    reason: str  #: "bad number", "out of range", "bad shape" or "unknown event"
    text: str  #: the line, without its line end


class SliderPath(NamedTuple):
    """libvesk's polyline of one slider on the playfield (512 x 384, y pointing down)."""

    points: np.ndarray  #: n x 2 float64: x, y; points[0] is the slider's head
    distances: np.ndarray  #: length of the polyline from the head to each point
    length: float  #: the last distance: pixel_length, unless flags say otherwise
    repeats: int  #: how many times the ball runs the path
    flags: int  #: bits: 1 degenerate, 2 simplified, 4 natural length, 8 extended


class _RawTexts:
    """The record's text fields as the bytes of the file: `beatmap.raw.title`."""

    __slots__ = ("_beatmap",)

    def __init__(self, beatmap: Beatmap) -> None:
        self._beatmap = beatmap

    def __getattr__(self, name: str) -> bytes:
        if name not in TEXT_FIELDS:
            raise AttributeError(f"no text field {name!r}")
        return self._beatmap._text(name, raw=True)

    def __dir__(self) -> list[str]:
        return list(TEXT_FIELDS)


class Beatmap:
    """One parsed file. Made by vesk.parse, parse_many and frames, not directly.

    Every setting of the record is an attribute under its C field name (`overall_difficulty`,
    `format_version`, the counters such as `invalid_value_count`); text fields are `str`, with
    each maximal invalid UTF-8 sequence replaced by one U+FFFD, and `raw` gives their bytes.
    The arrays (`hit_objects`, `sliders`, `slider_segments`, `slider_points`, `timing_points`,
    `breaks`, `combo_colours`, `velocity_presets`) are read-only NumPy structured arrays whose
    dtypes mirror the C elements field for field; they view the parsed memory without a copy and
    keep it alive. A text field inside an array (`hit_sample`, `edge_sounds`, `edge_sets`) holds
    the span's address and length; `texts()` turns such a column into strings.

    libvesk's derived values: `slider_timing` (per slider: start and end time, duration, ...),
    and the map's `first_object_time`, `length`, `break_time`, `drain_time`, `bpm_min`,
    `bpm_max` and `bpm_main` (also as the dict `summary`). Slider end times are also in
    `hit_objects["end_time"]`.
    """

    __slots__ = ("_parsed", "_values", "_arrays", "file")

    def __init__(self, parsed: Any, file: str | None = None) -> None:
        self._parsed = parsed
        self._values: dict[str, Any] | None = None
        self._arrays: dict[str, np.ndarray] = {}
        #: The path parsed, or None for a buffer.
        self.file = file

    def _scalar(self, name: str) -> Any:
        if self._values is None:
            self._values = dict(zip(_RECORD.names, self._parsed.record.item()))
        return self._values[name]

    def _text(self, name: str, raw: bool = False) -> Any:
        return self._parsed.texts(self._parsed.record[name], raw)[0]

    def _array(self, name: str) -> np.ndarray:
        array = self._arrays.get(name)
        if array is None:
            array = self._arrays[name] = self._parsed.array(name)
        return array

    @property
    def raw(self) -> _RawTexts:
        """The text fields as bytes, exactly as in the file: `beatmap.raw.title`."""
        return _RawTexts(self)

    @property
    def input(self) -> np.ndarray:
        """The bytes parsed, as a read-only uint8 array (the result's own copy)."""
        return self._parsed.input

    @property
    def size(self) -> int:
        """The length of the input in bytes."""
        return len(self._parsed.input)

    @property
    def sections(self) -> tuple[str, ...]:
        """The sections that were asked for."""
        mask = self._parsed.mask
        return tuple(_vesk.section_name(b) for b in range(1, 9) if mask >> b & 1)

    @property
    def engine(self) -> str:
        """The name of the engine that parsed the file ("avx2", "generic", ...)."""
        return self._parsed.engine_name

    @property
    def slider_timing(self) -> np.ndarray:
        """libvesk's derived timing of each slider, in the order of `sliders`."""
        return self._parsed.slider_timing

    @property
    def summary(self) -> dict[str, float]:
        """libvesk's values of the whole map: first_object_time, length, break_time,
        drain_time (ms) and bpm_min, bpm_max, bpm_main."""
        return dict(zip(SUMMARY_FIELDS, self._parsed.summary.item()))

    def texts(self, spans: np.ndarray, raw: bool = False) -> list[Any]:
        """The text of each element of a text-span column, such as
        `beatmap.texts(beatmap.hit_objects["hit_sample"])`: a list of str (bytes with raw)."""
        return self._parsed.texts(np.asarray(spans), raw)

    def slider_path(self, hit_object: int, tolerance: float = 0.0) -> SliderPath:
        """The path of the slider that is hit object number `hit_object`, as libvesk draws it:
        flattened so that no chord strays more than `tolerance` units from the curve (0: its
        default), cut or extended to the slider's pixel_length. Raises ValueError when that
        hit object is no slider."""
        index = int(hit_object)
        if not 0 <= index < len(self.hit_objects):
            raise ValueError(f"hit object {index} is not a slider: there are {len(self.hit_objects)}")
        return SliderPath(*self._parsed.slider_path(index, tolerance))

    def diagnostics(self, include_ignored_events: bool = False) -> list[Diagnostic]:
        """The lines the engine rejected, in line order (they make up invalid_value_count);
        with include_ignored_events also the event lines no handler took. Every section of the
        file is read again for this, whatever sections were parsed."""
        found = self._parsed.diagnose(include_ignored_events)
        data = self._parsed.input
        return [
            Diagnostic(
                int(line),
                _vesk.section_name(int(section)),
                _vesk.reason_name(int(reason)),
                data[offset : offset + length].tobytes().decode("utf-8", "replace"),
            )
            for line, offset, length, section, reason in found.tolist()
        ]

    def to_frames(self) -> dict[str, Any]:
        """pandas DataFrames: "settings" (one row: every setting, the element count of each
        array as `<array>_count`, the counters and libvesk's summary) and one per array, in
        which text spans are str, curve letters one-letter str, a degree without value <NA>,
        and the sliders' frame has libvesk's derived timing as extra columns. Needs pandas."""
        return {table: _frame(table, [self]) for table in TABLES}

    def __repr__(self) -> str:
        name = f"{self.artist} - {self.title} [{self.version}]"
        where = f" from {self.file!r}" if self.file is not None else ""
        return f"<vesk.Beatmap {name!r}{where}: {len(self.hit_objects)} hit objects>"


def _add_properties() -> None:
    """Record fields, arrays and summary values as read-only properties of Beatmap."""
    for name in SCALAR_FIELDS:
        doc = f"BeatmapRecord.{name}"
        setattr(Beatmap, name, property(lambda self, n=name: self._scalar(n), doc=doc))
    for name in TEXT_FIELDS:
        doc = f"BeatmapRecord.{name}, decoded as UTF-8 (invalid sequences replaced)"
        setattr(Beatmap, name, property(lambda self, n=name: self._text(n), doc=doc))
    for name in ARRAYS:
        doc = f"BeatmapRecord.{name}: a read-only NumPy view of the parsed elements"
        setattr(Beatmap, name, property(lambda self, n=name: self._array(n), doc=doc))
    for name in SUMMARY_FIELDS:
        doc = f"libvesk's {name} of the map"
        setattr(Beatmap, name, property(lambda self, n=name: self.summary[n], doc=doc))


_add_properties()


class ParseFailure:
    """What parse_many and frames give for a file that could not be parsed, in its place.
    False in a boolean context; `error` is the exception vesk.parse would have raised."""

    __slots__ = ("path", "error")

    def __init__(self, path: str, error: Exception) -> None:
        self.path = path
        self.error = error

    def __bool__(self) -> bool:
        return False

    def raise_error(self) -> None:
        """Raises `error`."""
        raise self.error

    def __repr__(self) -> str:
        return f"<vesk.ParseFailure {self.path!r}: {self.error}>"


def parse(
    source: PathLike | bytes | bytearray | memoryview,
    sections: Sections = "all",
    engine: PathLike | None = None,
) -> Beatmap:
    """Parses one beatmap.

    source: a path (str or os.PathLike) or the file's bytes (any bytes-like object, copied
    first, so it may be changed or freed afterwards).
    sections: "all", a section name, a list of names ("General", "HitObjects", ...; any letter
    case), or a mask of engine.h's VESK_SECTION_* bits.
    engine: None for the best engine this processor runs, "avx2" or "generic", or the path of
    an engine library.

    Raises FileNotFoundError, IsADirectoryError, PermissionError or OSError for a file that
    cannot be read; NotABeatmapError for an empty or binary file; EngineError when no engine
    can be loaded. The GIL is released while the engine runs.
    """
    mask = _mask(sections)
    engine_name = _engine_name(engine)
    if isinstance(source, (str, os.PathLike)):
        path = os.fspath(source)
        try:
            parsed = _vesk.parse_file(os.fsencode(path), mask, engine_name)
        except _vesk.Failure as failure:
            raise _exception(*failure.args, os.fsdecode(path)) from None
        return Beatmap(parsed, os.fsdecode(path))
    try:
        return Beatmap(_vesk.parse_buffer(source, mask, engine_name))
    except _vesk.Failure as failure:
        raise _exception(*failure.args, None) from None


def _thread_count(threads: int | None) -> int:
    if threads is not None:
        if threads < 1:
            raise ValueError("threads must be at least 1")
        return threads
    return len(os.sched_getaffinity(0)) if hasattr(os, "sched_getaffinity") else os.cpu_count() or 1


def parse_many(
    paths: Iterable[PathLike],
    sections: Sections = "all",
    engine: PathLike | None = None,
    threads: int | None = None,
) -> list[Beatmap | ParseFailure]:
    """Parses files on `threads` threads (default: one per available core) with the GIL
    released. The list has one item per path, in order: a Beatmap, or a ParseFailure (falsy)
    for a file that could not be parsed; the other files are unaffected. Raises EngineError
    when no engine can be loaded."""
    names = [os.fsdecode(os.fspath(p)) for p in paths]
    mask = _mask(sections)
    try:
        results = _vesk.parse_files(
            [os.fsencode(n) for n in names], mask, _engine_name(engine), _thread_count(threads)
        )
    except _vesk.Failure as failure:
        raise _exception(*failure.args, None) from None
    return [
        Beatmap(result, name)
        if not isinstance(result, tuple)
        else ParseFailure(name, _exception(*result, name))
        for name, result in zip(names, results)
    ]


def engine_info(engine: PathLike | None = None) -> dict[str, str]:
    """Loads the engine as parse would and says which: its name, its file and why libvesk
    chose it. Raises EngineError when it cannot be loaded."""
    try:
        return dict(_vesk.engine_info(_engine_name(engine)))
    except _vesk.Failure as failure:
        raise _exception(*failure.args, None) from None


# ---- pandas ---------------------------------------------------------------------------------

_EXTRA_COLUMNS = {"combo_colours": "colour", "velocity_presets": "velocity"}


def _concatenate(parts: Sequence[np.ndarray], dtype: np.dtype) -> np.ndarray:
    return np.concatenate(parts) if parts else np.empty(0, dtype)


def _texts(beatmaps: Sequence[Beatmap], arrays: Sequence[np.ndarray], field: str) -> list[str]:
    texts: list[str] = []
    for beatmap, array in zip(beatmaps, arrays):
        texts += beatmap._parsed.texts(array[field])
    return texts


def _array_columns(table: str, beatmaps: Sequence[Beatmap]) -> dict[str, Any]:
    """Columns of one array over many files, texts decoded and undefined degrees masked."""
    import pandas as pd

    dtype = dtypes[table]
    arrays = [b._array(table) for b in beatmaps]
    if dtype.names is None:
        return {_EXTRA_COLUMNS[table]: _concatenate(arrays, dtype)}
    columns: dict[str, Any] = {}
    for field in dtype.names:
        if dtype[field] == _TEXT_SPAN:
            columns[field] = np.array(_texts(beatmaps, arrays, field), dtype=object)
            continue
        values = _concatenate([a[field] for a in arrays], dtype[field])
        if field == "curve_type":
            values = values.view("S1").astype("U1").astype(object)
        columns[field] = values
    if table == "slider_segments":
        has_degree = columns["has_degree"]
        columns["degree"] = pd.arrays.IntegerArray(columns["degree"], mask=~has_degree)
    if table == "sliders":
        timing = _concatenate([b.slider_timing for b in beatmaps], dtypes["slider_timing"])
        for field in timing.dtype.names:
            columns[field] = timing[field]
    return columns


def _settings_columns(beatmaps: Sequence[Beatmap]) -> dict[str, Any]:
    """One row per file: the record's settings and counters in their C types, the element
    count of every array and libvesk's summary."""
    columns: dict[str, Any] = {}
    for name in _RECORD.names:
        if name in TEXT_FIELDS:
            columns[name] = np.array([b._text(name) for b in beatmaps], dtype=object)
        elif name in ARRAYS:
            counts = [len(b._array(name)) for b in beatmaps]
            columns[f"{name}_count"] = np.array(counts, dtype=np.int64)
        elif name != "reserved":
            columns[name] = np.array([b._scalar(name) for b in beatmaps], dtype=_RECORD[name])
    summaries = _concatenate([b._parsed.summary.reshape(1) for b in beatmaps], dtypes["summary"])
    for name in SUMMARY_FIELDS:
        columns[name] = summaries[name]
    return columns


def _frame(table: str, beatmaps: Sequence[Beatmap], files: Sequence[str] | None = None) -> Any:
    """The DataFrame of one table over the given files (none: an empty frame with the right
    columns and dtypes); with files, a first column `file` naming each row's file."""
    import pandas as pd

    if table not in TABLES:
        raise ValueError(f"unknown table {table!r}; tables are {', '.join(TABLES)}")
    if table == "settings":
        columns = _settings_columns(beatmaps)
    else:
        columns = _array_columns(table, beatmaps)
    if files is not None:
        if table == "settings":
            counts = [1] * len(beatmaps)
        else:
            counts = [len(b._array(table)) for b in beatmaps]
        file_column = np.repeat(np.array(files, dtype=object), counts)
        columns = {"file": file_column.astype(object), **columns}
    return pd.DataFrame(columns, copy=False)


def frames(
    paths: Iterable[PathLike],
    sections: Sections = "all",
    engine: PathLike | None = None,
    threads: int | None = None,
    errors: str = "raise",
    tables: Iterable[str] = TABLES,
) -> dict[str, Any]:
    """Parses many files (as parse_many) and gives one DataFrame per table, like
    Beatmap.to_frames, with a first column `file` naming each row's file. errors="raise" raises
    the first file's error; errors="skip" leaves unreadable files out. tables: the tables to
    make (all by default)."""
    if errors not in ("raise", "skip"):
        raise ValueError('errors must be "raise" or "skip"')
    tables = tuple(tables)
    beatmaps: list[Beatmap] = []
    for result in parse_many(paths, sections, engine, threads):
        if isinstance(result, ParseFailure):
            if errors == "raise":
                result.raise_error()
            continue
        beatmaps.append(result)
    files = [b.file or "" for b in beatmaps]
    return {table: _frame(table, beatmaps, files) for table in tables}
