// The credits window, the about window and the Help command, as real windows
// under X with the fake web control and scripted message boxes.
#include "browser/frm_browser.h"
#include "info/credits_roll.h"
#include "info/frm_about.h"
#include "info/frm_credits.h"
#include "info/info_pictures.h"
#include "info/system_path.h"
#include "platform/toolkit/centring.h"
#include "platform/toolkit/twips.h"
#include "support/fifo.h"
#include "support/gui.h"

#include <gdk/gdk.h>
#include <glib.h>
#include <gtest/gtest.h>
#include <gdkmm/monitor.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <set>
#include <string>

namespace tarnwick {
namespace {

using test::PumpUntil;
using test::TestApp;

// Sends `type` (a motion or a button release) to a window of a shown widget,
// as the toolkit would deliver a real one.
void SendPointerEvent(GdkEventType type, const Glib::RefPtr<Gdk::Window>& window, double x = 3, double y = 3) {
  ASSERT_TRUE(window);
  test::SendPointer(window->gobj(), type, x, y);
}

void Click(const Glib::RefPtr<Gdk::Window>& window, double x = 3, double y = 3) {
  SendPointerEvent(GDK_BUTTON_RELEASE, window, x, y);
}

// The height in pixels of everything txtScroll lays out, as the text view
// itself measured it once shown.
int LaidOutTextHeight(frmCredits& credits) {
  Gtk::TextIter end = credits.txtScroll.get_buffer()->end();
  int y = 0, height = 0;
  credits.txtScroll.get_line_yrange(end, y, height);
  return y + height;
}

std::string TextOf(frmCredits& credits) { return credits.txtScroll.get_buffer()->get_text(); }

// ---- Credits ----

TEST(CreditsWindow, LoadsTheFileOrTheMessageAndSizesTheBoxToTheLinesItShows) {
  const std::string long_line =
      "Thanks to everyone who tried the early versions of Tarnwick and wrote in with ideas and reports";
  struct Case {
    const char* name;
    std::optional<std::string> file;  // nothing: no credits file
    std::string text;                 // what txtScroll holds after the load
    int logical_lines;                // at least this many lines
    bool wraps;                       // more display lines than logical ones
  };
  // Empty lines and lines of every length up to several widths of the box,
  // so that a measure at any other width counts differently somewhere.
  std::string many;
  for (int i = 0; i < 60; ++i) {
    for (int w = 0; w < i; ++w) many += w % 2 ? "roll " : "credits ";
    many += "\r\n";
  }
  const Case cases[] = {
      {"two lines", std::string("Tarnwick\r\nThe developers"), "Tarnwick\r\nThe developers", 2, false},
      {"trailing CR LF", std::string("Tarnwick\r\nThe developers\r\n"), "Tarnwick\r\nThe developers\r\n", 3, false},
      {"a line that wraps", "Tarnwick\r\n" + long_line, "Tarnwick\r\n" + long_line, 2, true},
      {"many paragraphs", many, many, 61, true},
      {"empty file", std::string(), "", 1, false},
      {"Windows-1252 bytes", std::string("Caf\xE9 \x93Tarnwick\x94"), "Caf\u00e9 \u201cTarnwick\u201d", 1, false},
      {"no file", std::nullopt, credits::kFileMissingText, 2, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestApp t;
    if (c.file) t.dir.write("Credits/credits.ini", *c.file);
    frmCredits& credits = t.app.windows.show<frmCredits>();

    EXPECT_EQ(TextOf(credits), c.text);
    const int32_t lines = credits.TextLineCount();
    if (c.wraps) EXPECT_GT(lines, c.logical_lines);
    else EXPECT_EQ(lines, c.logical_lines);
    EXPECT_EQ(credits.txtScrollHeight, static_cast<float>(lines * credits.TextHeight("TEST")));
    EXPECT_EQ(credits.txtScrollTop, 0.0f);
    EXPECT_TRUE(credits.tmrScroll.Enabled);
    EXPECT_EQ(credits.cmdCredits.get_label(), "Hide Credits");
    EXPECT_EQ(credits.cmdOk.get_label(), "Command1");

    // The text view, once it has laid the text out at its width, needs
    // exactly the height the load gave the box: wrapped lines and the empty
    // last line included.
    EXPECT_TRUE(PumpUntil([&] {
      return credits.get_mapped() && PixelsToTwips(LaidOutTextHeight(credits)) == credits.txtScrollHeight;
    }, 3000));
    EXPECT_EQ(PixelsToTwips(LaidOutTextHeight(credits)), credits.txtScrollHeight);
  }
}

TEST(CreditsWindow, AnUnreadableFileRollsTheMessage) {
  for (const bool fifo : {false, true}) {
    SCOPED_TRACE(fifo ? "a FIFO nobody writes to" : "a folder");
    TestApp t;
    const std::string path = t.dir.file("Credits/credits.ini");
    std::optional<test::FifoWithoutWriter> writerless;
    if (fifo) writerless.emplace(path);
    else std::filesystem::create_directory(path);  // a folder where the file should be
    frmCredits& credits = t.app.windows.show<frmCredits>();
    if (writerless) {
      EXPECT_FALSE(writerless->ReaderWasStuck());
    }
    EXPECT_EQ(TextOf(credits), "File Not Found !!!\r\nThe Credits.txt file is missing");
    EXPECT_EQ(credits.TextLineCount(), 2);
    EXPECT_EQ(credits.cmdCredits.get_label(), "Hide Credits");
    EXPECT_TRUE(credits.tmrScroll.Enabled);
  }
}

TEST(CreditsWindow, IsACentredFixedBlackToolWindowWithoutACloseBox) {
  TestApp t;
  frmCredits& credits = t.app.windows.show<frmCredits>();
  // Mapped, at its place and laid out at its size.
  ASSERT_TRUE(PumpUntil([&] {
    int x = 0, y = 0;
    credits.get_position(x, y);
    return credits.get_mapped() && x == TwipsToPixels(credits.Left) && y == TwipsToPixels(credits.Top) &&
           credits.surface.get_allocated_width() == TwipsToPixels(5160);
  }, 3000));
  EXPECT_EQ(credits.get_type_hint(), Gdk::WINDOW_TYPE_HINT_UTILITY);
  EXPECT_FALSE(credits.get_deletable());
  EXPECT_FALSE(credits.get_resizable());
  EXPECT_TRUE(credits.get_skip_taskbar_hint());
  EXPECT_EQ(credits.surface.get_allocated_width(), TwipsToPixels(5160));
  EXPECT_EQ(credits.surface.get_allocated_height(), TwipsToPixels(3720));

  Gdk::Rectangle screen;
  auto monitor = credits.get_display()->get_primary_monitor();
  (monitor ? monitor : credits.get_display()->get_monitor(0))->get_geometry(screen);
  EXPECT_EQ(credits.Left, CentredOrigin(PixelsToTwips(screen.get_width()), 5160));
  EXPECT_EQ(credits.Top, CentredOrigin(PixelsToTwips(screen.get_height()), 3720));
  int x = 0, y = 0;
  credits.get_position(x, y);
  EXPECT_EQ(x, TwipsToPixels(credits.Left));
  EXPECT_EQ(y, TwipsToPixels(credits.Top));

  // The picture box starts 360 twips above the client area, the text box at
  // the top beside the picture.
  EXPECT_EQ(credits.picScroll.get_allocation().get_y(), TwipsToPixels(-360));
  EXPECT_EQ(credits.picScroll.get_allocation().get_x(), 0);
  // The picture box keeps its 3855 twips although the picture is taller,
  // so it covers only the top 15 twips of "CLOSE" and the rest shows.
  EXPECT_EQ(credits.picScroll.get_allocation().get_height(), TwipsToPixels(3855));
  const Gtk::Allocation label = credits.Label1Box.get_allocation();
  EXPECT_EQ(label.get_y(), TwipsToPixels(3480));
  EXPECT_EQ(credits.picScroll.get_allocation().get_y() + credits.picScroll.get_allocation().get_height() -
                label.get_y(),
            TwipsToPixels(15));
  EXPECT_EQ(label.get_height(), TwipsToPixels(255));
  EXPECT_EQ(credits.txtScroll.get_allocation().get_x(), TwipsToPixels(1920));
  EXPECT_EQ(credits.txtScroll.get_allocation().get_width(), TwipsToPixels(3255));
  // The arrow over the text box, also once the window's state has changed.
  const auto text_pointer = [&] {
    auto cursor = credits.txtScroll.get_window(Gtk::TEXT_WINDOW_TEXT)->get_cursor();
    return cursor ? cursor->get_cursor_type() : Gdk::BLANK_CURSOR;
  };
  EXPECT_EQ(text_pointer(), Gdk::LEFT_PTR);
  credits.txtScroll.set_state_flags(Gtk::STATE_FLAG_BACKDROP, false);
  EXPECT_EQ(text_pointer(), Gdk::LEFT_PTR);
  credits.txtScroll.unset_state_flags(Gtk::STATE_FLAG_BACKDROP);
  EXPECT_EQ(text_pointer(), Gdk::LEFT_PTR);
  // The picture is 261 pixels high; the part shown ends with the box, since
  // an image drawn past the foot of its box would cover the label's letters.
  EXPECT_EQ(info::Picture("credits.png")->get_height(), 261);
  EXPECT_EQ(credits.picture.get_pixbuf()->get_width(), 125);
  EXPECT_EQ(credits.picture.get_pixbuf()->get_height(), credits.picScroll.get_allocation().get_height());

  // The title bar's close (the window manager's delete) changes nothing.
  bool delete_handled = false;
  credits.signal_delete_event().connect([&](GdkEventAny*) { delete_handled = true; return false; }, false);
  credits.close();
  ASSERT_TRUE(PumpUntil([&] { return delete_handled; }));
  EXPECT_EQ(t.app.windows.existing<frmCredits>(), &credits);
  EXPECT_TRUE(credits.get_visible());
}

TEST(CreditsWindow, RollsUpOnItsTimerAndStartsOverFromBelow) {
  TestApp t;
  t.dir.write("Credits/credits.ini", "Tarnwick");
  frmCredits& credits = t.app.windows.show<frmCredits>();
  ASSERT_TRUE(PumpUntil([&] { return credits.txtScrollTop <= -50.0f; }));  // the 20 ms timer runs

  credits.tmrScroll.Enabled = false;
  const float height = credits.txtScrollHeight;
  credits.txtScrollTop = -360.0f - height;  // bottom on the line: still moves up
  credits.tmrScroll_Timer();
  EXPECT_EQ(credits.txtScrollTop, -385.0f - height);
  credits.tmrScroll_Timer();  // bottom above the line: in again from below
  EXPECT_EQ(credits.txtScrollTop, 3855.0f);
  credits.tmrScroll_Timer();
  EXPECT_EQ(credits.txtScrollTop, 3830.0f);
  ASSERT_TRUE(PumpUntil([&] { return credits.txtScroll.get_allocation().get_y() == TwipsToPixels(3830); }));
  EXPECT_EQ(credits.txtScroll.get_allocation().get_height(), TwipsToPixels(height));
}

TEST(CreditsWindow, CloseUnloadsAndTheNextOpeningReadsTheFileAgain) {
  TestApp t;
  auto& browser = t.app.windows.get<frmBrowser>();
  t.dir.write("Credits/credits.ini", "First credits");
  browser.mnuCredits_Click();
  frmCredits* credits = t.app.windows.existing<frmCredits>();
  ASSERT_NE(credits, nullptr);
  EXPECT_EQ(TextOf(*credits), "First credits");
  ASSERT_TRUE(PumpUntil([&] { return credits->txtScrollTop < 0.0f; }));

  // Choosing Credits while the window is open shows it as it is.
  t.dir.write("Credits/credits.ini", "Second credits\r\nwith two lines");
  credits->tmrScroll.Enabled = false;
  const float top = credits->txtScrollTop;
  browser.mnuCredits_Click();
  EXPECT_EQ(t.app.windows.existing<frmCredits>(), credits);
  EXPECT_EQ(TextOf(*credits), "First credits");
  EXPECT_EQ(credits->txtScrollTop, top);

  // "CLOSE" unloads it; the next opening starts again from the file.
  ASSERT_TRUE(PumpUntil([&] { return credits->Label1Box.get_mapped(); }));
  bool destroyed = false;
  g_object_weak_ref(G_OBJECT(credits->gobj()), [](gpointer gone, GObject*) { *static_cast<bool*>(gone) = true; },
                    &destroyed);
  Click(credits->Label1Box.get_window());
  EXPECT_EQ(t.app.windows.existing<frmCredits>(), nullptr);
  ASSERT_TRUE(PumpUntil([&] { return destroyed; })) << "the unloaded window is destroyed";
  browser.mnuCredits_Click();
  credits = t.app.windows.existing<frmCredits>();
  ASSERT_NE(credits, nullptr);
  EXPECT_EQ(TextOf(*credits), "Second credits\r\nwith two lines");
  EXPECT_EQ(credits->txtScrollTop, 0.0f);
  EXPECT_EQ(credits->TextLineCount(), 2);
}

TEST(CreditsWindow, CloseTurnsLightYellowUnderThePointerAndWhiteOverTheWindowOnly) {
  TestApp t;
  frmCredits& credits = t.app.windows.show<frmCredits>();
  ASSERT_TRUE(PumpUntil([&] { return credits.Label1Box.get_mapped() && credits.txtScroll.get_mapped(); }));
  const frmCredits::Rgb white{255, 255, 255}, yellow{255, 255, 192};
  const auto label_colour = [&] {
    const Gdk::RGBA c = credits.Label1.get_style_context()->get_color(Gtk::STATE_FLAG_NORMAL);
    return frmCredits::Rgb{c.get_red_u() >> 8, c.get_green_u() >> 8, c.get_blue_u() >> 8};
  };
  EXPECT_EQ(label_colour(), white);

  SendPointerEvent(GDK_MOTION_NOTIFY, credits.Label1Box.get_window());
  EXPECT_EQ(credits.Label1ForeColor, yellow);
  EXPECT_EQ(label_colour(), yellow);
  // Over the picture box and the text box nothing changes...
  SendPointerEvent(GDK_MOTION_NOTIFY, credits.picScroll.get_window(), 200, 100);
  SendPointerEvent(GDK_MOTION_NOTIFY, credits.txtScroll.get_window(Gtk::TEXT_WINDOW_TEXT));
  EXPECT_EQ(credits.Label1ForeColor, yellow);
  // ...over the window's own surface the label turns white again.
  SendPointerEvent(GDK_MOTION_NOTIFY, credits.surface.get_bin_window(), 250, 240);
  EXPECT_EQ(credits.Label1ForeColor, white);
  EXPECT_EQ(label_colour(), white);
}

// Nothing unseen takes the focus: the text box passes it on to "CLOSE", the
// one control the keyboard can use, which Tab reaches and Enter or the space
// bar presses; Esc still does nothing.
TEST(CreditsWindow, TheFocusGoesOnlyToCloseWhichEnterOrSpaceCloses) {
  TestApp t;
  frmCredits& credits = t.app.windows.show<frmCredits>();
  ASSERT_TRUE(PumpUntil([&] { return credits.get_mapped(); }));
  test::FocusWindow(GTK_WIDGET(credits.gobj()));
  for (Gtk::Widget* unseen : std::initializer_list<Gtk::Widget*>{&credits.cmdOk, &credits.cmdCredits})
    EXPECT_FALSE(unseen->get_can_focus());

  credits.txtScroll.grab_focus();
  EXPECT_TRUE(PumpUntil([&] { return credits.Label1Box.is_focus(); }, 3000));
  EXPECT_FALSE(credits.txtScroll.is_focus());
  credits.unset_focus();
  test::SendKey(GTK_WIDGET(credits.gobj()), GDK_KEY_Tab);
  EXPECT_TRUE(credits.Label1Box.is_focus());
  test::SendKey(GTK_WIDGET(credits.gobj()), GDK_KEY_Tab);
  EXPECT_TRUE(credits.Label1Box.is_focus()) << "nothing else to go to";
  test::SendKey(GTK_WIDGET(credits.gobj()), GDK_KEY_Escape);
  test::PumpPending();
  ASSERT_EQ(t.app.windows.existing<frmCredits>(), &credits);

  for (const guint key : {GDK_KEY_Return, GDK_KEY_space}) {
    frmCredits& shown = t.app.windows.show<frmCredits>();
    ASSERT_TRUE(PumpUntil([&] { return shown.get_mapped(); }));
    test::FocusWindow(GTK_WIDGET(shown.gobj()));
    shown.Label1Box.grab_focus();
    test::SendKey(GTK_WIDGET(shown.gobj()), key);
    EXPECT_TRUE(PumpUntil([&] { return t.app.windows.existing<frmCredits>() == nullptr; })) << key;
  }
}

// ---- About ----

TEST(AboutWindow, TheHotSpotsOpenMailToEachContactThroughTheMainWindow) {
  TestApp t;
  t.app.windows.get<frmBrowser>();
  frmAbout& about = t.app.windows.show<frmAbout>();
  ASSERT_TRUE(PumpUntil([&] { return about.Image10.get_mapped() && about.Image9.get_mapped(); }));
  const size_t before = t.web->navigations().size();

  Click(frmAbout::HotSpotWindow(about.Image10));
  ASSERT_EQ(t.web->navigations().size(), before + 1);
  EXPECT_EQ(t.web->navigations().back(), "mailto:author@tarnwick.example?subject=Tarnwick");
  Click(frmAbout::HotSpotWindow(about.Image9));
  ASSERT_EQ(t.web->navigations().size(), before + 2);
  EXPECT_EQ(t.web->navigations().back(), "mailto:help@tarnwick.example?subject=Tarnwick");
  EXPECT_EQ(t.app.windows.existing<frmAbout>(), &about);
  EXPECT_TRUE(about.get_visible());
}

// From the keyboard: Tab reaches each hot spot in turn, and Enter or the
// space bar opens its link as a click does.
TEST(AboutWindow, TheKeyboardReachesAndOpensEachMailLink) {
  TestApp t;
  t.app.windows.get<frmBrowser>();
  frmAbout& about = t.app.windows.show<frmAbout>();
  ASSERT_TRUE(PumpUntil([&] { return about.Image10.get_mapped() && about.Image9.get_mapped(); }));
  test::FocusWindow(GTK_WIDGET(about.gobj()));
  std::set<Gtk::Widget*> reached;
  for (int i = 0; i < 4; ++i) {
    test::SendKey(GTK_WIDGET(about.gobj()), GDK_KEY_Tab);
    if (Gtk::Widget* focus = about.get_focus()) reached.insert(focus);
  }
  EXPECT_EQ(reached, (std::set<Gtk::Widget*>{&about.Image10, &about.Image9}));

  const size_t before = t.web->navigations().size();
  about.Image10.grab_focus();
  test::SendKey(GTK_WIDGET(about.gobj()), GDK_KEY_Return);
  ASSERT_EQ(t.web->navigations().size(), before + 1);
  EXPECT_EQ(t.web->navigations().back(), "mailto:author@tarnwick.example?subject=Tarnwick");
  about.Image9.grab_focus();
  test::SendKey(GTK_WIDGET(about.gobj()), GDK_KEY_space);
  ASSERT_EQ(t.web->navigations().size(), before + 2);
  EXPECT_EQ(t.web->navigations().back(), "mailto:help@tarnwick.example?subject=Tarnwick");
  EXPECT_TRUE(about.get_visible());
}

TEST(AboutWindow, IsAFixedDialogOfPicturesWithTheHotSpotsOverTheEmailLines) {
  TestApp t;
  frmAbout& about = t.app.windows.show<frmAbout>();
  // Mapped and laid out, its hot spots' windows made.
  ASSERT_TRUE(PumpUntil([&] {
    return about.get_mapped() && about.surface.get_allocated_width() == TwipsToPixels(6495) &&
           about.Image3.get_allocated_width() == 349 && frmAbout::HotSpotWindow(about.Image10) &&
           frmAbout::HotSpotWindow(about.Image9);
  }, 3000));
  EXPECT_EQ(about.get_title(), "About Tarnwick");
  EXPECT_FALSE(about.get_resizable());
  EXPECT_TRUE(about.get_skip_taskbar_hint());
  // Large enough for each contact card whole, and the cards in front of
  // every tile.
  EXPECT_EQ(about.surface.get_allocated_width(), TwipsToPixels(6495));
  EXPECT_EQ(about.surface.get_allocated_height(), TwipsToPixels(3810));
  for (Gtk::Image* card : {&about.Image2, &about.Image1}) {
    const Gtk::Allocation a = card->get_allocation();
    EXPECT_LE(a.get_x() + a.get_width(), about.surface.get_allocated_width());
    EXPECT_LE(a.get_y() + a.get_height(), about.surface.get_allocated_height());
    EXPECT_EQ(card->get_parent(), &about.surface);
  }
  EXPECT_EQ(about.Image4.get_parent(), &about.backdrop);

  struct Picture { Gtk::Image* image; int width, height; };
  for (const Picture& p : {Picture{&about.Image3, 349, 168}, Picture{&about.Image2, 217, 86},
                           Picture{&about.Image1, 212, 68}, Picture{&about.Image8[4], 137, 101},
                           Picture{&about.Image7[1], 137, 101}, Picture{&about.Image5, 137, 101}}) {
    EXPECT_EQ(p.image->get_pixbuf()->get_width(), p.width);
    EXPECT_EQ(p.image->get_pixbuf()->get_height(), p.height);
    EXPECT_EQ(p.image->get_allocated_width(), p.width);
    EXPECT_EQ(p.image->get_allocated_height(), p.height);
  }
  const auto rect = [](Gtk::Widget& w) { return w.get_allocation(); };
  EXPECT_EQ(rect(about.Image10).get_x(), TwipsToPixels(3840));
  EXPECT_EQ(rect(about.Image10).get_y(), TwipsToPixels(2760));
  EXPECT_EQ(rect(about.Image10).get_width(), TwipsToPixels(2535));
  EXPECT_EQ(rect(about.Image10).get_height(), TwipsToPixels(255));
  EXPECT_EQ(rect(about.Image9).get_x(), TwipsToPixels(720));
  EXPECT_EQ(rect(about.Image9).get_y(), TwipsToPixels(3000));
  // Each hot spot lies over the second line of its card.
  EXPECT_EQ(rect(about.Image10).get_y() - rect(about.Image2).get_y(), 16);
  EXPECT_EQ(rect(about.Image9).get_y() - rect(about.Image1).get_y(), 32);
  // The pointer over them is the arrow with the question mark.
  for (Gtk::EventBox* spot : {&about.Image10, &about.Image9}) {
    ASSERT_TRUE(frmAbout::HotSpotWindow(*spot));
    ASSERT_TRUE(frmAbout::HotSpotWindow(*spot)->get_cursor());
    EXPECT_EQ(frmAbout::HotSpotWindow(*spot)->get_cursor()->get_cursor_type(), Gdk::QUESTION_ARROW);
  }
  EXPECT_FALSE(about.surface.get_bin_window()->get_cursor());  // elsewhere the usual pointer

  // Its close box unloads it.
  about.close();
  EXPECT_TRUE(PumpUntil([&] { return t.app.windows.existing<frmAbout>() == nullptr; }));
}

// ---- Help ----

// A folder of its own, put first on the PATH while it lives.
class FolderOnPath {
 public:
  explicit FolderOnPath(const std::string& name_prefix = "tarnwick-viewer-") {
    char* dir = g_dir_make_tmp((name_prefix + "XXXXXX").c_str(), nullptr);
    path = dir;
    g_free(dir);
    const char* old = std::getenv("PATH");
    old_path_ = old ? old : "";
    setenv("PATH", (path + ":" + old_path_).c_str(), 1);
  }
  ~FolderOnPath() {
    setenv("PATH", old_path_.c_str(), 1);
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
  // Writes an executable file into the folder.
  void program(const std::string& name, const std::string& text) const {
    std::ofstream(path + "/" + name) << text;
    std::filesystem::permissions(path + "/" + name, std::filesystem::perms::owner_all);
  }
  std::string read(const std::string& name) const {
    std::ifstream in(path + "/" + name);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  std::string path;

 private:
  std::string old_path_;
};

// A stand-in xchm: waits (up to ten seconds) for the file "go", which the
// test writes only once the Help command has returned, then records whether
// it came and each argument on a line of its own.
constexpr const char* kStandInViewer =
    "#!/bin/sh\n"
    "here=$(dirname \"$0\")\n"
    "i=0; while [ ! -e \"$here/go\" ] && [ $i -lt 100 ]; do sleep 0.1; i=$((i+1)); done\n"
    "{ if [ -e \"$here/go\" ]; then echo go; else echo waited; fi\n"
    "  echo \"$#\"; for a in \"$@\"; do printf '%s\\n' \"$a\"; done; } > \"$here/args.tmp\"\n"
    "mv \"$here/args.tmp\" \"$here/args\"\n";

TEST(HelpCommand, StartsTheViewerOnThePathWithTheHelpFileAsOneArgumentAndDoesNotWait) {
  TestApp t;
  test::TempAppDir spaced(true, "tarnwick app folder ");  // the application folder now has spaces
  auto& browser = t.app.windows.get<frmBrowser>();

  for (int run = 0; run < 2; ++run) {  // each Help looks the viewer's folder up again
    SCOPED_TRACE(run);
    FolderOnPath viewer;
    viewer.program("xchm", kStandInViewer);
    browser.mnuHelp_Click();
    std::ofstream(viewer.path + "/go") << "";
    EXPECT_EQ(t.app.WindowsPath, viewer.path);
    ASSERT_TRUE(PumpUntil([&] { return std::filesystem::exists(viewer.path + "/args"); }, 20000));
    EXPECT_EQ(viewer.read("args"), "go\n1\n" + spaced.path() + "/Help.chm\n");
  }
  EXPECT_TRUE(t.boxes.asked.empty());
}

TEST(HelpCommand, WarnsAndCarriesOnWhenTheViewerCannotBeStarted) {
  struct Case { const char* name; const char* program; };
  const Case cases[] = {
      {"no viewer on the path", nullptr},
      {"a viewer that cannot run", "#!/nonexistent/interpreter\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestApp t;
    auto& browser = t.app.windows.get<frmBrowser>();
    FolderOnPath viewer;
    if (c.program) viewer.program("xchm", c.program);
    else setenv("PATH", viewer.path.c_str(), 1);  // nothing else on it
    browser.mnuHelp_Click();
    ASSERT_EQ(t.boxes.asked.size(), 1u);
    EXPECT_EQ(t.boxes.asked[0].icon, MsgIcon::Warning);
    EXPECT_EQ(t.boxes.asked[0].buttons, MsgButtons::OK);
    EXPECT_EQ(t.boxes.asked[0].title, "Tarnwick");
    EXPECT_NE(t.boxes.asked[0].text.find("xchm"), std::string::npos);
    EXPECT_NE(t.boxes.asked[0].text.find("apt-get install xchm"), std::string::npos);
    EXPECT_FALSE(t.ended);
    EXPECT_NE(t.app.windows.existing<frmBrowser>(), nullptr);
  }
}

TEST(HelpCommand, TheViewerFolderIsAtMost144Characters) {
  struct Case { size_t length; bool found; };
  for (const Case c : {Case{144, true}, Case{145, false}}) {
    SCOPED_TRACE(c.length);
    FolderOnPath base("v-");
    std::string folder = base.path;
    for (size_t left = c.length - folder.size(); left > 0;) {
      size_t piece = std::min<size_t>(41, left);  // "/" and up to 40 letters
      if (left - piece == 1) --piece;             // never leave a lone "/"
      folder += "/" + std::string(piece - 1, 'd');
      left -= piece;
    }
    ASSERT_EQ(folder.size(), c.length);
    std::filesystem::create_directories(folder);
    std::ofstream(folder + "/xchm") << "#!/bin/sh\n";
    std::filesystem::permissions(folder + "/xchm", std::filesystem::perms::owner_all);
    const char* old = std::getenv("PATH");
    const std::string old_path = old ? old : "";
    setenv("PATH", (folder + ":" + old_path).c_str(), 1);
    std::string WindowsPath = "left from the last lookup";
    const std::string found = SystemPath::GetWindowsPath(WindowsPath);
    setenv("PATH", old_path.c_str(), 1);
    EXPECT_EQ(WindowsPath, found);
    if (c.found) EXPECT_EQ(found, folder);
    else EXPECT_EQ(found, "");
  }
}

}  // namespace
}  // namespace tarnwick
