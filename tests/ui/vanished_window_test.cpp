// Windows that another program destroys outright, as `xdotool windowclose`
// does, instead of asking them to close.
#include "browser/frm_browser.h"
#include "info/frm_credits.h"
#include "support/gui.h"

#include <gtest/gtest.h>
// Last: the X headers define names such as None that the others use.
#include <gdk/gdkx.h>

namespace tarnwick {
namespace {

using test::PumpUntil;
using test::TestApp;

// Destroys the window's X window from outside the toolkit and makes the
// server handle it at once.
void DestroyFromOutside(Gtk::Window& window) {
  GdkWindow* native = window.get_window()->gobj();
  Display* xdisplay = GDK_WINDOW_XDISPLAY(native);
  XDestroyWindow(xdisplay, GDK_WINDOW_XID(native));
  XSync(xdisplay, False);
}

TEST(VanishedWindow, AnInformationWindowUnloadsAndOpensAgainAndTheMainWindowEndsTheProgram) {
  TestApp t;
  frmBrowser& browser = t.app.windows.get<frmBrowser>();
  browser.Show();
  ASSERT_TRUE(PumpUntil([&] { return browser.get_mapped(); }));

  // The rolling credits keep drawing into their window as it goes.
  for (int round = 0; round < 2; ++round) {
    browser.mnuCredits_Click();
    frmCredits* credits = t.app.windows.existing<frmCredits>();
    ASSERT_NE(credits, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return credits->get_mapped(); }));
    DestroyFromOutside(*credits);
    EXPECT_TRUE(PumpUntil([&] { return t.app.windows.existing<frmCredits>() == nullptr; })) << "round " << round;
  }
  EXPECT_FALSE(t.ended);

  DestroyFromOutside(browser);
  EXPECT_TRUE(PumpUntil([&] { return t.ended; }));
}

}  // namespace
}  // namespace tarnwick
