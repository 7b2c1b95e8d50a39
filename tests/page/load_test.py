"""Each of the site's files failing to arrive, in each way it may fail
(missing, cut short with its length told as that, cut short of the length
told, the connection reset halfway): the page is never left at its first
word, and says what failed in one plain sentence with what to try, never a
library's own text. A failed part of the game stops the page; a picture,
the style sheet or a font does not stop the race. The page's first script
cannot tell its own failure: the page's style says the page is slow after
ten seconds without a start or a word (sped up here by the DevTools'
animation rate).

    load_test.py --site DIR --racesim PATH
"""

import argparse
import os
import sys
import time

from selenium.common.exceptions import TimeoutException

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import browser  # noqa: E402

RELOAD = "Reload the page to try again."
GAME = ("The game could not be loaded.", f"A file of the game did not arrive whole. {RELOAD}")
READY = "Ready: key 5 starts the countdown."
FASTEST = ("Nothing to replay.", f"The fastest race did not arrive whole. {RELOAD}")
PICTURE = (READY, f"A picture of the game did not arrive whole, so the page may look wrong. {RELOAD}")
STYLE = (READY, f"The page's style did not arrive whole, so it may look wrong. {RELOAD}")
FONT = (READY, "A font of the page did not arrive: its texts show in one of this system's fonts.")
SLOW = "The game is taking long to load: if this stays, reload the page."
# The page's style runs this much faster in the test.
ANIMATION_RATE = 100

# (file, address) -> what the page says, whichever way the file fails; the
# page's own modules by one that imports nothing and the one that imports
# the rest.
CASES = [
    ("kestrel_core.mjs", "", GAME),
    ("kestrel_core.wasm", "", GAME),
    ("kestrel.mjs", "", GAME),
    ("page/main.mjs", "", GAME),
    ("page/clock.mjs", "", GAME),
    ("fastest_race.script", "#fastest", FASTEST),
    ("pictures/handset.png", "", PICTURE),
    # Shown only when its key lights: loaded all the same.
    ("pictures/key5_lit.png", "", PICTURE),
    ("page.css", "", STYLE),
    ("fonts/Inter-Black.woff2", "", FONT),
]

# What of a library's own words must never reach the page.
INTERNALS = ["Aborted", "ASSERTIONS", "Error", "undefined", "404", "wasm"]

SHOWN = """
const text = (id) => document.getElementById(id).textContent;
const message = document.getElementById('message');
const slow = document.getElementById('slow');
return [text('status'), message.hidden ? null : message.textContent,
        document.documentElement.dataset.ready === 'true', document.body.innerText,
        slow ? getComputedStyle(slow).visibility : 'removed'];
"""


def boot_checks(checks, page, faults):
    """The first script failing: nothing runs, and the style says so."""
    for fault in browser.FAULTS:
        faults.clear()
        faults["page/boot.mjs"] = fault
        page.driver.get(page.url)
        deadline = time.time() + 10
        while (shown := page.js(SHOWN))[4] != "visible" and time.time() < deadline:
            time.sleep(0.02)
        checks.equal([shown[0], shown[1], shown[4]], ["Loading the game…", None, "visible"], f"page/boot.mjs {fault}: what the page says")
        checks.check(SLOW in shown[3], f"page/boot.mjs {fault}: the page's word for a slow start: {shown[3][:200]!r}")
        print(f"{'page/boot.mjs ' + fault:40} -> {shown[0]} | {SLOW}", flush=True)


def load_checks(checks, page, faults):
    d = page.driver
    # Each load from the server, as on a first visit: the service worker,
    # once a load came whole, would serve the build it kept instead.
    d.execute_cdp_cmd("Network.enable", {})
    d.execute_cdp_cmd("Network.setBypassServiceWorker", {"bypass": True})
    d.execute_cdp_cmd("Animation.enable", {})
    d.execute_cdp_cmd("Animation.setPlaybackRate", {"playbackRate": ANIMATION_RATE})
    boot_checks(checks, page, faults)
    for name, address, (status, message) in CASES:
        for fault in browser.FAULTS:
            what = f"{name} {fault}"
            faults.clear()
            faults[name] = fault
            try:
                page.open(address)
            except TimeoutException:
                checks.check(False, f"{what}: the page said nothing: {page.js(SHOWN)[:2]}")
                continue
            if status != READY:
                # Long enough for the word of a slow start, were it to come.
                time.sleep(0.2)
            shown, said, ready, body, slow = page.js(SHOWN)
            checks.equal(slow, "removed" if ready else "hidden", f"{what}: the word for a slow start")
            checks.equal([shown, said], [status, message], f"{what}: what the page says")
            # A race goes on without a picture, the page's style or a font.
            checks.equal(ready, status == READY, f"{what}: whether the race is on")
            leaked = [word for word in INTERNALS if word in body]
            checks.equal(leaked, [], f"{what}: a library's words on the page")
            print(f"{what:40} -> {shown} | {said}", flush=True)
    # The faults' messages come to the console and stay there.
    browser.console_errors(d)
    faults.clear()
    # Whole again, the page says nothing but its first word of the race.
    page.open("#fastest")
    shown = page.js(SHOWN)
    checks.equal(shown[:3] + shown[4:], ["Replaying the fastest race.", None, True, "removed"], "the page with every file whole")
    checks.no_console_errors(d, "with every file whole")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--site", required=True)
    parser.add_argument("--racesim", required=True)
    options = parser.parse_args()
    faults = {}
    browser.run_steps("page_load", options.site, [lambda checks, page: load_checks(checks, page, faults)], faults)


if __name__ == "__main__":
    main()
