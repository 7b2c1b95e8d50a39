"""The page's own replays against racesim: each recorded race and random
races from a seed, loaded as the page's replay link and played on the test's
clock in frames of uneven length (some longer than the page works through
at once, whose time is lost), must leave the page's game with racesim's
rows byte for byte.

    exact_test.py --site DIR --racesim PATH --races PATH [--seed N] [--random N] SCRIPT...
"""

import argparse
import concurrent.futures
import os
import re
import sys
import time
import urllib.parse

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import browser  # noqa: E402
import races  # noqa: E402

# The page's frames: mostly a display's, now and then a stall, sometimes
# longer than the page works through in one frame, and often one that ends
# on the millisecond of the script's next action, whose clicks must still
# come before that millisecond's timers.
PLAY = r"""
const [seed, limit] = arguments;
let state = seed >>> 0;
const next = () => {
  state = (Math.imul(state, 1664525) + 1013904223) >>> 0;
  return state / 4294967296;
};
const play = kestrelPage.play;
let frames = 0;
while (!play.over && frames < limit) {
  const r = next();
  const action = play.replay.actions[play.replay.next];
  const onAction = action && action.ms + play.clock.origin > testClock.now ? action.ms + play.clock.origin : 0;
  const step = r < 0.3 ? 16 + Math.floor(next() * 2) : r < 0.92 ? 1 + Math.floor(next() * 250) : 251 + Math.floor(next() * 750);
  testClock.frame(next() < 0.3 && onAction && onAction - testClock.now <= 250 ? onAction : testClock.now + step);
  ++frames;
}
const k = kestrelPage.kestrel;
const d = k.display();
return { over: play.over, frames, rows: k.csvHeader + '\n' + k.takeRows(), dropped: d.rowsDropped, phase: d.phase };
"""


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--site", required=True)
    parser.add_argument("--racesim", required=True)
    parser.add_argument("--races", required=True, help="the random races' generator")
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--random", type=int, default=100)
    parser.add_argument("scripts", nargs="*")
    options = parser.parse_args()

    checks = browser.Checks("page_exact")
    # Snapshots need racesim's --snap-dir, and the page takes none: they are
    # left out, their lines kept as comments so that lines keep their numbers.
    unsnapped = lambda text: re.sub(r"(?m)^(\s*\d+\s+snap\b)", r"# \1", text)
    cases = [(os.path.basename(path), unsnapped(open(path, encoding="utf-8").read())) for path in options.scripts]
    randoms = races.random_scripts(options.races, options.seed, options.random)
    cases += [(f"random_{n}.script", unsnapped(text)) for n, text in enumerate(randoms, 1)]
    started = time.time()
    counts = {"rows": 0, "frames": 0, "finished": 0, "blown": 0}

    # racesim runs ahead of the browser, on the other core.
    ahead = concurrent.futures.ThreadPoolExecutor(max_workers=1)
    natives = [ahead.submit(races.racesim, options.racesim, text, name) for name, text in cases]
    with browser.site_server(options.site) as url, browser.chromium() as driver:
        browser.fake_clock(driver)
        page = browser.Page(driver, url)
        for n, (name, text) in enumerate(cases):
            status, native, error = natives[n].result()
            if not checks.check(status == 0, f"{name}: racesim failed: {error.strip()}"):
                continue
            page.open("?rows#replay=" + urllib.parse.quote(text, safe=""))
            if not checks.equal(page.message(), None, f"{name}: the page's message"):
                continue
            played = page.js(PLAY, options.seed * 1000 + n, 100000)
            if not checks.check(played["over"], f"{name}: the replay did not end"):
                continue
            checks.check(
                played["rows"] == native and played["dropped"] == 0,
                f"{name}: the page's rows differ: {races.first_difference(native, played['rows'])}",
            )
            counts["rows"] += native.count("\n") - 1
            counts["frames"] += played["frames"]
            # The random races' ends, as the page's outcome tells them.
            counts["finished"] += name.startswith("random_") and played["phase"] == "finished"
            counts["blown"] += name.startswith("random_") and played["phase"] == "blown"
        checks.no_console_errors(driver, "while replaying")

    # Random races that no longer reach the finish or blow the engine would
    # leave those unchecked.
    if options.random >= 50:
        checks.check(counts["finished"] > 0 and counts["blown"] > 0, f"the races' ends: {counts}")
    print(
        f"page_exact: {len(cases)} races ({len(options.scripts)} recorded, {options.random} random "
        f"from seed {options.seed}: {counts['finished']} finished, {counts['blown']} blown), {counts['rows']} rows in "
        f"{counts['frames']} frames, in {time.time() - started:.1f} s"
    )
    checks.finish()


if __name__ == "__main__":
    main()
