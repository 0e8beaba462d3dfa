// Ads and trackers on the real engine: the filters compiled from the lists,
// a page whose ads come from hosts on the lists (reached through a local
// proxy), and the two switches of the Options menu.
#include "blocking/filter_list.h"
#include "browser/frm_browser.h"
#include "platform/engine/content_blocking.h"
#include "platform/engine/webkit_control.h"
#include "support/engine_proxy.h"
#include "support/gui.h"
#include "support/local_server.h"
#include "support/page_script.h"

#include <glib.h>
#include <webkit2/webkit2.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

namespace tarnwick::test {
namespace {

// Where the build laid out the rules converted from EasyList and EasyPrivacy.
const std::string kBuiltLists = std::string(TARNWICK_APP_FOLDER) + "/FilterLists";

// The files of `from` (and of its folders, with `folders`) copied to `to`.
void CopyFolder(const std::string& from, const std::string& to, bool folders = false) {
  g_mkdir_with_parents(to.c_str(), 0700);
  GDir* dir = g_dir_open(from.c_str(), 0, nullptr);
  ASSERT_NE(dir, nullptr) << from;
  while (const char* name = g_dir_read_name(dir)) {
    if (g_file_test((from + "/" + name).c_str(), G_FILE_TEST_IS_DIR)) {
      if (folders) CopyFolder(from + "/" + name, to + "/" + name, true);
      continue;
    }
    gchar* bytes = nullptr;
    gsize size = 0;
    ASSERT_TRUE(g_file_get_contents((from + "/" + name).c_str(), &bytes, &size, nullptr));
    ASSERT_TRUE(g_file_set_contents((to + "/" + name).c_str(), bytes, static_cast<gssize>(size), nullptr));
    g_free(bytes);
  }
  g_dir_close(dir);
}

// Hosts with a rule "||host^" of their own in EasyList or EasyPrivacy.
const char* const kAdHosts[] = {"ib.adnxs.com", "c.amazon-adsystem.com", "ads.pubmatic.com"};

class ContentBlockingOnAPage : public ::testing::Test {
 protected:
  void SetUp() override {
    ProxyEngineThrough(server, "Proxied", "proxied");
    server.fallback([](const std::string& path) {
      LocalServer::Response r;
      // Each load asks the server again: a cached copy would not show.
      r.headers["Cache-Control"] = "no-store";
      if (path == "/") {
        std::string body = R"(<div class="abovead" id="named">ad space</div><img src="/logo.png">)";
        body += R"(<img src="http://ib.adnxs.com/pixel.gif">)";
        body += R"(<script src="http://c.amazon-adsystem.com/aax2/apstag.js"></script>)";
        body += R"(<iframe src="http://ads.pubmatic.com/frame.html"></iframe>)";
        r.body = LocalServer::Page("News", body);
      } else if (path == "/links") {
        // Served on any host: the site is the host the test asks for.
        r.body = LocalServer::Page("Links", R"(<a id="news" href="http://news.example/">News</a>)");
      } else if (path == "/framed") {
        r.body = LocalServer::Page("Framed", R"(<iframe src="http://links.example/follow"></iframe>)");
      } else if (path == "/follow") {
        // A frame that follows its own link as soon as it is shown.
        r.body = LocalServer::Page("Follow", R"(<a id="news" href="http://news.example/">News</a>)"
                                             R"(<script>onload = () => document.getElementById('news').click()</script>)");
      } else {
        r.body = "";
        r.content_type = path.ends_with(".js") ? "text/javascript" : "image/gif";
      }
      return r;
    });
  }
  void TearDown() override {
    t.app.windows.clear();
    EndEngineProxy();
  }

  // Runs `step`, which loads the news page once (a menu command reloads
  // it), and waits until it is loaded; how many of its requests to ad hosts
  // reached the server meanwhile.
  int AdRequests(frmBrowser& b, const std::function<void()>& step) {
    const std::size_t before = server.requests.size();
    step();
    // The page's own picture comes last in no particular order, so the wait
    // is for the load to end, by which every request was made or refused.
    EXPECT_TRUE(PumpUntil([&] {
      return std::any_of(server.requests.begin() + static_cast<long>(before), server.requests.end(),
                         [](const std::string& r) { return r == "GET http://news.example/logo.png"; }) &&
             !b.brwWebBrowser->Busy() && b.brwWebBrowser->LocationName() == "News";
    }, 20000));
    EXPECT_TRUE(EngineCaughtUp(View(b)));
    int ads = 0;
    for (std::size_t i = before; i < server.requests.size(); ++i)
      for (const char* host : kAdHosts)
        if (server.requests[i].find(std::string("http://") + host + "/") != std::string::npos) ++ads;
    return ads;
  }
  static WebKitWebView* View(frmBrowser& b) { return static_cast<WebKitControl&>(*b.brwWebBrowser).view(); }
  static std::string NamedElementDisplay(frmBrowser& b) {
    return PageAnswer(View(b), "getComputedStyle(document.getElementById('named')).display");
  }

  LocalServer server;
  TestApp t{[this] { return std::make_unique<WebKitControl>(&t.boxes); }};
};

TEST_F(ContentBlockingOnAPage, TheBuildsCompiledFiltersAreLoadedAndNothingIsCompiled) {
  CopyFolder(kBuiltLists, t.dir.file("FilterLists"), true);
  frmBrowser& b = t.app.windows.get<frmBrowser>();
  ContentBlocking& filters = ContentBlocking::Shared();
  ASSERT_TRUE(PumpUntil([&] { return filters.Ready(); }, 60000));
  EXPECT_EQ(filters.Compiled(), 0u) << "a start with the build's filters compiles nothing";
  EXPECT_EQ(filters.Filters(), 4u);
  EXPECT_EQ(AdRequests(b, [&] { b.brwWebBrowser->Navigate("http://news.example/"); }), 0);
  EXPECT_FALSE(t.dir.exists("Engine/ContentFilters/easylist.stamp")) << "nothing is stored again";
}

TEST_F(ContentBlockingOnAPage, ListHostsAreBlockedUnlessBlockingIsOffOrTheSiteAllowed) {
  CopyFolder(kBuiltLists, t.dir.file("FilterLists"));
  frmBrowser& b = t.app.windows.get<frmBrowser>();
  ContentBlocking& filters = ContentBlocking::Shared();
  // The real lists, compiled by the engine: each rule file becomes a filter.
  ASSERT_TRUE(PumpUntil([&] { return filters.Ready(); }, 110000));
  EXPECT_EQ(filters.Compiled(), 4u);
  EXPECT_EQ(filters.Filters(), 4u);

  const auto open = [&] { b.brwWebBrowser->Navigate("http://news.example/"); };
  EXPECT_EQ(AdRequests(b, open), 0);
  EXPECT_EQ(NamedElementDisplay(b), "none");

  // Allowed: the page reloads without the filters.
  EXPECT_EQ(AdRequests(b, [&] { b.mnuAllowAds_Click(); }), 3);
  EXPECT_EQ(t.dir.read("Blocking/AllowedSites.txt"), "news.example\n");
  EXPECT_EQ(NamedElementDisplay(b), "block");
  EXPECT_EQ(AdRequests(b, open), 3);

  // Allowed no longer; then blocking off for every site, and on again.
  EXPECT_EQ(AdRequests(b, [&] { b.mnuAllowAds_Click(); }), 0);
  EXPECT_EQ(AdRequests(b, [&] { b.mnuBlockAds_Click(); }), 3);
  EXPECT_EQ(NamedElementDisplay(b), "block");
  EXPECT_EQ(AdRequests(b, open), 3);
  EXPECT_EQ(AdRequests(b, [&] { b.mnuBlockAds_Click(); }), 0);
  EXPECT_EQ(NamedElementDisplay(b), "none");
}

TEST_F(ContentBlockingOnAPage, APageReachedByALinkBackOrForwardFollowsItsOwnSitesChoiceNotTheSiteBefore) {
  CopyFolder(kBuiltLists, t.dir.file("FilterLists"), true);
  g_mkdir_with_parents(t.dir.file("Blocking").c_str(), 0700);
  struct Case {
    const char* allowed;  // the one site allowed
    int ads;              // of the news page's, reaching the server
    const char* display;  // of its element a hiding rule names
  };
  // Links from an allowed site to one that is not, and back the other way.
  for (const Case& c : {Case{"links.example", 0, "none"}, Case{"news.example", 3, "block"}}) {
    SCOPED_TRACE(c.allowed);
    t.dir.write("Blocking/AllowedSites.txt", std::string(c.allowed) + "\n");
    frmBrowser& b = t.app.windows.get<frmBrowser>();
    ContentBlocking& filters = ContentBlocking::Shared();
    ASSERT_TRUE(PumpUntil([&] { return filters.Ready(); }, 60000));
    // Back and Forward load the pages again, as for pages the engine does not keep.
    webkit_settings_set_enable_page_cache(webkit_web_view_get_settings(View(b)), FALSE);
    b.brwWebBrowser->Navigate("http://links.example/links");
    ASSERT_TRUE(PumpUntil([&] { return !b.brwWebBrowser->Busy() && b.brwWebBrowser->LocationName() == "Links"; }));
    EXPECT_EQ(AdRequests(b, [&] { RunInPage(View(b), "document.getElementById('news').click()"); }), c.ads);
    EXPECT_EQ(b.brwWebBrowser->LocationURL(), "http://news.example/");
    EXPECT_EQ(NamedElementDisplay(b), c.display);
    // Back to the links, and Forward again.
    ASSERT_TRUE(b.brwWebBrowser->GoBack());
    ASSERT_TRUE(PumpUntil([&] { return !b.brwWebBrowser->Busy() && b.brwWebBrowser->LocationName() == "Links"; }));
    // (The engine may take what it still holds of the page from its memory
    // on the way back: only whether any ad request went out is told.)
    EXPECT_EQ(AdRequests(b, [&] { ASSERT_TRUE(b.brwWebBrowser->GoForward()); }) == 0, c.ads == 0);
    EXPECT_EQ(NamedElementDisplay(b), c.display);
    t.app.windows.clear();
  }
}

TEST_F(ContentBlockingOnAPage, AFrameFollowingALinkToAnAllowedSiteLeavesThePageFiltered) {
  CopyFolder(kBuiltLists, t.dir.file("FilterLists"), true);
  g_mkdir_with_parents(t.dir.file("Blocking").c_str(), 0700);
  t.dir.write("Blocking/AllowedSites.txt", "news.example\n");
  frmBrowser& b = t.app.windows.get<frmBrowser>();
  ASSERT_TRUE(PumpUntil([&] { return ContentBlocking::Shared().Ready(); }, 60000));
  const auto asked = [&](const std::string& request) {
    return std::find(server.requests.begin(), server.requests.end(), request) != server.requests.end();
  };
  b.brwWebBrowser->Navigate("http://top.example/framed");
  ASSERT_TRUE(PumpUntil([&] { return asked("GET http://news.example/logo.png") && !b.brwWebBrowser->Busy(); }))
      << "the frame followed its link to the allowed site";
  ASSERT_TRUE(EngineCaughtUp(View(b)));
  // The page, still on a site that is not allowed, asks for an ad, then
  // (once that is answered or refused) for a picture of its own.
  RunInPage(View(b), "var ad = new Image(); ad.onload = ad.onerror = () => { new Image().src = '/after.png'; };"
                     "ad.src = 'http://ib.adnxs.com/later.gif';");
  ASSERT_TRUE(PumpUntil([&] { return asked("GET http://top.example/after.png"); }));
  EXPECT_FALSE(asked("GET http://ib.adnxs.com/later.gif"));
}

TEST_F(ContentBlockingOnAPage, WithBlockingOffNothingIsReadUntilItIsTurnedOn) {
  CopyFolder(kBuiltLists, t.dir.file("FilterLists"), true);
  g_mkdir_with_parents(t.dir.file("Blocking").c_str(), 0700);
  t.dir.write("Blocking/Blocking.ini", "[Blocking]\r\nEnabled=0\r\n");
  frmBrowser& b = t.app.windows.get<frmBrowser>();
  ContentBlocking& filters = ContentBlocking::Shared();
  const auto open = [&] { b.brwWebBrowser->Navigate("http://news.example/"); };
  EXPECT_EQ(AdRequests(b, open), 3);
  EXPECT_FALSE(filters.Ready());
  EXPECT_EQ(filters.Filters(), 0u);

  b.mnuBlockAds_Click();  // which reloads the page
  ASSERT_TRUE(PumpUntil([&] { return filters.Ready() && !b.brwWebBrowser->Busy(); }, 60000));
  EXPECT_EQ(filters.Filters(), 4u);
  EXPECT_EQ(AdRequests(b, open), 0);
}

// A folder of rules as the build lays them out, for one list.
void WriteRules(const std::string& folder, const std::string& list_text) {
  const ConvertedFilterList rules = ConvertFilterList(list_text);
  g_mkdir_with_parents(folder.c_str(), 0700);
  gchar* sum = g_compute_checksum_for_string(G_CHECKSUM_SHA256, (rules.network + rules.hiding).c_str(), -1);
  const std::string stamp = std::string(sum) + "\neasylist.json\neasylist-hiding.json\n";
  g_free(sum);
  ASSERT_TRUE(g_file_set_contents((folder + "/easylist.json").c_str(), rules.network.c_str(), -1, nullptr));
  ASSERT_TRUE(g_file_set_contents((folder + "/easylist-hiding.json").c_str(), rules.hiding.c_str(), -1, nullptr));
  ASSERT_TRUE(g_file_set_contents((folder + "/easylist.stamp").c_str(), stamp.c_str(), -1, nullptr));
}

TEST(ContentFilterStore, CompilesOnceAndAgainOnlyWhenTheRulesChange) {
  TempAppDir dir;
  const std::string rules = dir.file("FilterLists"), store = dir.file("Engine/ContentFilters");
  WriteRules(rules, "||ads.example^\n##.banner\n");
  struct Run { const char* what; std::size_t compiled; };
  const auto start = [&] {
    ContentBlocking filters(rules, store);
    filters.Start();
    EXPECT_TRUE(PumpUntil([&] { return filters.Ready(); }, 30000));
    EXPECT_EQ(filters.Filters(), 2u);
    return filters.Compiled();
  };
  EXPECT_EQ(start(), 2u) << "first start";
  EXPECT_EQ(start(), 0u) << "the same rules";
  WriteRules(rules, "||ads.example^\n||more.example^\n##.banner\n");
  EXPECT_EQ(start(), 2u) << "changed rules";
  EXPECT_EQ(start(), 0u) << "the changed rules again";
  // Rules nobody laid out: no filters, and no waiting for them.
  ContentBlocking none(dir.file("NoSuchFolder"), store);
  none.Start();
  EXPECT_TRUE(PumpUntil([&] { return none.Ready(); }));
  EXPECT_EQ(none.Filters(), 0u);
}

}  // namespace
}  // namespace tarnwick::test
