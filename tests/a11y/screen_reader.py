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
                   GSETTINGS_BACKEND="memory", NO_AT_BRIDGE="0", GTK_A11Y="atspi",
                   GIO_USE_VFS="local", GTK_USE_PORTAL="0")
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
