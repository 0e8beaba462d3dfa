/*
 * Gives lines of an ad-blocking filter list to ConvertFilterList and compares the JSON it returns,
 * byte for byte, with rules put together by Array and Block. Network rules and element hiding
 * rules come back as two separate arrays. The kept and skipped counts are of list lines, not of
 * rules, because one line may give several rules and several lines may fold into one. The last
 * test covers IsEngineUrlFilter, which tells whether a regular expression stays within what the
 * engine accepts.
 */
#include "blocking/filter_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tarnwick {
namespace {

// The url-filter's start for ||host (in JSON, so each backslash doubled).
const std::string kHost = R"(^[a-z][-+.a-z0-9]*://([^/?#]*\\.)?)";
// Stands for the filter sign ^: one character that is not a letter, a digit or one of - _ . %. The
// hyphen comes first in the class so that it is taken literally.
const std::string kSep = "[^-a-zA-Z0-9_.%]";
// The rule after the requests' rules that keeps a page itself from being blocked.
const std::string kPage =
    R"({"trigger":{"url-filter":".*","resource-type":["document"],"load-context":["top-frame"]},"action":{"type":"ignore-previous-rules"}})";

// The layout is part of the comparison: a comma and a line end between rules, and "[]\n" when
// there are none.
std::string Array(const std::vector<std::string>& rules) {
  std::string out = "[";
  for (std::size_t i = 0; i < rules.size(); ++i) out += (i ? ",\n" : "") + rules[i];
  return out + "]\n";
}

// The trigger is the url-filter value with its own quotes, and may go on with further fields, as
// in "/x","load-type":["third-party"].
std::string Block(const std::string& trigger) {
  return R"({"trigger":{"url-filter":)" + trigger + R"(},"action":{"type":"block"}})";
}

TEST(FilterList, TurnsEachAddressFilterIntoOneBlockRule) {
  struct Case { const char* line; std::string trigger; };
  // A closing ^ also matches the end of the address. The engine has no alternation, so "/img^"
  // becomes an optional group before $, while after a bare host the plain separator will do.
  // Resource types come out in a fixed order, whatever the order in the line. Domains are
  // lowercased, turned into punycode and given a leading *. The type "object" is dropped when
  // another type remains; alone, it makes the line one of the skipped ones tested below.
  const Case cases[] = {
      {"||ads.example^", "\"" + kHost + R"(ads\\.example)" + kSep + "\""},
      {"||ads.example/banner/", "\"" + kHost + R"(ads\\.example/banner/")"},
      {"|https://t.example/p?x=1|", R"("^https://t\\.example/p\\?x=1$")"},
      {"/banner/*/img^", "\"/banner/.*/img(" + kSep + ".*)?$\""},
      {"**/pixel.gif*", R"("/pixel\\.gif")"},
      {"&ad_box_", R"("&ad_box_")"},
      {"||t.example^$third-party", "\"" + kHost + R"(t\\.example)" + kSep + R"(","load-type":["third-party"])"},
      {"/count.js$~third-party", R"("/count\\.js","load-type":["first-party"])"},
      {"/ad.js$domain=A.example|b.example",
       R"("/ad\\.js","if-domain":["*a.example","*b.example"])"},
      {"/ad.js$domain=~news.example", R"("/ad\\.js","unless-domain":["*news.example"])"},
      {"/ad.js$domain=bücher.example", R"("/ad\\.js","if-domain":["*xn--bcher-kva.example"])"},
      {"/Ad.js$match-case", R"("/Ad\\.js","url-filter-is-case-sensitive":true)"},
      {"/x$image,stylesheet,xmlhttprequest,subdocument,font,media,popup,websocket,other,script,ping",
       R"("/x","resource-type":["document","image","style-sheet","script","font","media","popup","ping","fetch","websocket","other"])"},
      {"/x$~script,~xmlhttprequest",
       R"("/x","resource-type":["document","image","style-sheet","font","media","ping","websocket","other"])"},
      {"/x$script,object", R"("/x","resource-type":["script"])"},
      {R"(/^https?:\/\/[a-z]+\.example\/ad[0-9]+\.js/)", R"("^https?:\\/\\/[a-z]+\\.example\\/ad[0-9]+\\.js")"},
      {"/a(b)c/$script", R"("a(b)c","resource-type":["script"])"},
  };
  for (const Case& c : cases) {
    const ConvertedFilterList out = ConvertFilterList(c.line);
    // The page rule comes from the converter and not from the list, so one line gives two rules
    // but counts once in kept.
    EXPECT_EQ(out.network, Array({Block(c.trigger), kPage})) << c.line;
    EXPECT_EQ(out.hiding, "[]\n") << c.line;
    EXPECT_EQ(out.kept, 1u) << c.line;
    EXPECT_EQ(out.skipped, 0u) << c.line;
  }
}

TEST(FilterList, SkipsAndCountsWhatTheEngineCannotSay) {
  // Among the reasons for skipping are domain lists that mix included and excluded names, and
  // expressions with |, {2} or \d. A host with letters outside ASCII is skipped in the pattern
  // itself, though the domain option above accepts one.
  const char* lines[] = {
      "example.com#?#div:has-text(Sponsored)",
      "example.com##+js(nobab)",
      "example.com#$#abort-on-property-read ads",
      "example.com##^script:has-text(ad)",
      "##div:-abp-has(.ad)",
      "example.com##.ad:style(display: none)",
      "||x.example^$redirect=noop.js",
      "||x.example^$csp=script-src 'none'",
      "||x.example^$removeparam=utm_source",
      "||x.example^$badfilter",
      "||x.example^$object",
      "/ad.js$domain=a.example|~b.a.example",
      "/ad.js$domain=example.*",
      "a.example,~b.a.example##.ad",
      "||bücher.example^",
      "/ad(s|v)/",
      "/ad{2}/",
      R"(/\d+\.gif/)",
      "/ad$/x/",
      "/(ad/",
      "*",
      "$third-party,domain=x.example|~y.example",
  };
  std::string list = "[Adblock Plus 2.0]\n! Title: a test list\n\n";
  for (const char* line : lines) list += std::string(line) + "\r\n";
  const ConvertedFilterList out = ConvertFilterList(list);
  EXPECT_EQ(out.kept, 0u);
  // The header, the title comment and the blank line count neither as kept nor as skipped, so the
  // number is exactly that of the lines above.
  EXPECT_EQ(out.skipped, std::size(lines));
  EXPECT_EQ(out.network, "[]\n");
  EXPECT_EQ(out.hiding, "[]\n");
  // A line whose bytes are not UTF-8 is counted as skipped instead of failing the whole list.
  EXPECT_EQ(ConvertFilterList("\xff\xfe||x.example^\n").skipped, 1u);
}

TEST(FilterList, PutsEachExceptionAfterTheRulesItLifts) {
  // In the engine an exception lifts only the rules before it, and a page's
  // own rules come after the rule that spares the page itself.
  const ConvertedFilterList out = ConvertFilterList(
      "@@||cdn.example/ads.js$script\n"
      "||cdn.example^$important\n"
      "||cdn.example^\n"
      "||bad.example^$document\n"
      "@@||site.example^$document\n"
      "@@||site.example^$generichide\n"
      "##.ad\n");
  const std::string cdn = "\"" + kHost + R"(cdn\\.example)" + kSep + "\"";
  const std::string site = R"({"trigger":{"url-filter":".*","if-top-url":[")" + kHost + R"(site\\.example)" + kSep +
                           R"("]},"action":{"type":"ignore-previous-rules"}})";
  // The order differs from that of the list. The plain block comes first, then the exception that
  // lifts it, then the $important block, which the exception must not reach. The $document block
  // stands after the page rule, or that rule would lift it, and the site exception comes last.
  EXPECT_EQ(out.network,
            Array({Block(cdn),
                   R"({"trigger":{"url-filter":")" + kHost + R"(cdn\\.example/ads\\.js","resource-type":["script"]},"action":{"type":"ignore-previous-rules"}})",
                   Block(cdn), kPage,
                   Block("\"" + kHost + R"(bad\\.example)" + kSep + R"(","resource-type":["document"])"), site}));
  const std::string generic = R"({"trigger":{"url-filter":".*"},"action":{"type":"css-display-none","selector":".ad"}})";
  // The site's exception from generic hiding follows the generic rules.
  EXPECT_EQ(out.hiding, Array({generic, site, site}));
  // Seven lines, though the two arrays hold nine rules: the page rule has no line, and the
  // $document exception appears in both arrays.
  EXPECT_EQ(out.kept, 7u);
}

TEST(FilterList, HidesElementsAndFoldsTheirExceptionsIn) {
  const ConvertedFilterList out = ConvertFilterList(
      "##.ad-banner\n"
      "a.example#@#.ad-banner\n"
      "~c.example##.side\n"
      "a.example,B.example##a[href=\"/go\"]\n"
      "b.example#@#a[href=\"/go\"]\n"
      "##.gone\n"
      "#@#.gone\n"
      "x.example##.gone\n"
      "##.ad-banner\n");
  // The conditions are either empty or start with a comma, and the selector is a complete JSON
  // string with its quotes.
  const auto hide = [](const std::string& conditions, const std::string& selector) {
    return R"({"trigger":{"url-filter":".*")" + conditions + R"(},"action":{"type":"css-display-none","selector":)" +
           selector + "}}";
  };
  // An exception for one site turns into unless-domain, and the repeated .ad-banner line adds no
  // second rule. The link rule names a.example and B.example; the exception removes b.example
  // whatever its case, so only a.example is left. The exception for .gone names no site and
  // cancels the selector everywhere, even the rule for x.example.
  EXPECT_EQ(out.hiding, Array({hide(R"(,"unless-domain":["*a.example"])", R"(".ad-banner")"),
                               hide(R"(,"unless-domain":["*c.example"])", R"(".side")"),
                               hide(R"(,"if-domain":["*a.example"])", R"("a[href=\"/go\"]")")}));
  EXPECT_EQ(out.network, "[]\n");
  EXPECT_EQ(out.kept, 9u);
  EXPECT_EQ(out.skipped, 0u);
}

TEST(FilterList, KnowsTheEnginesRegularExpressions) {
  struct Case { const char* pattern; bool accepted; };
  // Here ^ is accepted only at the start and $ only at the end. A repeat sign needs something to
  // repeat, and a second star is refused, though a ? after a star is fine.
  const Case cases[] = {
      {"^https?://[^/]+/ad[0-9]*\\.js$", true}, {"a(b(c)?)+", true}, {"(?:ad)s*?", true},
      {"[\\]x]", true}, {"a|b", false}, {"a{2}", false}, {"\\d", false}, {"\\bad", false},
      {"a^", false}, {"a$b", false}, {"(a", false}, {"a)", false}, {"[ab", false}, {"()", false},
      {"*a", false}, {"a**", false}, {"(?=a)", false}, {"é", false}, {"", false}, {"\\", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsEngineUrlFilter(c.pattern), c.accepted) << c.pattern;
}

}  // namespace
}  // namespace tarnwick
