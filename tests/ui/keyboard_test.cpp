// The keyboard on the program's windows: the default answers of message
// boxes, the menus' access keys and F10, Enter in the home page dialog, Esc
// in the dialogs.
#include "browser/frm_browser.h"
#include "homepage/frm_home_page_addy.h"
#include "info/frm_about.h"
#include "info/frm_credits.h"
#include "search/frm_search.h"
#include "platform/toolkit/gtk_message_boxes.h"
#include "support/gui.h"

#include <gdk/gdkkeysyms.h>
#include <gtest/gtest.h>

#include <functional>

#include <set>

namespace tarnwick {
namespace {

using test::PumpPending;
using test::PumpUntil;
using test::SendKey;
using test::TestApp;

// The real message box's dialog, once it is up.
GtkWidget* OpenMessageDialog() {
  // The result is null until a message dialog is both created and mapped, so a caller can poll
  // this and never send a key to a box that is not yet on screen.
  return GTK_WIDGET(test::FindToplevel(
      [](GtkWindow* w) { return GTK_IS_MESSAGE_DIALOG(w) && gtk_widget_get_mapped(GTK_WIDGET(w)); }));
}

TEST(MessageBoxKeys, YesOrOkIsTheDefaultAndEscAnswersNo) {
  // default_response names the button that must hold the default and the focus whatever key is
  // pressed. Esc on a question therefore still expects Yes as the default button, while the answer
  // is No.
  struct Case {
    const char* name;
    MsgButtons buttons;
    guint key;
    int default_response;
    MsgAnswer answer;
  };
  const Case cases[] = {
      {"Enter on a question", MsgButtons::YesNo, GDK_KEY_Return, GTK_RESPONSE_YES, MsgAnswer::Yes},
      {"Esc on a question", MsgButtons::YesNo, GDK_KEY_Escape, GTK_RESPONSE_YES, MsgAnswer::No},
      {"Enter on a notice", MsgButtons::OK, GDK_KEY_Return, GTK_RESPONSE_OK, MsgAnswer::OK},
      {"Esc on a notice", MsgButtons::OK, GDK_KEY_Escape, GTK_RESPONSE_OK, MsgAnswer::OK},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    GtkMessageBoxes boxes;
    // These are filled in by the timeout while the dialog is up and are checked only after Show
    // has returned.
    bool default_ok = false, focus_ok = false, pressed = false;
    // The box runs its own loop; the key comes from inside it.
    sigc::connection poll = Glib::signal_timeout().connect([&] {
      GtkWidget* dialog = OpenMessageDialog();
      // Returning true keeps the timeout alive, so the search is repeated 10 ms later.
      if (!dialog) return true;
      GtkWidget* expected = gtk_dialog_get_widget_for_response(GTK_DIALOG(dialog), c.default_response);
      // A missing button gives a null expected, which fails both checks here instead of matching a
      // window that has no default or focus widget.
      default_ok = expected && gtk_window_get_default_widget(GTK_WINDOW(dialog)) == expected &&
                   gtk_widget_has_default(expected);
      focus_ok = expected && gtk_window_get_focus(GTK_WINDOW(dialog)) == expected;
      pressed = true;
      SendKey(dialog, c.key);
      // Returning false removes the timeout, so the key is sent once per box.
      return false;
    }, 10);
    // Show does not return until the box is answered, which is why the timeout has to be connected
    // before this call.
    const MsgAnswer answer = boxes.Show("Do You Wish To Add This To Your Favorites List?", MsgIcon::Information,
                                        c.buttons);
    // If the box returned without the key, the timeout would still be running with references to
    // this iteration's locals. It is cut off before the ASSERT below can leave the function.
    poll.disconnect();
    ASSERT_TRUE(pressed);
    EXPECT_TRUE(default_ok) << "the default button is Yes or OK";
    EXPECT_TRUE(focus_ok) << "and it holds the focus";
    EXPECT_EQ(answer, c.answer);
  }
}

// The text of a menu item's caption, and its access key.
std::string Caption(Gtk::MenuItem& item) { return static_cast<Gtk::Label*>(item.get_child())->get_text(); }
// GTK reports GDK_KEY_VoidSymbol for a label without a mnemonic. The cast is unchecked, so both
// helpers need items whose child is a plain label.
guint AccessKey(Gtk::MenuItem& item) { return static_cast<Gtk::Label*>(item.get_child())->get_mnemonic_keyval(); }

struct MenuFocusFixture : ::testing::Test {
  void SetUp() override {
    // b is set before the ASSERT because TearDown runs even when SetUp fails, and it uses b.
    b = &t.app.windows.get<frmBrowser>();
    ASSERT_TRUE(PumpUntil([&] { return b->get_mapped(); }));
  }
  // Closes a menu that a failed assertion or the F10 test leaves open, while the window still
  // exists.
  void TearDown() override { b->menuBar.deactivate(); }
  TestApp t;
  frmBrowser* b = nullptr;
};

TEST_F(MenuFocusFixture, EveryMenuHasItsOwnAccessKeyAndTheCaptionsReadTheSame) {
  struct Menu {
    Gtk::MenuItem* top;
    const char* caption;
    guint key;
    std::vector<std::pair<Gtk::MenuItem*, const char*>> items;
  };
  // The items must be listed in menu order, since the first sensitive one is later taken as the
  // expected selection. Favorites answers to R because File has F, and About to B because Alt+A
  // goes to the address box.
  const Menu menus[] = {
      {&b->mnuFile, "File", GDK_KEY_f,
       {{&b->mnuNewWindow, "New Window"}, {&b->mnuCancelDownloads, "Cancel Downloads…"}, {&b->mnuHistory, "History…"},
        {&b->mnuClose, "Close"}}},
      {&b->mnuFavorites, "Favorites", GDK_KEY_r,
       {{&b->mnuAddToFavorites, "Add to Favorites"}, {&b->mnuViewFavorites, "View Favorites"},
        {&b->mnuDeleteFavorite, "Delete Favorite"}}},
      {&b->mnuOptions, "Options", GDK_KEY_o,
       {{&b->mnuSearch, "Search The Net"}, {&b->mnuSetHomePage, "Set Home Page"}, {&b->mnuSource, "View Source"},
        {&b->mnuClearPrivateData, "Clear Private Data…"}}},
      {&b->mnuAbout, "About", GDK_KEY_b,
       {{&b->mnuHelp, "Help"}, {&b->mnuCredits, "Credits"}, {&b->mnuTarnwickInfo, "Tarnwick Info"}}},
  };
  for (const auto& m : menus) {
    SCOPED_TRACE(m.caption);
    EXPECT_EQ(Caption(*m.top), m.caption);
    EXPECT_EQ(AccessKey(*m.top), m.key);
    // The set is new for each menu: two items in one menu may not share a key, but items in
    // different menus may.
    std::set<guint> keys;
    for (const auto& [item, caption] : m.items) {
      EXPECT_EQ(Caption(*item), caption);
      // Without this check, a single item with no access key would pass the uniqueness test below.
      EXPECT_NE(AccessKey(*item), guint{GDK_KEY_VoidSymbol}) << caption;
      EXPECT_TRUE(keys.insert(AccessKey(*item)).second) << caption << " shares its key";
    }
    // Alt and the key open this menu, and only this one.
    SendKey(GTK_WIDGET(b->gobj()), m.key, GDK_MOD1_MASK);
    ASSERT_TRUE(PumpUntil([&] { return m.top->get_submenu()->get_mapped(); }, 3000));
    // The first item that can be chosen ("Cancel Downloads…" waits for a download).
    Gtk::MenuItem* first = nullptr;
    for (const auto& [item, caption] : m.items)
      if (!first && item->is_sensitive()) first = item;
    EXPECT_EQ(m.top->get_submenu()->get_selected_item(), first) << "opened from the keyboard";
    for (const auto& other : menus) {
      if (other.top != m.top) {
        EXPECT_FALSE(other.top->get_submenu()->get_mapped()) << other.caption;
      }
    }
    // The menu has to be unmapped before the next round, or that round's check that the other
    // menus are closed would find this one.
    b->menuBar.deactivate();
    ASSERT_TRUE(PumpUntil([&] { return !m.top->get_submenu()->get_mapped(); }, 3000));
  }
  // Alt+A still belongs to the address box.
  SendKey(GTK_WIDGET(b->gobj()), GDK_KEY_a, GDK_MOD1_MASK);
  EXPECT_TRUE(b->cboAddress.get_entry()->is_focus());
  for (const auto& m : menus) EXPECT_FALSE(m.top->get_submenu()->get_mapped()) << m.caption;
}

TEST_F(MenuFocusFixture, F10OpensTheFirstMenuWithItsFirstItemThatCanBeChosenHighlighted) {
  // The key goes to the window itself, so the menu bar has to open without having been given the
  // focus first.
  SendKey(GTK_WIDGET(b->gobj()), GDK_KEY_F10);
  Gtk::Menu* file = b->mnuFile.get_submenu();
  ASSERT_TRUE(PumpUntil([&] { return file->get_mapped(); }, 3000));
  EXPECT_EQ(b->menuBar.get_selected_item(), &b->mnuFile);
  EXPECT_EQ(file->get_selected_item(), &b->mnuNewWindow);
}

TEST(HomePageDialogKeys, EnterInTheTextBoxPressesSaveSettings) {
  TestApp t;
  frmBrowser& b = t.app.windows.get<frmBrowser>();
  b.mnuSetHomePage_Click();
  // The dialog is looked up as soon as the handler returns, so the handler has to create it
  // synchronously.
  auto* dialog = t.app.windows.existing<frmHomePageAddy>();
  ASSERT_TRUE(PumpUntil([&] { return dialog->get_mapped(); }));
  dialog->txtHomePageAddy.set_text("http://typed.example/");
  dialog->txtHomePageAddy.grab_focus();
  // The answer is set before the key is sent, because the question comes up while the loop is
  // being pumped below.
  t.boxes.Answer(MsgAnswer::No);
  // The key is sent to the text box and not to the button, so Save is reached only through the
  // dialog's default button.
  SendKey(GTK_WIDGET(dialog->txtHomePageAddy.gobj()), GDK_KEY_Return);
  // The button shows itself pressed for a moment before it clicks.
  ASSERT_TRUE(PumpUntil([&] { return !t.boxes.asked.empty(); }, 3000));
  // This is an ASSERT because the next line reads the first entry.
  ASSERT_EQ(t.boxes.asked.size(), 1u);
  EXPECT_EQ(t.boxes.asked[0].text, "Do you want to make \"http://typed.example/\" your home page?");
  EXPECT_TRUE(dialog->cmd_Save.has_default());
}

// Esc in a dialog does what its close box does: the dialog is unloaded, and
// what was typed into it is gone. The search window, whose buttons neither
// Enter nor Esc press, and the credits, which close by their CLOSE label
// alone, keep Esc for nothing.
TEST(DialogKeys, EscClosesTheDialogsAsTheirCloseBoxDoes) {
  TestApp t;
  frmBrowser& b = t.app.windows.get<frmBrowser>();
  ASSERT_TRUE(PumpUntil([&] { return b.get_mapped(); }));

  b.mnuSearch_Click();
  auto* search = t.app.windows.existing<frmSearch>();
  ASSERT_TRUE(PumpUntil([&] { return search->get_mapped(); }));
  search->Text1.set_text("typed words");
  search->Text1.grab_focus();
  SendKey(GTK_WIDGET(search->Text1.gobj()), GDK_KEY_Escape);
  // There is no event to wait for when nothing should happen, so the pending work is run to give a
  // wrong close the chance to show.
  PumpPending();
  // Comparing pointers also catches a window that was closed and replaced by a new one.
  ASSERT_EQ(t.app.windows.existing<frmSearch>(), search) << "the search window stays";
  EXPECT_TRUE(search->get_visible());
  EXPECT_EQ(search->Text1.get_text(), "typed words");

  b.mnuSetHomePage_Click();
  auto* home = t.app.windows.existing<frmHomePageAddy>();
  ASSERT_TRUE(PumpUntil([&] { return home->get_mapped(); }));
  home->txtHomePageAddy.set_text("http://unsaved.example/");
  home->txtHomePageAddy.grab_focus();
  SendKey(GTK_WIDGET(home->txtHomePageAddy.gobj()), GDK_KEY_Escape);
  // The dialog is looked up by type and not through home, which may point to a destroyed window by
  // then.
  EXPECT_TRUE(PumpUntil([&] { return !t.app.windows.existing<frmHomePageAddy>(); }, 3000)) << "the home page dialog";
  // The list of questions covers the whole test so far, so this also shows that Esc in the search
  // window asked nothing.
  EXPECT_TRUE(t.boxes.asked.empty()) << "nothing was saved or asked";

  b.mnuTarnwickInfo_Click();
  auto* about = t.app.windows.existing<frmAbout>();
  ASSERT_TRUE(PumpUntil([&] { return about->get_mapped(); }));
  SendKey(GTK_WIDGET(about->gobj()), GDK_KEY_Escape);
  EXPECT_TRUE(PumpUntil([&] { return !t.app.windows.existing<frmAbout>(); }, 3000)) << "the about window";

  b.mnuCredits_Click();
  auto* credits = t.app.windows.existing<frmCredits>();
  ASSERT_TRUE(PumpUntil([&] { return credits->get_mapped(); }));
  SendKey(GTK_WIDGET(credits->gobj()), GDK_KEY_Escape);
  PumpPending();
  EXPECT_EQ(t.app.windows.existing<frmCredits>(), credits) << "the credits close by their CLOSE label alone";
}

// Esc with Shift or Ctrl is another key: the dialogs that Esc closes stay,
// and plain Esc still closes them afterwards.
TEST(DialogKeys, EscWithShiftOrCtrlLeavesTheDialogsOpen) {
  TestApp t;
  frmBrowser& b = t.app.windows.get<frmBrowser>();
  ASSERT_TRUE(PumpUntil([&] { return b.get_mapped(); }));
  // exists looks the window up again by type, so it can still be called once the pointer from open
  // is no longer valid.
  struct Window { const char* name; std::function<Gtk::Window*()> open; std::function<bool()> exists; };
  const Window windows[] = {
      {"the home page dialog",
       [&]() -> Gtk::Window* { b.mnuSetHomePage_Click(); return t.app.windows.existing<frmHomePageAddy>(); },
       [&] { return t.app.windows.existing<frmHomePageAddy>() != nullptr; }},
      {"the about window",
       [&]() -> Gtk::Window* { b.mnuTarnwickInfo_Click(); return t.app.windows.existing<frmAbout>(); },
       [&] { return t.app.windows.existing<frmAbout>() != nullptr; }},
  };
  for (const Window& w : windows) {
    SCOPED_TRACE(w.name);
    Gtk::Window* window = w.open();
    ASSERT_TRUE(window);
    ASSERT_TRUE(PumpUntil([&] { return window->get_mapped(); }));
    // The modifiers are tried one at a time on the same open dialog, so the second round also
    // relies on the first having left it open.
    for (const GdkModifierType held : {GDK_SHIFT_MASK, GDK_CONTROL_MASK}) {
      SendKey(GTK_WIDGET(window->gobj()), GDK_KEY_Escape, held);
      PumpPending();
      // A closed dialog ends the test here, before the window pointer is used again.
      ASSERT_TRUE(w.exists()) << "Esc with modifier " << held;
      EXPECT_TRUE(window->get_visible());
    }
    // Plain Esc comes last because it ends the dialog. It also shows that the dialog does react to
    // Esc, so the modifier held was what kept it open.
    SendKey(GTK_WIDGET(window->gobj()), GDK_KEY_Escape);
    EXPECT_TRUE(PumpUntil([&] { return !w.exists(); }, 3000));
  }
}

}  // namespace
}  // namespace tarnwick
