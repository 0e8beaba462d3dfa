"""The program as a screen reader meets it: a display, a window manager and
an accessibility bus of the test's own, the real program started on them, and
its tree read through AT-SPI.

The accessibility bus is started here, whatever session bus the test run
gives (or none): the program and the reader find it through
AT_SPI_BUS_ADDRESS, which both the toolkit's bridge and the reader's library
look at first.
"""
import os
import shutil
import subprocess
import tempfile
import time

# The Debian interpreter's libraries; the reader's library reads the bus's
# address from the environment when it is first used.
import gi  # noqa: E402

gi.require_version("Atspi", "2.0")


def wait_for(condition, timeout=20.0, what="a condition"):
    """Runs `condition` until it gives something true, for at most `timeout`
    seconds, and returns it; fails the test past the deadline."""
    deadline = time.monotonic() + timeout
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() > deadline:
            raise AssertionError(f"timed out waiting for {what}")
        time.sleep(0.05)


def _start_with_fd(command, env, parse):
    """Starts a program that prints one line on the descriptor named FD in its
    command when ready (an X display's number, a bus's address) and returns
    (process, parsed line)."""
    read, write = os.pipe()
    command = [part.replace("FD", str(write)) for part in command]
    process = subprocess.Popen(command, env=env, pass_fds=(write,), stdin=subprocess.DEVNULL,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write)
    with os.fdopen(read) as pipe:
        line = pipe.readline().strip()
    if not line:
        process.kill()
        raise RuntimeError(f"{command[0]} did not start")
    return process, parse(line)


_SESSION_CONF = """<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir={dir}</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
"""


class Desktop:
    """A virtual display with openbox, a session bus without services, an
    accessibility bus with its registry, and folders of its own."""

    def __init__(self, gtk_env=None):
        self.dir = tempfile.mkdtemp(prefix="tarnwick-a11y-")
        self.processes = []
        env = {k: v for k, v in os.environ.items()
               if not k.startswith(("DBUS_", "AT_SPI", "XDG_", "GTK_", "GDK_", "DISPLAY", "WAYLAND"))}
        for name in ("home", "config", "data", "cache", "runtime"):
            os.makedirs(os.path.join(self.dir, name), mode=0o700)
        env.update(HOME=os.path.join(self.dir, "home"),
                   XDG_CONFIG_HOME=os.path.join(self.dir, "config"),
                   XDG_DATA_HOME=os.path.join(self.dir, "data"),
                   XDG_CACHE_HOME=os.path.join(self.dir, "cache"),
                   XDG_RUNTIME_DIR=os.path.join(self.dir, "runtime"),
                   GSETTINGS_BACKEND="memory", GTK_A11Y="atspi",
                   GIO_USE_VFS="local", GTK_USE_PORTAL="0")
        # As on a desktop, nothing says whether to start the accessibility
        # bridge: the program starts it itself.
        env.pop("NO_AT_BRIDGE", None)
        try:
            xvfb, number = _start_with_fd(
                ["Xvfb", "-displayfd", "FD", "-screen", "0", "1600x1200x24", "-noreset", "-nolisten", "tcp"],
                env, int)
            self.processes.append(xvfb)
            env["DISPLAY"] = f":{number}"
            conf = os.path.join(self.dir, "session.conf")
            with open(conf, "w") as f:
                f.write(_SESSION_CONF.format(dir=self.dir))
            bus, address = _start_with_fd(
                ["dbus-daemon", f"--config-file={conf}", "--nofork", "--print-address=FD"], env, str)
            self.processes.append(bus)
            env["DBUS_SESSION_BUS_ADDRESS"] = address
            a11y, a11y_address = _start_with_fd(
                ["dbus-daemon", "--config-file=/usr/share/defaults/at-spi2/accessibility.conf",
                 "--nofork", "--print-address=FD"], env, str)
            self.processes.append(a11y)
            env["AT_SPI_BUS_ADDRESS"] = a11y_address
            self.processes.append(subprocess.Popen(["openbox", "--sm-disable"], env=env,
                                                   stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                                   stderr=subprocess.DEVNULL))
            registry = subprocess.Popen(["/usr/libexec/at-spi2-registryd"], env=env, stdin=subprocess.DEVNULL,
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            self.processes.append(registry)
        except BaseException:
            self.close()
            raise
        env.update(gtk_env or {})
        self.env = env
        # This process reads the tree from the same bus.
        for key in ("AT_SPI_BUS_ADDRESS", "DBUS_SESSION_BUS_ADDRESS", "DISPLAY"):
            os.environ[key] = env[key]

    def close(self):
        for process in reversed(self.processes):
            if process.poll() is None:
                process.terminate()
                try:
                    process.wait(timeout=10)
                except subprocess.TimeoutExpired:
                    process.kill()
                    process.wait()
        self.processes = []
        shutil.rmtree(self.dir, ignore_errors=True)


class LocalSite:
    """Pages on 127.0.0.1 for the program to show: "/" titled "Home of the
    test", and any other path a page titled by its path."""

    def __init__(self):
        import http.server
        import threading

        class Handler(http.server.BaseHTTPRequestHandler):
            disable_nagle_algorithm = True

            def do_GET(self):
                title = "Home of the test" if self.path == "/" else self.path.rsplit("/", 1)[-1]
                body = (f"<!DOCTYPE html><html><head><title>{title}</title></head><body>"
                        f"<h1>{title}</h1><p>Some text.</p><a href='/linked.html'>a link</a>"
                        f"<script>addEventListener('keydown', e => {{ if (e.key == 'x' && !e.altKey && !e.ctrlKey) location.href = '/key-x'; }});"
                        f"</script></body></html>").encode()
                self.send_response(200)
                self.send_header("Content-Type", "text/html; charset=utf-8")
                self.send_header("Content-Length", str(len(body)))
                self.end_headers()
                self.wfile.write(body)

            def log_message(self, *args):
                pass

        self.server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
        self.url = f"http://127.0.0.1:{self.server.server_address[1]}/"
        self.thread = threading.Thread(target=self.server.serve_forever, daemon=True)
        self.thread.start()

    def close(self):
        self.server.shutdown()
        self.server.server_close()


class Program:
    """The real program on a desktop, in an application folder of its own,
    and its tree as a screen reader reads it."""

    def __init__(self, desktop, exe, app_files, home_page, favorites=(), arguments=()):
        import pyatspi
        self.pyatspi = pyatspi
        self.desktop = desktop
        self.folder = tempfile.mkdtemp(prefix="app-", dir=desktop.dir)
        shutil.copytree(os.path.join(app_files, "Credits"), os.path.join(self.folder, "Credits"))
        os.makedirs(os.path.join(self.folder, "HomePage"))
        with open(os.path.join(self.folder, "HomePage", "HomePage.ini"), "w", newline="") as f:
            f.write(f"[DefaultPage]\r\nHomePage={home_page}\r\n")
        os.makedirs(os.path.join(self.folder, "Favorites"))
        with open(os.path.join(self.folder, "Favorites", "Favorites.ini"), "w", newline="") as f:
            f.write("".join(f'"{address}"\r\n' for address in favorites))
        env = dict(desktop.env, TARNWICK_APP_DIR=self.folder)
        self.process = subprocess.Popen([exe, *arguments], env=env, stdin=subprocess.DEVNULL)
        self.app = wait_for(self._find_app, 30, "the program on the accessibility bus")
        self.main = wait_for(lambda: self.window(lambda w: w.name.startswith("Tarnwick")), 30, "the main window")

    def _find_app(self):
        for app in self.pyatspi.Registry.getDesktop(0):
            try:
                if app is not None and app.get_process_id() == self.process.pid:
                    return app
            except Exception:
                continue
        return None

    def windows(self):
        return [w for w in self.app if w is not None]

    def window(self, which):
        for w in self.windows():
            try:
                if which(w) and self.showing(w):
                    return w
            except Exception:
                continue
        return None

    def window_named(self, name, timeout=20.0):
        return wait_for(lambda: self.window(lambda w: w.name == name), timeout, f"the window {name!r}")

    def showing(self, obj):
        return obj.getState().contains(self.pyatspi.STATE_SHOWING)

    def walk(self, obj, showing_only=True):
        """Every object below `obj` (not itself), depth first; below an object
        that is not showing only with showing_only False."""
        for child in obj:
            if child is None:
                continue
            if showing_only and not self.showing(child):
                continue
            yield child
            # A list's rows are read through its table interface.
            if child.getRole() != self.pyatspi.ROLE_TABLE_CELL:
                yield from self.walk(child, showing_only)

    def focused(self, window):
        for obj in self.walk(window):
            if obj.getState().contains(self.pyatspi.STATE_FOCUSED):
                return obj
        return None

    def extents(self, obj):
        e = obj.queryComponent().getExtents(self.pyatspi.DESKTOP_COORDS)
        return e.x, e.y, e.width, e.height

    def menu(self, *keys):
        """Chooses a menu item of the main window from the keyboard: Alt and a
        menu's letter, then the item's letter."""
        self.focus_main()
        self.keys(*keys)

    def focus_main(self):
        """The main window has the keys, as after a click on its title."""
        self.activate(self.main, "^Tarnwick Web Browser")

    def activate(self, window, title_pattern):
        """Gives `window` the keys as the window manager does for a click on
        it or Alt+Tab to it."""
        def active():
            if window.getState().contains(self.pyatspi.STATE_ACTIVE):
                return True
            subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(self.process.pid),
                            "--name", title_pattern, "windowactivate"], env=self.desktop.env,
                           check=False, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            return False
        wait_for(active, 20, f"{title_pattern} active")

    def keys(self, *keys):
        """Presses keys as the keyboard does (xdotool's names, "ctrl+w")."""
        subprocess.run(["xdotool", "key", "--clearmodifiers", *keys], env=self.desktop.env, check=True)

    def screenshot(self, path):
        subprocess.run(["import", "-window", "root", path], env=self.desktop.env, check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def luminance(self, x, y):
        """How light the screen is at (x, y), from 0 (black) to 1 (white)."""
        out = subprocess.run(["import", "-window", "root", "-crop", f"1x1+{x}+{y}", "-depth", "8", "txt:-"],
                             env=self.desktop.env, check=True, capture_output=True, text=True).stdout
        import re
        r, g, b = (int(v) for v in re.search(r"\((\d+),(\d+),(\d+)", out.splitlines()[-1]).groups())
        return (0.2126 * r + 0.7152 * g + 0.0722 * b) / 255

    def close(self):
        if self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(timeout=15)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
