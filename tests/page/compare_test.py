"""The race against another on the page, held to racesim: the split table
of replays against the fastest race and against the address's race equals
what racesim's rows of the same scripts give at each 100 m; the live delta
of a race played on the page by clicks equals, frame by frame, the delta
racesim's rows of its script give against the fastest race at the same
distance; the address's race to compare with, bad, long, badly encoded or
marked up, said as text; a script file of the player's; the chart drawn
with both races' pens and its cursor at the shown distance.

    compare_test.py --site DIR --racesim PATH --races PATH
"""

import argparse
import os
import sys
import tempfile
import urllib.parse

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import browser  # noqa: E402
import races  # noqa: E402
from input_test import Pointer  # noqa: E402

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
with open(os.path.join(ROOT, "docs", "fastest_race.script"), encoding="utf-8") as f:
    FASTEST = f.read()
# A slow race by hand: first gear, the throttle open until the engine blows.
BLOWN = "100 key 5\n2700 key 3\n2800 key 2\n60000 end\n"
# A race by hand to the finish, slower than the fastest: the page's time of
# each click and its key.
HAND = [(100, 5), (2700, 3), (2800, 2), (3400, 3), (4000, 3), (4800, 3), (5600, 3), (6400, 3), (7200, 3), (8000, 3)]


class Course:
    """racesim's rows of a script while the race is on: (ms, race tick, metres, clock)."""

    def __init__(self, racesim, text):
        status, out, error = races.racesim(racesim, text)
        assert status == 0, error
        self.ticks = []
        for row in races.csv_rows(out):
            if row["Race_On"] == "1":
                self.ticks.append((int(row["ms"]), len(self.ticks) + 1, float(row["Dist"]), row["Label1"]))

    def reaching(self, metres):
        return next((t for t in self.ticks if t[2] >= metres), None)

    def at(self, ms):
        """The last tick at or before `ms`."""
        before = [t for t in self.ticks if t[0] <= ms]
        return before[-1] if before else None


def delta_text(hundredths):
    sign = "+" if hundredths > 0 else "-" if hundredths < 0 else ""
    return f"{sign}{abs(hundredths) // 100}.{abs(hundredths) % 100:02d}"


def expected_splits(race, other):
    """Each 100 m: metres, both clocks, delta and gained in hundredths (None where either never got there)."""
    rows, before = [], 0
    for metres in range(100, 2001, 100):
        a, b = race.reaching(metres), other.reaching(metres)
        delta = (a[1] - b[1]) * 6 if a and b else None
        gained = delta - before if delta is not None and before is not None else None
        before = delta
        rows.append((metres, a[3] if a else None, b[3] if b else None, delta, gained))
    return rows


# The table's cells as the page shows them.
TABLE = "return [...document.querySelectorAll('#splits tbody tr')].map((r) => [...r.cells].map((c) => c.textContent))"


def shown_number(cell, words):
    """A cell's hundredths from its sign and words: '+0.42 s behind', '0.12 s ahead', 'level'."""
    if cell in ("level", "0.00 even"):
        return 0
    value, word = cell.split(" ")[0], cell.split(" ")[-1]
    number = round(float(value) * 100)
    if word not in words or (number > 0) != (word == words[0]):
        raise ValueError(f"sign and word disagree in {cell!r}")
    return number


def table_checks(checks, page, race, other, what):
    got = page.js(TABLE)
    want = expected_splits(race, other)
    checks.equal(len(got), 20, f"rows of the split table of {what}")
    for cells, (metres, a, b, delta, gained) in zip(got, want):
        try:
            shown = [
                int(cells[0]),
                None if cells[1] == "not reached" else cells[1],
                None if cells[2] == "not reached" else cells[2],
                None if cells[3] == "–" else shown_number(cells[3], ("behind", "ahead")),
                None if cells[4] == "–" else shown_number(cells[4], ("lost", "gained")),
            ]
        except ValueError as error:
            checks.check(False, f"{what} at {metres} m: {error}")
            continue
        checks.equal(shown, [metres, a, b, delta, gained], f"the split table of {what} at {metres} m")
    lost = [row for row in want if row[4] is not None and row[4] > 0]
    sentence = page.js("return document.getElementById('compare-lost').textContent")
    if lost:
        worst = max(lost, key=lambda row: row[4])
        checks.equal(sentence, f"Most time was lost from {worst[0] - 100} m to {worst[0]} m: {delta_text(worst[4])[1:]} s.",
                     f"the stretch of {what} where most time was lost")
    else:
        checks.check(sentence.startswith("No stretch lost time") or sentence.startswith("This race never"), f"the sentence of {what}: {sentence!r}")


def replay_address(script, against=None):
    address = "#replay=" + urllib.parse.quote(script, safe="")
    return address + ("&against=" + urllib.parse.quote(against, safe="") if against is not None else "")


def split_checks(checks, page, racesim, random_scripts):
    fastest = Course(racesim, FASTEST)
    page.open("#fastest")
    table_checks(checks, page, fastest, fastest, "the fastest race")
    checks.equal(page.js("return document.getElementById('compare-title').textContent"), "Against the fastest race", "the comparison's title")
    pairs = [(BLOWN, None), *[(s, None) for s in random_scripts[:2]], (random_scripts[2], random_scripts[3]), (FASTEST, BLOWN)]
    for n, (script, against) in enumerate(pairs):
        page.open(replay_address(script, against))
        other = fastest if against is None else Course(racesim, against)
        table_checks(checks, page, Course(racesim, script), other, f"pair {n}")
        checks.equal(page.message(), None, f"the page's message for pair {n}")
    checks.no_console_errors(page.driver, "with split tables")


def live_checks(checks, page, racesim):
    """A race by the page's own input, its live delta read at every frame."""
    page.open()
    pointer = Pointer(page)
    line = lambda: page.js("const l = document.getElementById('live-delta'); return l.hidden ? null : l.textContent")
    samples = []
    for at, key in HAND:
        page.run(at)
        if at == 100:
            checks.equal(line(), None, "the live delta before the race")
        pointer.click(*page.key_centre(key))
    while not page.display()["raceOver"] and page.now() < 60000:
        page.run(page.now() + 48, 16)
        d = page.display()
        samples.append((d["now"], d["phase"], line()))
    page.run(page.now() + 1200)
    checks.equal(line(), None, "the live delta after the race")
    hand = page.script()
    race, fastest = Course(racesim, hand), Course(racesim, FASTEST)
    wrong = []
    shown = 0
    for now, phase, text in samples:
        tick = race.at(now)
        # Nothing said but while the race is on; the blown engine's ticks
        # still count in the rows.
        if phase != "racing":
            if text is not None:
                wrong.append((now, text, None))
            continue
        other = fastest.reaching(tick[2])
        delta = (tick[1] - other[1]) * 6
        metres = int(tick[2])
        expected = (f"Level with the fastest race at {metres} m" if delta == 0 else
                    f"{delta_text(delta)} s {'behind' if delta > 0 else 'ahead of'} the fastest race at {metres} m")
        shown += 1
        if text != expected:
            wrong.append((now, text, expected))
    checks.check(shown > 50, f"frames of the race with a live delta: {shown}")
    checks.equal(wrong[:3], [], "live deltas unlike racesim's rows")
    # Once over: its split table against the fastest race, as racesim's rows give it.
    table_checks(checks, page, race, fastest, "the race played by hand")
    link = page.js("return document.getElementById('replay-link').getAttribute('href')")
    checks.check(link.startswith("#replay=") and "&against=" not in link, f"the replay link against the fastest race: {link[:60]!r}")
    page.table = page.js(TABLE)
    print("compare_test: the race by hand against the fastest race:")
    for cells in page.table:
        print("  " + " | ".join(cells))
    # The player's own script as the other race: the table, the link.
    with tempfile.TemporaryDirectory(prefix="kestrel-page-") as folder:
        mine = os.path.join(folder, "mine.script")
        bad = os.path.join(folder, "bad.script")
        with open(mine, "w", encoding="utf-8") as f:
            f.write(BLOWN)
        with open(bad, "w", encoding="utf-8") as f:
            f.write("10 key 5\n20 honk <b>x</b>\n")
        page.driver.find_element("id", "against-file").send_keys(bad)
        page.js_async("setTimeout(arguments[0], 200)")
        checks.equal(page.js("return document.getElementById('compare-message').textContent"),
                     "racesim: bad.script:2: unknown action 'honk' The race compared with is as it was.", "a bad file's message")
        page.driver.find_element("id", "against-file").send_keys(mine)
        page.js_async("setTimeout(arguments[0], 200)")
        table_checks(checks, page, race, Course(racesim, BLOWN), "the race by hand against the player's file")
        href = page.js("return document.getElementById('replay-link').getAttribute('href')")
        checks.check(href.endswith("&against=" + urllib.parse.quote(BLOWN, safe="-_.!~*'()")), f"the replay link names the file's race: {href[-60:]!r}")
    checks.no_console_errors(page.driver, "with a race by hand")


def finish_checks(checks, page):
    """A race by hand to the finish: the chart's cursor at 2000 m, where
    the last frame with the race on was short of it."""
    page.open()
    page.js(browser.PLAY_UNTIL, FASTEST, 21000)
    checks.equal(page.display()["phase"], "finished", "the fastest race's clicks on the page")
    cursor = page.js("const chart = kestrelPage.comparison.chart; return [chart.cursorX, Math.round(chart.x(2000))]")
    checks.equal(cursor[0], cursor[1], "the chart's cursor at the finish once the race is over")


def against_checks(checks, page, racesim):
    bad = "# <b>x</b>\n10 key 5\n20 honk\n100 end\n"
    _, _, error = races.racesim(racesim, bad, "against")
    for address, message in [
        (replay_address(BLOWN, bad), error.strip() + " Compared with the fastest race instead."),
        ("#fastest&against=" + urllib.parse.quote(bad, safe=""), error.strip() + " Compared with the fastest race instead."),
        (replay_address(BLOWN) + "&against=10%20key%205%0A%E0%A4%A", "The link's race to compare with is not properly encoded. Compared with the fastest race instead."),
        (replay_address(BLOWN) + "&against=" + "0%20key%205%0A" * 20000,
         "racesim: against:0: the script is longer than 65536 bytes Compared with the fastest race instead."),
        (replay_address(BLOWN, "0 key 5\n600001 end\n"), "racesim: against:2: time 600001 is past 600000 ms Compared with the fastest race instead."),
    ]:
        page.open(address)
        got = page.js("const m = document.getElementById('compare-message'); return [m.hidden ? null : m.textContent, m.children.length]")
        checks.equal(got, [message, 0], f"the message for {address[-40:]!r}")
        checks.equal(page.js("return document.getElementById('compare-title').textContent"), "Against the fastest race", f"the race compared with for {address[-40:]!r}")
        checks.equal(page.message(), None, f"the replay's message for {address[-40:]!r}")
    page.open("#fastest&against=" + urllib.parse.quote(BLOWN, safe=""))
    checks.equal(page.js("return document.getElementById('compare-title').textContent"), "Against the race compared with", "the address's race compared with")
    checks.no_console_errors(page.driver, "with races to compare with")


# The chart's pixels: how many are near each pen's colour, and the cursor's column.
PIXELS = r"""
const c = document.getElementById('chart');
const data = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
const near = (i, [r, g, b]) => Math.abs(data[i] - r) + Math.abs(data[i + 1] - g) + Math.abs(data[i + 2] - b) < 40;
const pens = { race: [0x1a, 0x4f, 0x9c], other: [0xc0, 0x4a, 0x00] };
const counts = { race: 0, other: 0 };
for (let i = 0; i < data.length; i += 4) for (const k in pens) if (near(i, pens[k])) ++counts[k];
const chart = kestrelPage.comparison.chart;
let dark = 0;
for (let y = 0; y < c.height; ++y) if (near(4 * (y * c.width + chart.cursorX), [0x20, 0x20, 0x20])) ++dark;
return { counts, cursorX: chart.cursorX, dark, height: c.height, expected: Math.round(chart.x(Math.min(kestrelPage.distance() ?? kestrelPage.kestrel.liveDelta().metres, 2000))) };
"""


def chart_checks(checks, page):
    # The race shorter than the fastest, whose pen it does not hide.
    page.open(replay_address(BLOWN), 1366, 768)
    seen = []
    for t in (4000, 8000, 12000):
        page.run(t)
        p = page.js(PIXELS)
        seen.append(p["cursorX"])
        checks.check(p["counts"]["race"] > 40 and p["counts"]["other"] > 40, f"the chart's pens at {t} ms: {p['counts']}")
        checks.equal(p["cursorX"], p["expected"], f"the cursor at the shown distance at {t} ms")
        checks.check(p["dark"] > p["height"] // 2, f"the cursor drawn at {t} ms: {p['dark']} of {p['height']}")
    checks.check(seen[0] < seen[1] < seen[2], f"the cursor moves with the replay: {seen}")
    checks.no_console_errors(page.driver, "with the chart")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--site", required=True)
    parser.add_argument("--racesim", required=True)
    parser.add_argument("--races", required=True)
    options = parser.parse_args()
    # Random races, their snapshots (which change nothing) left out: the
    # page's replays take none.
    scripts = ["".join(line for line in s.splitlines(True) if " snap " not in line) for s in races.random_scripts(options.races, 1, 4)]
    browser.run_steps(
        "page_compare",
        options.site,
        [
            lambda checks, page: split_checks(checks, page, options.racesim, scripts),
            lambda checks, page: live_checks(checks, page, options.racesim),
            finish_checks,
            lambda checks, page: against_checks(checks, page, options.racesim),
            chart_checks,
        ],
    )


if __name__ == "__main__":
    main()
