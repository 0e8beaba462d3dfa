#!/usr/bin/env python3
"""Memory of Tarnwick against a bare web view, and over many navigations.

    python3 bench/memory/memory.py [build] [runs] [navigations]   (0: no walk)

Needs a display (DISPLAY set; see bench/README.md). Both programs run in the
same mode as in the start-up benchmark (bench/startup/startup.py): the bare
view is build/bench/bare_webview, each run has a fresh profile and a fresh
private session bus, and the pages come from a server on 127.0.0.1. With
TARNWICK_BASELINE set to another build's tarnwick, that build takes the bare
view's place.

Memory of a process is read from /proc/PID/smaps_rollup: private memory
(Private_Clean + Private_Dirty: pages no other process maps), of it the dirty
private memory (Private_Dirty: what the process wrote and alone holds; the
clean part is mostly the libraries' pages, private only while no other
program on the machine maps them, so it moves with whatever else runs), and
the proportional share (Pss: private memory plus each shared page divided by
the number of processes mapping it). The family is the program and every
process it started (UI, network, web process, and the sandbox's bwrap and
D-Bus proxy).

Pages: a small page and a heavy one (3,000 paragraphs, 40 pictures, a script
that builds a table of 2,000 rows and keeps 100,000 objects); each run loads
one as the home page, waits for its load event (the page asks the server for
/loaded) and reads the family's memory 2 s later. `runs` runs per program
and page (default 5), the programs alternating; medians, and the ratio of
Tarnwick's to the bare view's.

Navigations: each program opens /page?n=1, whose load event sends the page on
to /page?n=2 through location.href, and so on until n = `navigations`
(default 1,000); each page differs a little from the one before (its title,
the number of paragraphs, a picture of its own). At 1, 100, 250, 500, every
thousandth and the last page the page stops there (it asks the server for
/paused, answered only once the samples are taken), and 2 s later the
benchmark reads the UI's and the web process's resident, private and dirty
private memory, the family's dirty private memory and Pss, the open file
descriptors (/proc/PID/fd) and threads (/proc/PID/task) of each process of
the family, and the number of processes. Every page request must reach the
server.
"""
import os
import statistics
import struct
import sys
import threading
import time
import zlib

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import session_bus as session  # noqa: E402

build = sys.argv[1] if len(sys.argv) > 1 else "build"
runs = int(sys.argv[2]) if len(sys.argv) > 2 else 5
navigations = int(sys.argv[3]) if len(sys.argv) > 3 else 1000
SETTLE = 2.0
SAMPLES = sorted({n for n in (1, 100, 250, 500) if n < navigations} | set(range(1000, navigations, 1000)) |
                 {navigations})


def png(seed, width=320, height=240):
    """A picture of its own for each seed (a gradient; 300 KB decoded)."""
    rows = b"".join(b"\0" + bytes(c for x in range(width)
                                  for c in ((x + seed * 37) & 255, (y * 2 + seed * 11) & 255, (x ^ y ^ seed) & 255))
                    for y in range(height))
    chunk = lambda kind, data: (struct.pack(">I", len(data)) + kind + data +
                                struct.pack(">I", zlib.crc32(kind + data) & 0xffffffff))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))


PICTURES = [png(i) for i in range(40)]
LOADED = "<script>addEventListener('load', () => fetch('/loaded?%s'));</script>"
SMALL = "<!DOCTYPE html><html><head><title>Home</title></head><body><h1>Home</h1>" + LOADED + "</body></html>"
HEAVY_SCRIPT = b"""
const table = document.createElement('table');
for (let i = 0; i < 2000; i++) {
  const row = table.insertRow();
  for (let j = 0; j < 5; j++) row.insertCell().textContent = 'cell ' + i + '.' + j;
}
document.body.appendChild(table);
window.kept = Array.from({length: 100000}, (_, i) => ({index: i, text: 'item ' + i}));
"""


def heavy(token):
    parts = ["<!DOCTYPE html><html><head><title>Heavy</title><script src='/heavy.js?%s'></script></head>"
             "<body><h1>A long document with pictures</h1>" % token]
    for i in range(3000):
        if i % 75 == 0:
            parts.append("<img width=320 height=240 src='/picture?%d&%s'>" % (i // 75, token))
        parts.append("<p>Paragraph %d of a long document that scrolls well below the window's bottom edge, "
                     "so the page has a vertical scroll bar.</p>" % i)
    return "".join(parts) + (LOADED % token) + "</body></html>"


def page(n, token):
    """Page n of the walk: on to n + 1 after its load event, or, at a sample,
    held until the samples are taken."""
    onward = "location.href = '/page?n=%d&%s'" % (n + 1, token)
    if n in SAMPLES:
        onward = "fetch('/paused?n=%d&%s').then(() => { %s; })" % (n, token, onward if n < navigations else "")
    paragraphs = "".join("<p>Paragraph %d of page %d, with a few words that change: %s.</p>"
                         % (i, n, "word " * (n % 13)) for i in range(3 + n % 7))
    return ("<!DOCTYPE html><html><head><title>Page %d</title></head><body><h1>Page %d</h1>%s"
            "<img width=320 height=240 src='/picture?%d&%s'>"
            "<script>addEventListener('load', () => setTimeout(() => { %s; }, 10));</script></body></html>"
            % (n, n, paragraphs, n % len(PICTURES), token, onward))


class Run:
    """What the server saw during one run."""
    def __init__(self, token):
        self.token = token
        self.loaded = threading.Event()
        self.pages = set()
        self.paused = {n: threading.Event() for n in SAMPLES}
        self.resume = {n: threading.Event() for n in SAMPLES}


current = None


def answer(path, query, now):
    args = query.split("&")
    token = args[-1]
    run = current
    mine = run is not None and token == run.token
    n = int(args[0][2:]) if args[0].startswith("n=") else 0
    if path == "/small":
        return (SMALL % token).encode(), "text/html"
    if path == "/heavy":
        return heavy(token).encode(), "text/html"
    if path == "/heavy.js":
        return HEAVY_SCRIPT, "text/javascript"
    if path == "/picture":
        return PICTURES[int(args[0]) % len(PICTURES)], "image/png"
    if path == "/page":
        if mine:
            run.pages.add(n)
        return page(n, token).encode(), "text/html"
    if path == "/loaded" and mine:
        run.loaded.set()
    elif path == "/paused" and mine and n in run.paused:
        run.paused[n].set()
        run.resume[n].wait(120)
    return b"", "text/plain"


server, base = session.serve(answer)
programs = session.Programs(build)
KINDS = {"WebKitWebProces": "web", "WebKitNetworkPr": "network", "bwrap": "bwrap", "xdg-dbus-proxy": "dbus-proxy"}


def kind_of(pid, root):
    if pid == root:
        return "UI"
    try:
        with open("/proc/%d/comm" % pid) as f:
            comm = f.read().strip()
    except OSError:
        return None
    return KINDS.get(comm, comm)


def sample(root):
    """For each kind of process of the family: kB of Rss, private, dirty private
    and Pss, open descriptors, threads, and how many there are."""
    found = {}
    for pid in session.family(root):
        kind = kind_of(pid, root)
        try:
            with open("/proc/%d/smaps_rollup" % pid) as f:
                fields = {line.split(":")[0]: int(line.split()[1]) for line in f if line.endswith("kB\n")}
            fds = len(os.listdir("/proc/%d/fd" % pid))
            threads = len(os.listdir("/proc/%d/task" % pid))
        except (OSError, ValueError):
            continue
        if kind is None or "Rss" not in fields:  # gone, or a zombie
            continue
        s = found.setdefault(kind, dict.fromkeys(("rss", "private", "dirty", "pss", "fds", "threads", "count"), 0))
        s["rss"] += fields["Rss"]
        s["private"] += fields["Private_Clean"] + fields["Private_Dirty"]
        s["dirty"] += fields["Private_Dirty"]
        s["pss"] += fields["Pss"]
        s["fds"] += fds
        s["threads"] += threads
        s["count"] += 1
    return found


counter = 0


def one_run(program, start_page, at_samples=None):
    """Opens start_page in a fresh session. Without at_samples, returns the
    sample taken SETTLE seconds after the load event; with it, walks the
    navigations and calls at_samples(n, sample) at each pause."""
    global current, counter
    counter += 1
    token = "r%d" % counter
    run = current = Run(token)
    sess = session.Session()
    sess.launch(programs, program, "%s/%s%s%s" % (base, start_page, "&" if "?" in start_page else "?", token))
    result = None
    try:
        if at_samples is None:
            if run.loaded.wait(30):
                time.sleep(SETTLE)
                result = sample(sess.proc.pid)
        else:
            for n in SAMPLES:
                if not run.paused[n].wait(600):
                    print("%s: the walk stopped before page %d (last page asked for: %d)"
                          % (program, n, max(run.pages, default=0)), file=sys.stderr)
                    break
                time.sleep(SETTLE)
                at_samples(n, sample(sess.proc.pid))
                run.resume[n].set()
            result = len(run.pages)
    finally:
        for event in run.resume.values():
            event.set()
        sess.close()
        current = None
    return result


PROGRAMS = ["bare", "tarnwick"]
PAGES = ["small", "heavy"]
MB = 1024.0

for program in PROGRAMS:  # warm the file cache
    one_run(program, "small")

loaded = {page_name: {p: [] for p in PROGRAMS} for page_name in PAGES}
for page_name in PAGES:
    for i in range(runs):
        for program in PROGRAMS if i % 2 == 0 else PROGRAMS[::-1]:
            r = one_run(program, page_name)
            if r is None:
                print("%s: %s page run %d did not load" % (program, page_name, i), file=sys.stderr)
            else:
                loaded[page_name][program].append(r)

walks = {}
for program in PROGRAMS if navigations > 0 else []:  # 0: the pages only
    table = []
    pages_seen = one_run(program, "page?n=1", lambda n, s: table.append((n, s)))
    walks[program] = (table, pages_seen)
server.shutdown()

mode = os.environ.get("WEBKIT_DISABLE_DMABUF_RENDERER", "unset (both programs set it to 1)")
portal = os.path.exists("/usr/share/dbus-1/services/org.freedesktop.portal.Desktop.service")
print("WEBKIT_DISABLE_DMABUF_RENDERER=%s, sandbox on in both, fresh profile and session bus per run, "
      "xdg-desktop-portal %s, load average %.1f %.1f %.1f at the end"
      % ((mode, "installed" if portal else "not installed") + os.getloadavg()))
print("private = Private_Clean + Private_Dirty, dirty private = Private_Dirty, Pss = proportional share; "
      "MB of 1,048,576 bytes")
print()


def median_of(samples, kind, field):
    return statistics.median(s.get(kind, {}).get(field, 0) for s in samples) / MB


def total(s, field):
    return sum(v[field] for v in s.values())


FIELDS = (("private", "private"), ("dirty", "dirty private"), ("pss", "Pss"))
ORDER = ["UI", "web", "network", "bwrap", "dbus-proxy"]
in_order = lambda kind: (ORDER.index(kind) if kind in ORDER else len(ORDER), kind)
for page_name in PAGES:
    print("%s page, %.0f s after its load event, MB (medians of %d runs each, alternating):"
          % (page_name, SETTLE, runs))
    kinds = sorted({k for p in PROGRAMS for s in loaded[page_name][p] for k in s}, key=in_order)
    print("  %-16s %-28s %s %8s" % ("", "", " ".join("%10s" % k for k in kinds), "all"))
    totals = {}
    for field, name in FIELDS:
        for program in PROGRAMS:
            samples = loaded[page_name][program]
            if samples:
                totals[program, field] = statistics.median(total(s, field) for s in samples) / MB
                print("  %-16s %-28s %s %8.1f" % (name, programs.names[program][:28], " ".join(
                    "%10.1f" % median_of(samples, k, field) for k in kinds), totals[program, field]))
    if len(totals) == 2 * len(FIELDS):
        print("  ratio Tarnwick / bare, all processes: " + ", ".join(
            "%s %.2f" % (name, totals["tarnwick", f] / totals["bare", f]) for f, name in FIELDS))
    print()

for program in walks:
    table, pages_seen = walks[program]
    print("%s, %d navigations by location.href (the server saw %d of the %d page requests), %.0f s after each "
          "sample page loaded, MB:" % (programs.names[program], navigations, pages_seen, navigations, SETTLE))
    print("  %5s %5s %7s %7s %7s %7s %7s %7s %7s %7s  %s" % (
        "pages", "procs", "UI RSS", "private", "dirty", "web RSS", "private", "dirty", "all dirty", "all Pss",
        "fds / threads of each process"))
    for n, s in table:
        ui, web = s.get("UI", {}), s.get("web", {})
        print("  %5d %5d %7.1f %7.1f %7.1f %7.1f %7.1f %7.1f %9.1f %7.1f  %s" % (
            n, total(s, "count"), ui.get("rss", 0) / MB, ui.get("private", 0) / MB, ui.get("dirty", 0) / MB,
            web.get("rss", 0) / MB, web.get("private", 0) / MB, web.get("dirty", 0) / MB, total(s, "dirty") / MB,
            total(s, "pss") / MB,
            ", ".join("%s %d/%d" % (k, s[k]["fds"], s[k]["threads"]) for k in sorted(s, key=in_order))))
    print()
