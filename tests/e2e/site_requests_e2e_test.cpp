// What a site asks of the user, on the real engine against local servers.
#include "browser/frm_browser.h"
#include "platform/engine/webkit_control.h"
#include "support/certificates.h"
#include "support/gui.h"
#include "support/local_server.h"
#include "support/page_script.h"

#include <gtest/gtest.h>
#include <webkit2/webkit2.h>

#include <optional>
#include <string>
#include <vector>

namespace tarnwick::test {
namespace {

struct SiteRequests : ::testing::Test {
  void SetUp() override { b = &t.app.windows.get<frmBrowser>(); }
  // Opens `address` and waits until the page shown is it, titled `title`.
  bool Shows(const std::string& address, const std::string& title) {
    b->brwWebBrowser->Navigate(address);
    return PumpUntil([&] {
      return b->brwWebBrowser->LocationURL() == address && b->brwWebBrowser->LocationName() == title;
    });
  }

  // Runs `script` in the page shown; its result as text.
  std::string RunScript(const std::string& script) {
    return PageAnswer(static_cast<WebKitControl&>(*b->brwWebBrowser).view(), script);
  }

  LocalServer server;
  TestApp t{[this] { return std::make_unique<WebKitControl>(&t.boxes); }};
  frmBrowser* b = nullptr;
};

TEST_F(SiteRequests, PermissionsAreAskedOncePerSiteAndThePageLearnsTheAnswer) {
  // Refused, the page hears PERMISSION_DENIED; allowed, it gets a position or
  // (with no location service here) a failure of another kind. The title
  // ends with the query, so that each page's answer is told from the last.
  const LocalServer::Response geo{200, LocalServer::Page("asking", R"(<script>
    const show = answer => document.title = answer + location.search;
    navigator.geolocation.getCurrentPosition(() => show('allowed'),
        e => show(e.code == e.PERMISSION_DENIED ? 'refused' : 'allowed'), {timeout: 2000});</script>)")};
  LocalServer other;
  for (LocalServer* s : {&server, &other}) s->route("/geo", geo);

  struct Case {
    LocalServer* site;
    std::string path;
    std::optional<MsgAnswer> answer;  // none: no question is asked
    std::string title;                // what the page learns
  };
  const Case cases[] = {
      {&server, "/geo", MsgAnswer::No, "refused"},
      {&server, "/geo?again", std::nullopt, "refused?again"},
      {&other, "/geo", MsgAnswer::Yes, "allowed"},
      {&other, "/geo?again", std::nullopt, "allowed?again"},
      {&server, "/geo?later", std::nullopt, "refused?later"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.site->url(c.path));
    const size_t before = t.boxes.asked.size();
    if (c.answer) t.boxes.Answer(*c.answer);
    ASSERT_TRUE(Shows(c.site->url(c.path), c.title)) << b->brwWebBrowser->LocationName();
    ASSERT_EQ(t.boxes.asked.size(), before + (c.answer ? 1 : 0));
    if (!c.answer) continue;
    const AskedBox& box = t.boxes.asked.back();
    EXPECT_NE(box.text.find("The site " + c.site->url("") + " asks to know your location."), std::string::npos)
        << box.text;
    EXPECT_EQ(box.buttons, MsgButtons::YesNoDefaultNo);
  }
}

// Opens a page of a local HTTPS server whose self-signed certificate is for
// `alt_names`: our page names the host and `problems`; its button opens the
// page and the host's next page opens at once.
void ShowsTheCertificatePageAndGoesOn(SiteRequests& f, const std::string& alt_names,
                                      const std::vector<std::string>& problems) {
  TempAppDir keys(false, "tarnwick-tls-");
  GObjectPtr<GTlsCertificate> certificate = SelfSigned(keys, alt_names);
  ASSERT_TRUE(certificate);
  LocalServer secure(certificate.get());
  secure.route("/secret", {200, LocalServer::Page("Secret Page", "secret")});
  WebControl& web = *f.b->brwWebBrowser;

  web.Navigate(secure.url("/secret"));
  ASSERT_TRUE(PumpUntil([&] { return web.LocationName() == "Certificate not trusted"; }))
      << f.RunScript("document.body.innerText");
  const std::string text = f.RunScript("document.body.innerText");
  EXPECT_NE(text.find("The certificate of 127.0.0.1 is not trusted"), std::string::npos) << text;
  for (const std::string& problem : problems) EXPECT_NE(text.find(problem), std::string::npos) << text;
  EXPECT_EQ(web.LocationURL(), secure.url("/secret"));
  EXPECT_TRUE(secure.requests.empty()) << "nothing was sent over the failing connection";

  f.RunScript("document.querySelector('a.button').click(); 'clicked'");
  EXPECT_TRUE(PumpUntil([&] { return web.LocationName() == "Secret Page"; })) << web.LocationName();
  EXPECT_EQ(secure.requests, std::vector<std::string>{"GET " + secure.url("/secret")});
  // Trusted from now on: the next page of the host opens at once.
  EXPECT_TRUE(f.Shows(secure.url("/secret?again"), "Secret Page"));
}

// One failure a test: after a host's certificate failed once, the engine at
// times reports its next failure as a cancelled load instead.
TEST_F(SiteRequests, ASelfSignedCertificateShowsOurPageAndItsButtonGoesOnForThisRun) {
  ShowsTheCertificatePageAndGoesOn(*this, "IP:127.0.0.1",
                                   {"not issued by an authority this computer trusts: it may be self-signed"});
}

TEST_F(SiteRequests, ACertificateForAnotherHostShowsOurPageAndItsButtonGoesOnForThisRun) {
  ShowsTheCertificatePageAndGoesOn(*this, "DNS:example.test",
                                   {"self-signed", "It belongs to another site, not to 127.0.0.1."});
}

// Only the button of the certificate page shown goes on: an address with
// another token (made up, or the button of a page shown before) trusts
// nothing and opens nothing.
TEST_F(SiteRequests, AContinueAddressWithAForgedOrStaleTokenTrustsNothing) {
  TempAppDir keys(false, "tarnwick-tls-");
  GObjectPtr<GTlsCertificate> certificate = SelfSigned(keys, "IP:127.0.0.1");
  ASSERT_TRUE(certificate);
  LocalServer secure(certificate.get());
  secure.route("/secret", {200, LocalServer::Page("Secret Page", "secret")});
  WebControl& web = *b->brwWebBrowser;
  const auto certificate_page_for = [&](const std::string& path) {
    web.Navigate(secure.url(path));
    return PumpUntil([&] {
      return web.LocationName() == "Certificate not trusted" && web.LocationURL() == secure.url(path) && !web.Busy();
    });
  };
  // A click on a link to another address beside the page's button: the
  // control decides on it before the script's answer comes back, and a
  // trusted one would be loading by then.
  const auto click_with = [&](const std::string& address) {
    RunScript("const a = document.createElement('a'); a.href = '" + address +
              "'; document.body.appendChild(a); a.click(); 'clicked'");
    EXPECT_FALSE(web.Busy()) << "nothing opens";
    EXPECT_EQ(web.LocationName(), "Certificate not trusted");
    EXPECT_TRUE(secure.requests.empty()) << "nothing was trusted";
  };
  ASSERT_TRUE(certificate_page_for("/secret"));
  const std::string stale = RunScript("document.querySelector('a.button').href");
  ASSERT_EQ(stale.rfind("tarnwick-continue:", 0), 0u) << stale;
  {
    SCOPED_TRACE("forged");
    click_with("tarnwick-continue:00000000-0000-4000-8000-000000000000");
  }
  ASSERT_TRUE(certificate_page_for("/secret?2"));  // the first page's button is stale now
  {
    SCOPED_TRACE("stale");
    click_with(stale);
  }
  // The button of the page shown still goes on.
  RunScript("document.querySelector('a.button').click(); 'clicked'");
  EXPECT_TRUE(PumpUntil([&] { return web.LocationName() == "Secret Page"; })) << web.LocationName();
}

}  // namespace
}  // namespace tarnwick::test
