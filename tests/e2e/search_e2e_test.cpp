#include "browser/frm_browser.h"
#include "platform/engine/webkit_control.h"
#include "search/frm_search.h"
#include "support/engine_proxy.h"
#include "support/gui.h"
#include "support/local_server.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace tarnwick::test {
namespace {

// Every request of the engine goes to the local server as its proxy, so a
// search for a service on the internet arrives here instead and is answered
// with a page of our own.
class SearchThroughEngine : public ::testing::Test {
 protected:
  void SetUp() override { ProxyEngineThrough(server, "Results", "results"); }
  void TearDown() override {
    // No page may load past the proxy once it is gone.
    t.app.windows.clear();
    EndEngineProxy();
  }

  LocalServer server;
  TestApp t{[] { return std::make_unique<WebKitControl>(); }};
};

TEST_F(SearchThroughEngine, TheEngineRequestsTheBuiltAddressAndShowsItsPage) {
  frmBrowser& browser = t.app.windows.get<frmBrowser>();
  browser.mnuSearch_Click();
  frmSearch& search = *t.app.windows.existing<frmSearch>();
  search.Combo1.set_active(14);  // Google
  ASSERT_EQ(search.Combo1_Text(), "Google");
  search.Text1.set_text("C++ & more");
  search.cmdSearch.clicked();
  EXPECT_FALSE(search.get_visible());

  const std::string address =
      "http://www.google.com/search?q=C%2B%2B+%26+more&meta=lr%3D%26hl%3Den&btnG=Google+Search";
  const auto arrived = [&] {
    return std::find(server.requests.begin(), server.requests.end(), "GET " + address) != server.requests.end();
  };
  EXPECT_TRUE(PumpUntil(arrived)) << ::testing::PrintToString(server.requests);
  EXPECT_TRUE(PumpUntil([&] { return browser.brwWebBrowser->LocationURL() == address && !browser.brwWebBrowser->Busy(); }))
      << browser.brwWebBrowser->LocationURL();
  EXPECT_TRUE(t.boxes.asked.empty());
}

TEST_F(SearchThroughEngine, WordsInTheAddressBoxAreSearchedWithGoogle) {
  frmBrowser& browser = t.app.windows.get<frmBrowser>();
  browser.cboAddress.get_entry()->set_text("python tutorial");
  int16_t key = 13;
  browser.cboAddress_KeyPress(key);

  const std::string address =
      "http://www.google.com/search?q=python+tutorial&meta=lr%3D%26hl%3Den&btnG=Google+Search";
  const auto arrived = [&] {
    return std::find(server.requests.begin(), server.requests.end(), "GET " + address) != server.requests.end();
  };
  EXPECT_TRUE(PumpUntil(arrived)) << ::testing::PrintToString(server.requests);
  EXPECT_TRUE(PumpUntil([&] { return browser.cboAddress.get_entry()->get_text() == address; }))
      << browser.cboAddress.get_entry()->get_text();
  for (const std::string& request : server.requests)
    EXPECT_EQ(request.find("http://python"), std::string::npos) << request;
}

}  // namespace
}  // namespace tarnwick::test
