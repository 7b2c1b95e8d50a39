"""The web page's costs beside the desktop window's, in one run: the site's
size, load to the first road frame, and CPU and frame time while racing in
headless Chromium, next to timer_probe's figures for the same race under
Xvfb; racing against a bare animation-frame loop in the same browser,
round after round; and where the renderer's time goes, from Chromium's own
trace. Not a test: it prints figures and asserts nothing. Run through
bench/web_bench.sh.
"""

import argparse
import contextlib
import os
import pathlib
import re
import signal
import statistics
import subprocess
import sys
import time
import urllib.parse

ROOT = pathlib.Path(__file__).resolve().parent.parent
sys.path.insert(0, str(ROOT / "tests" / "page"))

import browser  # noqa: E402
import devtools  # noqa: E402

# timer_probe idles 5 s before its race, and ends with a 5-s bare timer.
PROBE_IDLE_S = 5
PROBE_REFERENCE_S = 5
# The page's race starts this far into the replay, as the probe's starts
# after its idle spell.
RACE_START_MS = 1000

# Wraps the page's animation frames and its road canvas before any of its
# scripts run: the time each frame's work takes, and when the first road
# frame is on the screen. A frame's pixels are painted once that frame's
# callbacks are done: a task queued from the next frame runs after it.
PROBE_PAGE = r"""
(() => {
  const raf = window.requestAnimationFrame.bind(window);
  const frames = [];
  let road = null;
  window.requestAnimationFrame = (callback) =>
    raf((t) => {
      const begin = performance.now();
      callback(t);
      frames.push([begin, performance.now() - begin]);
    });
  const put = CanvasRenderingContext2D.prototype.putImageData;
  CanvasRenderingContext2D.prototype.putImageData = function (...args) {
    const first = road === null && this.canvas.id === 'Image1';
    const out = put.apply(this, args);
    if (first) {
      road = -1;
      raf(() => setTimeout(() => { road = performance.now(); }, 0));
    }
    return out;
  };
  window.benchPage = { frames, get road() { return road; } };
})();
"""


# The browser's own floor: an animation-frame loop that does nothing.
BARE_LOOP = "data:text/html,<script>const f = () => requestAnimationFrame(f); f();</script>"
# A canvas of the road's size alone, other pixels every frame: what any page
# that shows a new road frame at each refresh costs at least.
ROAD_LOOP = "data:text/html," + urllib.parse.quote(
    "<canvas id=c width=128 height=128></canvas><script>"
    "const g = c.getContext('2d', { alpha: false }); const image = new ImageData(128, 128); let n = 0;"
    "const f = () => { image.data.fill(++n & 255); g.putImageData(image, 0, 0); requestAnimationFrame(f); };"
    "f();</script>")
# The trace's spell while racing: from the throttle opening on.
TRACE_FROM_MS = RACE_START_MS + 3000
TRACE_S = 4


class Failure(Exception):
    pass


class Parser(argparse.ArgumentParser):
    def error(self, message):
        print(f"web_bench: {message} (try --help)", file=sys.stderr)
        raise SystemExit(2)


def positive(kind):
    def read(text):
        try:
            value = kind(text)
        except ValueError:
            raise argparse.ArgumentTypeError(f"not a number: '{text}'") from None
        if value <= 0:
            raise argparse.ArgumentTypeError(f"must be above 0: '{text}'")
        return value

    return read


def arguments():
    p = Parser(
        prog="web_bench.sh",
        description="The web page's size, start-up, CPU and frame time while racing in headless "
        "Chromium, beside the desktop window's timer_probe for the same race under Xvfb, "
        "in one run. Build first: scripts/build.sh build --target timer_probe racesim; "
        "scripts/web.sh --build.",
    )
    p.add_argument("--seconds", type=positive(int), default=300,
                   help="time limit of the whole run (default 300)")
    p.add_argument("--race", type=positive(int), default=15,
                   help="seconds of race, on the page and in the window (default 15, at most 590)")
    p.add_argument("--loads", type=positive(int), default=5,
                   help="page loads timed to the first road frame (default 5)")
    p.add_argument("--rounds", type=positive(int), default=3,
                   help="rounds of the bare loop, the road's canvas and the page racing, in turn (default 3)")
    p.add_argument("--no-trace", dest="trace", action="store_false",
                   help="leave out the trace of where the renderer's time goes")
    p.add_argument("--site", default="build-web/site", help="the built site (default build-web/site)")
    p.add_argument("--before", metavar="SITE",
                   help="another build of the site (say, of the main branch) raced in the same rounds, "
                        "and traced, for a column of its own")
    p.add_argument("--probe", default="build/bench/timer_probe",
                   help="the built timer_probe (default build/bench/timer_probe)")
    args = p.parse_args()
    # A replay link holds at most ten minutes of script.
    if args.race > 590:
        p.error(f"argument --race: at most 590: '{args.race}'")
    return args


def progress(text):
    if sys.stderr.isatty():
        print(f"\r\033[K{text}", end="", file=sys.stderr, flush=True)


# --- sizes ---------------------------------------------------------------

def gzipped(path):
    out = subprocess.run(["gzip", "-9", "-c", str(path)], capture_output=True, check=True)
    return len(out.stdout)


def kind_of(path):
    name = path.name
    if name.endswith(".wasm"):
        return ".wasm"
    if name.endswith((".mjs", ".js")):
        return "JavaScript"
    if path.parent.name == "fonts" and name.endswith((".ttf", ".otf", ".woff", ".woff2")):
        return "fonts"
    if path.parent.name == "pictures":
        return "pictures"
    return "other"


def site_sizes(site):
    sizes = {k: [0, 0, 0] for k in ["total", ".wasm", "JavaScript", "fonts", "pictures", "other"]}
    for path in sorted(p for p in site.rglob("*") if p.is_file()):
        raw, packed = path.stat().st_size, gzipped(path)
        for k in ("total", kind_of(path)):
            sizes[k][0] += 1
            sizes[k][1] += raw
            sizes[k][2] += packed
    return sizes


# --- CPU of a process tree -------------------------------------------------

TICK = os.sysconf("SC_CLK_TCK")


def stat_of(pid):
    """(parent pid, CPU seconds) of a live process, or None."""
    try:
        text = pathlib.Path(f"/proc/{pid}/stat").read_text()
    except OSError:
        return None
    fields = text[text.rindex(")") + 2:].split()
    return int(fields[1]), (int(fields[11]) + int(fields[12])) / TICK


def kind_of_process(pid):
    """Chromium's process type: renderer, gpu-process, utility, ... or browser."""
    try:
        # Chromium rewrites its command line as one string: split on spaces too.
        words = pathlib.Path(f"/proc/{pid}/cmdline").read_bytes().replace(b"\0", b" ").split()
    except OSError:
        return "gone"
    kind = next((w[7:].decode() for w in words if w.startswith(b"--type=")), "browser")
    return {"renderer": "renderer", "gpu-process": "gpu"}.get(kind, "other")


def tree_cpu(root):
    """CPU seconds (user and system) so far of every live process below
    `root`, by pid, with Chromium's kind of process."""
    stats = {}
    for entry in os.listdir("/proc"):
        if entry.isdigit() and (s := stat_of(int(entry))) is not None:
            stats[int(entry)] = s
    children = {}
    for pid, (parent, _) in stats.items():
        children.setdefault(parent, []).append(pid)
    cpu, todo = {}, list(children.get(root, []))
    while todo:
        pid = todo.pop()
        cpu[pid] = (kind_of_process(pid), stats[pid][1])
        todo.extend(children.get(pid, []))
    return cpu


def cpu_spent(before, after, wall):
    """% of one core from `before` to `after`, in all and by kind of process.
    Process by process: a renderer that ends after a navigation takes its
    CPU with it, which the sum of the tree's totals would count against
    the next page."""
    share = {"all": 0.0}
    for pid, (kind, seconds) in after.items():
        spent = 100 * (seconds - before.get(pid, (kind, 0.0))[1]) / wall
        share["all"] += spent
        share[kind] = share.get(kind, 0.0) + spent
    return share


# --- the page --------------------------------------------------------------

def probe_race_script(race_ms):
    """timer_probe's race as a script: key 5, the throttle, six gears up."""
    clicks = [(0, 5), (2300, 2)] + [(2500 + gear * 1500, 3) for gear in range(6)]
    # The window's clicks after its race come with its timers off: none here.
    lines = [f"{RACE_START_MS + ms} key {key}" for ms, key in clicks if ms < race_ms]
    lines.append(f"{RACE_START_MS + race_ms} end")
    return "\n".join(lines) + "\n"


def load(driver, url):
    driver.get(url)
    browser.wait_ready(driver)
    message = driver.execute_script(
        "const m = document.getElementById('message'); return m.hidden ? null : m.textContent")
    if message:
        raise Failure(f"the page says: {message}")


def first_frames(driver, base, loads):
    times = []
    for n in range(loads):
        progress(f"load {n + 1} of {loads}")
        # A new document each time, the site's folder by two names in turn.
        load(driver, base + ("index.html" if n % 2 else ""))
        deadline = time.monotonic() + 10
        while (road := driver.execute_script("return benchPage.road")) is None or road < 0:
            if time.monotonic() > deadline:
                raise Failure("no road frame was painted within 10 s of a load")
            time.sleep(0.02)
        times.append(road)
    return times


def page_now(driver):
    return driver.execute_script("return [kestrelPage.kestrel.now(), performance.now()]")


def measure_span(driver, root, start_ms, end_ms, done):
    """CPU and frames from virtual millisecond `start_ms` until `done` says so."""
    while (now := page_now(driver))[0] < start_ms:
        time.sleep(max(0.005, (start_ms - now[0]) / 1000 - 0.05) if start_ms - now[0] > 60 else 0.005)
    wall0, cpu0, page0 = time.monotonic(), tree_cpu(root), page_now(driver)[1]
    left = (end_ms - page_now(driver)[0]) / 1000
    if left > 0.3:
        time.sleep(left - 0.3)
    while not driver.execute_script(done):
        time.sleep(0.01)
    wall1, cpu1, page1 = time.monotonic(), tree_cpu(root), page_now(driver)[1]
    frames = driver.execute_script(
        "return benchPage.frames.filter(([t]) => t >= arguments[0] && t <= arguments[1])", page0, page1)
    starts = [t for t, _ in frames]
    work = sorted(d for _, d in frames)
    wall = wall1 - wall0
    share = cpu_spent(cpu0, cpu1, wall)
    return {
        "wall": wall,
        "cpu": share["all"],
        "share": share,
        "busy": 100 * sum(d for _, d in frames) / (page1 - page0),
        "fps": len(frames) / ((page1 - page0) / 1000),
        "work": work,
        "gaps": sorted(b - a for a, b in zip(starts, starts[1:])),
    }


def cpu_over(root, seconds):
    """The browser's CPU over `seconds`, from a second on, in % of one core."""
    time.sleep(1)
    cpu0, wall0 = tree_cpu(root), time.monotonic()
    time.sleep(seconds)
    return cpu_spent(cpu0, tree_cpu(root), time.monotonic() - wall0)["all"]


def measure_rest(driver, root, seconds):
    """CPU and frames over `seconds` of wall time, from a second after the load."""
    time.sleep(1)
    wall0, cpu0, page0 = time.monotonic(), tree_cpu(root), page_now(driver)[1]
    time.sleep(seconds)
    wall1, cpu1, page1 = time.monotonic(), tree_cpu(root), page_now(driver)[1]
    frames = driver.execute_script(
        "return benchPage.frames.filter(([t]) => t >= arguments[0] && t <= arguments[1]).length", page0, page1)
    return {"cpu": cpu_spent(cpu0, cpu1, wall1 - wall0)["all"], "fps": frames / (page1 - page0) * 1000}


def web_figures(args, site, before):
    figures = {}
    with contextlib.ExitStack() as stack:
        base = stack.enter_context(browser.site_server(str(site)))
        other = stack.enter_context(browser.site_server(str(before))) if before else None
        driver = stack.enter_context(browser.chromium())
        driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source": PROBE_PAGE})
        root = driver.service.process.pid
        figures["first"] = first_frames(driver, base, args.loads)

        progress("page at rest")
        load(driver, base + "index.html")
        figures["idle"] = measure_rest(driver, root, 4)

        progress("a blank page")
        driver.get("data:text/html,")
        figures["blank"] = cpu_over(root, 4)

        # Each round the floor and the page (and the other build) one after
        # the other, so that the machine's other work weighs on all alike.
        script = probe_race_script(args.race * 1000)
        sites = {"race": base, "before": other} if other else {"race": base}
        rounds = []
        for n in range(args.rounds):
            progress(f"round {n + 1} of {args.rounds}: a bare animation-frame loop, the road's canvas")
            driver.get(BARE_LOOP)
            spell = {"bare": cpu_over(root, 4)}
            driver.get(ROAD_LOOP)
            spell["road"] = cpu_over(root, 4)
            for key, url in sites.items():
                progress(f"round {n + 1} of {args.rounds}: {'the other build' if key == 'before' else 'page'} "
                         f"racing, {args.race} s")
                load(driver, url + "#replay=" + urllib.parse.quote(script, safe=""))
                spell[key] = measure_span(driver, root, RACE_START_MS, RACE_START_MS + args.race * 1000,
                                          "return kestrelPage.play.over")
            rounds.append(spell)
        figures["rounds"] = rounds
        for key in sites:
            # The round of the median CPU racing stands for them all.
            figures[key] = sorted((r[key] for r in rounds), key=lambda r: r["cpu"])[len(rounds) // 2]
        figures["bare"] = statistics.median(r["bare"] for r in rounds)
        figures["road"] = statistics.median(r["road"] for r in rounds)

        progress("page replaying the fastest race")
        load(driver, base + "index.html#fastest")
        end = driver.execute_script("return kestrelPage.replay().end")
        figures["fastest"] = measure_span(driver, root, 0, end, "return kestrelPage.play.over")
        figures["fastest_s"] = end / 1000

        progress("seeks in the fastest race")
        figures["seeks"] = seek_figures(driver, base)

        if args.trace:
            progress("the trace of a bare loop and of the page racing")
            figures["trace"] = trace_figures(driver, sites)
        errors = browser.console_errors(driver)
        if errors:
            raise Failure(f"console errors: {errors[0]['message']}")
    return figures


# Seeks of the replay to study, each timed with what it shows painted: on
# a fresh load to the end (every frame of the race run through) and back to
# the start, then again from the copies kept.
SEEKS = r"""
const replay = kestrelPage.replay();
replay.pause();
const times = [];
for (const ms of [replay.end, 0, replay.end, 0]) {
  const begin = performance.now();
  replay.seek(ms);
  times.push(performance.now() - begin);
}
return times;
"""


def seek_figures(driver, base):
    rounds = []
    for n in range(5):
        load(driver, base + ("index.html" if n % 2 else "") + "#fastest")
        rounds.append(driver.execute_script(SEEKS))
    return rounds


def trace_figures(driver, sites):
    """Chromium's trace of the bare loop and of each site's page racing,
    TRACE_S seconds each, summed by thread and kind of work
    (devtools.summary). Apart from the CPU figures: tracing costs CPU of
    its own."""
    connection = devtools.connect(driver)
    try:
        driver.get(BARE_LOOP)
        time.sleep(1)
        traces = {"bare": devtools.summary(devtools.trace(connection, lambda: time.sleep(TRACE_S)))}
        script = probe_race_script(TRACE_FROM_MS - RACE_START_MS + (TRACE_S + 1) * 1000)
        for key, url in sites.items():
            load(driver, url + "#replay=" + urllib.parse.quote(script, safe=""))
            while (now := page_now(driver))[0] < TRACE_FROM_MS:
                time.sleep(max(0.005, (TRACE_FROM_MS - now[0]) / 1000 - 0.05))
            traces[key] = devtools.summary(devtools.trace(connection, lambda: time.sleep(TRACE_S)))
    finally:
        connection.close()
    return traces


# --- the window ------------------------------------------------------------

def probe_figures(args, deadline):
    """timer_probe under a private Xvfb for the same race, and Xvfb's CPU."""
    progress(f"window racing, {args.race} s")
    total = PROBE_IDLE_S + args.race
    command = ['source scripts/display.sh; echo "xvfb $xvfb_pid"; "$0" "$1"', args.probe, str(total)]
    child = subprocess.Popen(["bash", "-c", *command], cwd=ROOT, stdout=subprocess.PIPE,
                             stderr=subprocess.PIPE, text=True, process_group=0)
    try:
        first = child.stdout.readline().split()
        if len(first) != 2 or first[0] != "xvfb":
            raise Failure(f"no Xvfb for timer_probe: {child.stderr.read().strip()[:200]}")
        xvfb, started = int(first[1]), time.monotonic()

        def xvfb_cpu_at(t):
            time.sleep(max(0.0, started + t - time.monotonic()))
            s = stat_of(xvfb)
            return s[1] if s else None

        x0 = xvfb_cpu_at(PROBE_IDLE_S)
        x1 = xvfb_cpu_at(total)
        out, err = child.communicate(timeout=max(1, deadline - time.monotonic()))
    except BaseException:
        os.killpg(child.pid, signal.SIGTERM)
        child.wait()
        raise
    if child.returncode != 0:
        raise Failure(f"timer_probe failed ({child.returncode}): {err.strip()[:200]}")
    text = out
    figures = {"text": text}
    sections = re.split(r"^(?=\S)", text, flags=re.M)
    for section in sections:
        head = re.match(r"(idle|racing) \(([\d.]+) s\): CPU ([\d.]+) %", section)
        if not head:
            continue
        frames = re.search(r"frames: (\d+) \(([\d.]+) a second\), paint and flush p50 ([\d.]+) ms, "
                           r"p99 ([\d.]+) ms, max ([\d.]+) ms", section)
        figures[head[1]] = {"cpu": float(head[3]), "fps": float(frames[2]),
                            "work": [float(frames[3]), float(frames[4]), float(frames[5])]}
    first_paint = re.search(r"start to first painted frame: ([\d.]+) ms", text)
    figures["first"] = float(first_paint[1]) if first_paint else None
    if "idle" not in figures or "racing" not in figures:
        raise Failure("timer_probe's output was not as expected")
    if x0 is not None and x1 is not None:
        figures["xvfb"] = 100 * (x1 - x0) / args.race
    return figures


# --- the table -------------------------------------------------------------

def percentile(values, share):
    if not values:
        return 0.0
    return values[min(len(values) - 1, max(0, int(-(-share * len(values) // 1)) - 1))]


def kib(n):
    return f"{n / 1024:9.1f} KiB"


def report(args, sizes, web, desk):
    seeks = web["seeks"]
    print(f"seeks in the fastest race ({len(seeks)} fresh loads; median, max in ms)")
    for k, label in enumerate(["to the end, first time", "back to the start", "to the end again", "back again"]):
        column = [r[k] for r in seeks]
        print(f"  {label:28}{statistics.median(column):8.2f}{max(column):8.2f}")
    print()
    print(f"site: {args.site}")
    print(f"  {'':28}{'files':>6}{'raw':>14}{'gzip -9':>14}")
    for k in ["total", ".wasm", "JavaScript", "fonts", "pictures", "other"]:
        n, raw, packed = sizes[k]
        print(f"  {k:28}{n:6}{kib(raw):>14}{kib(packed):>14}")
    print()
    f = web["first"]
    print(f"load to the first road frame painted ({len(f)} loads; the first with an empty cache)")
    print(f"  page, navigation start:     median {statistics.median(f):7.1f} ms, min {min(f):7.1f}, "
          f"max {max(f):7.1f}, first {f[0]:7.1f}")
    if desk["first"] is not None:
        print(f"  window, process start:      {desk['first']:7.1f} ms (one start)")
    print()
    print(f"{'':36}{'page':>12}{'window':>12}{'page/window':>13}")

    def row(label, a, b, unit="", ratio=True):
        r = f"{a / b:13.2f}" if ratio and b else f"{'':13}"
        print(f"  {label:34}{a:11.2f}{unit}{b:11.2f}{unit}{r}")

    row("CPU at rest, % of one core", web["idle"]["cpu"], desk["idle"]["cpu"])
    row("  frames a second at rest", web["idle"]["fps"], desk["idle"]["fps"], ratio=False)
    print(f"    a blank page in the same Chromium: {web['blank']:.2f}")
    row(f"CPU racing ({args.race} s), % of one core", web["race"]["cpu"], desk["racing"]["cpu"])
    if "xvfb" in desk:
        both = desk["racing"]["cpu"] + desk["xvfb"]
        row("  window with Xvfb's CPU", web["race"]["cpu"], both)
    r = web["race"]
    print(f"    page: renderer {r['share'].get('renderer', 0):.2f}, GPU process {r['share'].get('gpu', 0):.2f}, "
          f"browser and the rest {r['share'].get('other', 0):.2f}; "
          f"the page's own frame work {r['busy']:.2f}")
    print(f"    a bare animation-frame loop in the same Chromium: {web['bare']:.2f}; "
          f"the road's canvas alone, other pixels every frame: {web['road']:.2f}")
    for key, label in [("race", "page"), ("before", "the other build")]:
        ratios = [r[key]["cpu"] / r["bare"] for r in web["rounds"] if key in r and r["bare"] > 0]
        if ratios:
            print(f"    {label} racing / bare loop, round by round: {', '.join(f'{x:.2f}' for x in ratios)}; "
                  f"median {statistics.median(ratios):.2f}")
    if "before" in web:
        b = web["before"]
        print(f"    the other build ({args.before}) racing: {b['cpu']:.2f}; renderer "
              f"{b['share'].get('renderer', 0):.2f}, GPU process {b['share'].get('gpu', 0):.2f}, "
              f"browser and the rest {b['share'].get('other', 0):.2f}; its own frame work {b['busy']:.2f}")
    print(f"    (racing CPU figures: the round of the median of {len(web['rounds'])}; the loops' the median)")
    row("frames a second, racing", web["race"]["fps"], desk["racing"]["fps"], ratio=False)
    w = web["race"]["work"]
    for label, share, k in [("p50", 0.5, 0), ("p99", 0.99, 1), ("max", 1.0, 2)]:
        row(f"time per frame {label}, ms", percentile(w, share), desk["racing"]["work"][k])
    print("  (page: its animation-frame callback; window: paint and flush of a frame)")
    fast = web["fastest"]
    print()
    print(f"page replaying the fastest race ({web['fastest_s']:.1f} s): CPU {fast['cpu']:.2f} % of one "
          f"core, {fast['fps']:.1f} frames a second, frame work p50 {percentile(fast['work'], 0.5):.2f} ms, "
          f"p99 {percentile(fast['work'], 0.99):.2f} ms, max {percentile(fast['work'], 1.0):.2f} ms")
    g = web["race"]["gaps"]
    print(f"page's frame intervals racing: p50 {percentile(g, 0.5):.2f} ms, "
          f"p99 {percentile(g, 0.99):.2f} ms, max {percentile(g, 1.0):.2f} ms")
    print("CPU: the page, every process of the headless Chromium (utime + stime); the window, "
          "timer_probe's own process")
    if "trace" in web:
        report_trace(web["trace"])


def report_trace(trace):
    columns = [("bare", "bare loop"), ("race", "page racing"), ("before", "other build")]
    columns = [(key, head) for key, head in columns if key in trace]
    race = trace["race"]
    print()
    print(f"where the time goes, from Chromium's trace ({TRACE_S} s each; ms of thread time a second)")
    print(f"  {'':44}" + "".join(f"{head:>13}" for _, head in columns))

    def row(label, table, name):
        print(f"  {label:44}" + "".join(f"{trace[key][table].get(name, 0.0):13.2f}" for key, _ in columns))

    row(devtools.THREADS[0][0], "threads", devtools.THREADS[0][0])
    for kind in [k for k, _ in devtools.KINDS] + ["the rest"]:
        row(f"  {kind}", "kinds", kind)
    for label, _, _ in devtools.THREADS[1:]:
        row(label, "threads", label)
    row("every traced thread", "threads", "all")
    print("  the page's main thread, its events' own time:")
    for name, _ in race["names"].most_common(10):
        row(f"  {name[:42]}", "names", name)


def main():
    args = arguments()
    site, probe = ROOT / args.site, ROOT / args.probe
    if not (site / "index.html").is_file():
        raise Failure(f"no site at {args.site}: build it with scripts/web.sh --build")
    if not os.access(probe, os.X_OK):
        raise Failure(f"no timer_probe at {args.probe}: build it with "
                      "scripts/build.sh build --target timer_probe")
    args.probe = str(probe)
    started = time.monotonic()
    deadline = started + args.seconds

    def out_of_time(*_):
        raise Failure(f"ran past its limit of {args.seconds} s")

    signal.signal(signal.SIGALRM, out_of_time)
    signal.alarm(args.seconds)
    progress("sizes")
    sizes = site_sizes(site)
    # One after the other: with both at once, each would take the other's CPU.
    desk = probe_figures(args, deadline)
    before = None
    if args.before:
        before = ROOT / args.before
        if not (before / "index.html").is_file():
            raise Failure(f"no site at {args.before}")
    web = web_figures(args, site, before)
    signal.alarm(0)
    progress("")
    report(args, sizes, web, desk)


if __name__ == "__main__":
    try:
        main()
    except Failure as failure:
        progress("")
        print(f"web_bench: {failure}", file=sys.stderr)
        raise SystemExit(1)
