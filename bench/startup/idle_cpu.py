#!/usr/bin/env python3
"""Idle cost: CPU time Tarnwick and its engine processes use while nothing
happens, after the home page (a local page) has loaded.

    xvfb-run -a python3 bench/startup/idle_cpu.py build [seconds]
"""
import http.server, os, subprocess, sys, tempfile, threading, time

build = sys.argv[1] if len(sys.argv) > 1 else "build"
seconds = float(sys.argv[2]) if len(sys.argv) > 2 else 10
PAGE = b"<!DOCTYPE html><html><head><title>Idle</title></head><body><h1>Nothing moves here</h1></body></html>"

class Handler(http.server.BaseHTTPRequestHandler):
    def log_message(self, *args):
        pass
    def do_GET(self):
        self.send_response(200)
        self.send_header("Content-Type", "text/html")
        self.send_header("Content-Length", str(len(PAGE)))
        self.end_headers()
        self.wfile.write(PAGE)

server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
threading.Thread(target=server.serve_forever, daemon=True).start()
app_dir = tempfile.mkdtemp(prefix="tarnwick-idle-")
os.makedirs(os.path.join(app_dir, "HomePage"))
with open(os.path.join(app_dir, "HomePage", "HomePage.ini"), "w") as f:
    f.write("[DefaultPage]\r\nHomePage=http://127.0.0.1:%d/\r\n" % server.server_address[1])

def family(root):
    """The process and all its descendants."""
    parents = {}
    for pid in filter(str.isdigit, os.listdir("/proc")):
        try:
            with open("/proc/%s/stat" % pid) as f:
                parents[int(pid)] = int(f.read().rsplit(")", 1)[1].split()[1])
        except OSError:
            pass
    found, todo = set(), [root]
    while todo:
        p = todo.pop()
        found.add(p)
        todo.extend(c for c, pp in parents.items() if pp == p and c not in found)
    return found

def cpu_ticks(pids):
    total = 0
    for pid in pids:
        try:
            with open("/proc/%d/stat" % pid) as f:
                fields = f.read().rsplit(")", 1)[1].split()
            total += int(fields[11]) + int(fields[12])  # utime + stime
        except OSError:
            pass
    return total

proc = subprocess.Popen([os.path.join(build, "app", "tarnwick")], env=dict(os.environ, TARNWICK_APP_DIR=app_dir),
                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
time.sleep(4)  # start-up and the page load settle
pids = family(proc.pid)
before = cpu_ticks(pids)
time.sleep(seconds)
used = (cpu_ticks(pids) - before) / os.sysconf("SC_CLK_TCK")
proc.terminate()
proc.wait()
server.shutdown()
print("idle for %.0f s: %.3f s of CPU in %d processes (%.2f%% of one core)" %
      (seconds, used, len(pids), 100 * used / seconds))
