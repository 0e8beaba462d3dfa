"""What the benchmarks that start a program share: a session bus of the run's
own, and the processes a program started."""
import os
import subprocess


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
