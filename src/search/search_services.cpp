#include "search/search_services.h"

#include "platform/engine/address.h"
#include "platform/files/glib_ptr.h"

#include <glib.h>

#include <array>

namespace tarnwick {
namespace {

// The hosts are each service's web search as its users knew it; where the
// service still runs a search, the host it uses today.
constexpr std::array<SearchService, 15> kServices{{
    {"Infoseek", "infoseek.go.com", "/Titles?col=WW&qt=%22",
     "%22&sv=IS&lk=noframes&svx=sbox_top&cc=WW&oq=", true},
    {"Yahoo", "search.yahoo.com", "/bin/query?p=", "&z=2&hc=0&hs=0", false},
    {"Lycos", "search.lycos.com", "/srch/?lpv=1&loc=searchhp&query=", "", false},
    {"Altavista", "www.altavista.com", "/cgi-bin/query?pg=q&kl=XX&stype=stext&q=", "", false},
    {"MSN", "search.msn.com", "/results.asp?RS=CHECKED&FORM=MSNH&v=1&q=", "", false},
    {"Mamma", "www.mamma.com", "/Mamma?lang=1&timeout=4&qtype=0&query=", "&Submit=Find+It%21", false},
    {"Dogpile", "www.dogpile.com", "/texis/search?q=", "&geo=no&fs=web", false},
    {"About.COM", "search.about.com", "/fullsearch.htm?terms=", "&PM=59_0100_S&Action.x=9&Action.y=7", false},
    {"Web Crawler", "www.webcrawler.com", "/cgi-bin/WebQuery?searchText=", "", false},
    {"Netscape", "search.netscape.com", "/netscape?query=", "", false},
    {"Excite", "results.excite.com", "/search.gw?search=", "", false},
    // The "&" before the tail keeps the tail out of the Keywords value.
    {"Go To", "www.goto.com", "/d/search/;$sessionid$K7M2R9DLPWQ8ZTHNBV3GJXE?type=home&Keywords=",
     "&Find+It%21.x=15&Find+It%21.y=26", false},
    {"Looksmart", "www.looksmart.com", "/r_search?look=&pin=481739k52e9b07d64128833706&key=", "", false},
    {"Snap", "www.snap.com", "/search/directory/results/1,61,-0,00.html?tag=st.v2.fdsb.1&keyword=", "",
     false},
    {"Google", "www.google.com", "/search?q=", "&meta=lr%3D%26hl%3Den&btnG=Google+Search", false},
}};

}  // namespace

std::span<const SearchService> SearchServices() { return kServices; }

std::string EncodeSearchWords(std::string_view words) {
  // GLib leaves exactly the unreserved characters (letters, digits, "-._~")
  // and escapes every other byte; a "%20" can then only stand for a space,
  // since a "%" of the words became "%25".
  GCharPtr escaped(g_uri_escape_bytes(
      reinterpret_cast<const guint8*>(words.data()), words.size(), nullptr));
  std::string form;
  form.reserve(words.size() * 3);
  for (const char* p = escaped.get(); *p; ++p) {
    if (p[0] == '%' && p[1] == '2' && p[2] == '0') {
      form += '+';
      p += 2;
    } else {
      form += *p;
    }
  }
  return form;
}

std::optional<std::string> BuildSearchAddress(std::string_view name, std::string_view words) {
  for (const SearchService& service : kServices) {
    if (service.name != name) continue;
    const std::string value = EncodeSearchWords(words);
    std::string address;
    address.reserve(7 + service.host.size() + service.head.size() + service.tail.size() + 2 * value.size());
    address.append("http://").append(service.host).append(service.head).append(value).append(service.tail);
    if (service.words_twice) address.append(value);
    return address;
  }
  return std::nullopt;
}

std::string AddressOrSearch(std::string_view typed) {
  if (!IsSearchWords(typed)) return std::string(typed);
  const auto first = typed.find_first_not_of(" \t\r\n");
  const auto last = typed.find_last_not_of(" \t\r\n");
  return *BuildSearchAddress("Google", typed.substr(first, last - first + 1));
}

}  // namespace tarnwick
