"""Bad input: every failure is an exception that names the file or the engine, and any bytes
give a Beatmap with its counters, never a crash."""

import os
import random
import shutil

import pytest
import vesk

from conftest import SAMPLE


def test_file_failures_raise_oserrors_naming_the_file(tmp_path):
    missing = tmp_path / "gone.qel"
    vanished = tmp_path / "vanished.qel"
    shutil.copy(SAMPLE, vanished)
    vanished.unlink()
    cases = [
        (missing, FileNotFoundError),
        (vanished, FileNotFoundError),
        (tmp_path, IsADirectoryError),
    ]
    if os.geteuid() != 0:  # root reads every file
        unreadable = tmp_path / "unreadable.qel"
        shutil.copy(SAMPLE, unreadable)
        unreadable.chmod(0)
        cases.append((unreadable, PermissionError))
    for path, error in cases:
        with pytest.raises(error) as raised:
            vesk.parse(path)
        assert raised.value.filename == str(path)
        assert str(path) in str(raised.value)


@pytest.mark.parametrize(
    "content, reason",
    [(b"", "empty"), (b"qel file format v14\n\0\x01\x02", "binary")],
    ids=["empty", "binary"],
)
def test_files_that_are_no_beatmap(tmp_path, content, reason):
    path = tmp_path / "not.qel"
    path.write_bytes(content)
    with pytest.raises(vesk.NotABeatmapError, match=reason) as raised:
        vesk.parse(path)
    assert raised.value.filename == str(path)
    assert str(path) in str(raised.value)


def test_any_bytes_give_a_beatmap():
    generator = random.Random(13)
    sample = SAMPLE.read_bytes()
    inputs = [b"", b"\0" * 100, sample[: len(sample) // 2], sample.replace(b",", b",,")]
    inputs += [generator.randbytes(generator.randrange(1, 5000)) for _ in range(200)]
    # Lines of the sample shuffled and cut: plausible shapes in wrong places.
    lines = sample.splitlines(keepends=True)
    for _ in range(200):
        generator.shuffle(lines)
        inputs.append(b"".join(lines)[: generator.randrange(len(sample))])
    for data in inputs:
        beatmap = vesk.parse(data)
        assert beatmap.invalid_value_count >= 0
        beatmap.to_frames()
        beatmap.diagnostics()


def test_engines_that_cannot_be_loaded(tmp_path):
    not_a_library = tmp_path / "libvesk_engine_junk.so"
    not_a_library.write_bytes(b"\x7fELF" + bytes(range(256)) * 4)
    real = vesk.engine_info()["path"]
    # Its headers whole, its code cut: loading it as it is would fault inside the loader.
    truncated = tmp_path / "libvesk_engine_cut.so"
    truncated.write_bytes(open(real, "rb").read()[:8192])
    for engine in (tmp_path / "absent.so", not_a_library, truncated):
        with pytest.raises(vesk.EngineError) as raised:
            vesk.parse(SAMPLE, engine=engine)
        assert str(engine) in str(raised.value)
        with pytest.raises(vesk.EngineError):
            vesk.parse_many([SAMPLE], engine=engine)
    with pytest.raises(ValueError, match="no-such-engine"):
        vesk.parse(SAMPLE, engine="no-such-engine")
    # A failed engine is not remembered: the default engine still parses.
    assert len(vesk.parse(SAMPLE).hit_objects) == 10


def test_engine_info_names_the_engine_in_use():
    info = vesk.engine_info()
    assert info["name"] in ("avx2", "generic")
    assert os.path.exists(info["path"])
    assert vesk.parse(SAMPLE).engine == info["name"]
