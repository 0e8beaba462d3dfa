// Passwords of sites' login forms on the real engine against local HTTP and
// HTTPS servers, kept in a secret service of the test's own (see
// support/with_keyring.sh).
#include "browser/frm_browser.h"
#include "platform/engine/webkit_control.h"
#include "platform/engine/webkit_form_passwords.h"
#include "platform/files/keyring.h"
#include "support/certificates.h"
#include "support/gui.h"
#include "support/local_server.h"
#include "support/page_script.h"

#include <gtest/gtest.h>
#include <webkit2/webkit2.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace tarnwick::test {
namespace {

const std::string kLoginPage = LocalServer::Page(
    "Login", "<form action='/welcome' method='post'><input id='u' name='u'>"
             "<input id='p' name='p' type='password'><button>Log in</button></form>");

struct FormPasswords : ::testing::Test {
  void SetUp() override {
    b = &t.app.windows.get<frmBrowser>();
    certificate = SelfSigned(keys, "IP:127.0.0.1");
    ASSERT_TRUE(certificate);
    secure = std::make_unique<LocalServer>(certificate.get());
    webkit_web_context_allow_tls_certificate_for_host(WebKitControl::Context(), certificate.get(), "127.0.0.1");
    for (LocalServer* s : {&plain, secure.get()}) {
      s->route("/login", {200, kLoginPage});
      s->route("/welcome", {200, LocalServer::Page("Welcome")});
      s->route("/framed", {200, LocalServer::Page("Framed", "<iframe src='/login'></iframe>")});
    }
    control().formPasswords().FillDone.connect(
        [this](const std::string& address, bool filled) { fills.emplace_back(address, filled); });
  }
  WebKitControl& control() { return static_cast<WebKitControl&>(*b->brwWebBrowser); }
  WebKitWebView* view() { return control().view(); }

  // Opens the address and waits until the keyring was asked about it; whether
  // a password was filled in.
  bool Opens(const std::string& address, bool& filled) {
    fills.clear();
    b->brwWebBrowser->Navigate(address);
    if (!PumpUntil([&] { return !fills.empty() && fills.back().first == address; })) return false;
    filled = fills.back().second;
    return true;
  }
  // Sends the login form of the page shown with these values.
  void SendLogin(const std::string& user, const std::string& password) {
    RunInPage(view(), "document.getElementById('u').value = '" + user + "';"
                      "document.getElementById('p').value = '" + password + "';"
                      "document.forms[0].requestSubmit();");
  }
  // The form was sent and its answer, the page at `welcome`, is shown. (The
  // title alone may still be the last page's.)
  ::testing::AssertionResult Arrived(const std::string& welcome) {
    if (PumpUntil([&] {
          return b->brwWebBrowser->LocationURL() == welcome && !b->brwWebBrowser->Busy() &&
                 b->brwWebBrowser->LocationName() == "Welcome";
        }))
      return ::testing::AssertionSuccess();
    std::string requests;
    for (const std::string& r : plain.requests) requests += r + "; ";
    return ::testing::AssertionFailure() << "shows " << b->brwWebBrowser->LocationURL() << " \""
                                         << b->brwWebBrowser->LocationName() << "\" busy " << b->brwWebBrowser->Busy()
                                         << "; requests: " << requests;
  }
  bool Offered(const std::string& text) {
    return PumpUntil([&] { return b->passwordOffer.get_visible() && b->passwordOffer.lblOffer.get_text() == text; });
  }
  std::vector<keyring::Attributes> Kept() {
    bool done = false;
    std::vector<keyring::Attributes> kept;
    keyring::Search(keyring::Schema::FormPassword, {}, [&](std::vector<keyring::Attributes> found) {
      kept = std::move(found);
      done = true;
    });
    EXPECT_TRUE(PumpUntil([&] { return done; }));
    return kept;
  }
  bool KeptCount(std::size_t n) {
    return PumpUntil([&] { return Kept().size() == n; });
  }
  std::string Field(const std::string& id) { return PageAnswer(view(), "document.getElementById('" + id + "').value"); }

  TestApp t{[this] { return std::make_unique<WebKitControl>(&t.boxes); }};
  frmBrowser* b = nullptr;
  TempAppDir keys{false, "tarnwick-tls-"};
  GObjectPtr<GTlsCertificate> certificate;
  LocalServer plain;
  std::unique_ptr<LocalServer> secure;
  std::vector<std::pair<std::string, bool>> fills;
};

TEST_F(FormPasswords, SavedOnHttpsFilledOnlyThereInTheTopFrameOfTheSameHost) {
  bool filled = true;
  ASSERT_TRUE(Opens(secure->url("/login"), filled));
  EXPECT_FALSE(filled);
  EXPECT_FALSE(b->passwordOffer.get_visible());
  SendLogin("ann", "https-pw");
  ASSERT_TRUE(Offered("Save the password for ann at 127.0.0.1?"));
  b->passwordOffer.cmdSave.clicked();
  EXPECT_FALSE(b->passwordOffer.get_visible());
  ASSERT_TRUE(KeptCount(1));
  const keyring::Attributes expected = {{"host", "127.0.0.1"}, {"user", "ann"}, {"scheme", "https"}};
  EXPECT_EQ(Kept().front(), expected);

  // The next visit fills the form.
  ASSERT_TRUE(Opens(secure->url("/login?next"), filled));
  EXPECT_TRUE(filled);
  EXPECT_EQ(Field("u"), "ann");
  EXPECT_EQ(Field("p"), "https-pw");
  // The same login sent again is not offered again: the next offer seen is
  // the one that follows it.
  SendLogin("ann", "https-pw");
  ASSERT_TRUE(Arrived(secure->url("/welcome")));

  struct Case {
    std::string address;
    const char* why;
  };
  const Case refused[] = {
      {plain.url("/login"), "an https password never goes into an http page"},
      {"http://localhost:" + std::to_string(plain.port()) + "/login", "another host"},
      {secure->url("/framed"), "a frame is no top frame"},
  };
  for (const Case& c : refused) {
    SCOPED_TRACE(c.why);
    ASSERT_TRUE(Opens(c.address, filled));
    EXPECT_FALSE(filled);
    if (c.address != secure->url("/framed")) {
      EXPECT_EQ(Field("p"), "");
    }
  }
  const std::string framed_password = PageAnswer(
      view(), "document.querySelector('iframe').contentDocument.getElementById('p').value");
  EXPECT_EQ(framed_password, "");
  EXPECT_FALSE(b->passwordOffer.get_visible());
}

TEST_F(FormPasswords, NeverForThisSiteStopsTheOffersThere) {
  bool filled = true;
  const std::string other_host = "http://localhost:" + std::to_string(plain.port());
  const std::string other = other_host + "/login";
  ASSERT_TRUE(Opens(other, filled));
  SendLogin("bob", "pw");
  ASSERT_TRUE(Offered("Save the password for bob at localhost?"));
  b->passwordOffer.cmdNever.clicked();
  ASSERT_TRUE(KeptCount(1));
  ASSERT_TRUE(Opens(other + "?again", filled));
  EXPECT_FALSE(filled);
  SendLogin("bob", "other-pw");
  ASSERT_TRUE(Arrived(other_host + "/welcome"));
  // Offers are decided in the order the forms were sent: the one of another
  // host that follows comes, and localhost's never did.
  ASSERT_TRUE(Opens(plain.url("/login"), filled));
  SendLogin("cy", "pw");
  ASSERT_TRUE(Offered("Save the password for cy at 127.0.0.1?")) << b->passwordOffer.lblOffer.get_text();
  ASSERT_TRUE(Opens(other + "?last", filled));
  EXPECT_FALSE(filled);
}

// With no secret service nothing is offered and nothing is filled.
TEST_F(FormPasswords, NoKeyringOffersNothing) {
  keyring::ForgetAvailability();
  bool filled = true;
  ASSERT_TRUE(Opens(plain.url("/login"), filled));
  EXPECT_FALSE(filled);
  SendLogin("ann", "pw");
  ASSERT_TRUE(Arrived(plain.url("/welcome")));
  bool known = false;
  keyring::WhenAvailable([&](bool) { known = true; });
  ASSERT_TRUE(PumpUntil([&] { return known; }));
  ASSERT_TRUE(Opens(plain.url("/login?again"), filled));
  EXPECT_FALSE(b->passwordOffer.get_visible());
  keyring::ForgetAvailability();
}

}  // namespace
}  // namespace tarnwick::test
