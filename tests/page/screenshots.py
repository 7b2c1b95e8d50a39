"""Screenshots of the page in headless Chromium, to look at beside the
window's (scripts/screenshot.sh): on a 360 x 640 touch phone and in a
1280 x 800 window, at the start, in a race and at the finish. The race is
the fastest race's clicks, sent at their milliseconds as the page's pointer
sends them, on the page's clock run by this script.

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
        for name, width, height, mobile in [("phone", 360, 640, True), ("desktop", 1280, 800, False)]:
            page.open("", width, height, mobile)
            for moment, until in [("start", 0), ("race", 9000), ("finish", 21000)]:
                page.js(PLAY_UNTIL, text, until)
                path = os.path.join(options.out, f"{name}_{moment}.png")
                driver.save_screenshot(path)
                print(path)
            errors = browser.console_errors(driver)
            if errors:
                sys.exit(f"screenshots: errors in the console: {errors}")
    if options.phone_race:
        shutil.copyfile(os.path.join(options.out, "phone_race.png"), options.phone_race)
        print(options.phone_race)


if __name__ == "__main__":
    main()
