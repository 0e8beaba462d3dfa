// Options > Passwords…: what the keyring keeps, listed by host and user, a
// password shown only on Show, and Delete, against a secret service of the
// test's own (see support/with_keyring.sh).
#include "browser/frm_browser.h"
#include "passwords/frm_passwords.h"
#include "platform/files/keyring.h"
#include "support/gui.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tarnwick::test {
namespace {

// Waits for the store to answer, so entries exist before the window is opened. ASSERT needs a
// function that returns void, and a failure here ends only this helper, not the test that called
// it.
void Keep(keyring::Schema schema, const keyring::Attributes& attributes, const std::string& secret) {
  bool done = false, stored = false;
  keyring::Store(schema, attributes, "test", secret, [&](bool ok) {
    stored = ok;
    done = true;
  });
  ASSERT_TRUE(PumpUntil([&] { return done; }));
  ASSERT_TRUE(stored);
}

// Rows come in the window's own order, so comparing the result checks the sorting as well as the
// texts.
std::vector<std::string> Listed(const frmPasswords& w) {
  std::vector<std::string> rows;
  for (int i = 0; i < static_cast<int>(w.entries().size()); ++i)
    rows.push_back(w.entries()[i].host + " | " + w.entries()[i].user + " | " + w.entries()[i].kind + " | " +
                   w.PasswordShown(i));
  return rows;
}

TEST(PasswordsWindow, ListsHostsAndUsersShowsAPasswordOnAskingAndDeletes) {
  TestApp t;
  frmBrowser& b = t.app.windows.get<frmBrowser>();
  // Stored as b, a, c but expected as a, b, c, so the listing cannot pass by keeping the order of
  // storing.
  Keep(keyring::Schema::Login, {{"host", "b.test:8080"}, {"realm", "Staff"}, {"user", "ann"}}, "login-pw");
  Keep(keyring::Schema::FormPassword, {{"host", "a.test"}, {"user", "bob"}, {"scheme", "https"}}, "form-pw");
  Keep(keyring::Schema::FormPassword, {{"host", "c.test"}, {"user", ""}, {"scheme", "never"}}, "never");

  ASSERT_EQ(t.app.windows.existing<frmPasswords>(), nullptr);  // made on first use
  ASSERT_TRUE(b.commands.Run("passwords"));
  frmPasswords* w = t.app.windows.existing<frmPasswords>();
  ASSERT_TRUE(w);
  bool listed = false;
  // This relies on the list arriving through the main loop, which does not run between the command
  // and this connection.
  w->Listed.connect([&] { listed = true; });
  ASSERT_TRUE(PumpUntil([&] { return listed; }));
  EXPECT_TRUE(w->get_visible());
  const std::vector<std::string> hidden = {
      "a.test | bob | Form (https) | ••••••••",
      "b.test:8080 | ann | Login (Staff) | ••••••••",
      "c.test |  | Never saved | ",
  };
  EXPECT_EQ(Listed(*w), hidden);

  // Row 1 is b.test:8080. Row 0 must stay masked, since Show uncovers the selected row alone.
  w->Select(1);
  w->cmdShow.clicked();
  ASSERT_TRUE(PumpUntil([&] { return w->PasswordShown(1) == "login-pw"; }));
  EXPECT_EQ(w->PasswordShown(0), "••••••••");

  // Delete asks first; No keeps the entry.
  t.boxes.Answer(MsgAnswer::No);
  w->Select(0);
  w->cmdDelete.clicked();
  // Nothing is pumped before this check, so the question must be asked within the click itself;
  // the answer therefore has to be set beforehand.
  ASSERT_EQ(t.boxes.asked.size(), 1u);
  EXPECT_EQ(t.boxes.asked[0].text, "Delete the password for bob at a.test from the keyring?");
  t.boxes.Answer(MsgAnswer::Yes);
  // Still true from the first listing; without the reset the wait below would end before the
  // deletion had been listed.
  listed = false;
  w->cmdDelete.clicked();
  ASSERT_TRUE(PumpUntil([&] { return listed; }));
  ASSERT_EQ(w->entries().size(), 2u);
  EXPECT_EQ(w->entries()[0].host, "b.test:8080");
  bool looked = false;
  // Starts with a value so that an empty result can only come from the lookup, which asks the
  // keyring itself and not the window's list.
  std::optional<std::string> gone = "still there";
  keyring::Lookup(keyring::Schema::FormPassword, {{"host", "a.test"}, {"user", "bob"}, {"scheme", "https"}},
                  [&](std::optional<std::string> p) {
                    gone = p;
                    looked = true;
                  });
  ASSERT_TRUE(PumpUntil([&] { return looked; }));
  EXPECT_FALSE(gone);
}

}  // namespace
}  // namespace tarnwick::test
