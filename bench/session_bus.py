"""What the benchmarks that start a program share: a session bus of the run's
own, the processes a program started, a server on 127.0.0.1, and a run of
Tarnwick (or another build of it, or the bare view) on a fresh profile."""
import http.server
import os
import shutil
import subprocess
import tempfile
import threading
import time


def family(root):
    """The process and all its descendants."""
    parents = {}
    for pid in filter(str.isdigit, os.listdir("/proc")):
        try:
            with open("/proc/%s/stat" % pid) as f:
                parents[int(pid)] = int(f.read().rsplit(")", 1)[1].split()[1])
        except (OSError, IndexError, ValueError):
            pass
    found, todo = set(), [root]
    while todo:
        p = todo.pop()
        found.add(p)
        todo.extend(c for c, pp in parents.items() if pp == p and c not in found)
    return found


def private_bus(profile):
    """A session bus of the run's own, with a runtime folder in `profile`:
    (daemon, address, runtime folder). It launches the desktop services
    installed, as a desktop's bus does."""
    runtime = os.path.join(profile, "runtime")
    os.makedirs(runtime, mode=0o700)
    daemon = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--print-address=1"],
                              stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True,
                              env=dict(os.environ, XDG_RUNTIME_DIR=runtime))
    return daemon, daemon.stdout.readline().strip(), runtime


def end_bus(daemon, runtime):
    """Ends the bus and the services it started (the document portal mounts a
    file system in the run's runtime folder)."""
    services = family(daemon.pid) - {daemon.pid}
    daemon.terminate()
    daemon.wait()
    for pid in services:
        try:
            os.kill(pid, 15)
        except OSError:
            pass
    subprocess.run(["fusermount3", "-u", "-z", os.path.join(runtime, "doc")],
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def serve(answer):
    """Serves GET requests on 127.0.0.1 from threads of their own;
    answer(path, query, now) gives (body, content type) (now is the time the
    request arrived, monotonic clock). Returns (server, base address)."""
    class Handler(http.server.BaseHTTPRequestHandler):
        disable_nagle_algorithm = True

        def log_message(self, *args):
            pass

        def do_GET(self):
            now = time.monotonic()
            path, _, query = self.path.partition("?")
            body, kind = answer(path, query, now)
            self.send_response(200)
            self.send_header("Content-Type", kind)
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body)

    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server, "http://127.0.0.1:%d" % server.server_address[1]


class Programs:
    """Where the programs of one build are; TARNWICK_BASELINE, when set,
    names another build's tarnwick, which then takes the bare view's place."""
    def __init__(self, build):
        self.tarnwick = os.path.join(build, "app", "tarnwick")
        self.bare = os.path.join(build, "bench", "bare_webview")
        self.baseline = os.environ.get("TARNWICK_BASELINE")
        self.app_template = os.path.join(build, "app")
        self.names = {"bare": "Tarnwick " + self.baseline if self.baseline else "bare gtkmm + WebKitWebView",
                      "tarnwick": "Tarnwick"}


class Session:
    """One run's fresh profile (HOME and the XDG folders in a new temporary
    folder) and session bus of its own (a dbus-daemon started now, which
    launches whatever desktop services are installed, as a desktop's bus
    does)."""
    def __init__(self):
        self.profile = tempfile.mkdtemp(prefix="tarnwick-bench-")
        self.daemon, self.bus, self.runtime = private_bus(self.profile)
        self.proc = None
        self.stderr = None

    def launch(self, programs, program, home, **extra_env):
        """Starts "tarnwick" or "bare" on the home page; returns the time
        just before the process was started (monotonic clock)."""
        p = self.profile
        env = dict(os.environ, HOME=p, DBUS_SESSION_BUS_ADDRESS=self.bus, XDG_RUNTIME_DIR=self.runtime,
                   XDG_CONFIG_HOME=os.path.join(p, "config"), XDG_DATA_HOME=os.path.join(p, "data"),
                   XDG_CACHE_HOME=os.path.join(p, "cache"), **extra_env)
        if program == "tarnwick" or programs.baseline:
            app_dir = os.path.join(p, "app")
            shutil.copytree(programs.app_template, app_dir, ignore=shutil.ignore_patterns("tarnwick", "Engine"))
            os.makedirs(os.path.join(app_dir, "HomePage"), exist_ok=True)
            with open(os.path.join(app_dir, "HomePage", "HomePage.ini"), "wb") as f:
                f.write(b"[DefaultPage]\r\nHomePage=" + home.encode() + b"\r\n")
            exe = programs.tarnwick if program == "tarnwick" else programs.baseline
            argv, env["TARNWICK_APP_DIR"] = [exe], app_dir
        else:
            argv = [programs.bare, home]
        self.stderr = open(os.path.join(p, "stderr"), "w+")
        start = time.monotonic()
        self.proc = subprocess.Popen(argv, env=env, stdout=subprocess.DEVNULL, stderr=self.stderr)
        return start

    def close(self):
        """Ends the program, the bus and the services it started, and removes
        the profile."""
        if self.proc is not None:
            self.proc.terminate()
            try:
                self.proc.wait(10)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()
        end_bus(self.daemon, self.runtime)
        if self.stderr is not None:
            self.stderr.close()
        shutil.rmtree(self.profile, ignore_errors=True)


def stages_of(stderr, start):
    """The start-up stages a program with TARNWICK_STARTUP_TRACE set wrote to
    `stderr` so far: name -> ms after `start` (monotonic clock)."""
    stderr.flush()
    stderr.seek(0)
    found = {}
    for line in stderr:
        parts = line.split()
        if len(parts) == 3 and parts[0] == "tarnwick-stage" and parts[1] not in found:
            found[parts[1]] = (int(parts[2]) / 1e6 - start) * 1000
    return found
