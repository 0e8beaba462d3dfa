#include "platform/address.h"

#include <glib.h>
#include <gtest/gtest.h>

namespace tarnwick {
namespace {

TEST(AddressFromText, OpensTypedTextAsDesktopBrowsersDo) {
  const std::string home = g_get_home_dir();
  struct Case { const char* typed; std::string address; };
  const Case cases[] = {
      {"", "about:blank"},
      {"   ", "about:blank"},
      {"example.com", "http://example.com/"},
      {"  example.com  ", "http://example.com/"},
      {"example.com/a?b=c#d", "http://example.com/a?b=c#d"},
      {"localhost:8765/x", "http://localhost:8765/x"},
      {"127.0.0.1:8080", "http://127.0.0.1:8080/"},
      {"http://example.com", "http://example.com"},
      {"HTTPS://Example.com/Path", "HTTPS://Example.com/Path"},
      {"ftp://files.example/", "ftp://files.example/"},
      {"about:blank", "about:blank"},
      {"mailto:someone@example.com?subject=Tarnwick", "mailto:someone@example.com?subject=Tarnwick"},
      {"/tmp/page one.html", "file:///tmp/page%20one.html"},
      {"~/index.html", "file://" + home + "/index.html"},
      {"file:///etc/hosts", "file:///etc/hosts"},
  };
  for (const auto& c : cases) EXPECT_EQ(AddressFromText(c.typed), c.address) << '"' << c.typed << '"';
}

TEST(AddressFromText, LeavesTextThatIsNoHostToTheEngine) {
  // A host with a space is no address; the engine reports it on its page.
  EXPECT_EQ(AddressFromText("two words"), "http://two words");
}

TEST(IsMailAddress, MatchesTheSchemeOnly) {
  EXPECT_TRUE(IsMailAddress("mailto:a@b.c"));
  EXPECT_TRUE(IsMailAddress(" MAILTO:a@b.c"));
  EXPECT_FALSE(IsMailAddress("http://mailto.example/"));
  EXPECT_FALSE(IsMailAddress("mailto"));
}

}  // namespace
}  // namespace tarnwick
