"""The replay to study on the page, in Chromium on the test's clock, against
racesim's lossless film of a short race (--video, 60 frames a second):

* seeks to many milliseconds, forward and back, the first and the last:
  the road canvas is the film's frame at that millisecond pixel for pixel,
  and at a few the whole handset is, as page_frames holds it; frame steps
  both ways by the keys;
* the speeds: virtual milliseconds per second of page time at each;
* the controls by mouse and finger, the seek bar dragged by a finger, the
  keys by the keyboard; and none of the keys doing anything during a race
  played by hand, until it is over and studied in place.

    transport_test.py --site DIR --racesim PATH --ffmpeg PATH
"""

import argparse
import os
import random
import sys
import time
import urllib.parse

from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.keys import Keys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import browser  # noqa: E402
import races  # noqa: E402

# Key 5, first gear, the throttle open, a lane change each way: a road that
# moves, a key lit, the heat bar rising.
SCRIPT = "0 key 5\n2700 key 3\n2800 key 2\n3600 key 6\n4300 key 4\n5000 end\n"
SPEEDS = [0.25, 0.5, 1, 2, 4]

# The seen road of the canvas as a CRC-32, as page_frames sums it.
SUM = browser.CRC_TABLE + r"""
const [seen, car] = arguments;
const rgba = document.getElementById('Image1').getContext('2d').getImageData(0, 0, 128, 128).data;
let c = -1;
for (let y = seen[0]; y < seen[1]; ++y)
  for (let x = 0; x < 128; ++x) {
    if (y >= car[1] && y < car[1] + car[3] && x >= car[0] && x < car[0] + car[2]) continue;
    for (let i = 4 * (128 * y + x), e = i + 3; i < e; ++i) c = crcTable[(c ^ rgba[i]) & 255] ^ (c >>> 8);
  }
return [(c ^ -1) >>> 0, kestrelPage.position(), kestrelPage.kestrel.transport.frame()];
"""


def frame_at(ms, frames):
    """The film's frame shown at `ms`: the last at or before it."""
    n = 0
    while n + 1 < frames and browser.frame_ms(n + 1) <= ms:
        n += 1
    return n


class Input:
    def __init__(self, page):
        self.page = page

    def centre(self, selector):
        return self.page.js(
            "const r = document.querySelector(arguments[0]).getBoundingClientRect();"
            "return [r.left + r.width / 2, r.top + r.height / 2, r.width, r.height, r.left]",
            selector,
        )

    def press(self, selector, touch=False, to=None):
        """A click or a tap at the control's middle, or a drag from there to x `to`."""
        x, y, *_ = self.centre(selector)
        kind = "touch" if touch else "mouse"
        steps = [{"type": "pointerMove", "duration": 0, "x": int(x), "y": int(y), "origin": "viewport"}, {"type": "pointerDown", "button": 0}]
        if to is not None:
            steps += [{"type": "pointerMove", "duration": 0, "x": int((x + to) / 2), "y": int(y), "origin": "viewport"},
                      {"type": "pointerMove", "duration": 0, "x": int(to), "y": int(y), "origin": "viewport"}]
        steps.append({"type": "pointerUp", "button": 0})
        lifted = self.page.js("return testClock.lifted")
        self.page.driver.execute("actions", {"actions": [{"type": "pointer", "id": kind, "parameters": {"pointerType": kind}, "actions": steps}]})
        deadline = time.time() + 5
        while touch and self.page.js("return testClock.lifted") <= lifted and time.time() < deadline:
            time.sleep(0.01)

    def keys(self, *keys):
        ActionChains(self.page.driver).send_keys(*keys).perform()


def state(page):
    return page.js("const t = kestrelPage.kestrel.transport; return [t.position(), t.frame(), t.speed(), t.playing()]")


def readout_checks(checks, page, ms):
    """The readout's race time is the race clock's at the frame: the clock
    (Label1, its hundredths cut, "19:1" for 19.01 s) counts whole race
    ticks up to the frame, at most a tick, a frame and a hundredth behind."""
    race, clock = page.js("return [document.getElementById('readout').lastElementChild.textContent, kestrelPage.display().Label1]")
    if not race:
        return
    shown = float(race.removeprefix("race ").removesuffix(" s"))
    whole, hundredths = clock.split(":")
    behind = shown - (int(whole) + int(hundredths) / 100)
    checks.check(-0.005 <= behind < 0.06 + 0.017 + 0.01 + 0.005, f"the readout's {race!r} against the clock's {clock} at {ms} ms")


def seek_checks(checks, page, frames, counts, keep):
    seen = [browser.SEEN_ROWS.start, browser.SEEN_ROWS.stop]
    car = [browser.CAR[0] - browser.ROAD_LEFT, browser.CAR[1] - browser.ROAD_TOP, browser.CAR[2], browser.CAR[3]]
    end = page.js("return kestrelPage.replay().end")
    rng = random.Random(14)
    # The ends, every frame's millisecond and the one before it somewhere,
    # and random ones, forward and back.
    stops = [end, 0, end - 1, 1, browser.frame_ms(100), browser.frame_ms(100) - 1, browser.frame_ms(299), browser.frame_ms(220), browser.frame_ms(170), end, 0]
    stops += [rng.randrange(0, end + 1) for _ in range(30)]
    whole = {0, browser.frame_ms(170), browser.frame_ms(220), end}
    box = page.handset_box()
    page.js("kestrelPage.replay().pause()")
    for ms in stops:
        page.js("kestrelPage.replay().seek(arguments[0])", ms)
        crc, position, frame = page.js(SUM, seen, car)
        n = frame_at(ms, len(frames))
        counts["ms"] += 1
        counts["frames"] += 1
        checks.equal([position, frame], [ms, n], f"the position and frame after a seek to {ms} ms")
        checks.check(crc == browser.seen_road(frames[n]), f"the road after a seek to {ms} ms is not the film's frame {n}")
        readout_checks(checks, page, ms)
        if ms in whole:
            whole.discard(ms)
            browser.compare_whole(checks, page.driver, box, frames[n], n, keep)
            counts["whole"] += 1
    # A frame at a time by the keys, on and back, from the middle.
    page.js("kestrelPage.replay().seek(arguments[0])", browser.frame_ms(150) + 3)
    keys = Input(page)
    n = 150
    for key, step in [(".", 1)] * 6 + [(",", -1)] * 9:
        keys.keys(key)
        n += step
        crc, position, frame = page.js(SUM, seen, car)
        checks.equal([position, frame], [browser.frame_ms(n), n], f"a frame step by '{key}' to frame {n}")
        checks.check(crc == browser.seen_road(frames[n]), f"the road after a step to frame {n} is not the film's")
        counts["frames"] += 1
        counts["steps"] += 1


def speed_checks(checks, page):
    """Virtual milliseconds per second of page time, over a second of 60 frames."""
    measured = []
    for index, speed in enumerate(SPEEDS):
        page.js("const r = kestrelPage.replay(); r.pause(); kestrelPage.kestrel.transport.setSpeed(arguments[0]); r.seek(200); r.play(testClock.now)", index)
        before = page.js("return kestrelPage.position()")
        t = page.now()
        page.js("for (let k = 1; k <= 60; ++k) testClock.frame(arguments[0] + k * 1000 / 60)", t)
        rate = page.js("return kestrelPage.position()") - before
        measured.append(rate)
        checks.check(abs(rate - 1000 * speed) <= 0.02 * 1000 * speed + 1, f"at speed {speed}: {rate} ms a second")
    page.js("kestrelPage.replay().pause(); kestrelPage.kestrel.transport.setSpeed(2)")
    return measured


def control_checks(checks, page, touch):
    how = "tap" if touch else "click"
    end = page.js("return kestrelPage.replay().end")
    press = lambda selector, **kw: Input(page).press(selector, touch, **kw)
    page.js("kestrelPage.replay().pause(); kestrelPage.replay().seek(2000)")
    for selector, expected in [
        ("#tp-on-second", [3000, None, 2, False]),
        ("#tp-back-second", [2000, None, 2, False]),
        ("#tp-on-frame", [2017, 121, 2, False]),
        ("#tp-back-frame", [2000, 120, 2, False]),
        ("#tp-faster", [2000, 120, 3, False]),
        ("#tp-slower", [2000, 120, 2, False]),
        ("#tp-slower", [2000, 120, 1, False]),
        ("#tp-faster", [2000, 120, 2, False]),
        ("#tp-play", [2000, 120, 2, True]),
        ("#tp-play", [2000, 120, 2, False]),
    ]:
        press(selector)
        got = state(page)
        if expected[1] is None:
            got[1] = None
        checks.equal(got, expected, f"a {how} on {selector}")
    checks.equal(page.js("return document.getElementById('tp-play').textContent"), "Play", f"the play button's word after a {how}")
    # The seek bar: a tap or click lands there, a finger drags it.
    x, _, width, _, left = Input(page).centre("#seek")
    press("#seek")
    checks.check(abs(page.js("return kestrelPage.position()") - end / 2) <= end / width + 1, f"a {how} at the seek bar's middle: {page.js('return kestrelPage.position()')}")
    if touch:
        press("#seek", to=left + width * 0.75)
        checks.check(abs(page.js("return kestrelPage.position()") - end * 0.75) <= end / width + 1, f"the seek bar dragged by a finger to three quarters: {page.js('return kestrelPage.position()')}")
    # Targets a finger's size on a phone.
    if touch:
        small = page.js("return [...document.querySelectorAll('#transport button, #seek')].map((e) => [e.id, e.getBoundingClientRect()]).filter(([, r]) => r.height < 44 || r.width < 44).map(([id]) => id)")
        checks.equal(small, [], "the replay's controls smaller than 44 CSS px on a phone")


def key_checks(checks, page):
    keys = Input(page).keys
    page.js("kestrelPage.replay().pause(); kestrelPage.replay().seek(2500); document.activeElement.blur()")
    end = page.js("return kestrelPage.replay().end")
    for key, expected in [
        (Keys.ARROW_RIGHT, [3500, 2, False]),
        (Keys.ARROW_LEFT, [2500, 2, False]),
        (Keys.ARROW_UP, [2500, 3, False]),
        ("+", [2500, 4, False]),
        ("+", [2500, 4, False]),
        (Keys.ARROW_DOWN, [2500, 3, False]),
        ("-", [2500, 2, False]),
        (Keys.END, [end, 2, False]),
        (Keys.HOME, [0, 2, False]),
        (Keys.SPACE, [0, 2, True]),
        (Keys.SPACE, [0, 2, False]),
    ]:
        keys(key)
        got = state(page)
        checks.equal([got[0], got[2], got[3]], expected, f"the key {key!r}")
    # A focused button does not also take Space: it plays, not a second on.
    page.js("document.getElementById('tp-on-second').focus()")
    keys(Keys.SPACE)
    checks.equal(state(page)[0::3], [0, True], "Space with a focused button")
    keys(Keys.SPACE)
    # The About window open: its keys are its own.
    page.js("document.getElementById('Button1').click()")
    keys(Keys.ARROW_RIGHT)
    checks.equal(state(page)[0], 0, "a key with the About window open")
    keys(Keys.ESCAPE)
    checks.check(page.js("return document.getElementById('Form2').hidden"), "Escape did not close the About window in a replay")
    # Play to the end: over, said so; Play from there starts again.
    page.js("kestrelPage.replay().seek(arguments[0] - 100); kestrelPage.replay().play(testClock.now)", end)
    page.run(page.now() + 300)
    checks.equal([state(page)[0::3], page.js("return document.getElementById('status').textContent")], [[end, False], "The replay is over."], "the replay's end")
    keys(Keys.SPACE)
    checks.equal(state(page)[0::3], [0, True], "Play from the end")
    page.js("kestrelPage.replay().pause()")


def hand_race_checks(checks, page):
    """The keys do nothing in a race played by hand; once it is over, Study
    this race puts it on the transport in place, paused at its end."""
    page.open("")
    press = Input(page).press
    browser.open_throttle(page, press)
    page.run(3500)
    before = page.js("return [kestrelPage.kestrel.display(), kestrelPage.script()]")
    Input(page).keys(Keys.SPACE, Keys.ARROW_RIGHT, Keys.END, ".", "+", Keys.HOME)
    after = page.js("return [kestrelPage.kestrel.display(), kestrelPage.script(), kestrelPage.replay()]")
    checks.equal(after, before + [None], "the keys in a race played by hand")
    page.js("while (testClock.now < 60000 && !kestrelPage.kestrel.display().raceOver) testClock.frame(testClock.now + 16)")
    page.run(page.now() + 1100)
    script = page.js("return kestrelPage.play.script")
    checks.check(script and page.js("return !document.getElementById('after-race').hidden"), "no replay offered after the race")
    press("#study")
    end = int(script.strip().splitlines()[-1].split()[0])
    checks.equal(state(page)[0::3], [end, False], "the race studied, paused at its end")
    checks.check(page.js("return !document.getElementById('transport').hidden && [...document.getElementById('handset').children].every((c) => c.inert === (c.id !== 'Button1'))"),
                 "the controls shown and the handset inert but About")
    Input(page).keys(Keys.HOME)
    checks.equal(state(page)[0], 0, "Home in the race studied")
    Input(page).keys(Keys.END)
    checks.equal(page.js("return kestrelPage.kestrel.transport.display().phase"), "blown", "the race studied at its end")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--site", required=True)
    parser.add_argument("--racesim", required=True)
    parser.add_argument("--ffmpeg", default="ffmpeg")
    parser.add_argument("--keep", help="a folder for the compared screenshots")
    options = parser.parse_args()
    if options.keep:
        os.makedirs(options.keep, exist_ok=True)
    checks = browser.Checks("page_transport")
    started = time.time()
    counts = {"ms": 0, "frames": 0, "whole": 0, "steps": 0}
    with browser.site_server(options.site) as url, browser.chromium() as driver:
        browser.fake_clock(driver)
        page = browser.Page(driver, url)
        page.open("#replay=" + urllib.parse.quote(SCRIPT, safe=""))
        browser.read_layout(page)
        status, _, error, frames = races.film(options.racesim, options.ffmpeg, SCRIPT, browser.WIDTH * browser.HEIGHT * 3)
        if not checks.check(status == 0 and len(frames) == 300, f"the film: {len(frames)} frames, {error.strip()}"):
            checks.finish()
        seek_checks(checks, page, frames, counts, options.keep)
        rates = speed_checks(checks, page)
        control_checks(checks, page, touch=False)
        key_checks(checks, page)
        checks.no_console_errors(driver, "in the replay by mouse and keys")
        page.open("#replay=" + urllib.parse.quote(SCRIPT, safe=""), 390, 844, mobile=True, ratio=3)
        control_checks(checks, page, touch=True)
        hand_race_checks(checks, page)
        checks.no_console_errors(driver, "in the replay by touch and the race by hand")
    print(f"page_transport: {counts['ms']} milliseconds sought, {counts['frames']} road frames the film's "
          f"({counts['steps']} by frame steps), {counts['whole']} whole frames; ms a second at "
          + ", ".join(f"{s}: {r}" for s, r in zip(SPEEDS, rates)) + f"; in {time.time() - started:.1f} s")
    checks.finish()


if __name__ == "__main__":
    main()
