#include "browser/frm_browser.h"
#include "platform/toolkit/centring.h"
#include "platform/toolkit/twips.h"
#include "source/frm_source.h"
#include "source/source_text.h"
#include "support/files.h"
#include "support/gui.h"
#include "support/raw_server.h"

#include <atk/atk.h>
#include <gdk/gdk.h>
#include <gtest/gtest.h>
#include <gtkmm/clipboard.h>
#include <gtkmm/textbuffer.h>

#include <string>
#include <vector>

namespace tarnwick::test {
namespace {

// Mouse buttons and keys are handed to the toolkit as the display would
// deliver them, from this process only, so that tests sharing the display
// never take each other's clicks.
void Button(const Glib::RefPtr<Gdk::Window>& window, int x, int y, guint button, GdkEventType type) {
  test::SendPointer(window->gobj(), type, x, y, button);
}

void Click(const Glib::RefPtr<Gdk::Window>& window, int x, int y, guint button) {
  test::ClickAt(window->gobj(), x, y, button);
}

// Ctrl and a key, pressed and released on the window.
void CtrlKey(Gtk::Window& window, guint keyval) {
  test::SendKey(GTK_WIDGET(window.gobj()), keyval, GDK_CONTROL_MASK);
  test::SendKeyRelease(GTK_WIDGET(window.gobj()), keyval, GDK_CONTROL_MASK);
}

Glib::RefPtr<Gtk::Clipboard> Clipboard() { return Gtk::Clipboard::get(GDK_SELECTION_CLIPBOARD); }

// The clipboard's text as another program would ask for it; "" when it
// holds none.
std::string ClipboardText() { return Clipboard()->wait_for_text(); }

// The main window with its fake web control showing a page kept in the
// application folder (the viewer reads file: addresses from disk).
class SourceViewer : public ::testing::Test {
 protected:
  void SetUp() override {
    t.app.windows.get<frmBrowser>();
    t.boxes.asked.clear();
  }

  std::string Page(const std::string& name, const std::string& bytes) {
    t.dir.write(name, bytes);
    return FileAddress(t.dir.file(name));
  }

  frmSource* ViewSource() { return test::ViewSource(t); }

  void Select(frmSource& w, int from, int to) { w.RichTextBox1.Select(from, to); }

  TestApp t;
};

// A text built piece by piece is the text set in one step: a CR LF split
// between two pieces still ends one line, and the view shows the old text
// until the new one is complete.
TEST(SourceTextArea, TextBuiltFromPiecesIsTheWholeTextSetAtOnce) {
  const std::string whole = "one\r\ntwo\rthree\r\n\r\nfour\r";
  const std::vector<std::vector<std::string>> splits = {
      {"one\r", "\ntwo\r", "three\r", "\n\r", "\nfour\r"}, {"one\r\ntwo", "\rthree\r\n\r\nfour\r"}, {whole}};
  auto reference = Gtk::TextBuffer::create();
  reference->set_text(whole);
  for (const auto& pieces : splits) {
    RichTextBox box;
    box.SetText("old");
    box.BeginText();
    for (const std::string& piece : pieces) box.AppendText(piece);
    EXPECT_EQ(box.Text(), "old");
    box.EndText();
    EXPECT_EQ(box.Text(), whole);
    EXPECT_EQ(box.view.lines().LineCount(), static_cast<std::size_t>(reference->get_line_count())) << pieces[0];
    EXPECT_EQ(box.SelStart(), 0);
    EXPECT_EQ(box.SelLength(), 0);
    box.SetSelText("0");
    EXPECT_EQ(box.Text(), "0" + whole);
  }
}

TEST_F(SourceViewer, ComesUpWithCaptionTextAndPlaceThenKeepsItsPageUntilClosed) {
  const std::string first_bytes = std::string("<p>caf\xC3\xA9</p>\r\n\0x\n", 16);
  const std::string first = Page("first.html", first_bytes);
  const std::string second = Page("second.html", "<p>second</p>\n");
  t.web->url = first;

  t.app.windows.get<frmBrowser>().mnuSource_Click();
  frmSource* w = t.app.windows.existing<frmSource>();
  ASSERT_NE(w, nullptr);
  // The download runs in the background: the window waits for its text.
  EXPECT_FALSE(w->get_visible());
  int length_when_mapped = -1;
  std::string title_when_mapped;
  w->signal_map().connect([&] {
    length_when_mapped = w->RichTextBox1.Length();
    title_when_mapped = w->get_title();
  });
  ASSERT_TRUE(PumpUntil([&] { return w->get_mapped(); }));
  EXPECT_EQ(length_when_mapped, 16);
  EXPECT_EQ(title_when_mapped, first);
  EXPECT_EQ(w->RichTextBox1.Text(), SourceText(first_bytes));
  EXPECT_TRUE(t.boxes.asked.empty());

  // Centred on the screen for its design size.
  const Gdk::Rectangle screen = Form::ScreenArea();
  const Origin origin{CentredOrigin(PixelsToTwips(screen.get_width()), kSourceWindowWidth),
                      CentredOrigin(PixelsToTwips(screen.get_height()), kSourceWindowHeight)};
  int x = 0, y = 0;
  w->get_position(x, y);
  EXPECT_EQ(x, TwipsToPixels(origin.Left));
  EXPECT_EQ(y, TwipsToPixels(origin.Top));

  // The main window moves on; View Source again only shows the same viewer.
  t.web->url = second;
  w->RichTextBox1.SetSelText("edited ");
  EXPECT_EQ(ViewSource(), w);
  EXPECT_FALSE(w->Inet1.StillExecuting());
  EXPECT_EQ(w->get_title(), first);
  EXPECT_EQ(w->RichTextBox1.Length(), 16 + 7);

  // Close unloads it; the next View Source loads the page shown now.
  w->mnuClose_Click();
  EXPECT_EQ(t.app.windows.existing<frmSource>(), nullptr);
  PumpPending();
  frmSource* again = ViewSource();
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->get_title(), second);
  EXPECT_EQ(again->RichTextBox1.Text(), "<p>second</p>\n");

  // So does the close box.
  GdkEvent* close = gdk_event_new(GDK_DELETE);
  close->any.window = GDK_WINDOW(g_object_ref(again->get_window()->gobj()));
  gtk_main_do_event(close);
  gdk_event_free(close);
  EXPECT_EQ(t.app.windows.existing<frmSource>(), nullptr);
}

// Opening and closing the viewer, by its menu and by its close box, leaves
// nothing for the toolkit to warn about.
TEST_F(SourceViewer, OpensAndClosesWithoutAToolkitWarning) {
  const std::size_t before = ToolkitWarnings().size();
  const std::string address = Page("page.html", "<p>text</p>\r\n");
  for (const bool by_menu : {true, false}) {
    t.web->url = address;
    frmSource* w = ViewSource();
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return w->get_mapped(); }));
    // As the user has it: the window active, the caret in the text.
    FocusWindow(GTK_WIDGET(w->gobj()));
    w->RichTextBox1.view.grab_focus();
    PumpPending();
    if (by_menu) {
      w->mnuClose_Click();
    } else {
      w->close();
    }
    ASSERT_TRUE(PumpUntil([&] { return t.app.windows.existing<frmSource>() == nullptr; }));
    PumpPending();
  }
  const std::vector<std::string> warnings(ToolkitWarnings().begin() + before, ToolkitWarnings().end());
  EXPECT_TRUE(warnings.empty()) << ::testing::PrintToString(warnings);
}

TEST_F(SourceViewer, FailedOrEmptyDownloadWarnsNamingAddressAndReasonAndLeavesNoWindow) {
  struct Case { std::string address, reason; };
  const Case cases[] = {
      {FileAddress(t.dir.file("missing.html")), "No such file"},
      {Page("empty.html", ""), "The document holds no bytes"},
      {"about:blank", "Only http, https and file: addresses"},
      {"", "Only http, https and file: addresses"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.address);
    t.boxes.asked.clear();
    t.web->url = c.address;
    bool viewer_during_box = true;
    t.boxes.on_ask = [&](const AskedBox&) { viewer_during_box = t.app.windows.existing<frmSource>() != nullptr; };
    EXPECT_EQ(ViewSource(), nullptr);
    ASSERT_EQ(t.boxes.asked.size(), 1u);
    const AskedBox& box = t.boxes.asked[0];
    EXPECT_EQ(box.icon, MsgIcon::Warning);
    EXPECT_EQ(box.buttons, MsgButtons::OK);
    EXPECT_EQ(box.title, "Tarnwick");
    EXPECT_NE(box.text.find("\"" + c.address + "\""), std::string::npos) << box.text;
    EXPECT_NE(box.text.find(c.reason), std::string::npos) << box.text;
    EXPECT_FALSE(viewer_during_box);
    PumpPending();
  }
  t.boxes.on_ask = nullptr;
  // The program carries on: the next View Source of a real page works.
  t.web->url = Page("page.html", "ok\n");
  frmSource* w = ViewSource();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->RichTextBox1.Text(), "ok\n");
  EXPECT_FALSE(t.ended);
  EXPECT_NE(t.app.windows.existing<frmBrowser>(), nullptr);
}

// From the command until the viewer shows (or says why it cannot), the main
// window shows the busy pointer and says in its status line what it fetches;
// View Source again meanwhile fetches nothing more.
TEST_F(SourceViewer, TheMainWindowSaysItIsWorkingUntilTheViewerShows) {
  frmBrowser& b = t.app.windows.get<frmBrowser>();
  ASSERT_TRUE(PumpUntil([&] { return b.get_mapped() && t.web->widget().get_mapped(); }));
  RawServer server;
  const RawServer::Reply trickle{"HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nConnection: close\r\n\r\n<", 100};
  const std::string page = "<p>done</p>";
  const RawServer::Reply whole{"HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(page.size()) +
                               "\r\nConnection: close\r\n\r\n" + page};
  t.web->url = server.url("/slow");
  const std::string working = "Downloading the source of " + server.url("/slow") + "\u2026";
  const auto status = [&] { return std::string(b.lbBrowserCaption.get_text()); };
  const auto busy = [&] {
    return b.get_window()->get_cursor() && t.web->widget().get_window()->get_cursor();
  };
  const auto idle = [&] {
    return !b.get_window()->get_cursor() && !t.web->widget().get_window()->get_cursor();
  };

  struct Ending {
    const char* name;
    std::function<void()> end;
  };
  const Ending endings[] = {
      {"Stop", [&] { b.tbToolBar_ButtonClick("Stop"); }},
      {"the time limit", [&] {
         std::string status_during_box = "?";
         bool idle_during_box = false;
         t.boxes.on_ask = [&](const AskedBox&) {
           status_during_box = status();
           idle_during_box = idle();
         };
         ASSERT_TRUE(PumpUntil([&] { return !t.boxes.asked.empty(); }));
         t.boxes.on_ask = nullptr;
         EXPECT_EQ(status_during_box, "");
         EXPECT_TRUE(idle_during_box);
       }},
  };
  t.app.transfer_limit_seconds = 1;
  for (const Ending& ending : endings) {
    SCOPED_TRACE(ending.name);
    t.boxes.asked.clear();
    server.reply = trickle;
    const unsigned before = server.requests();
    b.mnuSource_Click();
    EXPECT_EQ(status(), working);
    EXPECT_TRUE(busy());
    ASSERT_TRUE(PumpUntil([&] { return server.requests() == before + 1; }));

    // Chosen again: the same download goes on. A new one would have
    // arrived before the server trickled two more bytes.
    b.mnuSource_Click();
    const unsigned trickled = server.trickled();
    ASSERT_TRUE(PumpUntil([&] { return server.trickled() >= trickled + 2; }));
    EXPECT_EQ(server.requests(), before + 1);
    EXPECT_EQ(status(), working);
    // A link's address shows while the pointer is over it, then the news again.
    b.brwWebBrowser_StatusTextChange("http://link.test/");
    EXPECT_EQ(status(), "http://link.test/");
    b.brwWebBrowser_StatusTextChange("");
    EXPECT_EQ(status(), working);

    ending.end();
    EXPECT_EQ(t.app.windows.existing<frmSource>(), nullptr);
    EXPECT_EQ(status(), "");
    EXPECT_TRUE(idle());
    PumpPending();
  }

  // A download that succeeds ends the busy look when the viewer shows.
  server.reply = whole;
  b.mnuSource_Click();
  EXPECT_TRUE(busy());
  frmSource* w = t.app.windows.existing<frmSource>();
  ASSERT_NE(w, nullptr);
  bool idle_when_mapped = false;
  w->signal_map().connect([&] { idle_when_mapped = idle() && status().empty(); });
  ASSERT_TRUE(PumpUntil([&] { return w->get_mapped(); }));
  EXPECT_TRUE(idle_when_mapped);
  EXPECT_EQ(w->RichTextBox1.Text(), page);
  // Shown again when it is up: nothing is fetched, nothing is busy.
  b.mnuSource_Click();
  EXPECT_TRUE(idle());
  EXPECT_FALSE(w->Downloading());
}

TEST_F(SourceViewer, FollowsTheWindowSizeLeavingAStripThatOpensTheMenu) {
  t.web->url = Page("page.html", "<html>\n<body>text</body>\n</html>\n");
  frmSource* w = ViewSource();
  ASSERT_NE(w, nullptr);
  // 600 x 450 pixels is 9000 x 6750 twips: the text area is 8850 x 6150.
  w->resize(600, 450);
  ASSERT_TRUE(PumpUntil([&] {
    return w->RichTextBox1.get_allocated_width() == 590 && w->RichTextBox1.get_allocated_height() == 410;
  })) << w->RichTextBox1.get_allocated_width() << " x " << w->RichTextBox1.get_allocated_height() << " window " << w->get_allocated_width() << " x " << w->get_allocated_height();
  EXPECT_EQ(w->get_allocated_width(), 600);

  const auto text = w->RichTextBox1.view.get_window();
  const auto strip = w->client.get_bin_window();

  bool released = false;
  sigc::connection release = w->RichTextBox1.view.signal_button_release_event().connect(
      [&](GdkEventButton*) { released = true; return false; }, false);
  Click(text, 10, 5, 1);
  ASSERT_TRUE(PumpUntil([&] { return released; })) << "the text area had the click";
  release.disconnect();
  EXPECT_FALSE(w->mnuFile.get_visible()) << "a left click in the text area";

  Button(text, 10, 5, 3, GDK_BUTTON_PRESS);
  EXPECT_TRUE(w->mnuFile.get_visible()) << "a right press in the text area";
  w->mnuFile.popdown();
  Button(text, 10, 5, 3, GDK_BUTTON_RELEASE);

  for (guint button : {1u, 2u, 3u}) {
    SCOPED_TRACE(button);
    Button(strip, 595, 440, button, GDK_BUTTON_PRESS);
    EXPECT_FALSE(w->mnuFile.get_visible()) << "a press over the strip";
    Button(strip, 595, 440, button, GDK_BUTTON_RELEASE);
    EXPECT_TRUE(w->mnuFile.get_visible()) << "a release over the strip";
    w->mnuFile.popdown();
  }

  // The menu's items and shortcuts.
  std::vector<std::string> labels;
  for (Gtk::Widget* child : w->mnuFile.get_children()) {
    auto* item = dynamic_cast<Gtk::MenuItem*>(child);
    labels.push_back(dynamic_cast<Gtk::SeparatorMenuItem*>(child) ? "-" : item->get_label());
  }
  EXPECT_EQ(labels, (std::vector<std::string>{"Cut", "Copy", "Paste", "-", "Close"}));
}

// The only test here that uses the clipboard, which the display shares.
TEST_F(SourceViewer, CutCopyAndPasteFromMenuAndKeysGoThroughTheClipboard) {
  t.web->url = Page("page.html", "one two three");
  frmSource* w = ViewSource();
  ASSERT_NE(w, nullptr);

  Select(*w, 4, 7);
  w->mnuCopy_Click();
  EXPECT_EQ(ClipboardText(), "two");
  EXPECT_EQ(w->RichTextBox1.Text(), "one two three");

  Select(*w, 0, 4);
  w->mnuCut_Click();
  EXPECT_EQ(ClipboardText(), "one ");
  EXPECT_EQ(w->RichTextBox1.Text(), "two three");

  // Paste replaces the selection and leaves the clipboard as it was.
  Select(*w, 4, 9);
  w->mnuPaste_Click();
  ASSERT_TRUE(PumpUntil([&] { return w->RichTextBox1.Text() == "two one "; })) << w->RichTextBox1.Text();
  EXPECT_EQ(ClipboardText(), "one ");
  // With nothing selected it goes in at the caret.
  Select(*w, 0, 0);
  w->mnuPaste_Click();
  ASSERT_TRUE(PumpUntil([&] { return w->RichTextBox1.Text() == "one two one "; })) << w->RichTextBox1.Text();

  // Copy with nothing selected: the old content is gone.
  Clipboard()->set_text("old");
  ASSERT_EQ(ClipboardText(), "old");
  Select(*w, 3, 3);
  w->mnuCopy_Click();
  EXPECT_EQ(ClipboardText(), "");

  // Paste with no text on the clipboard deletes the selection.
  Clipboard()->clear();
  Select(*w, 0, 4);
  w->mnuPaste_Click();
  ASSERT_TRUE(PumpUntil([&] { return w->RichTextBox1.Text() == "two one "; })) << w->RichTextBox1.Text();

  // Ctrl+X, Ctrl+C and Ctrl+V do the same; so do the text view's own keys.
  w->RichTextBox1.SetText("alpha beta");
  w->RichTextBox1.view.grab_focus();
  Clipboard()->set_text("old");
  Select(*w, 6, 10);
  CtrlKey(*w, GDK_KEY_c);
  EXPECT_EQ(ClipboardText(), "beta");

  Select(*w, 0, 6);
  CtrlKey(*w, GDK_KEY_x);
  EXPECT_EQ(w->RichTextBox1.Text(), "beta");
  EXPECT_EQ(ClipboardText(), "alpha ");

  Select(*w, w->RichTextBox1.Length(), w->RichTextBox1.Length());
  CtrlKey(*w, GDK_KEY_v);
  ASSERT_TRUE(PumpUntil([&] { return w->RichTextBox1.Text() == "betaalpha "; })) << w->RichTextBox1.Text();

  Select(*w, 2, 2);
  for (guint copy : {GDK_KEY_c, GDK_KEY_Insert}) {
    Clipboard()->set_text("old");
    CtrlKey(*w, copy);
    EXPECT_EQ(ClipboardText(), "") << "nothing selected, key " << copy;
  }

  // What is selected is the primary selection, handed over when asked.
  const auto primary = Gtk::Clipboard::get(GDK_SELECTION_PRIMARY);
  Select(*w, 0, 4);
  EXPECT_EQ(primary->wait_for_text(), "beta");
  Select(*w, 1, 3);
  EXPECT_EQ(primary->wait_for_text(), "et");

  // The middle button pastes nothing, neither the selection buffer nor the
  // clipboard. A request for the selection's text made after the click is
  // answered after any the click made.
  primary->set_text("pasted by the middle button");
  Clipboard()->set_text("pasted from the clipboard");
  const std::string before = w->RichTextBox1.Text();
  Click(w->RichTextBox1.view.get_window(), 10, 5, 2);
  EXPECT_EQ(primary->wait_for_text(), "pasted by the middle button");
  PumpUntil([] { return !g_main_context_pending(nullptr); }, 1000);
  EXPECT_EQ(w->RichTextBox1.Text(), before);
  EXPECT_FALSE(w->mnuFile.get_visible());
}

}  // namespace
}  // namespace tarnwick::test

namespace tarnwick::test {
namespace {

TEST_F(SourceViewer, FindSelectsEachMatchInTurnAndSaysWhenThereIsNone) {
  // Bytes above 127 become two-byte characters: the selection must still
  // land on the match, not beside it.
  t.web->url = Page("words.html", "\xE9\xE9 Word\r\n\xFC word <b>WORD</b>\n");
  frmSource* w = ViewSource();
  ASSERT_NE(w, nullptr);
  const auto selected = [&] { return w->RichTextBox1.SelText(); };
  const auto selection_start = [&] { return w->RichTextBox1.SelStart(); };

  SendKey(GTK_WIDGET(w->gobj()), GDK_KEY_f, GDK_CONTROL_MASK);
  ASSERT_TRUE(w->findBar.get_visible());
  w->findBar.entry().set_text("word");
  EXPECT_EQ(w->findBar.Result(), "1 of 3");
  EXPECT_EQ(selected(), "Word");
  EXPECT_EQ(selection_start(), 3);

  struct Step { guint key; GdkModifierType state; const char* result; const char* text; int start; };
  const Step steps[] = {
      {GDK_KEY_F3, GdkModifierType(0), "2 of 3", "word", 11},
      {GDK_KEY_Return, GdkModifierType(0), "3 of 3", "WORD", 19},
      {GDK_KEY_Return, GdkModifierType(0), "1 of 3", "Word", 3},   // round to the first
      {GDK_KEY_F3, GDK_SHIFT_MASK, "3 of 3", "WORD", 19},           // and back
  };
  for (const Step& s : steps) {
    SendKey(GTK_WIDGET(w->gobj()), s.key, s.state);
    EXPECT_EQ(w->findBar.Result(), s.result) << gdk_keyval_name(s.key);
    EXPECT_EQ(selected(), s.text) << gdk_keyval_name(s.key);
    EXPECT_EQ(selection_start(), s.start) << gdk_keyval_name(s.key);
  }

  w->findBar.entry().set_text("words");
  EXPECT_EQ(w->findBar.Result(), "Not found");
  EXPECT_EQ(selected(), "WORD") << "the last match found stays selected";

  SendKey(GTK_WIDGET(w->gobj()), GDK_KEY_Escape);
  EXPECT_FALSE(w->findBar.get_visible());
  EXPECT_TRUE(w->RichTextBox1.view.is_focus());
}

}  // namespace
}  // namespace tarnwick::test

namespace tarnwick::test {
namespace {

// The caret, the selection and editing from the mouse and the keyboard.
TEST_F(SourceViewer, SelectsAndEditsFromTheMouseAndTheKeyboard) {
  t.web->url = Page("page.html", "alpha beta\r\ngamma delta\nlast");
  frmSource* w = ViewSource();
  ASSERT_NE(w, nullptr);
  RichTextBox& box = w->RichTextBox1;
  const auto text = box.view.get_window();
  const int row = box.view.RowHeight();
  box.view.grab_focus();
  const auto key = [&](guint keyval, GdkModifierType state = GdkModifierType(0)) {
    SendKey(GTK_WIDGET(w->gobj()), keyval, state);
  };

  // A press places the caret; dragging to the next row selects up to the
  // pointer.
  Button(text, 0, row / 2, 1, GDK_BUTTON_PRESS);
  EXPECT_EQ(box.SelStart(), 0);
  EXPECT_EQ(box.SelLength(), 0);
  SendPointer(text->gobj(), GDK_MOTION_NOTIFY, 1000, row + row / 2);
  Button(text, 1000, row + row / 2, 1, GDK_BUTTON_RELEASE);
  EXPECT_EQ(box.SelText(), "alpha beta\r\ngamma delta");

  // A double click selects a word, a triple click the line with its end.
  Button(text, 3, row / 2, 1, GDK_2BUTTON_PRESS);
  EXPECT_EQ(box.SelText(), "alpha");
  Button(text, 3, row / 2, 1, GDK_3BUTTON_PRESS);
  EXPECT_EQ(box.SelText(), "alpha beta\r\n");
  Button(text, 3, row / 2, 1, GDK_BUTTON_RELEASE);

  // The keys: each step from where the last one left the caret.
  struct Step {
    guint key;
    GdkModifierType state;
    const char* selected;
    int caret;  // characters before the caret
  };
  const GdkModifierType none{}, shift = GDK_SHIFT_MASK, ctrl = GDK_CONTROL_MASK;
  const GdkModifierType ctrl_shift = GdkModifierType(GDK_CONTROL_MASK | GDK_SHIFT_MASK);
  box.Select(0, 0);
  const Step steps[] = {
      {GDK_KEY_Right, shift, "a", 1},
      {GDK_KEY_Right, ctrl_shift, "alpha", 5},
      {GDK_KEY_End, shift, "alpha beta", 10},
      {GDK_KEY_Right, none, "", 10},          // a selection collapses to its end
      {GDK_KEY_Right, shift, "\r\n", 12},     // CR LF is one step
      {GDK_KEY_Down, shift, "\r\ngamma delta\n", 24},
      {GDK_KEY_Left, none, "", 10},           // and to its start
      {GDK_KEY_Home, none, "", 0},
      {GDK_KEY_Down, none, "", 12},
      {GDK_KEY_Down, none, "", 24},
      {GDK_KEY_Up, none, "", 12},
      {GDK_KEY_End, ctrl_shift, "gamma delta\nlast", 28},
      {GDK_KEY_Home, ctrl, "", 0},
      {GDK_KEY_a, ctrl, "alpha beta\r\ngamma delta\nlast", 28},
  };
  for (const Step& s : steps) {
    key(s.key, s.state);
    EXPECT_EQ(box.SelText(), s.selected) << gdk_keyval_name(s.key) << " " << s.state;
    const int caret = static_cast<int>(box.view.lines().CharOffset(box.view.lines().Caret()));
    EXPECT_EQ(caret, s.caret) << gdk_keyval_name(s.key) << " " << s.state;
  }

  // Typing replaces the selection; Enter, Tab, Backspace and Delete edit;
  // every edit tells the window.
  int changes = 0;
  sigc::connection changed = box.Changed.connect([&] { ++changes; });
  key(GDK_KEY_x);
  EXPECT_EQ(box.Text(), "x");
  for (guint k : {GDK_KEY_Return, GDK_KEY_Tab, GDK_KEY_y, GDK_KEY_Left, GDK_KEY_BackSpace, GDK_KEY_Home, GDK_KEY_Delete})
    key(k);
  EXPECT_EQ(box.Text(), "x\n");
  EXPECT_EQ(changes, 6);
  changed.disconnect();

  // The menu key and Shift+F10 open the pop-up menu.
  for (const auto& [k, state] : {std::pair{GDK_KEY_Menu, none}, std::pair{GDK_KEY_F10, shift}}) {
    key(k, state);
    EXPECT_TRUE(w->mnuFile.get_visible()) << gdk_keyval_name(k);
    w->mnuFile.popdown();
  }
}

// To assistive technologies the text area is an editable text named
// "Source" whose text is the text in view, with the caret and the selection
// where they are in it.
TEST_F(SourceViewer, ReadsAsATextOfTheRowsInView) {
  std::string bytes;
  for (int i = 0; i < 500; ++i) bytes += "row " + std::to_string(i) + " caf\xE9\n";
  t.web->url = Page("page.html", bytes);
  frmSource* w = ViewSource();
  ASSERT_NE(w, nullptr);
  LineView& view = w->RichTextBox1.view;
  ASSERT_TRUE(PumpUntil([&] { return view.get_mapped(); }));
  AtkObject* accessible = view.get_accessible()->gobj();
  EXPECT_EQ(atk_object_get_role(accessible), ATK_ROLE_TEXT);
  EXPECT_STREQ(atk_object_get_name(accessible), "Source");
  AtkStateSet* states = atk_object_ref_state_set(accessible);
  EXPECT_TRUE(atk_state_set_contains_state(states, ATK_STATE_EDITABLE));
  EXPECT_TRUE(atk_state_set_contains_state(states, ATK_STATE_MULTI_LINE));
  g_object_unref(states);
  ASSERT_TRUE(ATK_IS_TEXT(accessible));
  AtkText* text = ATK_TEXT(accessible);

  const auto whole = [&] {
    gchar* all = atk_text_get_text(text, 0, -1);
    std::string s = all;
    g_free(all);
    return s;
  };
  EXPECT_EQ(whole(), view.TextInView());
  EXPECT_EQ(whole().rfind("row 0 caf\u00e9\nrow 1 ", 0), 0u) << whole();
  EXPECT_EQ(atk_text_get_character_count(text), g_utf8_strlen(whole().c_str(), -1));
  EXPECT_EQ(atk_text_get_character_at_offset(text, 9), 0xE9u);

  // "caf\u00e9" of row 1 selected: offsets in characters; the caret's
  // moves are told.
  std::vector<gint> caret_moves;
  const gulong moved = g_signal_connect(accessible, "text-caret-moved", G_CALLBACK(+[](AtkText*, gint at, gpointer moves) {
    static_cast<std::vector<gint>*>(moves)->push_back(at);
  }), &caret_moves);
  w->RichTextBox1.Select(17, 21);
  g_signal_handler_disconnect(accessible, moved);
  EXPECT_EQ(caret_moves, std::vector<gint>{21});
  gint start = 0, end = 0;
  gchar* selected = atk_text_get_selection(text, 0, &start, &end);
  EXPECT_STREQ(selected, "caf\u00e9");
  g_free(selected);
  EXPECT_EQ(start, 17);
  EXPECT_EQ(end, 21);
  EXPECT_EQ(atk_text_get_caret_offset(text), 21);

  // Scrolled down, it reads the rows then in view; the caret is outside them.
  view.vadjustment()->set_value(view.vadjustment()->get_upper() - view.vadjustment()->get_page_size());
  EXPECT_NE(whole().find("row 499 caf\u00e9"), std::string::npos) << whole();
  EXPECT_EQ(whole().find("row 1 "), std::string::npos);
  EXPECT_EQ(atk_text_get_caret_offset(text), -1);
  EXPECT_EQ(atk_text_get_n_selections(text), 0);
}

// A text of many lines, and one line of many rows: the keys and the scroll
// bar reach the real end at once, and every row drawn fits the view.
TEST_F(SourceViewer, KeysAndTheScrollBarReachTheEndAndRowsFitTheView) {
  std::string lines;
  for (int i = 0; i < 20000; ++i) lines += "<p>line " + std::to_string(i) + " of the page \xE9t\xE9</p>\n";
  lines += "the end";
  std::string long_line;
  while (long_line.size() < 200000) long_line += "caf\xE9\tna\xEFve-and-a-rather-long-word \x80 ";
  long_line += "the end";
  for (const std::string& bytes : {lines, long_line}) {
    SCOPED_TRACE(bytes.size());
    t.web->url = Page("page.html", bytes);
    frmSource* w = ViewSource();
    ASSERT_NE(w, nullptr);
    LineView& view = w->RichTextBox1.view;
    ASSERT_TRUE(PumpUntil([&] { return view.get_mapped(); }));
    const auto bar = view.vadjustment();
    const auto at_end = [&] { return bar->get_value() + bar->get_page_size() >= bar->get_upper(); };
    view.grab_focus();
    PumpPending();

    // Page Down moves the view and the caret on by a page less a row.
    SendKey(GTK_WIDGET(w->gobj()), GDK_KEY_Page_Down);
    const double page = bar->get_page_size() - view.RowHeight();
    EXPECT_NEAR(bar->get_value(), std::floor(page / view.RowHeight()) * view.RowHeight(), 1.0);
    EXPECT_GT(view.lines().Caret(), 0u);

    SendKey(GTK_WIDGET(w->gobj()), GDK_KEY_End, GDK_CONTROL_MASK);
    EXPECT_TRUE(at_end());
    EXPECT_EQ(view.lines().Caret(), view.lines().Bytes());
    const std::string shown = view.TextInView();
    EXPECT_EQ(shown.substr(shown.size() - 7), "the end");

    SendKey(GTK_WIDGET(w->gobj()), GDK_KEY_Home, GDK_CONTROL_MASK);
    EXPECT_EQ(bar->get_value(), 0);
    // Dragged below the view, the pointer scrolls it and the selection follows.
    const auto window = view.get_window();
    const int below = view.get_allocated_height() + 3 * view.RowHeight();
    Button(window, 0, 5, 1, GDK_BUTTON_PRESS);
    SendPointer(window->gobj(), GDK_MOTION_NOTIFY, 10, below);
    ASSERT_TRUE(PumpUntil([&] { return bar->get_value() >= 2 * bar->get_page_size(); }));
    Button(window, 10, below, 1, GDK_BUTTON_RELEASE);
    EXPECT_EQ(view.lines().SelectionStart(), 0u);
    EXPECT_GT(view.lines().RowOf(view.lines().SelectionEnd()) * view.RowHeight(), bar->get_value());
    SendKey(GTK_WIDGET(w->gobj()), GDK_KEY_Home, GDK_CONTROL_MASK);
    bar->set_value(bar->get_upper() - bar->get_page_size());
    EXPECT_EQ(view.TextInView().substr(view.TextInView().size() - 7), "the end");

    // Each row in view, laid out as drawn, is no wider than the view.
    PumpPending();
    const auto [first, last] = view.RowsInView();
    ASSERT_GT(last, first);
    for (std::size_t r = first; r <= last; ++r) {
      const TextLines::Row row = view.lines().RowAt(r);
      std::string text = view.Text().substr(row.from, row.to - row.from);
      // A tab reaches no further than eight spaces would.
      for (std::size_t at = text.find('\t'); at != std::string::npos; at = text.find('\t', at))
        text.replace(at, 1, 8, ' ');
      auto layout = view.create_pango_layout("");
      layout->set_text(text);
      int width = 0, height = 0;
      layout->get_pixel_size(width, height);
      EXPECT_LE(width, view.get_allocated_width()) << text;
      EXPECT_LE(height, view.RowHeight());
    }
    w->mnuClose_Click();
    PumpPending();
  }
}

}  // namespace
}  // namespace tarnwick::test
