#!/usr/bin/env python3
"""Start-up cost: process start to the home page loaded.

Serves a home page on 127.0.0.1 whose load event requests /loaded, then
starts each program N times and times the span from its start to that
request. Compares Tarnwick with a bare gtkmm window holding one WebKitWebView.

    xvfb-run -a python3 bench/startup/startup.py build [runs]
"""
import http.server, os, statistics, subprocess, sys, tempfile, threading, time

build = sys.argv[1] if len(sys.argv) > 1 else "build"
runs = int(sys.argv[2]) if len(sys.argv) > 2 else 11
loaded = threading.Event()

PAGE = (b"<!DOCTYPE html><html><head><title>Home</title></head><body><h1>Home</h1>"
        b"<script>addEventListener('load', () => fetch('/loaded'));</script></body></html>")

class Handler(http.server.BaseHTTPRequestHandler):
    disable_nagle_algorithm = True
    def log_message(self, *args):
        pass
    def do_GET(self):
        if self.path == "/loaded":
            loaded.set()
        body = PAGE if self.path == "/" else b""
        self.send_response(200)
        self.send_header("Content-Type", "text/html")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
threading.Thread(target=server.serve_forever, daemon=True).start()
home = "http://127.0.0.1:%d/" % server.server_address[1]

app_dir = tempfile.mkdtemp(prefix="tarnwick-bench-")
os.makedirs(os.path.join(app_dir, "HomePage"))
with open(os.path.join(app_dir, "HomePage", "HomePage.ini"), "wb") as f:
    f.write(b"[DefaultPage]\r\nHomePage=" + home.encode() + b"\r\n")

def measure(argv, env):
    loaded.clear()
    start = time.monotonic()
    proc = subprocess.Popen(argv, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    ok = loaded.wait(30)
    elapsed = time.monotonic() - start
    proc.terminate()
    proc.wait()
    return elapsed if ok else None

programs = {
    "bare gtkmm + WebKitWebView": ([os.path.join(build, "bench", "bare_webview"), home], dict(os.environ)),
    "tarnwick": ([os.path.join(build, "app", "tarnwick")], dict(os.environ, TARNWICK_APP_DIR=app_dir)),
}
for name, (argv, env) in programs.items():
    measure(argv, env)  # warm the file cache
    times = [t for t in (measure(argv, env) for _ in range(runs)) if t is not None]
    print("%-28s median %4.0f ms  min %4.0f ms  (%d runs)" %
          (name, 1000 * statistics.median(times), 1000 * min(times), len(times)))
server.shutdown()
