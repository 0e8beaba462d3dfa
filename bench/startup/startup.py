#!/usr/bin/env python3
"""Start-up and idle cost of Tarnwick against a bare web view.

    python3 bench/startup/startup.py [build] [runs] [idle_runs]

Needs a display (DISPLAY set; see bench/README.md). Serves two home pages on
127.0.0.1: a small one and a long scrolling document; the load event of each
asks the server for /loaded. Two programs are compared in the same rendering
mode with the web process sandboxed: Tarnwick and a bare gtkmm window holding
one WebKitWebView (build/bench/bare_webview). WEBKIT_DISABLE_DMABUF_RENDERER
is passed to both as found in the environment (both default it to 1).

Start-up: the span from starting the process to the /loaded request of the
small page, `runs` times per program after one warm-up each, the programs
alternating run by run (ABBA), each run with a fresh profile (HOME and the
XDG folders in a new temporary folder, a new application folder for
Tarnwick) and a fresh private session bus (a dbus-daemon of its own, started
before the clock starts, which launches whatever desktop services are
installed, xdg-desktop-portal among them, as a desktop's bus does). Reports
medians, minimum and the ratio of the medians.

Stages: both programs run with TARNWICK_STARTUP_TRACE set and write the time
each start-up stage was reached; the medians (ms after the process started)
are printed with the time the server saw the page requested.

Idle: `idle_runs` times per program, the long page is loaded and the CPU time
(user + system) of the program and every process it started is taken over the
5 s after the /loaded request, and over the 5 s from one second later (when
the painting of the freshly loaded page is over).

With TARNWICK_BASELINE set to another build's tarnwick executable, that
build takes the bare view's place, started as Tarnwick is: two builds
compared in one run, as a change to start-up is measured.
"""
import os, statistics, sys, threading, time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from session_bus import Programs, Session, family, serve, stages_of  # noqa: E402

build = sys.argv[1] if len(sys.argv) > 1 else "build"
runs = int(sys.argv[2]) if len(sys.argv) > 2 else 15
idle_runs = int(sys.argv[3]) if len(sys.argv) > 3 else 5
IDLE_SECONDS = 5.0

SMALL = (b"<!DOCTYPE html><html><head><title>Home</title></head><body><h1>Home</h1>"
         b"<script>addEventListener('load', () => fetch('/loaded' + location.search));</script></body></html>")
LONG = (b"<!DOCTYPE html><html><head><title>Long</title></head><body><h1>A long document</h1>" +
        b"".join(b"<p>Paragraph %d of a long static document that scrolls well below the window's bottom "
                 b"edge, so the page has a vertical scroll bar.</p>" % i for i in range(3000)) +
        b"<script>addEventListener('load', () => fetch('/loaded' + location.search));</script></body></html>")


class Run:
    """What the server saw during one run."""
    def __init__(self, token):
        self.token = token
        self.page_requested = None
        self.loaded = threading.Event()
        self.loaded_at = None


current = None


def answer(path, query, now):
    run = current
    if run is not None and query == run.token:
        if path == "/loaded" and not run.loaded.is_set():
            run.loaded_at = now
            run.loaded.set()
        elif path in ("/small", "/long") and run.page_requested is None:
            run.page_requested = now
    return {"/small": SMALL, "/long": LONG}.get(path, b""), "text/html"


server, base = serve(answer)
programs = Programs(build)


def cpu_seconds(pids):
    ticks = {}
    for pid in pids:
        try:
            with open("/proc/%d/stat" % pid) as f:
                fields = f.read().rsplit(")", 1)[1].split()
            ticks[pid] = int(fields[11]) + int(fields[12])  # utime + stime
        except (OSError, IndexError, ValueError):
            pass
    return ticks


def one_run(program, page, token, idle=False):
    global current
    run = current = Run(token)
    sess = Session()
    start = sess.launch(programs, program, "%s/%s?%s" % (base, page, token), TARNWICK_STARTUP_TRACE="1")
    result = None
    if run.loaded.wait(30):
        stages = stages_of(sess.stderr, start)
        if run.page_requested is not None:
            stages["page-requested"] = (run.page_requested - start) * 1000
        result = {"startup": (run.loaded_at - start) * 1000, "stages": stages}
        if idle:
            # Samples at 0, 1, 5 and 6 s after the load event: the 5 s from the
            # load event, and the 5 s from one second later, once the page's
            # first painting is over.
            samples, begun = [], time.monotonic()
            for at in (0, 1, IDLE_SECONDS, IDLE_SECONDS + 1):
                time.sleep(max(0.0, begun + at - time.monotonic()))
                samples.append(cpu_seconds(family(sess.proc.pid)))
            used = lambda a, b: sum(t - a.get(pid, 0) for pid, t in b.items()) / os.sysconf("SC_CLK_TCK")
            result["idle"] = used(samples[0], samples[2])
            result["settled"] = used(samples[1], samples[3])
            result["processes"] = len(samples[-1])
    sess.close()
    current = None
    return result


PROGRAMS = ["bare", "tarnwick"]
NAMES = programs.names
counter = 0


def token():
    global counter
    counter += 1
    return "r%d" % counter


for program in PROGRAMS:  # warm the file cache
    one_run(program, "small", token())

PAGES = ["small", "long"]
startup = {page: {p: [] for p in PROGRAMS} for page in PAGES}
stages = {p: {} for p in PROGRAMS}
for page in PAGES:
    for i in range(runs):
        order = PROGRAMS if i % 2 == 0 else PROGRAMS[::-1]
        for program in order:
            r = one_run(program, page, token())
            if r is None:
                print("%s: %s page run %d did not load" % (program, page, i), file=sys.stderr)
                continue
            startup[page][program].append(r["startup"])
            if page == "small":
                for name, t in r["stages"].items():
                    stages[program].setdefault(name, []).append(t)

idle = {p: [] for p in PROGRAMS}
settled = {p: [] for p in PROGRAMS}
processes = {}
for i in range(idle_runs):
    order = PROGRAMS if i % 2 == 0 else PROGRAMS[::-1]
    for program in order:
        r = one_run(program, "long", token(), idle=True)
        if r is not None:
            idle[program].append(r["idle"])
            settled[program].append(r["settled"])
            processes[program] = r["processes"]
server.shutdown()

mode = os.environ.get("WEBKIT_DISABLE_DMABUF_RENDERER", "unset (both programs set it to 1)")
portal = os.path.exists("/usr/share/dbus-1/services/org.freedesktop.portal.Desktop.service")
print("WEBKIT_DISABLE_DMABUF_RENDERER=%s, sandbox on in both, fresh profile and session bus per run, "
      "xdg-desktop-portal %s" % (mode, "installed" if portal else "not installed"))
print()
for page in PAGES:
    print("start-up, process start to the %s page's load event (%d runs each, alternating):" % (page, runs))
    for program in PROGRAMS:
        t = startup[page][program]
        if t:
            print("  %-28s median %4.0f ms  min %4.0f ms  max %4.0f ms  (%d runs)" %
                  (NAMES[program], statistics.median(t), min(t), max(t), len(t)))
    if startup[page]["bare"] and startup[page]["tarnwick"]:
        print("  ratio Tarnwick / bare: %.3f" %
              (statistics.median(startup[page]["tarnwick"]) / statistics.median(startup[page]["bare"])))
print()
print("stages (small page), median ms after the process started:")
names = sorted({n for p in PROGRAMS for n in stages[p]},
               key=lambda n: min(statistics.median(stages[p][n]) for p in PROGRAMS if n in stages[p]))
print("  %-20s %10s %10s" % ("stage", "bare", "Tarnwick"))
for name in names:
    cells = ["%10.0f" % statistics.median(stages[p][name]) if name in stages[p] else "%10s" % "-" for p in PROGRAMS]
    print("  %-20s %s" % (name, " ".join(cells)))
print()
print("idle, CPU seconds in %.0f s after the long page's load event (%d runs each):" % (IDLE_SECONDS, idle_runs))
for program in PROGRAMS:
    t, u = idle[program], settled[program]
    if t:
        print("  %-28s from the load event: median %.3f s  max %.3f s;  from 1 s later: median %.3f s  max %.3f s"
              "  (%d processes)" % (NAMES[program], statistics.median(t), max(t), statistics.median(u), max(u),
                                    processes.get(program, 0)))
