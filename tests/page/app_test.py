"""The page as an app, by the browser's own input: its controls (New race,
Full screen) by mouse, keyboard and touch, and never the game's; the About
window during a replay (mouse and touch) and closed by Escape; then, on one
origin whose server goes away and comes back, the site kept by its service
worker: installable (Chromium's own manifest and installability checks),
a race clicked to the finish and the fastest race with the server gone, a
new build taking over at the next load with no file of the old served after,
and a server caught between two builds never installed.

    app_test.py --site DIR --racesim PATH --offline PATH_TO_offline.py
"""

import argparse
import importlib.util
import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import browser  # noqa: E402
import races  # noqa: E402
from input_test import Pointer, race_to_the_finish  # noqa: E402

from selenium.webdriver.common.action_chains import ActionChains  # noqa: E402
from selenium.webdriver.common.keys import Keys  # noqa: E402

FASTEST_TIME = "17:28"
WRITER = None  # the build's worker writer, web/page/offline.py

# The page's registration brought up to date with the server: the state of
# the worker that the check found, or 'none' when the server's is the one
# running. Waits for the install's end, whichever way it goes.
UPDATE = r"""
const done = arguments[arguments.length - 1];
(async () => {
  const registration = await navigator.serviceWorker.getRegistration();
  await registration.update().catch(() => {});
  const worker = registration.installing ?? registration.waiting;
  if (!worker) return 'none';
  while (worker.state === 'installing')
    await new Promise((resolve) => worker.addEventListener('statechange', resolve, { once: true }));
  return worker.state;
})().then(done, (error) => done(String(error)));
"""

# Each named file as the page gets it now, by its SHA-256 (null where it fails).
FETCHED = r"""
const [files, done] = arguments;
(async () => {
  const hex = (b) => Array.from(new Uint8Array(b), (x) => x.toString(16).padStart(2, '0')).join('');
  const got = {};
  for (const file of files) {
    try {
      const response = await fetch(file);
      got[file] = response.ok ? hex(await crypto.subtle.digest('SHA-256', await response.arrayBuffer())) : null;
    } catch {
      got[file] = null;
    }
  }
  return got;
})().then(done);
"""


def box(page, selector):
    return page.js(
        "const e = document.querySelector(arguments[0]); e.scrollIntoView({ block: 'nearest' });"
        "const r = e.getBoundingClientRect();"
        "return [r.left + r.width / 2, r.top + r.height / 2]",
        selector,
    )


def press(page, selector, touch=False):
    """A click, or a tap, at the middle of the element, as the browser's input."""
    pointer = Pointer(page)
    x, y = box(page, selector)
    left, top, _, _ = page.handset_box()
    x, y = int(x - int(left)), int(y - int(top))
    if touch:
        pointer.fingers([("move", x, y), ("down",), ("up",)])
    else:
        pointer.click(x, y)


def keys(page, *sequence):
    actions = ActionChains(page.driver)
    for key in sequence:
        actions.send_keys(key)
    actions.perform()


def wait_for(page, script, what, timeout=40):
    """Polls `script` until it is true, across the page's own reloads."""
    deadline = time.time() + timeout
    while time.time() < deadline:
        try:
            if page.js(script):
                return True
        except Exception:  # a page loading again meanwhile
            pass
        time.sleep(0.05)
    state = page.driver.execute_async_script(
        "const done = arguments[0]; navigator.serviceWorker.getRegistration().then((r) => done([location.href,"
        " document.readyState, performance.getEntriesByType('navigation')[0].type, document.getElementById('status').textContent, !!window.kestrelPage, !!navigator.serviceWorker.controller, r && [r.active?.state, r.waiting?.state, r.installing?.state]]), (e) => done(String(e)))"
    )
    raise AssertionError(f"timed out waiting for {what}: {state}")


def load(page, address=""):
    """A load of the page that may take a new build over, loading again."""
    page.driver.get(page.url + address)
    wait_for(page, "return document.documentElement.dataset.ready === 'true'", f"the page at {address!r}")


def race_lines(page):
    return [line for line in page.script().splitlines() if not line.startswith("#") and not line.endswith(" end")]


def about_shown(page):
    return page.js("return !document.getElementById('Form2').hidden")


def controls_checks(checks, page):
    page.open()
    page.run(100)
    shown = page.js("return [!document.getElementById('new-race').hidden, document.fullscreenEnabled, !document.getElementById('full-screen').hidden]")
    checks.equal(shown, [True, True, True], "New race, full screen enabled, Full screen")

    # Tab reaches both, and nothing the keyboard does to them reaches the game.
    page.js("document.activeElement.blur()")
    reached = []
    for _ in range(12):
        keys(page, Keys.TAB)
        reached.append(page.js("return document.activeElement.id"))
    checks.check({"new-race", "full-screen"} <= set(reached), f"Tab reaches the page's controls: {reached}")

    # Full screen by the mouse, left by the keyboard.
    press(page, "#full-screen")
    wait_for(page, "return document.fullscreenElement === document.documentElement", "full screen")
    wait_for(page, "return document.getElementById('full-screen').textContent === 'Leave full screen'", "the control's label in full screen")
    page.js("document.getElementById('full-screen').focus()")
    keys(page, Keys.ENTER)
    wait_for(page, "return document.fullscreenElement === null", "leaving full screen")
    keys(page, Keys.SPACE)
    wait_for(page, "return document.fullscreenElement !== null", "full screen by the space bar")
    keys(page, Keys.SPACE)
    wait_for(page, "return document.fullscreenElement === null", "leaving full screen by the space bar")
    page.run(200)
    checks.equal(race_lines(page), [], "what the Full screen control sent the game")

    # A race under way, then New race: the program afresh.
    page.set_time(300)
    Pointer(page).click(*page.key_centre(5))
    page.run(1000)
    checks.equal(len(race_lines(page)), 2, "key 5's click before New race")
    press(page, "#new-race")
    wait_for(page, "return document.documentElement.dataset.ready === 'true' && kestrelPage.play.clock.through === 0", "the page after New race")
    checks.equal([race_lines(page), page.display()["keys"][4]], [[], True], "the race after New race")
    # From a replay, New race is a race by hand, and by a finger on a phone.
    page.open("#fastest", 360, 640, mobile=True)
    page.run(500)
    press(page, "#new-race", touch=True)
    wait_for(page, "return document.documentElement.dataset.ready === 'true' && kestrelPage.play.recorder !== null", "a race by hand after New race in a replay")
    checks.equal(page.js("return location.hash"), "", "the address after New race")
    checks.no_console_errors(page.driver, "with the page's controls")


def about_checks(checks, page, racesim, fastest):
    # During a replay the keys take nothing, the About button opens the window.
    page.open("?rows#fastest")
    page.run(3000)
    press(page, "#Image11")
    page.run(3300)
    Pointer(page).click(*page.centre("Button1"))
    checks.check(about_shown(page), "the About button in a replay did not open the About window")
    keys(page, Keys.ESCAPE)
    checks.check(not about_shown(page), "Escape did not close the About window")
    checks.equal(page.js("return document.activeElement.id"), "Button1", "the focus after Escape")
    Pointer(page).click(*page.key_centre(1))
    page.js("while (!kestrelPage.play.over) testClock.frame(testClock.now + 200)")
    _, native, _ = races.racesim(racesim, fastest, "fastest_race.script")
    rows = page.js("return kestrelPage.kestrel.csvHeader + '\\n' + kestrelPage.kestrel.takeRows()")
    checks.check(rows == native, "clicks in the replay changed its race: " + races.first_difference(native, rows))

    # On a phone, by a finger: the About button, OK, and the close box.
    page.open("#fastest", 360, 640, mobile=True)
    page.run(2000)
    press(page, "#Button1", touch=True)
    checks.check(about_shown(page), "a tap on the About button in a replay did not open the About window")
    press(page, '#Form2 [data-control="Button1"]', touch=True)
    checks.check(not about_shown(page), "a tap on OK did not close the About window")
    press(page, "#Button1", touch=True)
    press(page, "#Form2 header .close", touch=True)
    checks.check(not about_shown(page), "a tap on the close box did not close the About window")

    # Escape in a race by hand too, and it is no key of the game.
    page.open()
    page.run(100)
    Pointer(page).click(*page.centre("Button1"))
    keys(page, Keys.ESCAPE)
    checks.check(not about_shown(page), "Escape did not close the About window in a race by hand")
    keys(page, Keys.ESCAPE, "5")
    page.run(200)
    checks.equal(race_lines(page), [], "what the About window and Escape sent the game")
    checks.no_console_errors(page.driver, "with the About window")


def installable_checks(checks, page):
    page.open()
    wait_for(page, "return navigator.serviceWorker.controller !== null", "the worker to control the page")
    manifest = page.driver.execute_cdp_cmd("Page.getAppManifest", {})
    checks.equal(manifest.get("errors"), [], "the manifest's errors")
    checks.check(manifest.get("url", "").endswith("/manifest.webmanifest"), f"the manifest's address: {manifest.get('url')}")
    installability = page.driver.execute_cdp_cmd("Page.getInstallabilityErrors", {})
    checks.equal(installability.get("installabilityErrors"), [], "Chromium's installability errors")
    print(f"page_app: manifest errors {manifest.get('errors')}, installability errors {installability.get('installabilityErrors')}", flush=True)
    sizes = page.driver.execute_async_script(
        "const done = arguments[0];"
        "Promise.all(['pictures/icon_192.png', 'pictures/icon_512.png'].map((src) => new Promise((resolve) => {"
        "  const i = new Image(); i.onload = () => resolve(i.naturalWidth + 'x' + i.naturalHeight); i.onerror = () => resolve(null); i.src = src;"
        "}))).then(done)"
    )
    checks.equal(sizes, ["192x192", "512x512"], "the manifest's icons")


def offline_checks(checks, page, server, racesim, fastest):
    server.stop()
    page.driver.get("about:blank")
    # The server is gone: a file of no build fails.
    page.open()
    gone = page.driver.execute_async_script("fetch('no-such-file').then(() => arguments[0]('served'), () => arguments[0]('failed'))")
    checks.equal(gone, "failed", "a file of no build with the server gone")
    page.driver.get_log("browser")  # that failure is the one expected
    race_to_the_finish(checks, page, racesim)
    page.open("?rows#fastest")
    page.js("while (!kestrelPage.play.over) testClock.frame(testClock.now + 200)")
    checks.equal(page.display()["Label1"], FASTEST_TIME, "the fastest race offline")
    _, native, _ = races.racesim(racesim, fastest, "fastest_race.script")
    rows = page.js("return kestrelPage.kestrel.csvHeader + '\\n' + kestrelPage.kestrel.takeRows()")
    checks.check(rows == native, "the fastest race offline is not racesim's: " + races.first_difference(native, rows))
    page.open("?scale=1")
    checks.equal(page.handset_box()[2:], [206, 503], "the page with a query offline at scale 1")
    print("page_app: a race clicked to the finish, its replay and the fastest race, with the server gone", flush=True)


def site_files(folder):
    """Each file of a build but its worker, by its SHA-256: the build's own listing."""
    return WRITER.build_files(folder)


def built(site, folder, offline, note, stale=None):
    """A copy of the site as another build: page.css changed, its worker
    written again; with `stale`, that build's page.css put back after, as a
    server caught between two builds would serve."""
    shutil.copytree(site, folder)
    with open(os.path.join(folder, "page.css"), "a", encoding="utf-8") as f:
        f.write(f"\n/* {note} */\n")
    subprocess.run([sys.executable, offline, folder, os.path.join(os.path.dirname(offline), "worker.js")], check=True)
    if stale:
        shutil.copyfile(os.path.join(stale, "page.css"), os.path.join(folder, "page.css"))
    return folder


def serving(page, files):
    """Which of the builds' files the page gets now differ from `files`."""
    got = page.driver.execute_async_script(FETCHED, sorted(files))
    return sorted(name for name, sha256 in files.items() if got.get(name) != sha256)


def caches(page):
    return page.driver.execute_async_script("caches.keys().then(arguments[0])")


def new_build_checks(checks, page, server, site, offline, scratch):
    old = site_files(site)
    new_site = built(site, os.path.join(scratch, "new"), offline, "another build")
    new = site_files(new_site)
    changed = sorted(name for name in new if new[name] != old.get(name))
    checks.equal(changed, ["page.css"], "the files the new build changes")

    # The server comes back with the new build: the load that finds it is the
    # old build's whole, the new one waits, installed, until the next.
    server.start(new_site)
    load(page)
    checks.equal(serving(page, old), [], "the old build's files differing on the load that finds the new")
    checks.equal(page.driver.execute_async_script(UPDATE), "installed", "the new build's worker")
    load(page, "index.html")
    checks.equal(serving(page, new), [], "the new build's files differing after it took over")
    old_kept = [name for name in caches(page) if name not in ("kestrel-" + version(new_site),)]
    checks.equal(old_kept, [], "caches left beside the new build's")
    checks.equal(page.display()["keys"][4], True, "the new build's page ready to race")

    # A server caught between two builds: its worker names a page.css that it
    # does not serve. The install fails whole and the new build stays.
    mixed = built(site, os.path.join(scratch, "mixed"), offline, "a third build", stale=new_site)
    server.start(mixed)
    load(page)
    checks.equal(page.driver.execute_async_script(UPDATE), "redundant", "the worker of a build served mixed")
    load(page)
    checks.equal(serving(page, new), [], "files differing from the new build after a mixed one failed")
    checks.equal(caches(page), ["kestrel-" + version(new_site)], "the caches after a mixed build")
    server.stop()
    load(page, "?scale=1#fastest")
    checks.equal(serving(page, new), [], "the new build's files differing with the server gone")
    checks.no_console_errors(page.driver, "across builds")


def version(folder):
    with open(os.path.join(folder, "worker.js"), encoding="utf-8") as f:
        for line in f:
            if '"version"' in line:
                return line.split('"')[3]
    return None


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--site", required=True)
    parser.add_argument("--racesim", required=True)
    parser.add_argument("--offline", required=True, help="the build's worker writer, web/page/offline.py")
    options = parser.parse_args()
    global WRITER
    found = importlib.util.spec_from_file_location("offline", options.offline)
    WRITER = importlib.util.module_from_spec(found)
    found.loader.exec_module(WRITER)
    with open(os.path.join(options.site, "fastest_race.script"), encoding="utf-8") as f:
        fastest = f.read()
    checks = browser.Checks("page_app")
    started = time.time()
    with tempfile.TemporaryDirectory(prefix="kestrel-app-") as scratch, browser.chromium() as driver:
        site = os.path.join(scratch, "site")
        shutil.copytree(options.site, site)
        server = browser.SiteServer(site)
        try:
            browser.fake_clock(driver)
            driver.set_page_load_timeout(30)
            page = browser.Page(driver, server.url)
            controls_checks(checks, page)
            about_checks(checks, page, options.racesim, fastest)
            installable_checks(checks, page)
            offline_checks(checks, page, server, options.racesim, fastest)
            new_build_checks(checks, page, server, site, options.offline, scratch)
        finally:
            server.stop()
    print(f"page_app: in {time.time() - started:.1f} s")
    checks.finish()


if __name__ == "__main__":
    main()
