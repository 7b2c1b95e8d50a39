"""Screenshots of the page in headless Chromium, to look at beside the
window's (scripts/screenshot.sh): on every screen the page is held to
(phones upright and sideways, a tablet, desktops, a very small screen), at
the start, in a race and at the finish, named WIDTHxHEIGHT_RATIO_MOMENT.png.
The race is the fastest race's clicks, sent at their milliseconds as the
page's pointer sends them, on the page's clock run by this script.

    screenshots.py --site DIR --race docs/fastest_race.script --out DIR [--phone-race FILE]
"""

import argparse
import os
import shutil
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import browser  # noqa: E402

# Plays the parsed race's clicks up to `until` ms, frame by frame.
PLAY_UNTIL = r"""
const [text, until] = arguments;
const play = kestrelPage.play;
window.race ??= kestrelPage.kestrel.parseScript(text).actions;
window.next ??= 0;
while (testClock.now < until) {
  const t = Math.min(until, testClock.now + 16);
  while (next < race.length && race[next].ms <= t && race[next].kind !== 'end') {
    const action = race[next++];
    testClock.set(action.ms);
    for (const e of action.events)
      play.pointer(action.ms, ['press', 'dblclick', 'release'][e.kind], ['left', 'right', 'middle'][e.button], e.x, e.y);
  }
  testClock.frame(t);
}
"""

# Width and height in CSS pixels, device pixel ratio, touch.
SCREENS = [
    (360, 640, 1, True),
    (360, 640, 2, True),
    (360, 640, 3, True),
    (640, 360, 2, True),
    (640, 360, 3, True),
    (320, 568, 2, True),
    (768, 1024, 2, True),
    (1280, 800, 1, False),
    (1920, 1080, 1, False),
    (412, 915, 2.625, True),
    (390, 844, 3, True),
    (1366, 768, 1, False),
    (2560, 1440, 1, False),
    (280, 480, 2, True),
    (240, 400, 1, True),
]
# The README's picture of the page: a phone in a race.
PHONE = (360, 640, 1, True)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--site", required=True)
    parser.add_argument("--race", required=True)
    parser.add_argument("--out", required=True)
    parser.add_argument("--phone-race", help="also the phone's picture in the race, here")
    options = parser.parse_args()
    os.makedirs(options.out, exist_ok=True)
    text = open(options.race, encoding="utf-8").read()
    with browser.site_server(options.site) as url, browser.chromium() as driver:
        browser.fake_clock(driver)
        page = browser.Page(driver, url)
        for width, height, ratio, mobile in SCREENS:
            page.open("", width, height, mobile, ratio)
            for moment, until in [("start", 0), ("race", 9000), ("finish", 21000)]:
                page.js(PLAY_UNTIL, text, until)
                path = os.path.join(options.out, f"{width}x{height}_{ratio}_{moment}.png")
                driver.save_screenshot(path)
                print(path)
            errors = browser.console_errors(driver)
            if errors:
                sys.exit(f"screenshots: errors in the console: {errors}")
    if options.phone_race:
        width, height, ratio, _ = PHONE
        shutil.copyfile(os.path.join(options.out, f"{width}x{height}_{ratio}_race.png"), options.phone_race)
        print(options.phone_race)


if __name__ == "__main__":
    main()
