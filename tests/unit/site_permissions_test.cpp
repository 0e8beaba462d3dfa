/*
 * Checks how an address is reduced to its site, and that remembered permission answers are kept
 * apart by site and kind.
 */
#include "platform/engine/site_permissions.h"

#include <gtest/gtest.h>

namespace tarnwick {
namespace {

// User name, password, path, query and fragment go and the host is lowercased; an address without
// a host gives an empty site.
TEST(SiteOf, KeepsSchemeHostAndPortOnly) {
  struct Case { const char* address; const char* site; };
  const Case cases[] = {
      {"http://127.0.0.1:8080/geo?x#y", "http://127.0.0.1:8080"},
      {"https://Maps.Example.COM/", "https://maps.example.com"},
      {"https://user:pw@example.com/a", "https://example.com"},
      {"http://example.com:8080", "http://example.com:8080"},
      {"file:///tmp/page.html", ""},
      {"about:blank", ""},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(SiteOf(c.address), c.site) << c.address;
}

TEST(SitePermissions, HoldsEachAnswerForItsSiteAndKindOnly) {
  SitePermissions answers;
  answers.Remember("http://a.test", PermissionKind::Location, false);
  answers.Remember("http://b.test", PermissionKind::Location, true);
  // A remembered refusal is false, which differs from nullopt, the result when nothing was
  // remembered.
  EXPECT_EQ(answers.Find("http://a.test", PermissionKind::Location), false);
  EXPECT_EQ(answers.Find("http://b.test", PermissionKind::Location), true);
  EXPECT_EQ(answers.Find("http://a.test", PermissionKind::Camera), std::nullopt);
  // The scheme is part of the site, so the http answer does not serve https.
  EXPECT_EQ(answers.Find("https://a.test", PermissionKind::Location), std::nullopt);
}

}  // namespace
}  // namespace tarnwick
