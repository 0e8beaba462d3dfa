#!/usr/bin/env python3
"""Ads and trackers: what blocking costs and saves.

    xvfb-run -a -s "-screen 0 1600x1200x24" python3 bench/blocking/blocking.py build 11

Every address goes through a local proxy on 127.0.0.1 (the engine honours
http_proxy), so the list hosts never leave the machine. Measured, each run on
a fresh profile:

- the filter lists' compile time at a first start (process start to the
  filters ready, from the start-up trace's `filters-ready`);
- start-up (process start to a small home page's load event) with blocking
  on (the filters already compiled, as at every start after the first) and off;
- an ad-heavy page (a news page's structure: 48 requests to 16 hosts on
  EasyList and EasyPrivacy, each answered after 40 ms as a distant server
  would, and 12 of its own): the time from the navigation's start to the load
  event, as the page reports it, with blocking on and off; and GNOME Web
  (epiphany-browser) on the same page, when it is installed.
Runs alternate between the variants.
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

build = sys.argv[1] if len(sys.argv) > 1 else "build"
runs = int(sys.argv[2]) if len(sys.argv) > 2 else 11
# "startup" measures the start-up alone.
only = sys.argv[3] if len(sys.argv) > 3 else ""
AD_DELAY = 0.040
AD_HOSTS = ["ib.adnxs.com", "c.amazon-adsystem.com", "ads.pubmatic.com", "securepubads.g.doubleclick.net",
            "pagead2.googlesyndication.com", "www.google-analytics.com", "sb.scorecardresearch.com",
            "cdn.taboola.com", "widgets.outbrain.com", "static.criteo.net", "pixel.quantserve.com",
            "static.chartbeat.com", "ads.yieldmo.com", "js-sec.indexww.com", "c.bing.com", "cdn.krxd.net"]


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
        self.ad_requests = 0


current = None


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
                run.ad_requests += 1
            time.sleep(AD_DELAY)
            kind = "text/javascript" if path.endswith(".js") else "text/html"
        elif path == "/news":
            body, kind = news_page(query), "text/html"
        elif path == "/small":
            body = (b"<html><head><title>Small</title></head><body>start"
                    b"<script>addEventListener('load', () => fetch('/loaded?" + query.encode() +
                    b"&ms=' + performance.now()));</script></body></html>")
            kind = "text/html"
        elif path == "/loaded" and run is not None and query.startswith(run.token + "&"):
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
tarnwick_exe = os.path.join(build, "app", "tarnwick")
app_template = os.path.join(build, "app")
compiled_filters = None  # Engine/ContentFilters of a first start, reused
counter = 0


def launch(variant, page, token, profile):
    env = dict(os.environ, HOME=profile, XDG_CONFIG_HOME=os.path.join(profile, "config"),
               XDG_DATA_HOME=os.path.join(profile, "data"), XDG_CACHE_HOME=os.path.join(profile, "cache"),
               TARNWICK_STARTUP_TRACE="1", http_proxy=proxy, no_proxy="")
    home = "http://news.example/%s?%s" % (page, token)
    if variant == "epiphany":
        argv = ["epiphany-browser", "--private-instance", "--profile", os.path.join(profile, "epiphany"), home]
    else:
        app_dir = os.path.join(profile, "app")
        shutil.copytree(app_template, app_dir, ignore=shutil.ignore_patterns("tarnwick", "Engine", "Blocking"))
        with open(os.path.join(app_dir, "HomePage", "HomePage.ini"), "wb") as f:
            f.write(b"[DefaultPage]\r\nHomePage=" + home.encode() + b"\r\n")
        os.makedirs(os.path.join(app_dir, "Blocking"))
        with open(os.path.join(app_dir, "Blocking", "Blocking.ini"), "wb") as f:
            f.write(b"[Blocking]\r\nEnabled=%d\r\n" % (variant != "off"))
        if variant != "first" and compiled_filters:
            shutil.copytree(compiled_filters, os.path.join(app_dir, "Engine", "ContentFilters"))
        argv, env["TARNWICK_APP_DIR"] = [tarnwick_exe], app_dir
    stderr = open(os.path.join(profile, "stderr"), "w+")
    start = time.monotonic()
    return subprocess.Popen(argv, env=env, stdout=subprocess.DEVNULL, stderr=stderr), start, stderr


def stage(stderr, name, start):
    stderr.flush()
    stderr.seek(0)
    for line in stderr:
        parts = line.split()
        if len(parts) == 3 and parts[0] == "tarnwick-stage" and parts[1] == name:
            return (int(parts[2]) / 1e6 - start) * 1000
    return None


def one_run(variant, page, keep_filters=False):
    global current, counter, compiled_filters
    counter += 1
    token = "r%d" % counter
    profile = tempfile.mkdtemp(prefix="tarnwick-bench-")
    run = current = Run(token)
    proc, start, stderr = launch(variant, page, token, profile)
    result = None
    if run.loaded.wait(60):
        result = {"startup": (run.loaded_at - start) * 1000, "page": run.page_ms, "ads": run.ad_requests}
        if variant == "first":
            deadline = time.monotonic() + 120
            while time.monotonic() < deadline and stage(stderr, "filters-ready", start) is None:
                time.sleep(0.05)
            result["compile"] = stage(stderr, "filters-ready", start)
            # The stamps are written just after the filters are ready.
            store = os.path.join(profile, "app", "Engine", "ContentFilters")
            while time.monotonic() < deadline and not all(
                    os.path.exists(os.path.join(store, n + ".stamp")) for n in ("easylist", "easyprivacy")):
                time.sleep(0.05)
            if keep_filters:
                kept = os.path.join(tempfile.gettempdir(), "tarnwick-bench-filters-%d" % os.getpid())
                shutil.rmtree(kept, ignore_errors=True)
                shutil.copytree(os.path.join(profile, "app", "Engine", "ContentFilters"), kept)
                compiled_filters = kept
    proc.terminate()
    try:
        proc.wait(10)
    except subprocess.TimeoutExpired:
        proc.kill()
        proc.wait()
    current = None
    stderr.close()
    shutil.rmtree(profile, ignore_errors=True)
    return result


def summary(values):
    values = [v for v in values if v is not None]
    if not values:
        return "did not load"
    return "%.0f ms (min %.0f, max %.0f, n=%d)" % (statistics.median(values), min(values), max(values), len(values))


first = [one_run("first", "small", keep_filters=(i == 0)) for i in range(3)]
print("compile time of the lists at a first start:", summary([r and r.get("compile") for r in first]))

variants = ["on", "off"]
have_epiphany = shutil.which("epiphany-browser") is not None
for v in variants:
    one_run(v, "small")  # warm the file cache
startup = {v: [] for v in variants}
page = {v: [] for v in variants + ["epiphany"]}
ads = {v: [] for v in variants + ["epiphany"]}
for i in range(runs):
    order = variants if i % 2 == 0 else variants[::-1]
    for v in order:
        r = one_run(v, "small")
        startup[v].append(r and r["startup"])
    for v in [] if only == "startup" else order + (["epiphany"] if have_epiphany else []):
        r = one_run(v, "news")
        page[v].append(r and r["page"])
        ads[v].append(r and r["ads"])
        if v == "epiphany" and r is None:
            # Its filters come from the network only: offline it loads none,
            # and it did not show the page within the time allowed.
            have_epiphany = False

print("start-up to a small page's load event, blocking on:", summary(startup["on"]))
print("start-up to a small page's load event, blocking off:", summary(startup["off"]))
for v, name in (("on", "Tarnwick, blocking on"), ("off", "Tarnwick, blocking off"),
                ("epiphany", "GNOME Web, its blocking on")):
    if v == "epiphany" and not shutil.which("epiphany-browser"):
        print("GNOME Web: epiphany-browser is not installed")
        continue
    if only == "startup":
        continue
    reached = [a for a in ads[v] if a is not None]
    print("ad-heavy page, navigation to load event, %s: %s; ad requests that reached the server: %s"
          % (name, summary(page[v]), statistics.median(reached) if reached else "-"))
if compiled_filters:
    shutil.rmtree(compiled_filters, ignore_errors=True)
