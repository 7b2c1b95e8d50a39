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
import base64
import io
import os
import subprocess
import sys
import tempfile
import time
import urllib.parse
import zlib

from PIL import Image

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import browser  # noqa: E402
import races  # noqa: E402

# The window's client area, the road view, the road rows the dashboard
# panel leaves seen, and the car's rectangle over them (window
# coordinates): from the game's layout, which the film is read with.
WIDTH = HEIGHT = ROAD_LEFT = ROAD_TOP = ROAD = SEEN_ROWS = CAR = None


def read_layout(page):
    global WIDTH, HEIGHT, ROAD_LEFT, ROAD_TOP, ROAD, SEEN_ROWS, CAR
    client = page.layout()["windows"]["Form1"]
    WIDTH, HEIGHT = client["clientWidth"], client["clientHeight"]
    ROAD_LEFT, ROAD_TOP, ROAD, _ = page.rect("Image1")
    _, panel_top, _, panel_height = page.rect("Panel1")
    SEEN_ROWS = range(panel_top + panel_height - ROAD_TOP, ROAD)
    CAR = page.rect("Image2")
# Where the window draws text (the dashboard's labels, the engine's message,
# the strip of the distance box and the About button): left, top, width, height.
TEXT = [
    (48, 119, 30, 21),
    (47, 136, 80, 20),
    (47, 154, 45, 18),
    (79, 119, 51, 15),
    (98, 148, 26, 24),
    (53, 175, 110, 19),
    (0, 478, 206, 25),
]

# The seen road of the canvas as a CRC-32 of its RGB, row by row, the car's
# rectangle left out; the same sum in Python over the film's frames.
PLAY = r"""
const [from, to, seen, car] = arguments;
if (!window.crcTable) {
  window.crcTable = new Int32Array(256);
  for (let n = 0; n < 256; ++n) {
    let c = n;
    for (let k = 0; k < 8; ++k) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
    crcTable[n] = c;
  }
}
const canvas = document.getElementById('Image1').getContext('2d');
const k = kestrelPage.kestrel;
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


def frame_ms(n):
    return (n * 1000 + 30) // 60  # round(n * 1000 / 60), halves up


def seen_road(frame):
    """The film frame's seen road as the page sums it."""
    parts = []
    for y in SEEN_ROWS:
        row = (ROAD_TOP + y) * WIDTH
        for x0, x1 in ((0, CAR[0] - ROAD_LEFT), (CAR[0] - ROAD_LEFT + CAR[2], ROAD)):
            if CAR[1] - ROAD_TOP <= y < CAR[1] - ROAD_TOP + CAR[3]:
                parts.append(frame[(row + ROAD_LEFT + x0) * 3 : (row + ROAD_LEFT + x1) * 3])
            elif x0 == 0:
                parts.append(frame[(row + ROAD_LEFT) * 3 : (row + ROAD_LEFT + ROAD) * 3])
    return zlib.crc32(b"".join(parts))


# The text itself is held to the window's by where its ink lies: the box
# around each label's pixels of its own colour is the same in both.
INK = [
    ("Label8", (48, 119, 30, 21), "red"),
    ("Label7", (47, 136, 80, 20), "yellow"),
    ("Label2", (47, 154, 45, 18), "red"),
    ("Label1", (79, 119, 51, 15), "yellow"),
    ("Label6", (98, 148, 26, 24), "yellow"),
    ("Label4", (0, 480, 88, 18), "dark"),
    ("Edit4", (90, 482, 45, 17), "dark"),
    ("Button1", (146, 482, 52, 13), "dark"),
]
COLOURS = {
    "red": lambda r, g, b: r > 200 and g < 80 and b < 80,
    "yellow": lambda r, g, b: r > 200 and g > 200 and b < 80,
    "dark": lambda r, g, b: max(r, g, b) < 100,
}


def ink_box(rgb, rect, colour):
    left, top, width, height = rect
    inked = COLOURS[colour]
    points = [
        (x, y)
        for y in range(top, top + height)
        for x in range(left, left + width)
        if inked(*rgb[(y * WIDTH + x) * 3 : (y * WIDTH + x) * 3 + 3])
    ]
    if not points:
        return None
    xs, ys = [p[0] for p in points], [p[1] for p in points]
    return min(xs), min(ys), max(xs), max(ys)


def off_text(x, y):
    return not any(left <= x < left + w and top <= y < top + h for left, top, w, h in TEXT)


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
        read_layout(page)

    script = race_with_lane_changes(options.race)
    with tempfile.TemporaryDirectory(prefix="kestrel-frames-") as work:
        film = os.path.join(work, "race.mkv")
        status, csv, error = races.racesim(options.racesim, script, "race.script", ("--video", film))
        if not checks.check(status == 0, f"racesim --video failed: {error.strip()}"):
            checks.finish()
        decode = subprocess.Popen(
            [options.ffmpeg, "-v", "error", "-i", film, "-f", "rawvideo", "-pix_fmt", "rgb24", "-"],
            stdout=subprocess.PIPE,
        )
        frames = []
        while chunk := decode.stdout.read(WIDTH * HEIGHT * 3):
            frames.append(chunk)
        decode.wait()
    print(f"page_frames: {len(frames)} frames filmed in {time.time() - started:.1f} s", flush=True)
    checks.check(decode.returncode == 0 and len(frames) > 1000, f"ffmpeg read {len(frames)} frames")
    rows = races.csv_rows(csv)
    near = next(int(row["ms"]) for row in rows if row["Finish_Near"] == "1")
    finish = next(int(row["ms"]) for row in rows if float(row["Dist"]) >= 2000)

    # The moments looked at whole: the start, the first lane change as its
    # key lights, the heat bar up, the finish.
    heat = next(int(row["ms"]) for row in rows if int(row["ProgressBar1"]) > 100)
    moments = sorted({0, next(n for n in range(len(frames)) if frame_ms(n) >= 7000), next(n for n in range(len(frames)) if frame_ms(n) >= heat), len(frames) - 1})

    with browser.site_server(options.site) as url, browser.chromium() as driver:
        browser.fake_clock(driver)
        page = browser.Page(driver, url)
        page.open("#replay=" + urllib.parse.quote(script, safe=""))
        box = page.handset_box()
        sums, others, n = [], 0, 0
        for stop in moments + [len(frames)]:
            if stop > n:
                played = page.js(PLAY, n, stop, [SEEN_ROWS.start, SEEN_ROWS.stop], [CAR[0] - ROAD_LEFT, CAR[1] - ROAD_TOP, CAR[2], CAR[3]])
                sums += played["sums"]
                others += played["others"]
                n = stop
            if stop in moments:
                # The moment's own frame, then the page as it shows it.
                played = page.js(PLAY, n, n + 1, [SEEN_ROWS.start, SEEN_ROWS.stop], [CAR[0] - ROAD_LEFT, CAR[1] - ROAD_TOP, CAR[2], CAR[3]])
                sums += played["sums"]
                others += played["others"]
                n += 1
                compare_whole(checks, driver, box, frames[stop], stop, options.keep)
        checks.no_console_errors(driver, "while replaying the filmed race")

    mismatched = [n for n in range(len(frames)) if sums[n] != seen_road(frames[n])]
    checks.check(
        not mismatched,
        f"{len(mismatched)} of {len(frames)} road frames differ from the window's, the first at "
        f"{frame_ms(mismatched[0]) if mismatched else 0} ms",
    )
    approach = [n for n in range(len(frames)) if near <= frame_ms(n) < finish]
    checks.check(len(approach) >= 30, f"only {len(approach)} frames over the last 100 m")
    checks.check(others > 0, "no frame other than the latest painted was shown: the finish's flicker went unseen")
    print(
        f"page_frames: {len(frames)} road frames the same as the window's ({len(approach)} over the last "
        f"100 m, {others} not the latest painted), {len(moments)} whole frames, in {time.time() - started:.1f} s"
    )
    checks.finish()


def compare_whole(checks, driver, box, frame, n, keep):
    shot = driver.execute_cdp_cmd(
        "Page.captureScreenshot",
        {"format": "png", "clip": {"x": box[0], "y": box[1], "width": WIDTH, "height": HEIGHT, "scale": 1}},
    )
    with Image.open(io.BytesIO(base64.b64decode(shot["data"]))) as picture:
        width, height = picture.size
        rgb = picture.convert("RGB").tobytes()
    if not checks.check((width, height) == (WIDTH, HEIGHT), f"screenshot of {width} x {height}"):
        return
    differ = [
        (x, y)
        for y in range(HEIGHT)
        for x in range(WIDTH)
        if off_text(x, y) and rgb[(y * WIDTH + x) * 3 : (y * WIDTH + x) * 3 + 3] != frame[(y * WIDTH + x) * 3 : (y * WIDTH + x) * 3 + 3]
    ]
    if keep:
        Image.frombytes("RGB", (WIDTH, HEIGHT), rgb).save(os.path.join(keep, f"page_{frame_ms(n)}.png"))
        Image.frombytes("RGB", (WIDTH, HEIGHT), frame).save(os.path.join(keep, f"window_{frame_ms(n)}.png"))
    checks.check(not differ, f"at {frame_ms(n)} ms {len(differ)} pixels off text differ from the window's, the first at {differ[:3]}")
    for name, rect, colour in INK:
        page_box, window_box = ink_box(rgb, rect, colour), ink_box(frame, rect, colour)
        # The rows exactly; the columns within a pixel, as the two
        # rasterisers shade a glyph's edge and round its advance each its own way.
        near = page_box == window_box or (
            page_box is not None
            and window_box is not None
            and (page_box[1], page_box[3]) == (window_box[1], window_box[3])
            and all(abs(a - b) <= 1 for a, b in zip(page_box[::2], window_box[::2]))
        )
        checks.check(near, f"at {frame_ms(n)} ms {name}'s ink lies at {page_box}, the window's at {window_box}")


if __name__ == "__main__":
    main()
