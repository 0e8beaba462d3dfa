// Text that is hardly an address, typed or stored, on the real engine.
#include "browser/captions.h"
#include "browser/frm_browser.h"
#include "platform/engine/webkit_control.h"
#include "support/engine_proxy.h"
#include "support/gui.h"
#include "support/local_server.h"

#include <gtest/gtest.h>

#include <string>

namespace tarnwick::test {
namespace {

// Every request of the engine goes to the local server as its proxy, so an
// address on any host arrives here and nothing leaves the machine.
class OddAddresses : public ::testing::Test {
 protected:
  void SetUp() override { ProxyEngineThrough(server, "Proxied", "proxied"); }
  void TearDown() override {
    // No page may load past the proxy once it is gone.
    t.app.windows.clear();
    EndEngineProxy();
  }
  bool Shows(frmBrowser& b, const std::string& title) {
    return PumpUntil([&] { return b.brwWebBrowser->LocationName() == title && !b.brwWebBrowser->Busy(); }, 15000);
  }

  LocalServer server;
  TestApp t{[] { return std::make_unique<WebKitControl>(); }};
};

TEST_F(OddAddresses, EveryTextOpensAnAddressOrSaysItIsNotValid) {
  // A home page like this one used to end every start of the program.
  t.dir.write("HomePage/HomePage.ini", "[DefaultPage]\r\nHomePage=localhost:8080;x\r\n");
  frmBrowser& b = t.app.windows.get<frmBrowser>();
  ASSERT_TRUE(Shows(b, "Address not valid"));

  struct Case { const char* typed; const char* requested; };  // none requested: not valid
  const Case cases[] = {
      {"a;b", "http://www.google.com/search?q=a%3Bb&meta=lr%3D%26hl%3Den&btnG=Google+Search"},  // a word
      {"example.com;x", "http://example.com;x/"},
      {"example.com;x/y?q", "http://example.com;x/y?q"},
      {"localhost:8080;x", nullptr},
      {"two words", "http://www.google.com/search?q=two+words&meta=lr%3D%26hl%3Den&btnG=Google+Search"},
      {"~nosuchuser/x", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    b.cboAddress.get_entry()->set_text("127.0.0.1:" + std::to_string(server.port()) + "/between");
    b.cboAddress_Click();
    ASSERT_TRUE(Shows(b, "Proxied"));
    b.cboAddress.get_entry()->set_text(c.typed);
    b.cboAddress_Click();
    if (c.requested) {
      // The engine takes the address and shows what the proxy answers.
      EXPECT_TRUE(PumpUntil([&] { return b.brwWebBrowser->LocationURL() == c.requested && !b.brwWebBrowser->Busy(); }))
          << b.brwWebBrowser->LocationURL();
    } else {
      ASSERT_TRUE(Shows(b, "Address not valid"));
      EXPECT_EQ(b.get_title(), std::string(CaptionBanner) + "Address not valid");
    }
    ASSERT_TRUE(PumpUntil([&] { return !b.brwWebBrowser->Busy(); }));
  }
}

}  // namespace
}  // namespace tarnwick::test
