// What a site asks of the user, on the real engine against local servers.
#include "browser/frm_browser.h"
#include "platform/webkit_control.h"
#include "support/gui.h"
#include "support/local_server.h"

#include <gtest/gtest.h>

#include <string>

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

}  // namespace
}  // namespace tarnwick::test
