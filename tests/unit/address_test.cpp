/*
 * Checks how text typed as an address is read: what address it opens, whether it is search words
 * instead, and whether it is a mail address. The first two questions run through tables of typed
 * text and expected answer, the last through single checks. The functions are called directly with
 * text, so no window or page is needed.
 */
#include "platform/engine/address.h"

#include <glib.h>
#include <gtest/gtest.h>

namespace tarnwick {
namespace {

TEST(AddressFromText, OpensTypedTextAsDesktopBrowsersDo) {
  const std::string home = g_get_home_dir();
  // The typed text is a std::string because two rows hold NUL characters; their explicit lengths,
  // 17 and 20, keep what a plain literal would lose at the first NUL.
  struct Case { std::string typed; std::string address; };
  const Case cases[] = {
      {"", "about:blank"},
      {"   ", "about:blank"},
      {"example.com", "http://example.com/"},
      {"  example.com  ", "http://example.com/"},
      {std::string("\f\v\0example.com\t\x1f\0", 17), "http://example.com/"},
      {std::string("HTTPS://a.example/\0\f", 20), "HTTPS://a.example/"},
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

TEST(AddressFromText, TextThatCanBeNoAddressGivesNone) {
  // ";" before the first "/" belongs to the host; the relaxed parse read it
  // as path parameters, from which GLib prints no address at all.
  struct Case { const char* typed; const char* address; };
  // What follows a colon after the host must be a port: "localhost:x" gives no address, yet
  // "example.com;x" does.
  const Case cases[] = {
      {"a;b", "http://a;b/"},
      {"example.com;x", "http://example.com;x/"},
      {"example.com;x/y", "http://example.com;x/y"},
      {"example.com/a;b", "http://example.com/a;b"},
      {"localhost:8080;x", ""},
      {"localhost:x", ""},
      {"two words", ""},
      {"~nosuchuser/x", ""},
      {":", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(AddressFromText(c.typed), c.address) << '"' << c.typed << '"';
}

TEST(IsSearchWords, TellsWordsFromAddresses) {
  struct Case { const char* typed; bool words; };
  // Spaces alone don't decide: a scheme or a leading "/" or "~" outweighs them, and a single word
  // counts as words unless it is "localhost" in any letter case.
  const Case cases[] = {
      {"python tutorial", true},
      {"  python  ", true},
      {"python", true},
      {"C++", true},
      {"what is 1.5 times 2?", true},
      {"http://two words", false},  // a scheme: the engine says it cannot open it
      {"mailto:someone@example.com?subject=Hello there", false},
      {"/tmp/page one.html", false},
      {"~/My Pages/index.html", false},
      {"localhost", false},
      {"LocalHost", false},
      {"localhost:8080", false},
      {"intranet:8080", false},
      {"example.com", false},
      {"127.0.0.1", false},
      {"router/admin", false},
      {"[::1]", false},
      {"about:blank", false},
      {"", false},
      {"   ", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsSearchWords(c.typed), c.words) << '"' << c.typed << '"';
}

// Letter case and a leading space don't matter, but the colon does.
TEST(IsMailAddress, MatchesTheSchemeOnly) {
  EXPECT_TRUE(IsMailAddress("mailto:a@b.c"));
  EXPECT_TRUE(IsMailAddress(" MAILTO:a@b.c"));
  EXPECT_FALSE(IsMailAddress("http://mailto.example/"));
  EXPECT_FALSE(IsMailAddress("mailto"));
}

}  // namespace
}  // namespace tarnwick
