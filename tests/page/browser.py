"""The page in a real browser for the tests: Debian's Chromium, headless,
driven through chromedriver by Selenium, on a static server of the site's
folder on 127.0.0.1. Chromium is told to reach nothing outside: no
background services, and every host name but the loopback's fails to
resolve.

Selenium rather than the DevTools protocol alone: its actions go through
the browser's own input pipeline (chromedriver turns them into DevTools
input events) for the mouse and for touch alike, and it is a Debian package
(python3-selenium), as are Chromium and its driver.
"""

import base64
import contextlib
import functools
import http.server
import io
import os
import re
import shutil
import socket
import struct
import sys
import tempfile
import threading
import time
import urllib.parse
import zlib

from PIL import Image
from selenium import webdriver
from selenium.webdriver.chrome.service import Service

CHROMIUM = os.environ.get("KESTREL_CHROMIUM", "/usr/bin/chromium")
CHROMEDRIVER = os.environ.get("KESTREL_CHROMEDRIVER", "/usr/bin/chromedriver")

# Stands in for the page's clock before any of its scripts run: the page's
# time, its animation frames and its events' time stamps are the test's to
# move, and so is whether the page is hidden.
FAKE_CLOCK = r"""
(() => {
  let now = 0;
  let hidden = false;
  let next = 1;
  const callbacks = new Map();
  performance.now = () => now;
  window.requestAnimationFrame = (callback) => {
    callbacks.set(next, callback);
    return next++;
  };
  window.cancelAnimationFrame = (id) => callbacks.delete(id);
  Object.defineProperty(Event.prototype, 'timeStamp', { get: () => now, configurable: true });
  Object.defineProperty(Document.prototype, 'hidden', { get: () => hidden, configurable: true });
  Object.defineProperty(Document.prototype, 'visibilityState', {
    get: () => (hidden ? 'hidden' : 'visible'),
    configurable: true,
  });
  // Fingers lifted so far: the browser may still be handing a touch's end
  // to the page when its actions are done.
  let lifted = 0;
  for (const type of ['pointerup', 'pointercancel'])
    window.addEventListener(type, (event) => { if (event.pointerType !== 'mouse') ++lifted; }, true);
  window.testClock = {
    get lifted() { return lifted; },
    get now() { return now; },
    // Animation frames asked for and not yet run.
    get pending() { return callbacks.size; },
    // The page's time moves to `t` without a frame: events then carry it.
    set(t) { now = Math.max(now, t); },
    // An animation frame at page time `t`.
    frame(t) {
      now = Math.max(now, t);
      const due = [...callbacks.values()];
      callbacks.clear();
      for (const callback of due) callback(now);
    },
    // Frames every `step` ms up to `t`.
    run(t, step) {
      while (now < t) this.frame(Math.min(t, now + step));
    },
    hide(on) {
      hidden = on;
      document.dispatchEvent(new Event('visibilitychange'));
    },
  };
})();
"""


# Every breach of the page's Content-Security-Policy, kept from before any of
# its scripts run: what was refused and where.
WATCH_POLICY = r"""
window.kestrelViolations = [];
document.addEventListener('securitypolicyviolation', (event) => {
  kestrelViolations.push(`${event.effectiveDirective} refused ${event.blockedURI || 'inline'} at ${event.sourceFile}:${event.lineNumber}`);
}, true);
"""


def page_policy(folder):
    """The policy the site's page states in its <meta>, or None."""
    with open(os.path.join(folder, "index.html"), encoding="utf-8") as f:
        found = re.search(r'http-equiv="Content-Security-Policy" content="([^"]*)"', f.read())
    return found and found.group(1)


# The ways a file may fail to arrive, as a server or a network fails it:
# not there; cut short with its length told as that; cut short of the length
# told; the connection reset in the middle of it.
FAULTS = ("missing", "short", "short of its length", "reset")


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {
        **http.server.SimpleHTTPRequestHandler.extensions_map,
        ".mjs": "text/javascript",
        ".wasm": "application/wasm",
        ".webmanifest": "application/manifest+json",
    }

    def log_message(self, *args):
        pass

    def end_headers(self):
        # Every load a fresh fetch: a file that failed or was served whole
        # before is not taken from the browser's cache.
        self.send_header("Cache-Control", "no-store")
        # The page's policy as a header too, as a server of the site may
        # send it.
        policy = page_policy(self.directory)
        if policy:
            self.send_header("Content-Security-Policy", policy)
        super().end_headers()

    def do_GET(self):
        name = urllib.parse.unquote(urllib.parse.urlsplit(self.path).path).lstrip("/")
        fault = getattr(self.server, "faults", {}).get(name)
        if fault is None:
            return super().do_GET()
        if fault == "missing":
            return self.send_error(404)
        with open(os.path.join(self.directory, name), "rb") as f:
            body = f.read()
        half = body[: len(body) // 2]
        self.send_response(200)
        self.send_header("Content-Type", self.guess_type(name))
        self.send_header("Content-Length", str(len(half) if fault == "short" else len(body)))
        self.send_header("Connection", "close")
        self.end_headers()
        self.wfile.write(half)
        self.wfile.flush()
        self.close_connection = True
        if fault == "reset":
            # Closed with a reset rather than an orderly end.
            self.connection.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
            self.connection.close()


@contextlib.contextmanager
def site_server(folder, faults=None):
    """The site's folder served on a free port of 127.0.0.1; yields its URL.
    `faults` maps a file's path in the site to one of FAULTS, for as long as
    it holds it."""
    handler = functools.partial(QuietHandler, directory=folder)
    server = _Server(("127.0.0.1", 0), handler)
    server.faults = {} if faults is None else faults
    thread = threading.Thread(target=server.serve_forever, daemon=True)
    thread.start()
    try:
        yield f"http://127.0.0.1:{server.server_address[1]}/"
    finally:
        server.shutdown()
        server.server_close()


class _Server(http.server.ThreadingHTTPServer):
    """Keeps its connections, to close them as it stops: a browser opens
    some ahead of its requests, which the server's old handlers would
    otherwise answer after it stopped."""

    def __init__(self, *args):
        self.connections = set()
        super().__init__(*args)

    def process_request(self, request, client_address):
        self.connections.add(request)
        super().process_request(request, client_address)

    def handle_error(self, request, client_address):
        # A browser closing a connection it opened ahead is no failure.
        if not isinstance(sys.exc_info()[1], (BrokenPipeError, ConnectionResetError)):
            super().handle_error(request, client_address)

    def shutdown_request(self, request):
        self.connections.discard(request)
        super().shutdown_request(request)


class SiteServer:
    """A site's folder served on one port of 127.0.0.1 that stays the same as
    the server stops, starts again and serves another folder: one origin
    whose server goes away and comes back with another build."""

    def __init__(self, folder):
        self.port = 0
        self.server = None
        self.start(folder)
        self.url = f"http://127.0.0.1:{self.port}/"

    def start(self, folder):
        self.stop()
        handler = functools.partial(QuietHandler, directory=folder)
        self.server = _Server(("127.0.0.1", self.port), handler)
        self.port = self.server.server_address[1]
        threading.Thread(target=self.server.serve_forever, daemon=True).start()

    def stop(self):
        if self.server is not None:
            self.server.shutdown()
            for connection in list(self.server.connections):
                with contextlib.suppress(OSError):
                    connection.shutdown(socket.SHUT_RDWR)
            self.server.server_close()
            self.server = None


@contextlib.contextmanager
def chromium(width=1280, height=800):
    """A headless Chromium of its own profile; yields the Selenium driver."""
    profile = tempfile.mkdtemp(prefix="kestrel-chromium-")
    options = webdriver.ChromeOptions()
    options.binary_location = CHROMIUM
    for arg in [
        "--headless=new",
        f"--window-size={width},{height}",
        f"--user-data-dir={profile}",
        "--force-device-scale-factor=1",
        "--force-color-profile=srgb",
        "--hide-scrollbars",
        "--mute-audio",
        # A container's shared memory is often too small for the renderer.
        "--disable-dev-shm-usage",
        # Nothing leaves the machine: no background services, no look-ups.
        "--disable-background-networking",
        "--disable-component-update",
        "--disable-default-apps",
        "--disable-domain-reliability",
        "--disable-sync",
        "--disable-client-side-phishing-detection",
        "--disable-features=Translate,OptimizationHints,MediaRouter,DialMediaRouteProvider,AutofillServerCommunication",
        "--no-first-run",
        "--no-default-browser-check",
        "--metrics-recording-only",
        "--host-resolver-rules=MAP * ~NOTFOUND, EXCLUDE 127.0.0.1",
        "--no-proxy-server",
    ]:
        options.add_argument(arg)
    if os.geteuid() == 0:
        # Chromium's sandbox refuses to run as root.
        options.add_argument("--no-sandbox")
    options.set_capability("goog:loggingPrefs", {"browser": "ALL"})
    service = Service(executable_path=CHROMEDRIVER, log_path=os.devnull)
    driver = webdriver.Chrome(service=service, options=options)
    try:
        yield driver
    finally:
        driver.quit()
        shutil.rmtree(profile, ignore_errors=True)


def fake_clock(driver):
    """Every page loaded from now on runs on the test's clock, its breaches
    of the policy kept."""
    driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source": WATCH_POLICY + FAKE_CLOCK})
    driver.kestrel_violations = []


def keep_violations(driver):
    """The breaches of the policy on the page shown, kept before it goes."""
    found = driver.execute_script("const v = window.kestrelViolations ?? []; window.kestrelViolations = []; return v")
    driver.kestrel_violations = getattr(driver, "kestrel_violations", []) + found


def console_errors(driver):
    """The console's errors since the last call."""
    return [entry for entry in driver.get_log("browser") if entry["level"] == "SEVERE"]


def wait_ready(driver, timeout=20):
    """Until the page has started its race, or given up with its message: a
    message alone may be a note shown on the way to the start."""
    driver.set_script_timeout(timeout)
    driver.execute_async_script(
        """
        const done = arguments[arguments.length - 1];
        const check = () => {
          const { ready, gaveUp } = document.documentElement.dataset;
          if (ready === 'true' || gaveUp === 'true') done();
          else setTimeout(check, 5);
        };
        check();
        """
    )


class Page:
    """The handset page in a browser on the test's clock."""

    def __init__(self, driver, url):
        self.driver = driver
        self.url = url

    def open(self, address="", width=1280, height=720, mobile=False, ratio=1):
        """A desktop's window by default, where the handset shows at scale 1."""
        self.screen(width, height, mobile, ratio)
        d = self.driver
        # A new document each time, even for an address that differs only in
        # its hash: the site's folder by two names in turn.
        self.loads = getattr(self, "loads", 0) + 1
        keep_violations(d)
        d.get(self.url + ("index.html" if self.loads % 2 else "") + address)
        wait_ready(d)

    def screen(self, width, height, mobile=False, ratio=1):
        """The viewport in CSS pixels, its device pixel ratio, and touch for a phone."""
        d = self.driver
        d.execute_cdp_cmd(
            "Emulation.setDeviceMetricsOverride",
            {"width": width, "height": height, "deviceScaleFactor": ratio, "mobile": mobile},
        )
        d.execute_cdp_cmd("Emulation.setTouchEmulationEnabled", {"enabled": mobile, "maxTouchPoints": 5})

    def js(self, script, *args):
        return self.driver.execute_script(script, *args)

    def js_async(self, script, *args):
        self.driver.set_script_timeout(60)
        return self.driver.execute_async_script(script, *args)

    def frame(self, t):
        self.js("testClock.frame(arguments[0])", t)

    def run(self, t, step=16):
        self.js("testClock.run(arguments[0], arguments[1])", t, step)

    def set_time(self, t):
        self.js("testClock.set(arguments[0])", t)

    def now(self):
        return self.js("return testClock.now")

    def display(self):
        """What the handset shows: the game's, or in a replay the transport's."""
        return self.js("return kestrelPage.display()")

    def script(self):
        return self.js("return kestrelPage.script()")

    def key_centre(self, key):
        """Where a script's 'key N' clicks key 1 to 6, from the module's layout."""
        x, y = self.js("return kestrelPage.kestrel.layout.keyCentres[arguments[0] - 1]", key)
        return x, y

    def message(self):
        return self.js(
            "const m = document.getElementById('message'); return m.hidden ? null : m.textContent"
        )

    def layout(self):
        """The game's layout (game/layout.h) as the module exports it, read
        afresh, apart from what the page made of it."""
        return self.js("return JSON.parse(kestrelPage.kestrel.c.layout())")

    def rect(self, name, window="Form1"):
        """A control's left, top, width, height in the module's layout."""
        for control in self.layout()["controls"]:
            if control["name"] == name and (control["container"] == "Form2") == (window == "Form2"):
                return tuple(control["rect"])
        raise KeyError(name)

    def centre(self, name, window="Form1"):
        left, top, width, height = self.rect(name, window)
        return left + width // 2, top + height // 2

    def handset_box(self):
        return self.js(
            "const r = document.getElementById('handset').getBoundingClientRect();"
            "return [r.left, r.top, r.width, r.height]"
        )


class Checks:
    """Named checks that go on after a failure and end in one verdict."""

    def __init__(self, name):
        self.name = name
        self.failures = []
        self.passed = 0

    def check(self, ok, what):
        if ok:
            self.passed += 1
        else:
            self.failures.append(what)
            print(f"FAILED {what}", flush=True)
        return ok

    def equal(self, got, expected, what):
        return self.check(got == expected, f"{what}: expected {expected!r}, got {got!r}")

    def no_console_errors(self, driver, when):
        errors = console_errors(driver)
        self.check(not errors, f"console errors {when}: {errors[:3]}")
        keep_violations(driver)
        self.check(not driver.kestrel_violations, f"breaches of the page's policy {when}: {driver.kestrel_violations[:3]}")
        driver.kestrel_violations = []

    def finish(self):
        failed = len(self.failures)
        print(f"{self.name}: {self.passed} passed, {failed} failed")
        raise SystemExit(1 if failed else 0)


def run_steps(name, site, steps, faults=None):
    """Runs each step(checks, page) in turn on one page of the site, in
    Chromium on the test's clock, then ends with the checks' verdict. A
    step's end sees no breach of the page's policy."""
    checks = Checks(name)
    started = time.time()
    with site_server(site, faults) as url, chromium() as driver:
        fake_clock(driver)
        page = Page(driver, url)
        for step in steps:
            step(checks, page)
            keep_violations(driver)
            checks.equal(driver.kestrel_violations, [], f"breaches of the page's policy in {step.__name__}")
            driver.kestrel_violations = []
    print(f"{name}: in {time.time() - started:.1f} s")
    checks.finish()


# The CRC-32 table, kept on the page, for sums of its pixels that Python's
# zlib.crc32 gives alike.
CRC_TABLE = r"""
if (!window.crcTable) {
  window.crcTable = new Int32Array(256);
  for (let n = 0; n < 256; ++n) {
    let c = n;
    for (let k = 0; k < 8; ++k) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
    crcTable[n] = c;
  }
}
"""


# A race by the page's own pointer calls: the script's clicks, sent at
# their milliseconds, up to `until` ms, frame by frame.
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


def open_throttle(page, press):
    """A race by the player's own input: key 5, first gear, the throttle
    open (which blows the engine in time); `press(selector)` presses a key's
    hot area."""
    for at, key in [(100, "#Image15"), (2700, "#Image11"), (2800, "#Image10")]:
        page.run(at)
        page.set_time(at)
        press(key)


# The page's pictures against the window's film (racesim --video, lossless,
# 60 frames a second of virtual time), for the tests that compare them.
# The window's client area, the road view, the road rows the dashboard
# panel leaves seen, and the car's rectangle over them (window
# coordinates): from the game's layout, which the film is read with.
WIDTH = HEIGHT = ROAD_LEFT = ROAD_TOP = ROAD = SEEN_ROWS = CAR = None


def read_layout(page):
    """The layout's places of the window, the road and the car, from the page."""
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


