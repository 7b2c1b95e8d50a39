"""Chromium's trace through the DevTools protocol, for web_bench.py: a client
of the protocol's websocket in the standard library alone (Selenium's own
calls return no events), and the trace summed by thread and by kind of
work. Thread time, not wall time: a thread waiting in a trace event (the
main thread blocked on a commit) is not busy.
"""

import base64
import collections
import json
import os
import socket
import struct
import urllib.parse
import urllib.request

# What the summary needs: the frame's lifecycle, the compositor, raster and
# the display compositor.
CATEGORIES = ["devtools.timeline", "disabled-by-default-devtools.timeline", "blink", "cc", "gpu",
              "viz", "v8", "toplevel"]


class Connection:
    """One websocket to a DevTools target: commands and the events between."""

    def __init__(self, url):
        parts = urllib.parse.urlparse(url)
        self.sock = socket.create_connection((parts.hostname, parts.port), timeout=60)
        key = base64.b64encode(os.urandom(16)).decode()
        self.sock.sendall(
            (f"GET {parts.path} HTTP/1.1\r\nHost: {parts.hostname}:{parts.port}\r\n"
             f"Upgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Key: {key}\r\n"
             "Sec-WebSocket-Version: 13\r\n\r\n").encode())
        self.buffer = b""
        head = self.read_until(b"\r\n\r\n")
        if b" 101 " not in head.split(b"\r\n", 1)[0]:
            raise OSError(f"no websocket: {head[:80]!r}")
        self.next_id = 1
        self.events = collections.deque()

    def close(self):
        self.sock.close()

    def read_until(self, mark):
        while mark not in self.buffer:
            self.fill()
        head, self.buffer = self.buffer.split(mark, 1)
        return head

    def fill(self):
        chunk = self.sock.recv(1 << 20)
        if not chunk:
            raise OSError("the browser closed its websocket")
        self.buffer += chunk

    def read(self, n):
        while len(self.buffer) < n:
            self.fill()
        out, self.buffer = self.buffer[:n], self.buffer[n:]
        return out

    def message(self):
        """The next message, its fragments joined; pings and the like passed over."""
        data = b""
        while True:
            first, second = self.read(2)
            size = second & 127
            if size == 126:
                size = struct.unpack(">H", self.read(2))[0]
            elif size == 127:
                size = struct.unpack(">Q", self.read(8))[0]
            payload = self.read(size)
            opcode = first & 15
            if opcode in (0, 1, 2):
                data += payload
                if first & 0x80:
                    return json.loads(data)

    def send(self, method, params=None):
        """A command's result; events that come first are kept."""
        text = json.dumps({"id": self.next_id, "method": method, "params": params or {}}).encode()
        want, self.next_id = self.next_id, self.next_id + 1
        size = len(text)
        if size < 126:
            head = struct.pack(">BB", 0x81, 0x80 | size)
        elif size < 1 << 16:
            head = struct.pack(">BBH", 0x81, 0x80 | 126, size)
        else:
            head = struct.pack(">BBQ", 0x81, 0x80 | 127, size)
        mask = os.urandom(4)
        masked = bytes(b ^ mask[i % 4] for i, b in enumerate(text))
        self.sock.sendall(head + mask + masked)
        while True:
            reply = self.message()
            if reply.get("id") == want:
                if "error" in reply:
                    raise OSError(f"{method}: {reply['error']}")
                return reply.get("result", {})
            self.events.append(reply)

    def event(self):
        return self.events.popleft() if self.events else self.message()


def connect(driver):
    """The browser's own target of a Selenium-driven Chromium."""
    address = driver.capabilities["goog:chromeOptions"]["debuggerAddress"]
    with urllib.request.urlopen(f"http://{address}/json/version", timeout=10) as reply:
        return Connection(json.load(reply)["webSocketDebuggerUrl"])


def trace(connection, during):
    """Every trace event of the browser's processes while `during()` runs."""
    connection.send("Tracing.start", {
        "traceConfig": {"includedCategories": CATEGORIES, "recordMode": "recordContinuously"},
        "transferMode": "ReportEvents"})
    try:
        during()
    finally:
        connection.send("Tracing.end")
    events = []
    while True:
        message = connection.event()
        if message.get("method") == "Tracing.dataCollected":
            events.extend(message["params"]["value"])
        elif message.get("method") == "Tracing.tracingComplete":
            return events


# The renderer's main thread by kind of work, by the names of its events.
# Checked in this order; an event's own time (less its children's) counts.
KINDS = [
    ("script", ("FunctionCall", "v8", "V8", "EvaluateScript", "TimerFire", "RunMicrotasks")),
    ("style and layout", ("Layout", "Style", "recalcStyle", "InlineNode", "Shape", "UpdateLayoutTree")),
    ("paint", ("Paint", "Layerize", "CompositingInputs", "CompositingAssignments")),
    ("commit", ("Commit", "DoUpdateLayers", "commit", "PushProperties")),
]
THREADS = [
    ("renderer's main thread", "Renderer", ("CrRendererMain",)),
    ("renderer's compositor", "Renderer", ("Compositor",)),
    ("renderer's raster workers", "Renderer", ("ThreadPoolForegroundWorker", "CompositorTileWorker")),
    ("GPU process's display compositor", "GPU Process", ("VizCompositorThread",)),
]


def kind_of_event(name):
    return next((kind for kind, marks in KINDS if any(m in name for m in marks)), "the rest")


def summary(events):
    """Milliseconds of thread time a second: by thread (THREADS, and every
    traced thread of the browser's processes as 'all'), and the renderer's
    main thread by kind of work (KINDS), and its events by name."""
    threads, processes = {}, {}
    for e in events:
        if e.get("ph") == "M" and e["name"] == "thread_name":
            threads[(e["pid"], e["tid"])] = e["args"]["name"]
        elif e.get("ph") == "M" and e["name"] == "process_name":
            processes[e["pid"]] = e["args"]["name"]
    stamps = [e["ts"] for e in events if e.get("ts")]
    seconds = (max(stamps) - min(stamps)) / 1e6 if stamps else 1.0
    by_thread = collections.defaultdict(list)
    for e in events:
        if e.get("ph") == "X" and "tdur" in e:
            by_thread[(e["pid"], e["tid"])].append(e)
    out = {"seconds": seconds, "threads": collections.Counter(), "kinds": collections.Counter(),
           "names": collections.Counter()}
    for key, spans in by_thread.items():
        spans.sort(key=lambda e: (e["ts"], -e.get("dur", 0)))
        label = next((name for name, process, thread_names in THREADS
                      if processes.get(key[0]) == process and threads.get(key) in thread_names), None)
        main = label == THREADS[0][0]
        open_spans = []
        for e in spans:
            while open_spans and open_spans[-1]["ts"] + open_spans[-1].get("dur", 0) <= e["ts"]:
                open_spans.pop()
            own = e["tdur"]
            if open_spans:
                parent = open_spans[-1]["name"]
                if main:
                    out["names"][parent] -= own
                    out["kinds"][kind_of_event(parent)] -= own
            else:
                out["threads"]["all"] += own
                if label:
                    out["threads"][label] += own
            if main:
                out["names"][e["name"]] += own
                out["kinds"][kind_of_event(e["name"])] += own
            open_spans.append(e)
    for table in ("threads", "kinds", "names"):
        out[table] = collections.Counter({k: v / 1e3 / seconds for k, v in out[table].items()})
    return out
