"""The page on every screen, in one Chromium whose viewport, device pixel
ratio and touch the DevTools protocol sets: phones held upright and
sideways, a tablet, desktops, a very small screen. At each, as a player
meets it:

* the handset whole, in view and on the device pixels' grid, at the scale
  the screen allows: crisp (a whole number, or a half, of device pixels per
  handset pixel) and as large as fits, one device pixel more per handset
  pixel would not; the keys' hot areas that size;
* nothing scrolls, and the page's news and controls are in view, nothing
  over them; on a phone held sideways, the note to turn it upright;
* a race played there by taps or clicks to a blown engine (first gear,
  throttle open), then its result and the replay links in view;
* the race studied after it, and a replay: the handset as large as in a
  race beside the text, the replay's controls in the text's column; below
  it, the handset smaller to leave the comparison's chart and the split
  table's first rows in view; the replay's controls, the news and the
  page's controls in view, over nothing and under nothing;
* a phone turned and turned back without a reload: placed again each time.

    screens_test.py --site DIR
"""

import argparse
import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import browser  # noqa: E402

# Viewport (CSS px), device pixel ratio, touch, and what the page must make
# of it: the handset's scale in a race and in a replay (beside the text the
# same; below it, smaller for the comparison, down to half a CSS pixel per
# handset pixel), what is said below it or beside it, and whether it asks
# for the phone upright.
SCREENS = [
    (360, 640, 2, True, 1, 0.5, "below", False),
    (360, 640, 3, True, 1, 0.5, "below", False),
    (640, 360, 2, True, 0.5, 0.5, "beside", True),
    (640, 360, 3, True, 2 / 3, 2 / 3, "beside", True),
    (320, 568, 2, True, 1, 0.5, "below", False),
    (768, 1024, 2, True, 2, 2, "beside", False),
    (1280, 800, 1, False, 1.5, 1.5, "beside", False),
    (1920, 1080, 1, False, 2, 2, "beside", False),
    (412, 915, 2.625, True, 4 / 2.625, 2.5 / 2.625, "below", False),
    (390, 844, 3, True, 4 / 3, 2.5 / 3, "below", False),
    (1366, 768, 1, False, 1.5, 1.5, "beside", False),
    (2560, 1440, 1, False, 2.5, 2.5, "beside", False),
    (280, 480, 2, True, 0.75, 0.5, "below", False),
    # Not one device pixel per handset pixel fits: the handset as large as fits.
    (240, 400, 1, True, None, None, "below", False),
]
# Below the handset, the split table's rows a replay's comparison shows
# under its chart; and the scale down to which the handset gives way for them.
STUDY_ROWS = 3
STUDY_LEAST = 0.5
# The least width the page gives what it says beside the handset, and the
# gaps on either side of it.
BESIDE_TEXT = 160 + 2 * 16

# Where the page is and what is in view, in CSS pixels.
PLACED = r"""
const box = (e) => { const r = e.getBoundingClientRect(); return [r.left, r.top, r.right, r.bottom]; };
const inView = (e) => {
  const [l, t, r, b] = box(e);
  const over = document.elementFromPoint((l + r) / 2, (t + b) / 2);
  return l >= 0 && t >= 0 && r <= innerWidth && b <= innerHeight && r > l && b > t && (over === e || e.contains(over));
};
const shown = (selector) => [...document.querySelectorAll(selector)].filter((e) => !e.hidden && e.offsetParent !== null);
const hot = [...document.querySelectorAll('#handset .hot')];
return {
  handset: box(document.getElementById('handset')),
  news: box(document.getElementById('news') ?? document.getElementById('status')),
  controls: box(document.getElementById('controls')),
  layout: document.documentElement.dataset.layout,
  turn: shown('#turn').length > 0,
  scroll: [document.scrollingElement.scrollWidth, document.scrollingElement.scrollHeight, innerWidth, innerHeight],
  ratio: devicePixelRatio,
  hot: Object.fromEntries(hot.map((e) => { const [l, t, r, b] = box(e); return [e.id, [r - l, b - t]]; })),
  notInView: shown('#status, #turn, #controls button, #after-race a, #live-delta').filter((e) => !inView(e)).map((e) => e.id || e.textContent),
  // The comparison: in the room the news and the controls leave, within the screen.
  compare: shown('#compare').map(box)[0] ?? null,
  info: box(document.getElementById('info')),
};
"""

# Frames until the race is over, or `t`.
RUN_UNTIL_OVER = r"""
const t = arguments[0];
while (testClock.now < t && !kestrelPage.kestrel.display().raceOver) testClock.frame(testClock.now + 16);
return testClock.now;
"""


def name_of(width, height, ratio, touch):
    return f"{width} x {height} ({ratio}{', touch' if touch else ''})"


class Input:
    """Taps or clicks at a control's middle, through the browser's input."""

    def __init__(self, page, touch):
        self.page = page
        self.touch = touch
        self.n = 0

    def press(self, selector):
        x, y = self.page.js(
            "const r = document.querySelector(arguments[0]).getBoundingClientRect();"
            "return [r.left + r.width / 2, r.top + r.height / 2]",
            selector,
        )
        # Never the last press's point: no double-click.
        self.n += 1
        at = {"type": "pointerMove", "duration": 0, "x": int(x) + self.n % 2, "y": int(y), "origin": "viewport"}
        kind = "touch" if self.touch else "mouse"
        lifted = self.page.js("return testClock.lifted")
        self.page.driver.execute(
            "actions",
            {"actions": [{"type": "pointer", "id": kind, "parameters": {"pointerType": kind}, "actions": [
                at, {"type": "pointerDown", "button": 0}, {"type": "pointerUp", "button": 0}]}]},
        )
        deadline = time.time() + 5
        while self.touch and self.page.js("return testClock.lifted") <= lifted and time.time() < deadline:
            time.sleep(0.01)


def placement_checks(checks, page, what, expected_scale, expected_layout, expected_turn, client, rects):
    p = page.js(PLACED)
    left, top, right, bottom = p["handset"]
    sw, sh, width, height = p["scroll"]
    ratio = p["ratio"]
    w, h = right - left, bottom - top
    scale = w / client["clientWidth"]
    checks.check(abs(h - client["clientHeight"] * scale) < 0.01, f"the handset's shape at {what}: {w} x {h}")
    checks.check(left >= 0 and top >= 0 and right <= width and bottom <= height, f"the handset not whole in view at {what}: {p['handset']}")
    # Layout works in 64ths of a CSS pixel; painting snaps them to the grid.
    on_grid = lambda css: abs(css * ratio - round(css * ratio)) <= ratio / 64
    checks.check(on_grid(left) and on_grid(top), f"the handset off the device pixels' grid at {what}: {left}, {top}")
    checks.check(sw <= width and sh <= height, f"the page scrolls at {what}: {sw} x {sh} in {width} x {height}")
    checks.equal(p["layout"], expected_layout, f"where the text goes at {what}")
    checks.equal(p["turn"], expected_turn, f"the note to turn the phone at {what}")
    checks.equal(p["notInView"], [], f"what is not in view at {what}")
    device = scale * ratio
    if expected_scale is not None:
        checks.check(abs(scale - expected_scale) < 1e-3, f"the handset's scale at {what}: expected {expected_scale:.4f}, got {scale:.4f}")
        checks.check(abs(2 * device - round(2 * device)) < 1e-3, f"the handset not crisp at {what}: {device} device pixels per pixel")
        grown = (int(device + 1e-6) + 1) / ratio
    else:
        checks.check(device < 1, f"a scale of {device} device pixels per pixel where none would fit at {what}")
        grown = scale + 2 / client["clientHeight"]
    # No larger handset fits: one device pixel more per handset pixel would
    # push it, or the news and controls below it, off the screen.
    more_h = (grown - scale) * client["clientHeight"]
    more_w = (grown - scale) * client["clientWidth"]
    if p["layout"] == "below":
        room_h = height - h - (p["controls"][3] - p["news"][1])
        room_w = width - w
    else:
        room_h = height - h
        room_w = width - w - BESIDE_TEXT
    checks.check(more_h > room_h or more_w > room_w, f"a larger handset would fit at {what}: {more_w:.1f} x {more_h:.1f} more in {room_w:.1f} x {room_h:.1f}")
    sizes = sorted(p["hot"].values())
    for name, (hw, hh) in p["hot"].items():
        _, _, rw, rh = rects[name]
        checks.check(abs(hw - rw * scale) < 0.01 and abs(hh - rh * scale) < 0.01, f"key {name}'s hot area at {what}: {hw} x {hh}")
    keys = f"{min(s[0] for s in sizes):.0f}-{max(s[0] for s in sizes):.0f} x {min(s[1] for s in sizes):.0f}-{max(s[1] for s in sizes):.0f}"
    return scale, keys, p


def screen_checks(checks, page, screen):
    width, height, ratio, touch, expected_scale, _, expected_layout, expected_turn = screen
    what = name_of(width, height, ratio, touch)
    page.open("", width, height, mobile=touch, ratio=ratio)
    layout = page.layout()
    client = layout["windows"]["Form1"]
    rects = {c["name"]: c["rect"] for c in layout["controls"] if c["container"] == "Form1"}
    scale, keys, p = placement_checks(checks, page, what, expected_scale, expected_layout, expected_turn, client, rects)

    # The About window whole in view, opened and closed by the player.
    press = Input(page, touch).press
    press("#Button1")
    about = page.js("const r = document.getElementById('Form2').getBoundingClientRect(); return [r.left, r.top, r.right, r.bottom, !document.getElementById('Form2').hidden]")
    checks.check(about[4] and about[0] >= 0 and about[1] >= 0 and about[2] <= width and about[3] <= height, f"the About window not whole in view at {what}: {about}")
    press('#Form2 [data-control="Button1"]')
    checks.check(page.js("return document.getElementById('Form2').hidden"), f"OK did not close the About window at {what}")

    # A race by the player's own input there: key 5, first gear, the
    # throttle open until the engine blows.
    browser.open_throttle(page, press)
    page.run(6000)
    racing = page.js(PLACED)
    checks.check(page.js("return !document.getElementById('live-delta').hidden"), f"no live delta in the race at {what}")
    checks.equal(racing["notInView"], [], f"what is not in view in the race at {what}")
    page.js(RUN_UNTIL_OVER, 60000)
    page.run(page.now() + 1100)
    d = page.display()
    checks.equal([d["phase"], page.js("return document.getElementById('status').textContent")],
                 ["blown", "The engine blew."], f"the race played at {what}")
    checks.check(page.js("return !document.getElementById('after-race').hidden"), f"no replay offered at {what}")
    after = page.js(PLACED)
    checks.equal(after["notInView"], [], f"what is not in view after the race at {what}")
    checks.equal(after["handset"], p["handset"], f"the handset moved in the race at {what}")
    compare = after["compare"]
    if compare is not None:
        below_controls = compare[1] >= after["controls"][3] - 0.5 or compare[3] <= after["news"][1] + 0.5
        checks.check(below_controls and compare[3] <= min(after["info"][3], height) + 0.5 and compare[0] >= after["info"][0] - 0.5,
                     f"the comparison over the news or controls, or out of its place, at {what}: {compare}")
    sw, sh, w, h = after["scroll"]
    checks.check(sw <= w and sh <= h, f"the page scrolls after the race at {what}: {sw} x {sh}")
    press("#study")
    checks.check(page.js("return kestrelPage.replay() !== null"), f"the race not studied at {what}")
    study_checks(checks, page, f"{what} in the race studied", screen, client, scale)
    replay_checks(checks, page, screen, client, scale)
    checks.no_console_errors(page.driver, f"at {what}")
    print(f"page_screens: {what}: scale {scale:.3f} ({scale * ratio:.2f} device px), keys {keys} CSS px, text {p['layout']}"
          f"{', turn upright' if p['turn'] else ''}; blown at {d['Label1']}", flush=True)


# A replay to study: the replay's controls, the news, the page's controls
# and the comparison's chart and split table, where they are, whether they
# are in view and whether anything is over them.
STUDY = r"""
const $ = (id) => document.getElementById(id);
const box = (e) => { const r = e.getBoundingClientRect(); return [r.left, r.top, r.right, r.bottom]; };
const over = (e) => {
  const [l, t, r, b] = box(e);
  const at = document.elementFromPoint((l + r) / 2, (t + b) / 2);
  return at === e || e.contains(at);
};
// Wholly in view: on the screen, within what the comparison shows of its
// scrolled content, and nothing over it.
const compare = $('compare').getBoundingClientRect();
const seen = (e) => {
  const [l, t, r, b] = box(e);
  return l >= -0.5 && r <= innerWidth + 0.5 && t >= Math.max(compare.top, 0) - 0.5 && b <= Math.min(compare.bottom, innerHeight) + 0.5 && over(e);
};
const rows = $('splits-part').hidden ? [] : [...$('splits').tBodies[0].rows];
return {
  handset: box($('handset')),
  bar: box($('transport')),
  news: box($('news')),
  controls: box($('controls')),
  info: box($('info')),
  layout: document.documentElement.dataset.layout,
  covered: [...document.querySelectorAll('#transport button, #seek, #readout')].filter((e) => !over(e)).map((e) => e.id),
  sizes: [...document.querySelectorAll('#transport button, #seek')].map((e) => [e.id, e.offsetWidth, e.offsetHeight]),
  chart: box($('chart')),
  chartSeen: !$('compare').hidden && seen($('chart')),
  // Drawn for its box as placed, in device pixels: not stretched.
  chartDrawn: [$('chart').width, $('chart').height, Math.round($('chart').clientWidth * devicePixelRatio), Math.round($('chart').clientHeight * devicePixelRatio)],
  // The chart shrinks with its room down to 5 em.
  chartLeast: 5 * parseFloat(getComputedStyle($('chart')).fontSize),
  rows: rows.filter(seen).length,
  lastRow: rows.length >= arguments[0] ? box(rows[arguments[0] - 1]) : null,
};
"""


# Boxes apart, or touching: layout works in 64ths of a CSS pixel.
# Until the browser next renders the page, as a player first sees it: a
# new observer is told of its box then, after the page's own observers.
RENDERED = r"""
const done = arguments[arguments.length - 1];
new ResizeObserver((_, observer) => { observer.disconnect(); done(); }).observe(document.documentElement);
"""


def disjoint(a, b):
    e = 1 / 64 + 1e-6
    return a[2] <= b[0] + e or b[2] <= a[0] + e or a[3] <= b[1] + e or b[3] <= a[1] + e


def study_checks(checks, page, what, screen, client, race_scale):
    """A replay on the page, or a race by hand studied: the handset crisp,
    as large as in the race beside the text, and below it as large as
    leaves the comparison's chart and its first rows in view, or at least
    half a CSS pixel per handset pixel; the replay's controls below the
    handset or in the text's column after the page's controls; they, the
    news and the page's controls in view, apart, over nothing and under
    nothing, a finger's size on a phone."""
    width, height, ratio, touch, _, expected_scale, expected_layout, _ = screen
    page.js_async(RENDERED)
    p = page.js(PLACED)
    s = page.js(STUDY, STUDY_ROWS)
    left, top, right, bottom = s["handset"]
    w, h = right - left, bottom - top
    scale = w / client["clientWidth"]
    device = scale * ratio
    checks.equal(s["layout"], expected_layout, f"where the text goes at {what}")
    if expected_scale is not None:
        checks.check(abs(scale - expected_scale) < 1e-3, f"the handset's scale at {what}: expected {expected_scale:.4f}, got {scale:.4f}")
    if s["layout"] == "beside":
        checks.check(abs(scale - race_scale) < 1e-3, f"the handset smaller than in the race at {what}: {scale:.4f}, not {race_scale:.4f}")
    bl, bt, br, bb = bar = s["bar"]
    checks.check(bl >= 0 and bt >= 0 and br <= width and bb <= height and br > bl and bb > bt, f"the replay's controls not whole in view at {what}: {bar}")
    checks.equal(s["covered"], [], f"the replay's controls covered at {what}")
    apart = {"news": s["news"], "controls": s["controls"], "replay's controls": bar, "handset": s["handset"]}
    names = list(apart)
    for i, one in enumerate(names):
        for other in names[i + 1:]:
            checks.check(disjoint(apart[one], apart[other]), f"the {one} over the {other} at {what}: {apart[one]}, {apart[other]}")
    info = s["info"]
    if s["layout"] == "below":
        checks.check(bt >= bottom - 1 / 64 and info[1] >= bb - 0.01, f"the replay's controls not between the handset and the text at {what}: {bar}")
    else:
        checks.check(bl >= info[0] - 0.01 and br <= info[2] + 0.01 and bl >= right and bt >= s["controls"][3] - 0.01,
                     f"the replay's controls not in the text's column after the page's controls at {what}: {bar} in {info}")
    sw, sh, vw, vh = p["scroll"]
    checks.check(sw <= vw and sh <= vh, f"the page scrolls at {what}")
    checks.equal(p["notInView"], [], f"what is not in view at {what}")
    # The comparison: its chart in view beside the handset; below it, the
    # chart and the table's first rows where the handset gave way for them.
    given_way = s["layout"] == "below" and scale > STUDY_LEAST + 1e-3
    if s["layout"] == "beside" or given_way:
        checks.check(s["chartSeen"], f"the comparison's chart not wholly in view at {what}: {s['chart']}")
    drawn = s["chartDrawn"]
    checks.equal(drawn[:2], drawn[2:], f"the chart's pixels for its box at {what}")
    if given_way:
        checks.check(s["rows"] >= STUDY_ROWS, f"{s['rows']} rows of the split table in view at {what}, not {STUDY_ROWS}")
    if device >= 1:
        checks.check(abs(2 * device - round(2 * device)) < 1e-3, f"the handset not crisp at {what}: {device}")
        grown = (int(device + 1e-6) + 1) / ratio
        more_h = (grown - scale) * client["clientHeight"]
        more_w = (grown - scale) * client["clientWidth"]
        if s["layout"] == "below":
            # The room a larger handset takes from the comparison, the chart
            # shrinking down to its least.
            last = s["lastRow"]
            room_h = height - last[3] + (s["chart"][3] - s["chart"][1]) - s["chartLeast"] if last else -1
            room_w = width - w
        else:
            room_h, room_w = height - h, width - w - BESIDE_TEXT
        checks.check(more_h > room_h or more_w > room_w, f"a larger handset would fit at {what}: {more_w:.1f} x {more_h:.1f} more in {room_w:.1f} x {room_h:.1f}")
    if touch:
        small = [z for z in s["sizes"] if z[1] < 44 or z[2] < 44]
        checks.equal(small, [], f"the replay's controls smaller than a finger at {what}")
    print(f"page_screens: {what}: scale {scale:.3f}, controls {br - bl:.0f} x {bb - bt:.0f} CSS px, text {s['layout']}, "
          f"chart {'in view' if s['chartSeen'] else 'out of view'}, {s['rows']} rows of the table in view", flush=True)


def replay_checks(checks, page, screen, client, race_scale):
    """The same screen in a replay."""
    width, height, ratio, touch = screen[:4]
    page.open("#fastest", width, height, mobile=touch, ratio=ratio)
    study_checks(checks, page, f"{name_of(width, height, ratio, touch)} in a replay", screen, client, race_scale)


def turn_checks(checks, page):
    """A phone turned sideways and back, with no reload: placed again each time."""
    client = page.layout()["windows"]["Form1"]
    rects = {c["name"]: c["rect"] for c in page.layout()["controls"] if c["container"] == "Form1"}
    page.open("", 360, 640, mobile=True, ratio=3)
    page.js("window.turned = 0; addEventListener('resize', () => ++turned)")
    for n, (width, height, scale, layout, turn) in enumerate([(640, 360, 2 / 3, "beside", True), (360, 640, 1, "below", False)]):
        page.screen(width, height, mobile=True, ratio=3)
        deadline = time.time() + 5
        while page.js("return turned") <= n and time.time() < deadline:
            time.sleep(0.01)
        placement_checks(checks, page, f"{width} x {height} (3, touch) turned", scale, layout, turn, client, rects)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--site", required=True)
    options = parser.parse_args()
    steps = [lambda checks, page, screen=screen: screen_checks(checks, page, screen) for screen in SCREENS]
    browser.run_steps("page_screens", options.site, [*steps, turn_checks])


if __name__ == "__main__":
    main()
