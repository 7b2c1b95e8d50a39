"""The page under the browser's own input: WebDriver actions, which
chromedriver sends through Chromium's input pipeline as a mouse and as
fingers on a touch screen. The page's game runs on the test's clock, so each
event reaches the game at a millisecond the test knows; the race the page
writes down must then be what the test did, and must replay in racesim to
the page's own rows.

* every key, presses off the keys and off the handset, the distance box
  (typing changes nothing) and the keyboard (no keypad); the double-click rule, right and middle buttons, a drag off
  a key, a press off the keys released on one;
* a whole race clicked to the finish, its replay link and its script;
* taps on a 360 x 640 touch screen: where the finger lands, double taps,
  a second finger, no scrolling over the handset; a whole race tapped to
  the finish.

    input_test.py --site DIR --racesim PATH
"""

import argparse
import os
import shutil
import sys
import tempfile
import time
import urllib.parse

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import browser  # noqa: E402
import races  # noqa: E402

BUTTON = {"left": 0, "middle": 1, "right": 2}
LIT = {1: "Image6", 2: "Image7", 3: "Image8", 4: "Image12", 5: "Image14", 6: "Image16"}

# Frames every `step` ms up to `t`, noting what was ever shown meanwhile.
RUN_WATCHING = r"""
const [t, step, ids] = arguments;
const seen = Object.fromEntries(ids.map((id) => [id, false]));
while (testClock.now < t) {
  testClock.frame(Math.min(t, testClock.now + step));
  for (const id of ids) seen[id] ||= !document.getElementById(id).hidden;
}
return seen;
"""

# Frames until the revolutions pass `revs`, the gear is `gear`, or `t`.
RUN_UNTIL_REVS = r"""
const [t, revs] = arguments;
while (testClock.now < t) {
  testClock.frame(testClock.now + 16);
  const d = kestrelPage.kestrel.display();
  if (+d.Label2 >= revs || d.raceOver) break;
}
return testClock.now;
"""


def saved_script(page):
    """The file the page's link saves, as the browser downloads it: the page's
    policy lets no script of it read its own file back."""
    folder = tempfile.mkdtemp(prefix="kestrel-download-")
    try:
        page.driver.execute_cdp_cmd("Browser.setDownloadBehavior", {"behavior": "allow", "downloadPath": folder})
        page.js("document.getElementById('script-link').click()")
        path = os.path.join(folder, "race.script")
        deadline = time.time() + 10
        while not os.path.exists(path) and time.time() < deadline:
            time.sleep(0.05)
        return open(path, encoding="utf-8").read() if os.path.exists(path) else None
    finally:
        shutil.rmtree(folder, ignore_errors=True)


class Pointer:
    """WebDriver actions in the handset's coordinates at scale 1."""

    def __init__(self, page):
        self.page = page
        self.driver = page.driver

    def to_viewport(self, x, y):
        left, top, _, _ = self.page.handset_box()
        return int(left) + x, int(top) + y

    def mouse(self, *steps):
        actions = []
        for step in steps:
            if step[0] == "move":
                x, y = self.to_viewport(*step[1:])
                actions.append({"type": "pointerMove", "duration": 0, "x": x, "y": y, "origin": "viewport"})
            elif step[0] in ("down", "up"):
                kind = "pointerDown" if step[0] == "down" else "pointerUp"
                actions.append({"type": kind, "button": BUTTON[step[1]]})
        self.perform([{"type": "pointer", "id": "mouse", "parameters": {"pointerType": "mouse"}, "actions": actions}])

    def click(self, x, y, button="left"):
        self.mouse(("move", x, y), ("down", button), ("up", button))

    def fingers(self, *tracks):
        """One track of steps per finger, step by step together: ('move', x, y),
        ('down',), ('up',), or None to wait."""
        sources = []
        for n, track in enumerate(tracks):
            actions = []
            for step in track:
                if step is None:
                    actions.append({"type": "pause", "duration": 0})
                elif step[0] == "move":
                    x, y = self.to_viewport(*step[1:])
                    actions.append({"type": "pointerMove", "duration": 0, "x": x, "y": y, "origin": "viewport"})
                else:
                    actions.append({"type": "pointerDown" if step[0] == "down" else "pointerUp", "button": 0})
            sources.append({"type": "pointer", "id": f"finger{n}", "parameters": {"pointerType": "touch"}, "actions": actions})
        lifted = self.page.js("return testClock.lifted")
        self.perform(sources)
        ups = sum(1 for track in tracks for step in track if step == ("up",))
        deadline = time.time() + 5
        while self.page.js("return testClock.lifted") < lifted + ups and time.time() < deadline:
            time.sleep(0.01)

    def perform(self, sources):
        self.driver.execute("actions", {"actions": sources})


class Race:
    """The page's written-down race, line by line, as the test reads it."""

    def __init__(self, page):
        self.page = page
        self.seen = 0

    def new_lines(self):
        lines = [line for line in self.page.script().splitlines() if not line.startswith("#") and not line.endswith(" end")]
        fresh = lines[self.seen :]
        self.seen = len(lines)
        return fresh


def mouse_checks(checks, page, racesim):
    page.open("?rows")
    pointer, race = Pointer(page), Race(page)
    page.run(100)
    lit_hidden = lambda key: page.js("return document.getElementById(arguments[0]).hidden", LIT[key])
    gear = lambda: page.display()["Label8"]

    # Off the handset: nothing; on it but off the keys: the window's events.
    page.set_time(200)
    pointer.mouse(("move", -30, 40), ("down", "left"), ("up", "left"))
    checks.equal(race.new_lines(), [], "a click off the handset")
    page.set_time(300)
    pointer.click(100, 60)
    checks.equal(race.new_lines(), ["300 press 100 60", "300 release 100 60"], "a click on the handset off the keys")
    # The distance box and the About button are controls of their own.
    pointer.click(*page.centre("Edit4"))
    pointer.click(*page.centre("Button1"))
    checks.equal(race.new_lines(), [], "clicks on the distance box and the About button")
    page.js("document.getElementById('Form2').hidden = true")

    # The distance box takes typing, which changes nothing, until the game
    # writes it again; keys typed anywhere else are no keypad either.
    edit = page.driver.find_element("id", "Edit4")
    edit.send_keys("42")
    checks.equal(edit.get_attribute("value"), "042", "the distance box after typing")
    page.driver.find_element("tag name", "body").send_keys("5")
    page.run(310)
    checks.equal(race.new_lines(), [], "typing")
    checks.check(page.display()["keys"][4], "typing 5 pressed key 5")

    # Key 1 is not yet available: its press lights nothing.
    x, y = page.key_centre(1)
    page.set_time(320)
    pointer.mouse(("move", x, y), ("down", "left"))
    page.frame(336)
    checks.check(lit_hidden(1), "key 1 lit before the race")
    # A press that changes nothing shown is still an event of the game,
    # after which the window writes the distance box over what was typed.
    checks.equal(edit.get_attribute("value"), "0", "the distance box after a press that changes nothing")
    # At the millisecond a frame has run through, the game has run its
    # timers: the release comes after them, as at the next in a script.
    pointer.mouse(("up", "left"))
    checks.equal(race.new_lines(), [f"320 press {x} {y}", f"337 release {x} {y}"], "key 1 before the race")

    # Key 5 lights while held and starts the countdown.
    x, y = page.key_centre(5)
    page.set_time(400)
    pointer.mouse(("move", x, y), ("down", "left"))
    page.run(450)
    checks.check(not lit_hidden(5), "key 5 not lit while held")
    page.set_time(460)
    pointer.mouse(("up", "left"))
    page.run(500)
    checks.check(lit_hidden(5), "key 5 still lit after its release")
    checks.equal(race.new_lines(), [f"400 press {x} {y}", f"460 release {x} {y}"], "key 5")
    checks.equal(edit.get_attribute("value"), "0", "the distance box once the game has run")
    page.run(2600)
    d = page.display()
    checks.check(d["raceOn"] and d["keys"] == [True, True, True, True, False, True], f"after the countdown: {d['keys']}")

    # Each key of the race, lit while held; gears up and down, lanes both ways.
    t = 2700
    for n, (key, effect) in enumerate([(2, None), (3, "1"), (3, "2"), (1, "1"), (6, "Image4"), (4, "Image3")]):
        x, y = page.key_centre(key)
        # A click of its own: not at the last click's point within the
        # double-click time.
        x += n % 2
        page.set_time(t)
        pointer.mouse(("move", x, y), ("down", "left"))
        page.run(t + 20)
        checks.check(not lit_hidden(key), f"key {key} not lit while held")
        page.set_time(t + 30)
        pointer.mouse(("up", "left"))
        seen = page.js(RUN_WATCHING, t + 590, 5, ["Image3", "Image4"])
        checks.equal(race.new_lines(), [f"{t} press {x} {y}", f"{t + 30} release {x} {y}"], f"key {key} at {t} ms")
        if effect in ("Image3", "Image4"):
            checks.check(seen[effect], f"key {key}: the car never turned ({effect})")
        elif effect:
            checks.equal(gear(), effect, f"the gear after key {key}")
        t += 600

    # The double-click rule: the second press of a pair lights the key but
    # does nothing; a third press is a press again.
    x, y = page.key_centre(3)
    page.set_time(t)
    before = int(gear())
    pointer.mouse(("move", x, y), ("down", "left"), ("up", "left"), ("down", "left"))
    page.run(t + 20)
    checks.check(not lit_hidden(3), "key 3 not lit on a double-click's press")
    page.set_time(t + 30)
    pointer.mouse(("up", "left"))
    page.run(t + 290)
    checks.equal(int(gear()), before + 1, "the gear after a double-click on key 3")
    checks.equal(
        race.new_lines(),
        [f"{t} press {x} {y}", f"{t} release {x} {y}", f"{t} dblclick {x} {y}", f"{t + 30} release {x} {y}"],
        "a double-click",
    )
    t += 300
    page.set_time(t)
    pointer.mouse(("move", x + 1, y), ("down", "left"), ("up", "left"), ("down", "left"), ("up", "left"), ("down", "left"), ("up", "left"))
    page.run(t + 290)
    checks.equal(int(gear()), before + 3, "the gear after a triple click on key 3")
    checks.equal(
        [line.split()[1] for line in race.new_lines()],
        ["press", "release", "dblclick", "release", "press", "release"],
        "a triple click",
    )
    t += 300

    # Right and middle buttons light a key while held and never click it;
    # the page keeps their menu and scrolling from the browser.
    page.js(
        "window.kept = [];"
        "for (const type of ['contextmenu', 'mousedown', 'auxclick'])"
        "  window.addEventListener(type, (e) => kept.push(type + ':' + e.defaultPrevented));"
    )
    for button in ("right", "middle"):
        before = gear()
        x, y = page.key_centre(3)
        y += 1 if button == "right" else -1
        page.set_time(t)
        pointer.mouse(("move", x, y), ("down", button))
        page.run(t + 20)
        checks.check(not lit_hidden(3), f"key 3 not lit while the {button} button holds it")
        page.set_time(t + 40)
        pointer.mouse(("up", button))
        page.run(t + 290)
        checks.check(lit_hidden(3), f"key 3 still lit after the {button} button's release")
        checks.equal(gear(), before, f"the gear after a {button} click on key 3")
        checks.equal(race.new_lines(), [f"{t} press {x} {y} {button}", f"{t + 40} release {x} {y} {button}"], f"a {button} click")
        t += 300
    kept = page.js("return kept")
    checks.check("mousedown:false" not in kept and "contextmenu:false" not in kept, f"the browser kept the buttons: {kept}")

    # A drag off a key, off the handset even, clicks nothing; nor does a
    # press off the keys released on one.
    before = gear()
    x, y = page.key_centre(3)
    page.set_time(t)
    pointer.mouse(("move", x, y), ("down", "left"), ("move", 100, 60), ("move", 240, 300))
    page.set_time(t + 50)
    pointer.mouse(("up", "left"))
    page.run(t + 290)
    checks.equal(gear(), before, "the gear after a drag off key 3")
    checks.check(lit_hidden(3), "key 3 lit after a drag off it")
    checks.equal(race.new_lines(), [f"{t} press {x} {y}", f"{t + 50} release 240 300"], "a drag off key 3 and the handset")
    t += 300
    page.set_time(t)
    pointer.mouse(("move", 100, 61), ("down", "left"), ("move", x, y), ("up", "left"))
    page.run(t + 290)
    checks.equal(gear(), before, "the gear after a press off the keys released on key 3")
    checks.equal(race.new_lines(), [f"{t} press 100 61", f"{t} release {x} {y}"], "a press off the keys released on key 3")

    # The race as written down is the race played.
    end = page.now()
    script = page.script()
    page_rows = page.js("return kestrelPage.kestrel.csvHeader + '\\n' + kestrelPage.kestrel.takeRows()")
    status, native, error = races.racesim(racesim, script, "clicked.script")
    checks.check(status == 0 and native == page_rows, f"the clicked race replays otherwise to {end} ms: {error or races.first_difference(native, page_rows)}")
    checks.no_console_errors(page.driver, "while clicking")


def race_to_the_finish(checks, page, racesim, touch=False):
    """A whole race by the mouse in a desktop's window, or by taps on a phone."""
    pointer = Pointer(page)
    if touch:
        page.open("?rows", width=360, height=640, mobile=True)
        click = lambda x, y: pointer.fingers([("move", x, y), ("down",), ("up",)])
        how = "tapped"
    else:
        page.open("?rows")
        click = pointer.click
        how = "clicked"
    page.run(200)
    page.set_time(200)
    click(*page.key_centre(5))
    page.run(600)
    page.set_time(600)
    click(*page.key_centre(2))
    page.run(2300)
    # Up a gear whenever the revolutions pass 8000, as a player would.
    shifts = 0
    for _ in range(40):
        top_gear = not page.display()["keys"][2]
        page.js(RUN_UNTIL_REVS, page.now() + 6000, 10**9 if top_gear else 8000)
        d = page.display()
        if d["raceOver"]:
            break
        if d["keys"][2]:
            x, y = page.key_centre(3)
            click(x + shifts % 2, y)
            shifts += 1
    page.run(page.now() + 1200)
    d = page.display()
    checks.equal(d["phase"], "finished", f"the race {how} at {d['Label1']}, {d['Edit4']} m")
    checks.equal(d["finishTime"], d["Label1"], f"the finishing time of the race {how}")
    status = page.js("return document.getElementById('status').textContent")
    checks.equal(status, f"Finished in {d['finishTime']}.", "the page's word at the finish")
    offered = page.js(
        "return document.getElementById('after-race').hidden ? null :"
        "[document.getElementById('replay-link').getAttribute('href'), document.getElementById('script-link').href,"
        " document.getElementById('script-link').getAttribute('download')]"
    )
    if not checks.check(offered is not None, "no replay offered after the finish"):
        return
    link, blob, download = offered
    script = urllib.parse.unquote(link[len("#replay=") :]) if link.startswith("#replay=") else ""
    checks.check(blob.startswith("blob:"), f"the saved script's link: {blob}")
    checks.equal(saved_script(page), script, "the script saved and the one linked")
    checks.equal(download, "race.script", "the saved script's name")
    status, native, error = races.racesim(racesim, script, "finish.script")
    page_rows = page.js("return kestrelPage.kestrel.csvHeader + '\\n' + kestrelPage.kestrel.takeRows()")
    checks.check(status == 0 and page_rows.startswith(native), f"the race linked is not the race {how}: {error or races.first_difference(native, page_rows[: len(native)])}")
    checks.equal(races.csv_rows(native)[-1]["Label1"], d["finishTime"], "racesim's time for the race linked")

    # The link replays it in the page.
    page.open("?rows" + link)
    page.js("while (!kestrelPage.play.over) testClock.frame(testClock.now + 100)")
    checks.equal(page.display()["finishTime"], d["finishTime"], "the replayed race's time")
    replayed = page.js("return kestrelPage.kestrel.csvHeader + '\\n' + kestrelPage.kestrel.takeRows()")
    checks.check(replayed == native, "the replay's rows are not racesim's")
    print(f"page_input: a race {how} to the finish in {d['Label1']} with {shifts} shifts", flush=True)
    checks.no_console_errors(page.driver, "in the race to the finish")


def touch_checks(checks, page, racesim):
    page.open("?rows", width=360, height=640, mobile=True)
    pointer, race = Pointer(page), Race(page)
    left, top, width, height = page.handset_box()
    client = page.layout()["windows"]["Form1"]
    checks.equal((width, height), (client["clientWidth"], client["clientHeight"]), "the handset's size on a 360 x 640 phone")
    checks.check(left >= 0 and top >= 0 and left + width <= 360 and top + height <= 640, f"the handset is not whole on the phone: {left}, {top}")
    gear = lambda: page.display()["Label8"]

    page.run(90)
    x, y = page.key_centre(5)
    page.set_time(100)
    pointer.fingers([("move", x, y), ("down",), ("up",)])
    checks.equal(race.new_lines(), [f"100 press {x} {y}", f"100 release {x} {y}"], "a tap on key 5")
    page.run(2590)

    # A finger that slides before it lifts still clicks where it landed.
    x, y = page.key_centre(3)
    page.set_time(2600)
    pointer.fingers([("move", x, y), ("down",), ("move", x + 40, y + 60), ("up",)])
    page.run(2690)
    checks.equal(race.new_lines(), [f"2600 press {x} {y}", f"2600 release {x} {y}"], "a tap that slides")
    checks.equal(gear(), "1", "the gear after a tap on key 3")

    # Two quick taps are two clicks, never a double-click.
    page.set_time(2700)
    pointer.fingers([("move", x, y), ("down",), ("up",), ("down",), ("up",)])
    page.run(2790)
    checks.equal([line.split()[1] for line in race.new_lines()], ["press", "release", "press", "release"], "a double tap")
    checks.equal(gear(), "3", "the gear after a double tap on key 3")

    # A second finger does nothing, on a key or not.
    u, v = page.key_centre(1)
    page.set_time(2800)
    pointer.fingers(
        [("move", x, y), ("down",), None, None, None, ("up",)],
        [None, None, ("move", u, v), ("down",), ("up",), None],
    )
    page.run(2890)
    checks.equal(race.new_lines(), [f"2800 press {x} {y}", f"2800 release {x} {y}"], "a second finger")
    checks.equal(gear(), "4", "the gear after a tap with a second finger on key 1")

    # A finger moving over the handset scrolls nothing, though the page can
    # scroll: made taller than the screen, which it never is of itself.
    page.js("const tall = document.createElement('div'); tall.style.height = '2000px'; document.body.append(tall)")
    scrollable = page.js("return document.documentElement.scrollHeight > innerHeight")
    checks.check(scrollable, "the page at 360 x 640 cannot scroll, so the check below says nothing")
    page.set_time(2900)
    pointer.fingers([("move", 100, 300), ("down",), ("move", 100, 200), ("move", 100, 100), ("move", 100, 20), ("up",)])
    time.sleep(0.3)
    checks.equal(page.js("return [scrollX, scrollY]"), [0, 0], "the page's scroll after a swipe over the handset")
    race.new_lines()

    status, native, error = races.racesim(racesim, page.script(), "tapped.script")
    page.run(page.now() + 16)
    page_rows = page.js("return kestrelPage.kestrel.csvHeader + '\\n' + kestrelPage.kestrel.takeRows()")
    checks.check(status == 0 and page_rows.startswith(native), f"the tapped race replays otherwise: {error or races.first_difference(native, page_rows[: len(native)])}")
    checks.no_console_errors(page.driver, "while tapping")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--site", required=True)
    parser.add_argument("--racesim", required=True)
    options = parser.parse_args()
    browser.run_steps(
        "page_input",
        options.site,
        [
            lambda checks, page: mouse_checks(checks, page, options.racesim),
            lambda checks, page: race_to_the_finish(checks, page, options.racesim),
            lambda checks, page: race_to_the_finish(checks, page, options.racesim, touch=True),
            lambda checks, page: touch_checks(checks, page, options.racesim),
        ],
    )


if __name__ == "__main__":
    main()
