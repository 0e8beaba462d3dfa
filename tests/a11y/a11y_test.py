"""The real program as a screen reader and a keyboard user meet it, read and
driven through AT-SPI on an accessibility bus of the test's own.

Run as: a11y_test.py BUILD_DIR OUTPUT_DIR TEST_NAME. Screenshots of the
themed and scaled runs are left in OUTPUT_DIR for a person to look at.
"""
import time
import os
import sys
import unittest

sys.dont_write_bytecode = True  # nothing written into the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import screen_reader  # noqa: E402
from screen_reader import wait_for  # noqa: E402

BUILD = OUTPUT = None

# Roles that only hold and place other objects: a screen reader passes
# through them, so they need no name of their own. Scroll bars are read by
# their position, and separators are not read at all.
HOLDERS = {"filler", "panel", "scroll pane", "viewport", "layered pane", "menu bar", "tool bar",
           "table column header", "separator", "scroll bar", "redundant object"}

# Each window of the program, how it is opened from the main window's menus,
# and its title.
WINDOWS = [
    (("alt+o", "s"), "Search"),
    (("alt+o", "h"), "Default Home Page:"),
    (("alt+b", "c"), "Tarnwick Credits"),
    (("alt+b", "t"), "About Tarnwick"),
]
VIEW_FAVORITES = ("alt+r", "v")
VIEW_SOURCE = ("alt+o", "v")

# Two favorites told apart only by the end of a long path.
LONG_PATH = "a" * 120


class Suite(unittest.TestCase):
    gtk_env = None  # the desktop's settings for this run

    def setUp(self):
        self.site = screen_reader.LocalSite()
        self.addCleanup(self.site.close)
        self.desk = screen_reader.Desktop(self.gtk_env)
        self.addCleanup(self.desk.close)
        self.favorites = [f"{self.site.url}{LONG_PATH}/first.html", f"{self.site.url}{LONG_PATH}/second.html"]
        self.p = screen_reader.Program(self.desk, os.path.join(BUILD, "app", "tarnwick"),
                                       os.path.join(BUILD, "app"), self.site.url, favorites=self.favorites)
        self.addCleanup(self.p.close)
        self.r = self.p.pyatspi
        wait_for(lambda: self.p.main.name.endswith("Home of the test"), 30, "the home page")

    # ---- helpers ----

    def role(self, obj):
        return obj.getRoleName()

    def open(self, path, title):
        self.p.menu(*path)
        window = self.p.window_named(title)
        # Mapped is not yet placed: the window manager moves the frame to
        # where the window centred itself a moment later.
        wait_for(lambda: self.p.extents(window)[0] >= 0 and self.p.extents(window)[1] >= 0, 10, f"{title} placed")
        return window

    def check_window(self, window):
        """Every showing control has a role and a name; nothing focusable
        lies outside the window."""
        wx, wy, ww, wh = self.p.extents(window)
        problems = []
        for obj in self.p.walk(window):
            role = self.role(obj)
            state = obj.getState()
            where = f"{window.name!r}: {role} {obj.name[:60]!r}"
            if role == "document web":
                continue  # the page is the page's, not the program's
            if role in ("unknown", "invalid"):
                problems.append(f"{where} has no role")
            focusable = state.contains(self.r.STATE_FOCUSABLE)
            if (role not in HOLDERS or focusable) and not obj.name.strip():
                problems.append(f"{where} has no name")
            if focusable:
                x, y, w, h = self.p.extents(obj)
                inside = x >= wx - 1 and y >= wy - 1 and x + w <= wx + ww + 1 and y + h <= wy + wh + 1
                if not inside:
                    problems.append(f"{where} is focusable at {(x, y, w, h)} outside its window {(wx, wy, ww, wh)}")
        return problems

    # What a window cuts off by design: the credits roll through their
    # window over a picture taller than it.
    CUT_BY_DESIGN = {("Tarnwick Credits", "Credits"), ("Tarnwick Credits", "Tarnwick, a small web browser")}

    def cut_off(self, window):
        """The named controls that reach past their window's edges."""
        wx, wy, ww, wh = self.p.extents(window)
        out = []
        for obj in self.p.walk(window):
            if self.role(obj) in HOLDERS or self.role(obj) == "document web" or not obj.name.strip():
                continue
            if (window.name, obj.name) in self.CUT_BY_DESIGN:
                continue
            x, y, w, h = self.p.extents(obj)
            if w <= 0 or h <= 0:
                continue
            if x < wx - 1 or y < wy - 1 or x + w > wx + ww + 1 or y + h > wy + wh + 1:
                out.append(f"{window.name!r}: {self.role(obj)} {obj.name[:40]!r} at {(x, y, w, h)} "
                           f"in {(wx, wy, ww, wh)}")
        return out

    def close_window(self, window, title):
        if title == "Tarnwick Credits":
            close = next(o for o in self.p.walk(window) if self.role(o) == "push button" and o.name == "CLOSE")
            close.queryComponent().grabFocus()
            wait_for(lambda: close.getState().contains(self.r.STATE_FOCUSED), 10, "CLOSE focused")
            self.p.keys("Return")
        elif title == "Search":
            self.p.keys("alt+F4")  # Esc leaves it, words and all; its close box closes it
        else:
            self.p.keys("Escape")
        wait_for(lambda: self.p.window(lambda w: w.name == title) is None, 10, f"{title} closed")


class TreeTest(Suite):
    def test_EveryShowingControlOfEveryWindowHasARoleAndANameAndLiesInItsWindow(self):
        problems = self.check_window(self.p.main)
        self.p.menu(*VIEW_FAVORITES)
        wait_for(lambda: any(self.role(o) == "table cell" for o in self.p.walk(self.p.main)), 10, "the list")
        problems += self.check_window(self.p.main)
        for path, title in WINDOWS:
            window = self.open(path, title)
            problems += self.check_window(window)
            self.close_window(window, title)
        self.p.menu(*VIEW_SOURCE)
        source = self.p.window_named(self.site.url)
        problems += self.check_window(source)
        self.assertEqual(problems, [])

    def test_WhatAScreenReaderHearsOfTheControlsThatOnceSaidTooLittle(self):
        # The favorites are read by their whole address, however short the
        # text drawn.
        self.p.menu(*VIEW_FAVORITES)
        rows = wait_for(lambda: [o.name for o in self.p.walk(self.p.main) if self.role(o) == "table cell"],
                        10, "the favorites")
        self.assertEqual(rows, self.favorites)

        # The status line: a status bar named by its text, a polite live
        # region; the progress bar too.
        status = next(o for o in self.p.walk(self.p.main, showing_only=False) if self.role(o) == "status bar")
        attributes = dict(a.split(":", 1) for a in status.getAttributes())
        self.assertEqual(attributes.get("live"), "polite")
        text = status.queryText()
        self.assertEqual(status.name, text.getText(0, -1) or "Status")
        progress = next(o for o in self.p.walk(self.p.main, showing_only=False) if self.role(o) == "progress bar")
        self.assertEqual(dict(a.split(":", 1) for a in progress.getAttributes()).get("live"), "polite")
        self.assertEqual(progress.name, "Progress")

        # The about window: its pictures of words are named, its tiles are
        # not there, its hot spots are links that send mail.
        about = self.open(WINDOWS[3][0], "About Tarnwick")
        seen = [(self.role(o), o.name) for o in self.p.walk(about) if self.role(o) not in HOLDERS]
        links = sorted(name for role, name in seen if role == "link")
        self.assertEqual(links, ["Send mail to author@tarnwick.example", "Send mail to help@tarnwick.example"])
        images = [name for role, name in seen if role in ("image", "icon")]
        self.assertEqual(len(images), 3, seen)
        self.assertTrue(all(images), seen)
        self.assertEqual(self.cut_off(about), [])
        self.close_window(about, "About Tarnwick")

        # The credits window: CLOSE is a button, and it is the only thing
        # that takes the focus.
        credits = self.open(WINDOWS[2][0], "Tarnwick Credits")
        focusable = [(self.role(o), o.name) for o in self.p.walk(credits)
                     if o.getState().contains(self.r.STATE_FOCUSABLE)]
        self.assertEqual(focusable, [("push button", "CLOSE")])


class KeyboardTest(Suite):
    def tab_walk(self, window, steps=40, page=False):
        """The controls Tab visits from where the focus is, in order, until it
        comes round again. With `page`, a stop where nothing of the program's
        own is focused is the page, whose insides the engine reports."""
        visited = []
        for _ in range(steps):
            self.p.keys("Tab")
            try:
                focus = wait_for(lambda: self.p.focused(window), 3 if page else 10, "a focused control")
                key = (self.role(focus), focus.name, self.p.extents(focus))
            except AssertionError:
                if not page:
                    raise
                key = ("page", "page", None)
            if visited and key == visited[0]:
                break
            visited.append(key)
        return visited

    def test_TheCreditsWindowClosesFromTheKeyboardButNotWithEsc(self):
        credits = self.open(WINDOWS[2][0], "Tarnwick Credits")
        self.p.keys("Tab")
        close = wait_for(lambda: self.p.focused(credits), 10, "the focus in the credits")
        self.assertEqual((self.role(close), close.name), ("push button", "CLOSE"))
        self.p.keys("Escape")
        self.p.keys("Tab")  # a key handled after Esc: Esc had its turn
        wait_for(lambda: self.p.focused(credits), 10, "the focus still in the credits")
        self.assertIsNotNone(self.p.window(lambda w: w.name == "Tarnwick Credits"))
        for key in ("Return", "space"):
            self.p.keys(key)
            wait_for(lambda: self.p.window(lambda w: w.name == "Tarnwick Credits") is None, 10, f"closed by {key}")
            if key == "Return":
                credits = self.open(WINDOWS[2][0], "Tarnwick Credits")
                self.p.keys("Tab")
                wait_for(lambda: self.p.focused(credits), 10, "CLOSE focused again")

    def test_TheSourceViewerClosesWithEscAndCtrlW(self):
        for key in ("Escape", "ctrl+w"):
            self.p.menu(*VIEW_SOURCE)
            source = self.p.window_named(self.site.url)
            wait_for(lambda: self.p.focused(source), 10, "the source viewer focused")
            self.p.keys(key)
            wait_for(lambda: self.p.window(lambda w: w.name == self.site.url) is None, 10, f"closed by {key}")

    def test_ViewFavoritesGivesTheKeysToTheListAndClosingGivesThemToThePage(self):
        self.p.menu(*VIEW_FAVORITES)
        focus = wait_for(lambda: self.p.focused(self.p.main), 10, "a focused control")
        self.assertIn(self.role(focus), ("table", "table cell"))
        if self.role(focus) == "table cell":
            self.assertEqual(focus.name, self.favorites[0])
        # The first Down chooses the entry under the cursor, the first; the
        # second goes on to the next, which Enter opens; the panel closes.
        self.p.keys("Down", "Down", "Return")
        wait_for(lambda: self.p.main.name.endswith("second.html"), 20, "the second favorite")
        # The page has the keys: its script opens a page named by the key.
        # The page may still be setting up when the first key comes, so the
        # key is pressed again while nothing has happened.
        pressed = [0.0]

        def key_reached_the_page():
            if self.p.main.name.endswith("key-x"):
                return True
            if time.monotonic() - pressed[0] > 2:
                self.p.keys("x")
                pressed[0] = time.monotonic()
            return False

        wait_for(key_reached_the_page, 20, "the key in the page")

    def test_TabReachesEveryControlOfEachWindowInsideIt(self):
        for path, title in [WINDOWS[0], WINDOWS[1], WINDOWS[3]]:
            window = self.open(path, title)
            visited = self.tab_walk(window)
            self.assertTrue(visited, title)
            wx, wy, ww, wh = self.p.extents(window)
            for role, name, (x, y, w, h) in visited:
                self.assertTrue(name, (title, role))
                self.assertTrue(x >= wx - 1 and y >= wy - 1 and x + w <= wx + ww + 1 and y + h <= wy + wh + 1,
                                (title, role, name))
            # Round and round in reading order: lines from the top down (two
            # controls whose tops are closer than their height share a line),
            # each line from the left (the search window starts at its list
            # of services, as designed).
            if title != "Search":
                lines = []
                for v in sorted(visited, key=lambda v: v[2][1]):
                    if lines and v[2][1] - lines[-1][0][2][1] < v[2][3]:
                        lines[-1].append(v)
                    else:
                        lines.append([v])
                ordered = [v for line in lines for v in sorted(line, key=lambda v: v[2][0])]
                first = visited.index(ordered[0])
                self.assertEqual(visited[first:] + visited[:first], ordered, title)
            self.close_window(window, title)
        # The main window: the page, the address box and the toolbar (whose
        # buttons the arrow keys go through), each stop known to a screen
        # reader; the address box's list opens with Alt+Down, not a stop of
        # its own that no screen reader could name.
        # Tab inside the page goes through the page's own links, so the walk
        # starts in the address box.
        self.p.focus_main()
        self.p.keys("ctrl+l")
        focus = wait_for(lambda: self.p.focused(self.p.main), 10, "the address box focused")
        self.assertEqual((self.role(focus), focus.name), ("text", "Address:"))
        visited = self.tab_walk(self.p.main, steps=2, page=True)
        self.assertEqual([name for role, name, _ in visited], ["Back", "page"])


class LooksTest(Suite):
    """Every window whole under the desktop's settings; screenshots for a
    person to look at."""

    def looks(self, label):
        problems = []
        shots = []
        shot = os.path.join(OUTPUT, f"{label}-main.png")
        self.p.screenshot(shot)
        shots.append(shot)
        problems += self.cut_off(self.p.main)
        for path, title in WINDOWS:
            window = self.open(path, title)
            self.p.keys("Tab")
            problems += self.cut_off(window)
            slug = "".join(c if c.isalnum() else "-" for c in title.lower()).strip("-")
            shot = os.path.join(OUTPUT, f"{label}-{slug}.png")
            self.p.screenshot(shot)
            self.close_window(window, title)
        return problems


def looks_case(label, env):
    def test(self):
        self.assertEqual(self.looks(label), [])
        if label == "Dark":
            # The status strip follows the theme: dark, as the window is.
            status = next(o for o in self.p.walk(self.p.main) if self.role(o) == "status bar")
            x, y, w, h = self.p.extents(status)
            self.assertLess(self.p.luminance(x + w + 4, y + h // 2), 0.5)
    return type(f"Looks_{label}", (LooksTest,), {"gtk_env": env, f"test_{label}": test})


Looks_TextScale15 = looks_case("TextScale15", {"GDK_DPI_SCALE": "1.5"})
Looks_TextScale2 = looks_case("TextScale2", {"GDK_DPI_SCALE": "2"})
Looks_HighContrast = looks_case("HighContrast", {"GTK_THEME": "HighContrast"})
Looks_Dark = looks_case("Dark", {"GTK_THEME": "Adwaita:dark"})
del LooksTest


if __name__ == "__main__":
    BUILD, OUTPUT = sys.argv[1], sys.argv[2]
    os.makedirs(OUTPUT, exist_ok=True)
    name = sys.argv[3]
    suite = unittest.defaultTestLoader.loadTestsFromName(name, sys.modules[__name__])
    result = unittest.TextTestRunner(verbosity=2).run(suite)
    sys.exit(0 if result.wasSuccessful() else 1)
