"""Races for the page's tests: the random races every suite draws from a
seed, racesim itself on a script, and its rows by column name."""

import csv
import io
import json
import os
import subprocess
import tempfile


def random_scripts(program, seed, count):
    """The first `count` random races from `seed`, as the tests' one generator
    (tests/web/random_races) writes them for every suite."""
    run = subprocess.run([program, "--seed", str(seed), "--count", str(count)], capture_output=True, check=True, timeout=60)
    return json.loads(run.stdout)


def csv_rows(text):
    """racesim's CSV as rows of named columns."""
    return list(csv.DictReader(io.StringIO(text)))


def racesim(path, text, name="script", extra=()):
    """racesim on `text` saved as `name`: (status, stdout, stderr)."""
    with tempfile.TemporaryDirectory(prefix="kestrel-page-") as folder:
        with open(os.path.join(folder, name), "w", encoding="utf-8") as f:
            f.write(text)
        run = subprocess.run([os.path.abspath(path), *extra, name], cwd=folder, capture_output=True, timeout=300)
        return run.returncode, run.stdout.decode(), run.stderr.decode()


def film(racesim_path, ffmpeg, text, frame_bytes):
    """racesim's lossless film of `text` (--video), decoded to RGB frames of
    `frame_bytes` each: (status, csv, stderr, frames); no frames if either
    program failed."""
    with tempfile.TemporaryDirectory(prefix="kestrel-film-") as work:
        path = os.path.join(work, "race.mkv")
        status, csv_text, error = racesim(racesim_path, text, "race.script", ("--video", path))
        if status != 0:
            return status, csv_text, error, []
        decode = subprocess.run(
            [ffmpeg, "-v", "error", "-i", path, "-f", "rawvideo", "-pix_fmt", "rgb24", "-"],
            capture_output=True, timeout=300,
        )
        if decode.returncode != 0:
            return decode.returncode, csv_text, decode.stderr.decode(), []
        data = decode.stdout
        return 0, csv_text, error, [data[i : i + frame_bytes] for i in range(0, len(data) - frame_bytes + 1, frame_bytes)]


def first_difference(expected, got):
    a, b = expected.split("\n"), got.split("\n")
    for i in range(max(len(a), len(b))):
        x = a[i] if i < len(a) else None
        y = b[i] if i < len(b) else None
        if x != y:
            return f"line {i + 1}: racesim {x!r}, page {y!r}"
    return "none"
