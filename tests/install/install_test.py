#!/usr/bin/env python3
"""Tarnwick as a user installs it: the install tree, the installed program's
user folder, the Debian package, and a clean that keeps the user's files.

Run as `install_test.py <source dir> <build dir> <test name>`; every test
works in a temporary folder of its own and reaches nothing beyond 127.0.0.1.
"""
import http.server
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import threading
import time
import unittest

SOURCE = BUILD = ""
APP_ID = "org.tarnwick.Tarnwick"
ICON_SIZES = (16, 32, 48, 64, 128)


def run(*args, **kwargs):
    return subprocess.run(args, check=True, capture_output=True, text=True, **kwargs)


def wait_for(condition, what, seconds=30):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        value = condition()
        if value:
            return value
        time.sleep(0.05)
    raise AssertionError(f"timed out waiting for {what}")


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    assert head[:8] == b"\x89PNG\r\n\x1a\n", f"{path} is not a PNG"
    return struct.unpack(">II", head[16:24])


def tree(root):
    """Every file below root with its size and modification time."""
    out = {}
    for folder, _, files in os.walk(root):
        for name in files:
            path = os.path.join(folder, name)
            st = os.lstat(path)
            out[os.path.relpath(path, root)] = (st.st_size, st.st_mtime_ns)
    return out


class Page(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        body = b"<html><head><title>Local home</title></head><body>home</body></html>"
        self.send_response(200)
        self.send_header("Content-Type", "text/html")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def log_message(self, *args):
        pass


class InstallTest(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.mkdtemp(prefix="tarnwick-install-")
        self.addCleanup(shutil.rmtree, self.tmp, ignore_errors=True)

    def install(self):
        prefix = os.path.join(self.tmp, "prefix")
        run("cmake", "--install", BUILD, "--prefix", prefix)
        return prefix

    def check_installed_files(self, prefix):
        share = os.path.join(prefix, "share")
        program = os.path.join(prefix, "bin", "tarnwick")
        self.assertTrue(os.access(program, os.X_OK), program)
        for relative in ("Help.chm", "Credits/credits.ini", "HomePage/HomePage.ini"):
            self.assertTrue(os.path.isfile(os.path.join(share, "tarnwick", relative)), relative)
        # The filter lists' rules: read-only, each with its origin and licence.
        for name in ("easylist", "easyprivacy"):
            for suffix in (".json", "-hiding.json", ".stamp", ".copyright"):
                path = os.path.join(share, "tarnwick", "FilterLists", name + suffix)
                self.assertTrue(os.path.isfile(path), path)
                self.assertEqual(os.stat(path).st_mode & 0o222, 0, path)
            with open(os.path.join(share, "tarnwick", "FilterLists", name + ".copyright")) as f:
                self.assertIn("GPL-3+ or CC-BY-SA-3.0+", f.read())
        with open(os.path.join(share, "doc", "tarnwick", "copyright")) as f:
            copyright_text = f.read()
        self.assertIn("Files: usr/share/tarnwick/FilterLists/easylist*", copyright_text)
        run("gzip", "-t", os.path.join(share, "doc", "tarnwick", "changelog.gz"))
        for size in ICON_SIZES:
            icon = os.path.join(share, f"icons/hicolor/{size}x{size}/apps/{APP_ID}.png")
            self.assertEqual(png_size(icon), (size, size), icon)
        with open(os.path.join(share, f"icons/hicolor/scalable/apps/{APP_ID}.svg")) as f:
            self.assertIn("<svg", f.read())

        desktop = os.path.join(share, "applications", f"{APP_ID}.desktop")
        run("desktop-file-validate", desktop)
        # The keys of each group: "[Desktop Entry]" and the actions after it.
        groups, group = {}, None
        with open(desktop) as f:
            for line in f:
                line = line.strip()
                if line.startswith("[") and line.endswith("]"):
                    group = groups.setdefault(line[1:-1], {})
                elif "=" in line and group is not None:
                    key, value = line.split("=", 1)
                    group[key] = value
        entry = groups["Desktop Entry"]
        self.assertEqual(entry["Actions"], "new-private-window;")
        private = groups["Desktop Action new-private-window"]
        self.assertEqual(private["Name"], "New Private Window")
        self.assertEqual(private["Exec"], "tarnwick --private")
        self.assertEqual(entry["Name"], "Tarnwick")
        self.assertEqual(entry["GenericName"], "Web Browser")
        # It can be the desktop's browser: links and pages other programs open
        # reach it as its first argument.
        self.assertEqual(entry["Exec"], "tarnwick %u")
        self.assertEqual(entry["Icon"], APP_ID)
        self.assertEqual(entry["Categories"], "Network;WebBrowser;")
        self.assertEqual(entry["MimeType"], "x-scheme-handler/http;x-scheme-handler/https;text/html;")

        metainfo = os.path.join(share, "metainfo", f"{APP_ID}.metainfo.xml")
        run("appstreamcli", "validate", "--no-net", metainfo)
        with open(metainfo) as f:
            text = f.read()
        self.assertIn("<screenshot", text)
        self.assertIn(f"<launchable type=\"desktop-id\">{APP_ID}.desktop</launchable>", text)

    def test_InstallTreeHoldsTheProgramItsFilesAndTheDesktopEntry(self):
        self.check_installed_files(self.install())

    def test_InstalledProgramKeepsFavoritesInTheUsersDataFolder(self):
        prefix = self.install()
        server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Page)
        threading.Thread(target=server.serve_forever, daemon=True).start()
        self.addCleanup(server.shutdown)
        home_page = f"http://127.0.0.1:{server.server_port}/"

        home = os.path.join(self.tmp, "home")
        data = os.path.join(self.tmp, "data")
        user = os.path.join(data, "tarnwick")
        os.makedirs(os.path.join(user, "HomePage"))
        with open(os.path.join(user, "HomePage", "HomePage.ini"), "w", newline="") as f:
            f.write(f"[DefaultPage]\r\nHomePage={home_page}\r\n")
        env = {k: v for k, v in os.environ.items() if k != "TARNWICK_APP_DIR"}
        env.update(HOME=home, XDG_DATA_HOME=data, XDG_CACHE_HOME=os.path.join(self.tmp, "cache"),
                   XDG_CONFIG_HOME=os.path.join(self.tmp, "config"))
        before = tree(prefix)

        program = subprocess.Popen([os.path.join(prefix, "bin", "tarnwick")], env=env,
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.addCleanup(program.wait)
        self.addCleanup(program.kill)

        def main_window():
            found = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(program.pid),
                                    "--name", "Local home"], capture_output=True, text=True)
            return found.stdout.split()[0] if found.stdout.split() else None

        window = wait_for(main_window, "the main window showing the home page", 60)
        # The favorites file was laid out empty in the user's folder on the first run.
        favorites = os.path.join(user, "Favorites", "Favorites.ini")
        self.assertTrue(os.path.isfile(favorites))

        # The address in the box as the user types it (the box may still be
        # waiting for the page's title), then Favorites > Add to Favorites by
        # keyboard, and Yes. Up from the menu's title wraps to its last item
        # whether or not the first is highlighted.
        run("xdotool", "windowfocus", "--sync", window)
        run("xdotool", "key", "ctrl+l")
        run("xdotool", "type", "--delay", "20", home_page)
        run("xdotool", "key", "--delay", "100", "F10", "Right", "Up", "Up", "Up", "Up", "Up", "Return")

        def question():
            found = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(program.pid),
                                    "--name", "Information"], capture_output=True, text=True)
            return found.stdout.split()[0] if found.stdout.split() else None

        dialog = wait_for(question, "the question whether to add the page")
        run("xdotool", "windowfocus", "--sync", dialog)
        run("xdotool", "key", "alt+y")

        def stored():
            with open(favorites, "rb") as f:
                return f.read()

        # One entry, the page's address (a navigation completing while the
        # keys arrive may have put the page's address beside the typed one).
        entry = wait_for(stored, "the favorite to be stored")
        self.assertEqual(entry.count(b"\r\n"), 1, entry)
        self.assertIn(home_page.encode(), entry)
        self.assertEqual(tree(prefix), before, "the installed program wrote beside itself")

    def test_DebianPackageInstallsTheSameTree(self):
        out = os.path.join(self.tmp, "package")
        run("cpack", "-G", "DEB", "-B", out, cwd=BUILD)
        debs = [name for name in os.listdir(out) if name.endswith(".deb")]
        self.assertEqual(len(debs), 1, debs)
        deb = os.path.join(out, debs[0])
        fields = {name: run("dpkg-deb", "-f", deb, name).stdout.strip()
                  for name in ("Package", "Version", "Architecture", "Depends", "Recommends")}
        self.assertEqual(debs[0],
                         f"{fields['Package']}_{fields['Version']}_{fields['Architecture']}.deb")
        self.assertEqual(fields["Package"], "tarnwick")
        self.assertIn("libwebkit2gtk-4.1", fields["Depends"])  # read off the shared libraries
        self.assertIn("hunspell-en-us | hunspell-dictionary", fields["Recommends"])  # spell checking
        root = os.path.join(self.tmp, "root")
        run("dpkg", "-x", deb, root)
        self.check_installed_files(os.path.join(root, "usr"))

    def test_CleanKeepsTheUsersFilesAndARebuildLeavesThem(self):
        build = os.path.join(self.tmp, "build")
        app = os.path.join(build, "app")
        saved = {
            "Favorites/Favorites.ini": b'"http://127.0.0.1/kept"\r\n',
            "HomePage/HomePage.ini": b"[DefaultPage]\r\nHomePage=http://127.0.0.1/mine\r\n",
            "Engine/cookies.sqlite": b"cookie jar",
            "History/history.sqlite": b"visits",
        }
        built = ("tarnwick", "Help.chm", "Credits/credits.ini")
        for relative, content in saved.items():
            os.makedirs(os.path.dirname(os.path.join(app, relative)), exist_ok=True)
            with open(os.path.join(app, relative), "wb") as f:
                f.write(content)
        for relative in built + ("../CMakeCache.txt", "../src/libtarnwick_core.a"):
            path = os.path.normpath(os.path.join(app, relative))
            os.makedirs(os.path.dirname(path), exist_ok=True)
            open(path, "wb").close()

        run("make", "-C", SOURCE, "clean", f"BUILD={build}")
        self.assertEqual(sorted(tree(build)), sorted(os.path.join("app", r) for r in saved))

        run("cmake", "-S", SOURCE, "-B", build, "-DCMAKE_BUILD_TYPE=RelWithDebInfo")
        run("cmake", "--build", build, "--target", "app_folder", "-j", str(os.cpu_count()))
        for relative, content in saved.items():
            with open(os.path.join(app, relative), "rb") as f:
                self.assertEqual(f.read(), content, relative)
        self.assertTrue(os.path.isfile(os.path.join(app, "Help.chm")))

    def test_CleanOfABuildWithoutUserFilesRemovesIt(self):
        build = os.path.join(self.tmp, "build")
        os.makedirs(os.path.join(build, "app", "Credits"))
        open(os.path.join(build, "app", "Credits", "credits.ini"), "w").close()
        run("make", "-C", SOURCE, "clean", f"BUILD={build}")
        self.assertFalse(os.path.exists(build))


if __name__ == "__main__":
    SOURCE, BUILD, name = sys.argv[1], sys.argv[2], sys.argv[3]
    result = unittest.TextTestRunner(verbosity=2).run(InstallTest(name))
    sys.exit(0 if result.wasSuccessful() else 1)
