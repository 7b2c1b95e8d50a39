"""Screenshots of the page in headless Chromium, to look at beside the
window's (scripts/screenshot.sh): on every screen the page is held to
(phones upright and sideways, a tablet, desktops, a very small screen), at
the start, in a race and at the finish, named WIDTHxHEIGHT_RATIO_MOMENT.png.
The race is the fastest race's clicks, sent at their milliseconds as the
page's pointer sends them, on the page's clock run by this script. With
--study-race, also that script replayed (its snap lines dropped), paused
at 21 s beside its comparison, on a desktop's screen and phones',
named WIDTHxHEIGHT_RATIO_study.png.

    screenshots.py --site DIR --race docs/fastest_race.script --out DIR [--phone-race FILE]
        [--study-race FILE [--study-desktop FILE] [--study-phone FILE]]
"""

import argparse
import os
import shutil
import sys
import urllib.parse

from PIL import Image

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import browser  # noqa: E402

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
# A replay to study, paused at this millisecond, on these screens; the
# README's pictures of it are the first two.
STUDY_SCREENS = [
    (1366, 768, 1, False),
    (390, 844, 3, True),
    (360, 640, 3, True),
    (1920, 1080, 1, False),
]
STUDY_AT = 21000

# Until the browser has rendered the page as placed.
RENDERED = r"""
const done = arguments[arguments.length - 1];
new ResizeObserver((_, observer) => { observer.disconnect(); done(); }).observe(document.documentElement);
"""


def study_shots(driver, page, script, out):
    """The script replayed, paused at STUDY_AT, on each of STUDY_SCREENS;
    the paths taken."""
    text = "".join(line for line in script.splitlines(keepends=True) if line.split()[1:2] != ["snap"])
    paths = []
    for width, height, ratio, mobile in STUDY_SCREENS:
        page.open("#replay=" + urllib.parse.quote(text, safe=""), width, height, mobile, ratio)
        page.js("const r = kestrelPage.replay(); r.pause(); r.seek(arguments[0])", STUDY_AT)
        page.js_async(RENDERED)
        path = os.path.join(out, f"{width}x{height}_{ratio}_study.png")
        driver.save_screenshot(path)
        print(path)
        paths.append(path)
    return paths


def small_png(source, target):
    """The screenshot as a PNG of 256 colours, a third of its size: the
    page is mostly flat colours; the octree keeps the handset's keys and
    backdrop without banding."""
    image = Image.open(source).convert("RGB")
    image.quantize(256, method=Image.Quantize.FASTOCTREE, dither=Image.Dither.NONE).save(target, optimize=True)
    print(target)


def no_errors(driver):
    errors = browser.console_errors(driver)
    if errors:
        sys.exit(f"screenshots: errors in the console: {errors}")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--site", required=True)
    parser.add_argument("--race", required=True)
    parser.add_argument("--out", required=True)
    parser.add_argument("--phone-race", help="also the phone's picture in the race, here")
    parser.add_argument("--study-race", help="a script to replay, paused, for studying")
    parser.add_argument("--study-desktop", help="the desktop's picture of it, here")
    parser.add_argument("--study-phone", help="the phone's picture of it, here")
    options = parser.parse_args()
    os.makedirs(options.out, exist_ok=True)
    text = open(options.race, encoding="utf-8").read()
    with browser.site_server(options.site) as url, browser.chromium() as driver:
        browser.fake_clock(driver)
        page = browser.Page(driver, url)
        for width, height, ratio, mobile in SCREENS:
            page.open("", width, height, mobile, ratio)
            for moment, until in [("start", 0), ("race", 9000), ("finish", 21000)]:
                page.js(browser.PLAY_UNTIL, text, until)
                path = os.path.join(options.out, f"{width}x{height}_{ratio}_{moment}.png")
                driver.save_screenshot(path)
                print(path)
            no_errors(driver)
        if options.study_race:
            studies = study_shots(driver, page, open(options.study_race, encoding="utf-8").read(), options.out)
            no_errors(driver)
            for path, target in zip(studies, [options.study_desktop, options.study_phone]):
                if target:
                    small_png(path, target)
    if options.phone_race:
        width, height, ratio, _ = PHONE
        shutil.copyfile(os.path.join(options.out, f"{width}x{height}_{ratio}_race.png"), options.phone_race)
        print(options.phone_race)


if __name__ == "__main__":
    main()
