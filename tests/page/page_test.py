"""The page around the game: the About window, the address (replay links
good, bad and hostile, the fastest race, the scale), the handset's size in
viewports, and the clock's rules (at most 250 ms of the game a frame, none
while the page is hidden). No error in the console meanwhile.

    page_test.py --site DIR --racesim PATH --forum-address URL
"""

import argparse
import os
import sys
import time
import urllib.parse

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import browser  # noqa: E402
import races  # noqa: E402
from input_test import Pointer  # noqa: E402

ABOUT_TEXTS = {
    "Label1": "Torvane Race Demo-program",
    "Label2": "Kestrel's Java Game Project",
    "Label3": "Programmer: Halvard",
    "Button1": "OK",
}


# The page's Content-Security-Policy: its own files only, nothing inline.
POLICY = "default-src 'self'; script-src 'self' 'wasm-unsafe-eval'; object-src 'none'; base-uri 'none'; form-action 'none'"


def about_checks(checks, page, forum):
    page.open()
    policy = page.js("const m = document.querySelector('meta[http-equiv=\"Content-Security-Policy\"]'); return m && m.content")
    checks.equal(policy, POLICY, "the page's policy")
    pointer = Pointer(page)
    shown = lambda: page.js("return !document.getElementById('Form2').hidden")
    checks.check(not shown(), "the About window shows at the start")
    checks.equal(page.layout()["forumAddress"], forum, "the module's forum address")
    about = page.centre("Button1")
    pointer.click(*about)
    checks.check(shown(), "the About button does not open the About window")
    texts = page.js(
        "return Object.fromEntries([...document.querySelectorAll('#Form2 [data-control]')]"
        ".map((e) => [e.dataset.control, e.textContent]))"
    )
    checks.equal(texts, {**ABOUT_TEXTS, "Label4": forum}, "the About window's texts")
    link = page.js(
        "const a = document.querySelector('#Form2 [data-control=Label4]');"
        "return [a.href, a.target, a.rel]"
    )
    checks.equal(link, [forum, "_blank", "noopener noreferrer"], "the forum link")
    picture = page.js("const i = document.querySelector('#Form2 header img'); return i.complete && i.naturalWidth")
    checks.equal(picture, 16, "the About window's icon")
    # The link opens a tab of its own (whose look-up fails here: the
    # browser reaches nothing outside), and the About window stays.
    before = set(page.driver.window_handles)
    box = page.js("const r = document.querySelector('#Form2 [data-control=Label4]').getBoundingClientRect(); return [r.left, r.top]")
    left, top, _, _ = page.handset_box()
    pointer.click(int(box[0] - left) + 5, int(box[1] - top) + 5)
    deadline = time.time() + 5
    while len(page.driver.window_handles) == len(before) and time.time() < deadline:
        time.sleep(0.05)
    opened = set(page.driver.window_handles) - before
    checks.equal(len(opened), 1, "tabs opened by the forum link")
    main = page.driver.current_window_handle
    for handle in opened:
        page.driver.switch_to.window(handle)
        deadline = time.time() + 5
        while page.driver.current_url in ("", "about:blank") and time.time() < deadline:
            time.sleep(0.05)
        checks.check(page.driver.current_url.startswith(forum.split("?")[0]), f"the forum's tab opened {page.driver.current_url}")
        page.driver.close()
    page.driver.switch_to.window(main)
    page.driver.get_log("browser")  # the forum tab's failed look-up is no fault of the page
    checks.check(shown(), "the About window closed as its link opened")
    # OK closes it, the About button opens it again, its close box closes it.
    ok = page.js("const r = document.querySelector('#Form2 [data-control=Button1]').getBoundingClientRect(); return [r.left + r.width / 2, r.top + r.height / 2]")
    pointer.click(int(ok[0] - left), int(ok[1] - top))
    checks.check(not shown(), "OK did not close the About window")
    pointer.click(*about)
    checks.check(shown(), "the About window did not open again")
    page.js("document.querySelector('#Form2 header .close').click()")
    checks.check(not shown(), "the close box did not close the About window")
    checks.equal(page.script(), "# A race played by hand in the web page; replay it with racesim.\n" + f"{page.js('return kestrelPage.play.clock.through')} end\n", "what the About window's clicks sent the game")
    checks.no_console_errors(page.driver, "with the About window")


def address_checks(checks, page, racesim):
    # A bad script: racesim's own message, as text, and nothing plays.
    bad = "# a wrong action\n10 key 5\n20 honk <b>5</b>\n100 end\n"
    status, _, error = races.racesim(racesim, bad, "replay")
    checks.equal(status, 2, "racesim's status for a bad script")
    page.open("#replay=" + urllib.parse.quote(bad, safe=""))
    checks.equal(page.message(), error.strip(), "the page's message for a bad script")
    checks.equal(page.js("return document.getElementById('message').children.length"), 0, "elements in the message")
    checks.check(page.js("return document.getElementById('handset').hidden"), "a bad script played")
    checks.check(page.js("return !window.kestrelPage"), "a bad script started a race")

    # A script with markup in its comments plays, and none of it is markup.
    marked = "# <img src=x onerror=\"document.title='owned'\">\n10 key 5\n2000 end\n"
    page.open("#replay=" + urllib.parse.quote(marked, safe=""))
    checks.equal(page.message(), None, "the page's message for a script with markup in a comment")
    checks.equal(page.js("return [document.title, document.querySelectorAll('img[src=x]').length]"), ["Kestrel's JavaGame", 0], "markup from the address")

    # Too long, or not encoded properly: said so, and nothing plays. (A page
    # held up would not say it within the wait for its start.)
    page.open("#replay=" + "0%20key%205%0A" * 20000)
    checks.equal(page.message(), "racesim: replay:0: the script is longer than 65536 bytes", "the page's message for a long link")
    page.open("#replay=10%20key%205%0A%E0%A4%A")
    checks.equal(page.message(), "The replay link is not properly encoded.", "the page's message for a badly encoded link")
    many = "".join(f"{n} key 5\n" for n in range(5000)) + "6000 end\n"
    page.open("#replay=" + urllib.parse.quote(many, safe=""))
    checks.equal(page.message(), "racesim: replay:4097: more than 4096 actions", "the page's message for too many actions")
    # A message as long as its link is cut to a readable length, its line kept.
    long_action = "10 key 5\n20 honk" + "x" * 60000 + "\n100 end\n"
    page.open("#replay=" + urllib.parse.quote(long_action, safe=""))
    shown = page.message() or ""
    checks.check(len(shown) <= 200 and shown.startswith("racesim: replay:2: unknown action 'honkxxx") and shown.endswith("…"),
                 f"the page's message for a long action: {len(shown)} characters, {shown[:60]!r}")
    late = "0 key 5\n600001 end\n"
    page.open("#replay=" + urllib.parse.quote(late, safe=""))
    checks.equal(page.message(), "racesim: replay:2: time 600001 is past 600000 ms", "the page's message for a late end")

    # Address parts the page does not know are named, as text, and ignored.
    page.open("?%3Cscript%3E=1#%3Cb%3Eloud%3C/b%3E")
    message = page.js("return document.getElementById('message').textContent")
    checks.check("'<script>'" in message, f"the query's unknown name: {message!r}")
    checks.equal(page.js("return document.querySelectorAll('#message *, script:not([src]), b#loud').length"), 0, "markup from the address")
    checks.check(page.js("return window.kestrelPage.play.replay === null"), "an unknown hash did not give a race to play")
    # The game's rows are kept only when the address asks: a page left open
    # would fill the module with them.
    for address, kept in [("", False), ("?rows", True), ("?rows=1", False)]:
        page.open(address)
        Pointer(page).click(*page.key_centre(5))
        page.run(5000)
        rows = page.js("return kestrelPage.kestrel.takeRows()")
        checks.equal(rows != "", kept, f"rows kept at {address or 'the plain address'}")
    checks.equal(page.message(), "rows takes no value.", "the page's word for a rows with a value")
    page.open("?" + "x" * 300)
    checks.check("longer than 256" in (page.message() or ""), "a long query is not refused")

    # The fastest race, from the page's own link.
    page.open()
    href = page.js("return document.getElementById('fastest-link').getAttribute('href')")
    checks.equal(href, "#fastest", "the page's link to the fastest race")
    page.open(href)
    checks.equal(page.message(), None, "the fastest race's message")
    checks.check(
        page.js("return [...document.getElementById('handset').children].every((c) => c.inert === (c.id !== 'Button1'))"),
        "the handset takes clicks in a replay, or its About button does not",
    )
    page.js("while (!kestrelPage.play.over) testClock.frame(testClock.now + 200)")
    checks.equal(page.display()["Label1"], "17:28", "the fastest race's time in the page")
    checks.equal(page.js("return document.getElementById('status').textContent"), "The replay is over.", "the page's word at the replay's end")
    checks.no_console_errors(page.driver, "with addresses")


def font_checks(checks, page):
    # The page's own fonts, each loaded from the site: a face that failed
    # would leave its texts to whatever the system has.
    page.open()
    faces = page.js("return [...document.fonts].map((f) => [f.family.replace(/\"/g, ''), f.weight, f.status])")
    checks.equal(sorted(faces), [["Kestrel Heavy", "900", "loaded"], ["Kestrel Sans", "bold", "loaded"],
                                 ["Kestrel Sans", "normal", "loaded"]], "the page's fonts")
    font, differ, first = page.js_async(CLOCK_WIDTHS)
    checks.check("Kestrel Sans" in font, f"the clock's font: {font}")
    checks.equal([differ, first], [0, []], "race clocks whose kept width is not the canvas's")


# Each control's box inside its container's client area, its font and its
# colour as the browser computes them, for every control of the layout; the
# hidden ones shown for the while.
BOXES = r"""
const [layout] = arguments;
const about = document.getElementById('Form2');
const hidden = [...document.querySelectorAll('#handset [hidden], #Form2')];
for (const element of hidden) element.hidden = false;
const client = (element) => {
  const r = element.getBoundingClientRect();
  return [r.left + element.clientLeft, r.top + element.clientTop];
};
const containers = {
  Form1: document.getElementById('handset'),
  Panel1: document.getElementById('Panel1'),
  Form2: about.querySelector('.client'),
};
const shown = layout.controls.map((control) => {
  const element = control.container === 'Form2'
    ? containers.Form2.querySelector(`[data-control="${control.name}"]`)
    : document.getElementById(control.name);
  const [x, y] = client(containers[control.container]);
  const r = element.getBoundingClientRect();
  const style = getComputedStyle(element);
  return {
    rect: [r.left - x, r.top - y, r.width, r.height],
    size: style.fontSize, weight: style.fontWeight, colour: style.color,
    underline: style.textDecorationLine === 'underline',
  };
});
const clients = Object.fromEntries(['Form1', 'Form2'].map((name) => {
  const r = containers[name].getBoundingClientRect();
  return [name, [r.width, r.height]];
}));
for (const element of hidden) element.hidden = true;
return { shown, clients };
"""


def rgb(colour):
    return f"rgb({int(colour[1:3], 16)}, {int(colour[3:5], 16)}, {int(colour[5:7], 16)})"


def control_checks(checks, page):
    page.open("?scale=1")
    layout = page.layout()
    got = page.js(BOXES, layout)
    for name, window in layout["windows"].items():
        checks.equal(got["clients"][name], [window["clientWidth"], window["clientHeight"]], f"{name}'s client area")
    for control, shown in zip(layout["controls"], got["shown"]):
        what = f"{control['container']}'s {control['name']}"
        rect = control["rect"]
        checks.equal(shown["rect"][:2] if control["sizedToText"] else shown["rect"], rect[:2] if control["sizedToText"] else rect, f"{what}'s place")
        if control["kind"] in ("label", "edit", "button"):
            font = control["font"]
            weight = "900" if font["face"] == "heavySans" else "700" if font["bold"] else "400"
            checks.equal([shown["size"], shown["weight"], shown["underline"]], [f"{font['size']}px", weight, font["underline"]], f"{what}'s font")
        if control["colour"]:
            checks.equal(shown["colour"], rgb(control["colour"]), f"{what}'s colour")
    checks.no_console_errors(page.driver, "with the controls placed")


# Every race clock of the first five minutes, measured both ways in the
# clock's own font: the widths kept from characters and pairs, and the
# canvas's measure of each text.
CLOCK_WIDTHS = """
const done = arguments[arguments.length - 1];
import('./page/widths.mjs').then(({ TextWidths }) => {
  const context = document.createElement('canvas').getContext('2d');
  context.font = getComputedStyle(document.querySelector('#Label1 > span')).font;
  const widths = new TextWidths(context);
  const differ = [];
  for (let s = 0; s < 300; ++s)
    for (let c = 0; c < 100; ++c) {
      const text = `${s}:${c}`;
      if (widths.of(text) !== context.measureText(text).width) differ.push(text);
    }
  done([context.font, differ.length, differ.slice(0, 5)]);
});
"""


def layout_checks(checks, page):
    for width, height, address, scale in [
        (1280, 720, "", 1),
        (1280, 800, "", 1.5),
        (1920, 1080, "", 2),
        (1920, 1080, "?scale=1", 1),
        (1000, 1600, "", 3),
        (360, 640, "", 1),
    ]:
        page.open(address, width, height)
        left, top, w, h = page.handset_box()
        what = f"{width} x {height}{address}"
        client = page.layout()["windows"]["Form1"]
        checks.equal((w, h), (client["clientWidth"] * scale, client["clientHeight"] * scale), f"the handset's size at {what}")
        checks.check(left == int(left) and top == int(top), f"the handset off the pixel grid at {what}: {left}, {top}")
        # Centred, or with what is said beside it.
        if page.js("return document.documentElement.dataset.layout") == "beside":
            right = page.js("return document.getElementById('info').getBoundingClientRect().right")
            checks.check(abs(left - (width - right)) <= 1, f"the handset and the text not centred at {what}: {left}, {right}")
        else:
            checks.check(abs(left - (width - w) / 2) <= 1, f"the handset not centred at {what}: {left}")
        checks.check(0 <= top and top + h <= height, f"the handset not whole at {what}: {top}")
        # A click lands on the same pixel at every scale.
        page.run(16)
        x, y = page.key_centre(5)
        page.driver.execute(
            "actions",
            {"actions": [{"type": "pointer", "id": "mouse", "parameters": {"pointerType": "mouse"}, "actions": [
                {"type": "pointerMove", "duration": 0, "x": int(left + x * scale + scale / 2), "y": int(top + y * scale), "origin": "viewport"},
                {"type": "pointerDown", "button": 0}, {"type": "pointerUp", "button": 0}]}]},
        )
        lines = page.script().splitlines()[1:-1]
        checks.equal([line.split(" ", 1)[1] for line in lines], [f"press {x} {y}", f"release {x} {y}"], f"a click at {what}")
    checks.no_console_errors(page.driver, "in viewports")


def clock_checks(checks, page):
    page.open()
    pointer = Pointer(page)
    now = lambda: page.display()["now"]
    pending = lambda: page.js("return testClock.pending")
    page.run(200)
    # At rest the page asks for no frames, and the time it sleeps counts in
    # full but for the time the tab is hidden: a click 80 s later, 20 s of
    # them hidden, is the game's at its minute.
    checks.equal(pending(), 0, "animation frames asked for at rest")
    page.set_time(30000)
    page.js("testClock.hide(true)")
    page.set_time(50000)
    page.js("testClock.hide(false)")
    page.frame(50016)
    checks.equal(pending(), 0, "animation frames asked for at rest once shown again")
    page.set_time(80000)
    pointer.click(*page.key_centre(5))
    checks.equal([line.split(" ")[:2] for line in page.script().splitlines()[1:-1]],
                 [["60000", "press"], ["60000", "release"]], "a click after a minute at rest")
    checks.equal(pending(), 1, "animation frames asked for after the click")
    page.frame(80100)
    checks.equal(now(), 60100, "the game's time 100 ms after the click")
    # In the countdown, a frame 10 s late runs 250 ms of the game; the rest
    # is lost.
    page.frame(90100)
    checks.equal(now(), 60350, "the game's time after a frame 10 s late")
    page.frame(90116)
    checks.equal(now(), 60366, "the game's time a frame later")
    # A hidden page stops the game; shown again, it goes on from there.
    page.js("testClock.hide(true)")
    page.frame(90132)
    page.frame(140000)
    checks.equal(now(), 60366, "the game's time while hidden")
    page.set_time(170000)
    page.js("testClock.hide(false)")
    page.frame(170016)
    checks.equal(now(), 60382, "the game's time once shown again")
    checks.no_console_errors(page.driver, "on the clock")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--site", required=True)
    parser.add_argument("--racesim", required=True)
    parser.add_argument("--forum-address", required=True)
    options = parser.parse_args()
    browser.run_steps(
        "page_page",
        options.site,
        [
            lambda checks, page: about_checks(checks, page, options.forum_address),
            lambda checks, page: address_checks(checks, page, options.racesim),
            font_checks,
            control_checks,
            layout_checks,
            clock_checks,
        ],
    )


if __name__ == "__main__":
    main()
