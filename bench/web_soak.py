"""The page's memory over long play in headless Chromium, on the real clock:
a race started and left running, then a race played by clicking its keys,
each for a span of minutes on a page of its own. A line a sample: the JS
heap after a garbage collection, the document's nodes and listeners (the
DevTools protocol's counters), the highest byte of the module's memory ever
written (what of its fixed memory the game has touched), and the renderer's
resident and private memory from /proc. Not a test: it prints figures and
asserts nothing.

    bench/web_soak.py [--site DIR] [--minutes N] [--every SECONDS] [--only race|play]
"""

import argparse
import os
import pathlib
import random
import sys
import time

ROOT = pathlib.Path(__file__).resolve().parent.parent
sys.path.insert(0, str(ROOT / "tests" / "page"))

import browser  # noqa: E402
import races  # noqa: E402

# The highest non-zero byte of the module's memory: freed memory keeps its
# bytes, so this is the most of its memory the module has used so far.
MODULE_TOP = r"""
const heap = kestrelPage.kestrel.core.HEAPU8;
const words = new Uint32Array(heap.buffer, 0, heap.length >> 2);
let i = words.length - 1;
while (i > 0 && words[i] === 0) --i;
return (i + 1) * 4;
"""


def renderers(pid):
    """The renderer processes under `pid`, the driver's."""
    found = []
    children = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as f:
                ppid = int(f.read().rsplit(")", 1)[1].split()[1])
        except OSError:
            continue
        children.setdefault(ppid, []).append(int(entry))
    todo = [pid]
    while todo:
        p = todo.pop()
        for child in children.get(p, []):
            todo.append(child)
            try:
                with open(f"/proc/{child}/cmdline", "rb") as f:
                    if b"--type=renderer" in f.read():
                        found.append(child)
            except OSError:
                pass
    return found


def memory_mb(pid):
    """A process's resident and private memory, MB: what it holds in all,
    and what it holds that no other process shares."""
    fields = {}
    try:
        with open(f"/proc/{pid}/smaps_rollup") as f:
            for line in f:
                name, _, rest = line.partition(":")
                if rest.strip().endswith("kB"):
                    fields[name] = int(rest.split()[0]) / 1024
    except OSError:
        pass
    return fields.get("Rss", 0.0), fields.get("Private_Clean", 0.0) + fields.get("Private_Dirty", 0.0)


class Sampler:
    def __init__(self, driver, name):
        self.driver = driver
        self.name = name
        self.started = time.monotonic()
        driver.execute_cdp_cmd("Performance.enable", {})
        print(f"{name}: minute  JS heap MB  nodes  listeners  module MB  renderer RSS MB  private MB", flush=True)

    def sample(self):
        d = self.driver
        d.execute_cdp_cmd("HeapProfiler.collectGarbage", {})
        metrics = {m["name"]: m["value"] for m in d.execute_cdp_cmd("Performance.getMetrics", {})["metrics"]}
        counters = d.execute_cdp_cmd("Memory.getDOMCounters", {})
        module = d.execute_script(MODULE_TOP)
        # The page's renderer is the largest: a spare one may wait beside it.
        rss, private = max((memory_mb(p) for p in renderers(d.service.process.pid)), default=(0.0, 0.0))
        minute = (time.monotonic() - self.started) / 60
        print(
            f"{self.name}: {minute:6.1f}  {metrics['JSHeapUsedSize'] / 2**20:10.2f}  {counters['nodes']:5d}"
            f"  {counters['jsEventListeners']:9d}  {module / 2**20:9.2f}  {rss:14.1f}  {private:10.1f}",
            flush=True,
        )


def open_page(driver, url):
    driver.get(url)
    browser.wait_ready(driver)
    return driver.execute_script(
        "const r = document.getElementById('handset').getBoundingClientRect(); return [r.left, r.top]"
    )


def click(driver, origin, key):
    x, y = races.centre(key)
    driver.execute(
        "actions",
        {"actions": [{"type": "pointer", "id": "mouse", "parameters": {"pointerType": "mouse"}, "actions": [
            {"type": "pointerMove", "duration": 0, "x": int(origin[0]) + x, "y": int(origin[1]) + y, "origin": "viewport"},
            {"type": "pointerDown", "button": 0}, {"type": "pointerUp", "button": 0}]}]},
    )


def soak(driver, url, name, seconds, every, play):
    """A race started by key 5, then left alone or played by random clicks."""
    origin = open_page(driver, url)
    sampler = Sampler(driver, name)
    sampler.sample()
    click(driver, origin, 5)
    rng = random.Random(1)
    end = time.monotonic() + seconds
    next_sample = time.monotonic() + every
    while time.monotonic() < end:
        if play:
            # Shifts and lane changes, the throttle now and then: a race that
            # goes on, as a player idling along would keep it going.
            click(driver, origin, rng.choice([1, 3, 4, 6, 1, 3, 4, 6, 2]))
            time.sleep(0.2)
        else:
            time.sleep(min(1.0, max(0.0, next_sample - time.monotonic())))
        if time.monotonic() >= next_sample:
            sampler.sample()
            next_sample += every
    sampler.sample()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--site", default=str(ROOT / "build-web" / "site"))
    parser.add_argument("--minutes", type=float, default=10)
    parser.add_argument("--every", type=float, default=60, help="seconds between samples")
    parser.add_argument("--only", choices=["race", "play"])
    options = parser.parse_args()
    with browser.site_server(options.site) as url, browser.chromium() as driver:
        for name in ["race", "play"]:
            if options.only in (None, name):
                soak(driver, url, name, options.minutes * 60, options.every, name == "play")


if __name__ == "__main__":
    main()
