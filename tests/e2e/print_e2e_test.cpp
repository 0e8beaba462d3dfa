// Printing the page through the engine's print operation and the toolkit's
// print dialog.
#include "browser/captions.h"
#include "browser/frm_browser.h"
#include "platform/engine/webkit_control.h"
#include "support/gui.h"
#include "support/local_server.h"

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <cstring>

namespace tarnwick {
namespace {

using test::LocalServer;
using test::PumpUntil;
using test::TestApp;

// Matches the dialog by its type name and only while it is visible, so a hidden one counts as
// none. Null means no print dialog is up.
GtkWindow* PrintDialog() {
  return test::FindToplevel([](GtkWindow* w) {
    return std::strcmp(G_OBJECT_TYPE_NAME(w), "GtkPrintUnixDialog") == 0 && gtk_widget_get_visible(GTK_WIDGET(w));
  });
}

TEST(PrintOnEngine, CtrlPShowsThePrintDialogOverTheWindowAndCancelPrintsNothing) {
  LocalServer server;
  server.route("/", {200, LocalServer::Page("Printable", "<p>Text</p>")});
  TestApp t{[&t] { return std::make_unique<WebKitControl>(&t.boxes); }};
  t.dir.write("HomePage/HomePage.ini", "[DefaultPage]\r\nHomePage=" + server.url("/") + "\r\n");
  frmBrowser& b = t.app.windows.get<frmBrowser>();
  ASSERT_TRUE(PumpUntil([&] { return b.get_title() == std::string(CaptionBanner) + "Printable"; }, 15000));

  // The dialog runs modally inside the command; it is answered from the loop.
  GtkWindow* seen_parent = nullptr;
  bool answered = false;
  // Connected before the key is sent, because SendKey does not return until the dialog is
  // answered. Every 20 ms it looks for the dialog: true keeps the timer for another look, false
  // ends it after the one answer.
  sigc::connection answer = Glib::signal_timeout().connect([&] {
    GtkWindow* dialog = PrintDialog();
    if (!dialog) return true;
    // The parent is read before the response, while the dialog is still up.
    seen_parent = gtk_window_get_transient_for(dialog);
    gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_CANCEL);
    answered = true;
    return false;
  }, 20);
  test::SendKey(GTK_WIDGET(b.gobj()), GDK_KEY_p, GDK_CONTROL_MASK);
  // Had no dialog come up, the timer would still be running with references to this test's locals.
  answer.disconnect();
  EXPECT_TRUE(answered) << "the print dialog was shown";
  EXPECT_EQ(seen_parent, b.gobj());
  EXPECT_EQ(PrintDialog(), nullptr);
  EXPECT_TRUE(t.boxes.asked.empty());
}

}  // namespace
}  // namespace tarnwick
