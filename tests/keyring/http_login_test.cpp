// HTTP authentication on the real engine against a local server with Basic
// authentication, and logins remembered in a secret service of the test's
// own (see support/with_keyring.sh).
#include "browser/frm_browser.h"
#include "platform/engine/webkit_control.h"
#include "platform/engine/webkit_logins.h"
#include "platform/files/keyring.h"
#include "support/gui.h"
#include "support/local_server.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace tarnwick::test {
namespace {

constexpr const char* kUser = "ann";
constexpr const char* kPassword = "s3cret-Pa55";

// The accepted login is built from the same constants that Give types, so the two sides stay in
// step. The two page titles differ so that Shows can tell a login that got in from one that was
// refused.
LocalServer::Response Private() {
  LocalServer::Response r{200, LocalServer::Page("Inside", "the private page")};
  r.basic_login = std::string(kUser) + ":" + kPassword;
  r.realm = "Staff only";
  r.unauthorized_body = LocalServer::Page("Keep out", "the server's own 401 page");
  return r;
}

// One run of the program: its main window on the real engine.
struct ProgramRun {
  // The body runs after t is built, so the window can already be asked for. The pointer only
  // borrows that window from t and must not be used once this run has ended.
  ProgramRun() { b = &t.app.windows.get<frmBrowser>(); }
  // The cast holds because the factory given to t makes nothing but WebKitControl.
  WebKitControl& control() { return static_cast<WebKitControl&>(*b->brwWebBrowser); }
  LoginDialog* Dialog() {
    // The pointer is read again at each poll, since no dialog exists until the server's refusal
    // has come back. Null means none became visible in time, so callers check before use.
    if (!PumpUntil([&] { return control().logins().dialog() && control().logins().dialog()->get_visible(); }))
      return nullptr;
    return control().logins().dialog();
  }
  ::testing::AssertionResult Shows(const std::string& title) {
    // The title alone is not enough: a page still loading must not count as shown.
    if (PumpUntil([&] { return !b->brwWebBrowser->Busy() && b->brwWebBrowser->LocationName() == title; }))
      return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "shows " << b->brwWebBrowser->LocationURL() << " \""
                                         << b->brwWebBrowser->LocationName() << "\" busy " << b->brwWebBrowser->Busy()
                                         << (control().logins().dialog() ? ", a login dialog up" : "");
  }
  // The factory captures this to reach t.boxes, so it stays valid only while the run remains where
  // it was built.
  TestApp t{[this] { return std::make_unique<WebKitControl>(&t.boxes); }};
  frmBrowser* b = nullptr;
};

enum class Reply { Wrong, Right, Cancel };

// Cancel ignores the fields and `remember`. Wrong still types the right user name, so only the
// password can be the cause of the refusal.
void Give(LoginDialog& dialog, Reply reply, bool remember = false) {
  if (reply == Reply::Cancel) {
    dialog.response(Gtk::RESPONSE_CANCEL);
    return;
  }
  dialog.txtUser.set_text(kUser);
  dialog.txtPassword.set_text(reply == Reply::Right ? kPassword : "wrong");
  dialog.chkRemember.set_active(remember);
  dialog.response(Gtk::RESPONSE_OK);
}

// Everything under `folder` as one text, to look for a password in.
std::string AllFiles(const std::string& folder) {
  std::string text;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    if (!entry.is_regular_file()) continue;
    // Binary mode keeps the bytes as they are on disk, so a search for the password compares
    // exactly what was written.
    std::ifstream in(entry.path(), std::ios::binary);
    text.append(std::istreambuf_iterator<char>(in), {});
  }
  return text;
}

TEST(HttpLogin, TheDialogAsksAtMostThreeTimesInARowAndCancelShowsTheServersPage) {
  struct Case {
    const char* name;
    std::vector<Reply> replies;
    const char* title;
  };
  const Case cases[] = {
      {"wrong then right", {Reply::Wrong, Reply::Right}, "Inside"},
      {"cancel", {Reply::Cancel}, "Keep out"},
      {"wrong, then cancel", {Reply::Wrong, Reply::Cancel}, "Keep out"},
      {"three wrong", {Reply::Wrong, Reply::Wrong, Reply::Wrong}, "Keep out"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A run of its own for each case: a login given holds for the session.
    ProgramRun run;
    run.b->show();
    LocalServer server;
    server.route("/private", Private());
    run.b->brwWebBrowser->Navigate(server.url("/private"));
    // Each pass answers one question, so a case with three replies needs the dialog to come up
    // three times.
    for (std::size_t i = 0; i < c.replies.size(); ++i) {
      LoginDialog* dialog = run.Dialog();
      ASSERT_TRUE(dialog) << "question " << i + 1;
      EXPECT_EQ(dialog->get_transient_for(), run.b);
      EXPECT_TRUE(dialog->get_modal());
      EXPECT_EQ(dialog->lblHost.get_text(), "Host: 127.0.0.1:" + std::to_string(server.port()));
      EXPECT_EQ(dialog->lblRealm.get_text(), "Realm: Staff only");
      // The retry label has a parent only when it was put into the dialog: not at the first
      // question, where i is 0, but at each one after it.
      EXPECT_EQ(dialog->lblRetry.get_parent() != nullptr, i > 0);
      EXPECT_FALSE(dialog->chkRemember.get_active());
      // The default widget is what Enter activates, so it has to be the OK button.
      EXPECT_EQ(gtk_window_get_default_widget(GTK_WINDOW(dialog->gobj())),
                GTK_WIDGET(dialog->get_widget_for_response(Gtk::RESPONSE_OK)->gobj()));
      Give(*dialog, c.replies[i]);
    }
    ASSERT_TRUE(run.Shows(c.title)) << run.b->brwWebBrowser->LocationName();
    // No fourth question, and the engine tried no login of its own.
    EXPECT_EQ(run.control().logins().dialog(), nullptr);
    std::size_t with_login = 0;
    for (const std::string& a : server.authorizations) with_login += !a.empty();
    // Each reply but Cancel sends one login. Wrong, then cancel gives 2 - 1 = 1 request with a
    // login, three wrong give 3 - 0 = 3, and cancel alone gives 0.
    EXPECT_EQ(with_login, c.replies.size() - (c.replies.back() == Reply::Cancel ? 1 : 0));
  }
}

TEST(HttpLogin, ARememberedLoginIsUsedAtTheNextRunAndKeptOnlyInTheKeyring) {
  // One server serves both runs: the port is part of the host the login is kept under, so a server
  // on another port would not match the entry.
  LocalServer server;
  server.route("/private", Private());
  std::string app_folder_text;
  {
    ProgramRun first;
    first.b->brwWebBrowser->Navigate(server.url("/private"));
    LoginDialog* dialog = first.Dialog();
    ASSERT_TRUE(dialog);
    // Offered once the keyring answered that it can keep a password.
    ASSERT_TRUE(PumpUntil([&] { return first.control().logins().dialog() == dialog && dialog->chkRemember.get_sensitive(); }));
    Give(*dialog, Reply::Right, true);
    ASSERT_TRUE(first.Shows("Inside"));
    std::vector<keyring::Attributes> kept;
    bool searched = false;
    // The page can show before the keyring has finished storing. `searched` keeps a second search
    // from starting while one is under way; an empty answer clears it, so the next poll asks
    // again, and a found entry ends the wait.
    ASSERT_TRUE(PumpUntil([&] {
      if (!searched) {
        searched = true;
        keyring::Search(keyring::Schema::Login, {}, [&](std::vector<keyring::Attributes> found) {
          kept = std::move(found);
          searched = !kept.empty();  // look again until the store is done
        });
      }
      return !kept.empty();
    }));
    const keyring::Attributes expected = {
        {"host", "127.0.0.1:" + std::to_string(server.port())}, {"realm", "Staff only"}, {"user", kUser}};
    EXPECT_EQ(kept.front(), expected);
    // Read while the first run still exists, because the folder belongs to its TestApp.
    app_folder_text = AllFiles(first.t.dir.path());
  }
  EXPECT_EQ(app_folder_text.find(kPassword), std::string::npos);

  ProgramRun next;
  // The list already holds the first run's requests. Only growth past this count shows that the
  // second run reached the server itself.
  const std::size_t before = server.authorizations.size();
  next.b->brwWebBrowser->Navigate(server.url("/private"));
  ASSERT_TRUE(next.Shows("Inside"));
  EXPECT_EQ(next.control().logins().dialog(), nullptr);
  EXPECT_GT(server.authorizations.size(), before);
}

// With no secret service the dialog still asks, offers no remembering, and
// nothing waits for a keyring.
TEST(HttpLogin, NoKeyringStillAsksButOffersNoRemembering) {
  keyring::ForgetAvailability();
  LocalServer server;
  server.route("/private", Private());
  ProgramRun run;
  run.b->brwWebBrowser->Navigate(server.url("/private"));
  LoginDialog* dialog = run.Dialog();
  ASSERT_TRUE(dialog);
  // `available` starts as true so that the false expected below can only come from the callback.
  bool known = false, available = true;
  keyring::WhenAvailable([&](bool a) {
    known = true;
    available = a;
  });
  ASSERT_TRUE(PumpUntil([&] { return known; }));
  EXPECT_FALSE(available);
  // Checked only after the keyring's answer is known; before it, a box that cannot be ticked would
  // prove nothing.
  EXPECT_FALSE(dialog->chkRemember.get_sensitive());
  // Remembering is asked for although the box is insensitive, since set_active works on it all the
  // same; the login must still get in.
  Give(*dialog, Reply::Right, true);
  ASSERT_TRUE(run.Shows("Inside"));
  keyring::ForgetAvailability();
}

}  // namespace
}  // namespace tarnwick::test
