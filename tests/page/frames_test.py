"""The page's pictures against the window's own: racesim films a race as the
handset window shows it (lossless FFV1, 60 frames a second of virtual
time); the page replays the same race on the test's clock with a frame at
each of the film's milliseconds. Then

* the page's road canvas, wherever the window shows the road (below the
  dashboard, around the car), is the film's frame pixel for pixel, the
  finish line's flicker over the last 100 m included;
* at a few moments (the start, a lane change with its key lit, the heat
  bar up, the finish) the page's screenshot at scale 1 is the window's
  frame pixel for pixel everywhere but on text, which the two draw each
  with its own font rasteriser; the text's ink lies where the window's does.

    frames_test.py --site DIR --racesim PATH --ffmpeg PATH --race SCRIPT
"""

import argparse
import os
import sys
import time
import urllib.parse


sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import browser  # noqa: E402
import races  # noqa: E402

# The seen road of the canvas as a CRC-32 of its RGB, row by row, the car's
# rectangle left out; the same sum in Python over the film's frames.
PLAY = browser.CRC_TABLE + r"""
const [from, to, seen, car] = arguments;
const canvas = document.getElementById('Image1').getContext('2d');
const k = kestrelPage.kestrel.transport;
const sums = [];
let others = 0;
for (let n = from; n < to; ++n) {
  // Frame 0 is the page's own first, as it starts the race.
  if (n > 0) testClock.frame(Math.round((n * 1000) / 60));
  const rgba = canvas.getImageData(0, 0, 128, 128).data;
  let c = -1;
  for (let y = seen[0]; y < seen[1]; ++y)
    for (let x = 0; x < 128; ++x) {
      if (y >= car[1] && y < car[1] + car[3] && x >= car[0] && x < car[0] + car[2]) continue;
      for (let i = 4 * (128 * y + x), e = i + 3; i < e; ++i) c = crcTable[(c ^ rgba[i]) & 255] ^ (c >>> 8);
    }
  sums.push((c ^ -1) >>> 0);
  // The shown frame is not always the latest painted: the finish line's flicker.
  const shown = k.roadPixels(), latest = k.latestRoadPixels();
  if (shown.some((v, i) => v !== latest[i])) ++others;
}
return { sums, others };
"""


def race_with_lane_changes(path):
    """The fastest race with a lane change each way on its way."""
    lines = [line for line in open(path, encoding="utf-8").read().splitlines() if line and not line.startswith("#")]
    actions = [line for line in lines if not line.endswith(" end")] + ["7000 key 6", "11000 key 4"]
    actions.sort(key=lambda line: int(line.split()[0]))
    return "\n".join(actions + ["19800 end"]) + "\n"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--site", required=True)
    parser.add_argument("--racesim", required=True)
    parser.add_argument("--ffmpeg", default="ffmpeg")
    parser.add_argument("--race", required=True, help="docs/fastest_race.script")
    parser.add_argument("--keep", help="a folder for the compared screenshots")
    options = parser.parse_args()
    if options.keep:
        os.makedirs(options.keep, exist_ok=True)
    checks = browser.Checks("page_frames")
    started = time.time()
    with browser.site_server(options.site) as url, browser.chromium() as driver:
        browser.fake_clock(driver)
        page = browser.Page(driver, url)
        page.open()
        browser.read_layout(page)

    script = race_with_lane_changes(options.race)
    status, csv, error, frames = races.film(options.racesim, options.ffmpeg, script, browser.WIDTH * browser.HEIGHT * 3)
    if not checks.check(status == 0, f"racesim --video failed: {error.strip()}"):
        checks.finish()
    print(f"page_frames: {len(frames)} frames filmed in {time.time() - started:.1f} s", flush=True)
    checks.check(len(frames) > 1000, f"ffmpeg read {len(frames)} frames")
    rows = races.csv_rows(csv)
    near = next(int(row["ms"]) for row in rows if row["Finish_Near"] == "1")
    finish = next(int(row["ms"]) for row in rows if float(row["Dist"]) >= 2000)

    # The moments looked at whole: the start, the first lane change as its
    # key lights, the heat bar up, the finish.
    heat = next(int(row["ms"]) for row in rows if int(row["ProgressBar1"]) > 100)
    moments = sorted({0, next(n for n in range(len(frames)) if browser.frame_ms(n) >= 7000), next(n for n in range(len(frames)) if browser.frame_ms(n) >= heat), len(frames) - 1})

    with browser.site_server(options.site) as url, browser.chromium() as driver:
        browser.fake_clock(driver)
        page = browser.Page(driver, url)
        page.open("#replay=" + urllib.parse.quote(script, safe=""))
        box = page.handset_box()
        sums, others, n = [], 0, 0
        for stop in moments + [len(frames)]:
            if stop > n:
                played = page.js(PLAY, n, stop, [browser.SEEN_ROWS.start, browser.SEEN_ROWS.stop], [browser.CAR[0] - browser.ROAD_LEFT, browser.CAR[1] - browser.ROAD_TOP, browser.CAR[2], browser.CAR[3]])
                sums += played["sums"]
                others += played["others"]
                n = stop
            if stop in moments:
                # The moment's own frame, then the page as it shows it.
                played = page.js(PLAY, n, n + 1, [browser.SEEN_ROWS.start, browser.SEEN_ROWS.stop], [browser.CAR[0] - browser.ROAD_LEFT, browser.CAR[1] - browser.ROAD_TOP, browser.CAR[2], browser.CAR[3]])
                sums += played["sums"]
                others += played["others"]
                n += 1
                browser.compare_whole(checks, driver, box, frames[stop], stop, options.keep)
        checks.no_console_errors(driver, "while replaying the filmed race")

    mismatched = [n for n in range(len(frames)) if sums[n] != browser.seen_road(frames[n])]
    checks.check(
        not mismatched,
        f"{len(mismatched)} of {len(frames)} road frames differ from the window's, the first at "
        f"{browser.frame_ms(mismatched[0]) if mismatched else 0} ms",
    )
    approach = [n for n in range(len(frames)) if near <= browser.frame_ms(n) < finish]
    checks.check(len(approach) >= 30, f"only {len(approach)} frames over the last 100 m")
    checks.check(others > 0, "no frame other than the latest painted was shown: the finish's flicker went unseen")
    print(
        f"page_frames: {len(frames)} road frames the same as the window's ({len(approach)} over the last "
        f"100 m, {others} not the latest painted), {len(moments)} whole frames, in {time.time() - started:.1f} s"
    )
    checks.finish()


if __name__ == "__main__":
    main()
