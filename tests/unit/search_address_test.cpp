/*
 * Checks how search words become a whole address for a chosen service. The expected addresses are
 * walked in step with the list from SearchServices, which pins its order and names.
 * BuildSearchAddress is then tried on form encoding, empty words and unknown names, where it gives
 * an empty optional. AddressOrSearch either returns the typed text unchanged or gives the address
 * BuildSearchAddress makes for Google.
 */
#include "search/search_services.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace tarnwick {
namespace {

// In kCats this pairs a service with its address; the encoding test reuses it with the raw words
// in name and their encoded form in address.
struct Case {
  const char* name;
  const char* address;
};

// Every service with the words "cats": the whole address, written out.
constexpr Case kCats[] = {
    {"Infoseek",
     "http://infoseek.go.com/Titles?col=WW&qt=%22cats%22&sv=IS&lk=noframes&svx=sbox_top&cc=WW&oq=cats"},
    {"Yahoo", "http://search.yahoo.com/bin/query?p=cats&z=2&hc=0&hs=0"},
    {"Lycos", "http://search.lycos.com/srch/?lpv=1&loc=searchhp&query=cats"},
    {"Altavista", "http://www.altavista.com/cgi-bin/query?pg=q&kl=XX&stype=stext&q=cats"},
    {"MSN", "http://search.msn.com/results.asp?RS=CHECKED&FORM=MSNH&v=1&q=cats"},
    {"Mamma", "http://www.mamma.com/Mamma?lang=1&timeout=4&qtype=0&query=cats&Submit=Find+It%21"},
    {"Dogpile", "http://www.dogpile.com/texis/search?q=cats&geo=no&fs=web"},
    {"About.COM", "http://search.about.com/fullsearch.htm?terms=cats&PM=59_0100_S&Action.x=9&Action.y=7"},
    {"Web Crawler", "http://www.webcrawler.com/cgi-bin/WebQuery?searchText=cats"},
    {"Netscape", "http://search.netscape.com/netscape?query=cats"},
    {"Excite", "http://results.excite.com/search.gw?search=cats"},
    {"Go To",
     "http://www.goto.com/d/search/;$sessionid$K7M2R9DLPWQ8ZTHNBV3GJXE?type=home&Keywords=cats"
     "&Find+It%21.x=15&Find+It%21.y=26"},
    {"Looksmart", "http://www.looksmart.com/r_search?look=&pin=481739k52e9b07d64128833706&key=cats"},
    {"Snap", "http://www.snap.com/search/directory/results/1,61,-0,00.html?tag=st.v2.fdsb.1&keyword=cats"},
    {"Google", "http://www.google.com/search?q=cats&meta=lr%3D%26hl%3Den&btnG=Google+Search"},
};

TEST(SearchServices, FifteenDistinctServicesInListOrderEachWithItsWholeAddress) {
  const auto services = SearchServices();
  // Has to stop the test on a mismatch: the loop indexes kCats by position in services, and a
  // longer list would read past its end.
  ASSERT_EQ(services.size(), std::size(kCats));
  std::set<std::string_view> names;
  for (size_t i = 0; i < services.size(); ++i) {
    SCOPED_TRACE(kCats[i].name);
    EXPECT_EQ(services[i].name, kCats[i].name);
    names.insert(services[i].name);
    EXPECT_EQ(BuildSearchAddress(kCats[i].name, "cats"), kCats[i].address);
  }
  // A set drops repeats, so a name listed twice would leave fewer than 15.
  EXPECT_EQ(names.size(), 15u);
}

TEST(BuildSearchAddress, EncodesTheWordsAsAFormValue) {
  // Lycos takes its words at the very end, so each expected address is this prefix plus the
  // encoded words.
  const std::string lycos = "http://search.lycos.com/srch/?lpv=1&loc=searchhp&query=";
  const Case cases[] = {
      {"a b&c", "a+b%26c"},
      {"AT&T", "AT%26T"},
      {"C++", "C%2B%2B"},
      {"C#", "C%23"},
      {"100%", "100%25"},
      {"%20", "%2520"},  // an escape typed by the user stays the user's text
      {" ", "+"},
      {"  two  spaces ", "++two++spaces+"},
      {"Kaffee & K\xC3\xBC" "che", "Kaffee+%26+K%C3%BCche"},
      {"\xE6\x97\xA5\xE6\x9C\xAC", "%E6%97%A5%E6%9C%AC"},
      {"safe-._~AZaz09", "safe-._~AZaz09"},
      {"a/b?c=d;e", "a%2Fb%3Fc%3Dd%3Be"},
  };
  for (const Case& c : cases) EXPECT_EQ(BuildSearchAddress("Lycos", c.name), lycos + c.address) << c.name;
}

// Infoseek puts the words between encoded quotes in qt and again, without quotes, in oq: "C# & x"
// must come out as C%23+%26+x in both places.
TEST(BuildSearchAddress, InfoseekCarriesTheEncodedWordsTwiceAndGoToKeepsItsTailApart) {
  EXPECT_EQ(BuildSearchAddress("Infoseek", "C# & x"),
            "http://infoseek.go.com/Titles?col=WW&qt=%22C%23+%26+x%22&sv=IS&lk=noframes&svx=sbox_top&cc=WW"
            "&oq=C%23+%26+x");
  // The result is an optional, so an empty one must end the test before it is dereferenced below.
  const auto go_to = BuildSearchAddress("Go To", "x");
  ASSERT_TRUE(go_to);
  EXPECT_TRUE(go_to->ends_with("&Keywords=x&Find+It%21.x=15&Find+It%21.y=26")) << *go_to;
}

TEST(BuildSearchAddress, EmptyWordsLeaveHeadAndTailTogether) {
  EXPECT_EQ(BuildSearchAddress("Google", ""),
            "http://www.google.com/search?q=&meta=lr%3D%26hl%3Den&btnG=Google+Search");
  EXPECT_EQ(BuildSearchAddress("Infoseek", ""),
            "http://infoseek.go.com/Titles?col=WW&qt=%22%22&sv=IS&lk=noframes&svx=sbox_top&cc=WW&oq=");
}

// Names match byte for byte: another case, a missing or doubled space, or a trailing newline is
// enough to give nullopt.
TEST(BuildSearchAddress, NamesThatMatchNoServiceGiveNoAddress) {
  for (const char* name : {"", "Select a Search Engine", "google", "GOOGLE", " Google", "Google ", "Go  To",
                           "GoTo", "About.com", "WebCrawler", "Google\n", "Googl"})
    EXPECT_EQ(BuildSearchAddress(name, "cats"), std::nullopt) << '"' << name << '"';
  // A name with a NUL byte after a real name is not that name.
  EXPECT_EQ(BuildSearchAddress(std::string_view("Google\0x", 8), "cats"), std::nullopt);
}

TEST(AddressOrSearch, SearchesGoogleForWordsAndLeavesAddressesAlone) {
  // Encoded as the search window encodes its words; only the spaces around
  // the typed text go.
  EXPECT_EQ(AddressOrSearch("  AT&T C# 100%  "),
            "http://www.google.com/search?q=AT%26T+C%23+100%25&meta=lr%3D%26hl%3Den&btnG=Google+Search");
  EXPECT_EQ(AddressOrSearch("tutorial"), *BuildSearchAddress("Google", "tutorial"));
  // Text taken as an address keeps even its outer spaces, unlike search words.
  EXPECT_EQ(AddressOrSearch(" example.com "), " example.com ");
  EXPECT_EQ(AddressOrSearch("localhost:8000/x"), "localhost:8000/x");
}

}  // namespace
}  // namespace tarnwick
