#!/usr/bin/env python3
"""Ads and trackers: what blocking costs and saves.

    xvfb-run -a -s "-screen 0 1600x1200x24" python3 bench/blocking/blocking.py build 11 [all|startup|page]

Every address goes through a local proxy on 127.0.0.1 (the engines honour
http_proxy), so the list hosts never leave the machine. Each run has a fresh
profile (its own HOME and XDG folders, and for Tarnwick its own application
folder, laid out as the build's: the rules and the filters the build compiled
from them) and a session bus of its own, started before the clock. Measured:

- the lists' compile time at a first start where the build's compiled filters
  are missing (process start to the start-up trace's `filters-ready`), and the
  time to the filters ready from the build's compiled ones (every fresh start);
- start-up: process start to a small home page's load event, Tarnwick with
  blocking on and off, and GNOME Web with its blocking on;
- an ad-heavy page (a news page's structure: 48 requests to 16 hosts on
  EasyList and EasyPrivacy, each answered after 40 ms as a distant server
  would, and 12 of its own) as the home page: the time from the navigation's
  start to the load event, as the page reports it, and how many of the
  requests to list hosts reached the server.

Runs alternate between the variants. GNOME Web (epiphany-browser) runs when it
is installed: with its own blocking on, its filter lists served by this
script (the request rules the build made, one JSON of content-blocker rules a
URL), its settings in a key file of the run's own profile, and its lists
compiled by one first start beforehand and copied into each run's profile (as
every start after its first finds them).

With BLOCKING_BENCH_SAME=1 the "off" column runs with blocking on as well: the
two columns then differ only by chance, which shows how far apart one run's
medians land for the same program.
"""
import http.server
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from session_bus import end_bus, family, private_bus, stages_of  # noqa: E402

build = sys.argv[1] if len(sys.argv) > 1 else "build"
runs = int(sys.argv[2]) if len(sys.argv) > 2 else 11
# "startup" or "page" measures only that.
only = sys.argv[3] if len(sys.argv) > 3 else "all"
same_twice = os.environ.get("BLOCKING_BENCH_SAME") == "1"
AD_DELAY = 0.040
AD_HOSTS = ["ib.adnxs.com", "c.amazon-adsystem.com", "ads.pubmatic.com", "securepubads.g.doubleclick.net",
            "pagead2.googlesyndication.com", "www.google-analytics.com", "sb.scorecardresearch.com",
            "cdn.taboola.com", "widgets.outbrain.com", "static.criteo.net", "pixel.quantserve.com",
            "static.chartbeat.com", "ads.yieldmo.com", "js-sec.indexww.com", "c.bing.com", "cdn.krxd.net"]
LOAD_WAIT = 60
AD_REQUESTS = 16 + 12 + 20  # the news page's tag scripts, ad pictures, and frames and pixels

tarnwick_exe = os.path.join(build, "app", "tarnwick")
app_template = os.path.join(build, "app")
rules_folder = os.path.join(app_template, "FilterLists")


def rule_files():
    """The request rules the build laid out: for each list NAME.stamp names its
    rule files (NAME.json with the request rules, NAME-hiding.json)."""
    found = []
    for stamp in sorted(n for n in os.listdir(rules_folder) if n.endswith(".stamp")):
        with open(os.path.join(rules_folder, stamp)) as f:
            names = f.read().split("\n")[1:]
        found += [n for n in names if n.endswith(".json") and not n.endswith("-hiding.json")]
    return found


def news_page(token):
    parts = ["<!doctype html><html><head><title>News</title>"]
    for i, host in enumerate(AD_HOSTS):
        parts.append('<script src="http://%s/tag%d.js?%s"></script>' % (host, i, token))
    parts.append('<link rel="stylesheet" href="/site.css?%s"></head><body><header>The Daily Example</header>' % token)
    for i in range(12):
        host = AD_HOSTS[i % len(AD_HOSTS)]
        parts.append('<article><h2>Story %d</h2><img src="/photo%d.jpg?%s"><p>%s</p>'
                     '<div class="abovead"><img src="http://%s/ad%d.gif?%s"></div></article>'
                     % (i, i, token, "Text of the story. " * 40, host, i, token))
    for i in range(20):
        host = AD_HOSTS[(i + 3) % len(AD_HOSTS)]
        parts.append('<iframe width="300" height="250" src="http://%s/frame%d.html?%s"></iframe>' % (host, i, token)
                     if i < 8 else '<img src="http://%s/pixel%d.gif?%s">' % (host, i, token))
    parts.append("<script>addEventListener('load', () => fetch('/loaded?%s&ms=' + performance.now()));</script>"
                 "</body></html>" % token)
    return "".join(parts).encode()


class Run:
    def __init__(self, token):
        self.token = token
        self.loaded = threading.Event()
        self.loaded_at = None
        self.page_ms = None
        self.ad_addresses = set()  # of the page's requests to list hosts, those that reached the server


current = None
served_rules = {}  # path -> bytes, read when first asked for


class Proxy(http.server.BaseHTTPRequestHandler):
    disable_nagle_algorithm = True
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def do_GET(self):
        now = time.monotonic()
        address = self.path
        host = address.split("/")[2] if address.startswith("http://") else ""
        path = "/" + address.split("/", 3)[3] if host else address
        path, _, query = path.partition("?")
        run = current
        body, kind = b"", "text/plain"
        if host in AD_HOSTS:
            if run is not None and query.startswith(run.token):
                # The engine may ask twice for what it does not keep (the
                # answers say no-store): each address counts once.
                run.ad_addresses.add(host + path)
            time.sleep(AD_DELAY)
            kind = "text/javascript" if path.endswith(".js") else "text/html"
        elif path == "/news":
            body, kind = news_page(query), "text/html"
        elif path == "/small":
            body = (b"<html><head><title>Small</title></head><body>start"
                    b"<script>addEventListener('load', () => fetch('/loaded?" + query.encode() +
                    b"&ms=' + performance.now()));</script></body></html>")
            kind = "text/html"
        elif path.startswith("/rules/") and path[len("/rules/"):] in rule_files():
            if path not in served_rules:
                with open(os.path.join(rules_folder, path[len("/rules/"):]), "rb") as f:
                    served_rules[path] = f.read()
            body, kind = served_rules[path], "application/json"
        elif path == "/loaded" and run is not None and query.startswith(run.token + "&") and not run.loaded.is_set():
            run.page_ms = float(query.split("ms=")[1])
            run.loaded_at = now
            run.loaded.set()
        self.send_response(200)
        self.send_header("Content-Type", kind)
        self.send_header("Cache-Control", "no-store")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)


server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Proxy)
server.daemon_threads = True
threading.Thread(target=server.serve_forever, daemon=True).start()
proxy = "http://127.0.0.1:%d" % server.server_address[1]
have_epiphany = shutil.which("epiphany-browser") is not None
epiphany_filters = None  # GNOME Web's compiled lists from its first start, copied into each run
counter = 0


def epiphany_settings(profile):
    """GNOME Web's settings for the run, in a key file of the profile's own
    (GSETTINGS_BACKEND=keyfile): its blocking on, the lists from this server."""
    folder = os.path.join(profile, "config", "glib-2.0", "settings")
    os.makedirs(folder)
    urls = ", ".join("'%s/rules/%s'" % (proxy, n) for n in rule_files())
    with open(os.path.join(folder, "keyfile"), "w") as f:
        f.write("[org/gnome/epiphany]\ncontent-filters=[%s]\nask-for-default=false\n"
                "[org/gnome/epiphany/web]\nenable-adblock=true\n" % urls)


def launch(variant, page, token, profile, bus, runtime):
    env = dict(os.environ, HOME=profile, XDG_CONFIG_HOME=os.path.join(profile, "config"),
               XDG_DATA_HOME=os.path.join(profile, "data"), XDG_CACHE_HOME=os.path.join(profile, "cache"),
               XDG_RUNTIME_DIR=runtime, DBUS_SESSION_BUS_ADDRESS=bus,
               TARNWICK_STARTUP_TRACE="1", http_proxy=proxy, no_proxy="")
    home = "http://news.example/%s?%s" % (page, token)
    if variant == "epiphany":
        epiphany_settings(profile)
        if epiphany_filters:
            shutil.copytree(epiphany_filters, os.path.join(profile, "cache", "epiphany", "adblock"))
        env["GSETTINGS_BACKEND"] = "keyfile"
        # GNOME Web 43's pages reach its web process extension through an
        # abstract socket, which the engine's sandbox (a network namespace of
        # its own) cannot reach: sandboxed, every page's process crashes.
        env["WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS"] = "1"
        argv = ["epiphany-browser", "--profile", os.path.join(profile, "epiphany"), home]
    else:
        app_dir = os.path.join(profile, "app")
        skip = ["tarnwick", "Engine", "Blocking"] + (["Compiled"] if variant == "first" else [])
        shutil.copytree(app_template, app_dir, ignore=shutil.ignore_patterns(*skip))
        with open(os.path.join(app_dir, "HomePage", "HomePage.ini"), "wb") as f:
            f.write(b"[DefaultPage]\r\nHomePage=" + home.encode() + b"\r\n")
        os.makedirs(os.path.join(app_dir, "Blocking"))
        with open(os.path.join(app_dir, "Blocking", "Blocking.ini"), "wb") as f:
            f.write(b"[Blocking]\r\nEnabled=%d\r\n" % (variant != "off" or same_twice))
        argv, env["TARNWICK_APP_DIR"] = [tarnwick_exe], app_dir
    stderr = open(os.path.join(profile, "stderr"), "w+")
    start = time.monotonic()
    return subprocess.Popen(argv, env=env, stdout=subprocess.DEVNULL, stderr=stderr), start, stderr


def running(pid):
    try:
        with open("/proc/%d/stat" % pid) as f:
            return f.read().rsplit(")", 1)[1].split()[0] != "Z"
    except (OSError, IndexError):
        return False


def wait_for(condition, seconds):
    deadline = time.monotonic() + seconds
    while not condition():
        if time.monotonic() > deadline:
            return False
        time.sleep(0.05)
    return True


def one_run(variant, page, keep_epiphany_filters=False):
    """Starts `variant` ("on", "off", "first": blocking on without the build's
    compiled filters, "epiphany") on the page; what it measured, or None."""
    global current, counter, epiphany_filters
    counter += 1
    token = "r%d" % counter
    profile = tempfile.mkdtemp(prefix="tarnwick-bench-")
    daemon, bus, runtime = private_bus(profile)
    run = current = Run(token)
    proc, start, stderr = launch(variant, page, token, profile, bus, runtime)
    result = None
    if run.loaded.wait(LOAD_WAIT if not keep_epiphany_filters else 180):
        result = {"startup": (run.loaded_at - start) * 1000, "page": run.page_ms, "ads": len(run.ad_addresses)}
        if variant in ("first", "on"):
            # Compiling the lists goes on after a first page that did not wait.
            wait_for(lambda: "filters-ready" in stages_of(stderr, start), 120 if variant == "first" else 20)
        if variant != "epiphany":
            # The engine tells the program of the load's end after the page's load event.
            wait_for(lambda: "finished" in stages_of(stderr, start), 5)
        result["stages"] = stages_of(stderr, start)
        if keep_epiphany_filters:
            # The lists' metadata is written once each is compiled.
            adblock = os.path.join(profile, "cache", "epiphany", "adblock")
            wait_for(lambda: len([n for n in os.listdir(adblock) if n.endswith(".filterinfo")])
                     >= len(rule_files()), 30)
            kept = os.path.join(tempfile.gettempdir(), "tarnwick-bench-epiphany-%d" % os.getpid())
            shutil.rmtree(kept, ignore_errors=True)
            shutil.copytree(adblock, kept)
            epiphany_filters = kept
    elif variant != "epiphany" or epiphany_filters:
        print("  %s, %s page: no load event in %d s" % (variant, page, LOAD_WAIT), file=sys.stderr)
    # The next run starts once every process of this one is gone (the
    # engine's processes end after the program does).
    processes = family(proc.pid)
    proc.terminate()
    try:
        proc.wait(10)
    except subprocess.TimeoutExpired:
        proc.kill()
        proc.wait()
    if not wait_for(lambda: not any(running(pid) for pid in processes), 10):
        for pid in processes:
            if running(pid):
                os.kill(pid, 9)
    current = None
    end_bus(daemon, runtime)
    stderr.close()
    shutil.rmtree(profile, ignore_errors=True)
    return result


def cell(values, unit="ms"):
    values = [v for v in values if v is not None]
    if not values:
        return "no load event"
    if unit == "s":
        return "%.1f s (%.1f–%.1f)" % (statistics.median(values) / 1000, min(values) / 1000, max(values) / 1000)
    return "%.0f ms (%.0f–%.0f)" % (statistics.median(values), min(values), max(values))


def median_or_none(values):
    return statistics.median(values) if values else None


def stage_median(results, name):
    return median_or_none([r["stages"][name] for r in results if r and name in r["stages"]])


with open("/proc/loadavg") as f:
    load_before = " ".join(f.read().split()[:3])
rows = []  # (what, on, off, epiphany)
variants = ["on", "off"] + (["epiphany"] if have_epiphany else [])
if not have_epiphany:
    print("GNOME Web: epiphany-browser is not installed; measuring Tarnwick alone")

first = [one_run("first", "small") for _ in range(3)]
epiphany_first = None
if have_epiphany:
    r = one_run("epiphany", "small", keep_epiphany_filters=True)
    epiphany_first = r and r["startup"]
    if not epiphany_filters:
        print("GNOME Web: its first start with the lists gave no load event; measuring Tarnwick alone")
        variants.remove("epiphany")
        have_epiphany = False
for v in variants:
    one_run(v, "small")  # warm the file cache

startup = {v: [] for v in variants}
page = {v: [] for v in variants}
for i in range(runs):
    order = variants if i % 2 == 0 else variants[::-1]
    if only in ("all", "startup"):
        for v in order:
            startup[v].append(one_run(v, "small"))
    if only in ("all", "page"):
        for v in order:
            page[v].append(one_run(v, "news"))

with open("/proc/loadavg") as f:
    load_after = " ".join(f.read().split()[:3])


def column(v, values):
    return cell(values) if v in variants else "-"


compile_ms = [r and r["stages"].get("filters-ready") for r in first]
rows.append(("a first start: process start to the filters ready, lists compiled (3 runs)",
             cell(compile_ms, "s"), "-",
             "%.1f s to the load event (1 run)" % (epiphany_first / 1000) if epiphany_first else "-"))
if only in ("all", "startup"):
    ready = [r and r["stages"].get("filters-ready") for r in startup["on"]]
    rows.append(("process start to the filters ready, from the build's compiled filters", cell(ready), "-", "-"))
    rows.append(("start-up: process start to a small home page's load event (%d runs)" % runs,
                 *(column(v, [r and r["startup"] for r in startup.get(v, [])]) for v in ("on", "off", "epiphany"))))
if only in ("all", "page"):
    rows.append(("ad-heavy page: navigation to the load event (%d runs)" % runs,
                 *(column(v, [r and r["page"] for r in page.get(v, [])]) for v in ("on", "off", "epiphany"))))

    def reached(v):
        values = [r["ads"] for r in page.get(v, []) if r]
        return "%g (%d–%d)" % (statistics.median(values), min(values), max(values)) if values else "-"
    rows.append(("its requests to list hosts that reached the server (of %d)" % AD_REQUESTS,
                 reached("on"), reached("off"), reached("epiphany")))

print()
print("load average %s before, %s after; medians (minimum–maximum)" % (load_before, load_after))
if same_twice:
    print("BLOCKING_BENCH_SAME: the \"blocking off\" column ran with blocking on too")
print()
print("| | Tarnwick, blocking on | Tarnwick, blocking off | GNOME Web, its blocking on |")
print("|---|---|---|---|")
for row in rows:
    print("| " + " | ".join(row) + " |")
if only in ("all", "startup"):
    on, off = (median_or_none([r["startup"] for r in startup[v] if r]) for v in ("on", "off"))
    # From `main` on: what the dynamic loader took before it, the same work
    # for both, varies by some 10 ms from run to run.
    on_main, off_main = (median_or_none([r["startup"] - r["stages"]["main"] for r in startup[v]
                                         if r and "main" in r["stages"]]) for v in ("on", "off"))
    print()
    if None in (on, off, on_main, off_main):
        print("start-up with blocking on / off: no ratio, every run of one side failed (see above)")
    else:
        print("start-up with blocking on / off: %.3f (%.0f / %.0f ms); from `main` to the load event: %.3f "
              "(%.0f / %.0f ms)" % (on / off, on, off, on_main / off_main, on_main, off_main))
    print()
    print("Tarnwick's start-up stages (small page), median ms after the process started:")
    names = sorted({n for v in ("on", "off") for r in startup[v] if r for n in r["stages"]},
                   key=lambda n: min(stage_median(startup[v], n) or 1e9 for v in ("on", "off")))
    print("  %-20s %10s %10s" % ("stage", "on", "off"))
    for name in names:
        print("  %-20s %s" % (name, " ".join("%10.0f" % m if m is not None else "%10s" % "-"
                                             for m in (stage_median(startup[v], name) for v in ("on", "off")))))
if epiphany_filters:
    shutil.rmtree(epiphany_filters, ignore_errors=True)
server.shutdown()
