"""Races for the page's tests: random racesim scripts from a seed, racesim
itself on a script, and its rows by column name."""

import csv
import io
import os
import random
import subprocess
import tempfile

# The keys' hot areas in window coordinates (game/keypad.h), for clicks at
# their edges and off them.
HOT_AREAS = {
    1: (17, 329, 59, 37),
    2: (74, 340, 60, 26),
    3: (133, 327, 56, 38),
    4: (18, 355, 58, 37),
    5: (77, 366, 56, 29),
    6: (132, 355, 57, 37),
}
CLIENT = (206, 503)


def centre(key):
    left, top, width, height = HOT_AREAS[key]
    return left + width // 2, top + height // 2


def random_script(rng, index):
    """A race of random clicks: keys most, their edges, points off them, drags,
    double clicks, the other buttons; every third race has a driver too, who
    starts, opens the throttle and shifts up, so that some reach the finish."""
    timed = []

    def add(ms, line):
        timed.append((ms, len(timed), line))

    def in_key(key):
        left, top, width, height = HOT_AREAS[key]
        return left + rng.randint(0, width - 1), top + rng.randint(0, height - 1)

    def anywhere():
        return rng.randint(-20, CLIENT[0] + 20), rng.randint(-20, CLIENT[1] + 20)

    driven = index % 3 == 0
    end = rng.randint(30000, 42000) if driven else rng.randint(2000, 16000)
    t = rng.randint(0, 300)
    if driven or rng.random() < 0.8:
        add(t, "key 5")
    if driven:
        # Key 3 takes no click before the countdown's end, some two seconds in.
        add(t + rng.randint(200, 900), "key 2")
        shift = t + rng.randint(2100, 2800)
        for _ in range(6):
            add(shift, "key 3")
            shift += rng.randint(1000, 3000)
    while t < end - 50:
        t += rng.choice([rng.randint(40, 1500)] * 6 + [0, 0, rng.randint(1, 6)])
        # Often on a race tick, where a click's order against the tick shows.
        if rng.random() < 0.4:
            t += -t % 60
        key = rng.choice([4, 4, 4, 6, 6, 6, 5]) if driven else rng.choice([2, 2, 3, 3, 1, 4, 6, 5])
        place = (lambda: in_key(key)) if rng.random() < 0.8 else anywhere
        kind = rng.choice(["key"] * 10 + ["click"] * 3 + ["drag"] * 2 + ["double"] * 2 + ["other"] * 2)
        if kind == "key":
            add(t, f"key {key}")
        elif kind == "click":
            x, y = centre(key) if rng.random() < 0.5 else place()
            add(t, f"click {x} {y}")
        elif kind == "drag":
            button = rng.choice(["left", "left", "left", "right", "middle"])
            (x, y), (u, v) = place(), place()
            add(t, f"press {x} {y} {button}")
            add(t + rng.randint(0, 400), f"release {u} {v}" + ("" if button == "left" else f" {button}"))
        elif kind == "double":
            x, y = place()
            first = t + rng.randint(0, 30)
            second = first + rng.randint(20, 200)
            add(t, f"press {x} {y}")
            add(first, f"release {x} {y}")
            add(second, f"dblclick {x} {y}")
            add(second + rng.randint(0, 30), f"release {x} {y} left")
        else:
            x, y = place()
            button = rng.choice(["right", "middle"])
            add(t, f"press {x} {y} {button}")
            add(t + rng.randint(0, 200), f"release {x} {y} {button}")
    timed.sort()
    lines = [f"# random race {index}{', driven' if driven else ''}"]
    lines += [f"{ms} {line}" for ms, _, line in timed]
    lines.append(f"{max(end, timed[-1][0] if timed else 0)} end")
    return "\n".join(lines) + "\n"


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


def first_difference(expected, got):
    a, b = expected.split("\n"), got.split("\n")
    for i in range(max(len(a), len(b))):
        x = a[i] if i < len(a) else None
        y = b[i] if i < len(b) else None
        if x != y:
            return f"line {i + 1}: racesim {x!r}, page {y!r}"
    return "none"
