// History search: a visit is found by any piece of its title or address
// typed as a word (whatever characters the piece holds: quotes, % and _,
// letters of any script), by several such pieces at once, and not by a
// piece it does not hold.
#include "fuzz.h"
#include "history/history_database.h"

#include <glib.h>

#include <cstring>

using namespace tarnwick;

namespace {

// Valid UTF-8 without NUL or white space (a word of a search).
std::string Word(std::string_view bytes) {
  gchar* valid = g_utf8_make_valid(std::string(bytes).c_str(), -1);
  std::string word;
  for (const char* p = valid; *p; ++p)
    if (!g_ascii_isspace(*p)) word += *p;
  g_free(valid);
  return word;
}

// The characters [from, from + count) of UTF-8 text.
std::string Piece(const std::string& text, long from, long count) {
  const long length = g_utf8_strlen(text.c_str(), -1);
  if (length == 0) return {};
  from %= length;
  count = 1 + count % (length - from);
  const char* start = g_utf8_offset_to_pointer(text.c_str(), from);
  const char* end = g_utf8_offset_to_pointer(start, count);
  return std::string(start, end);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Fields fields(fuzz::Bytes(data, size));
  const std::string title = Word(fields.String());
  const std::string url = "https://" + Word(fields.String());
  const long a = fields.Byte(), b = fields.Byte(), c = fields.Byte(), d = fields.Byte();
  const std::string absent = Word(fields.Rest());
  if (title.empty()) return 0;

  HistoryDatabase db;
  FUZZ_CHECK(db.Open(":memory:", 0).ok);
  const int64_t id = db.Add(url, title, 1);
  FUZZ_CHECK(id > 0);
  db.Add("https://other.test/", "other", 2);

  const std::string in_title = Piece(title, a, b), in_url = Piece(url, c, d);
  const auto found = [&](const std::string& text) {
    for (const Visit& v : db.Search(text, 10))
      if (v.id == id) return true;
    return false;
  };
  FUZZ_CHECK(found(in_title));
  FUZZ_CHECK(found(in_url));
  FUZZ_CHECK(found(in_title + " " + in_url));
  FUZZ_CHECK(!db.SuggestAddresses(in_title, 5).empty());
  // A word neither holds finds nothing of it.
  if (!absent.empty() && title.find(absent) == std::string::npos && url.find(absent) == std::string::npos) {
    gchar* folded_title = g_utf8_casefold(title.c_str(), -1);
    gchar* folded_url = g_utf8_casefold(url.c_str(), -1);
    gchar* folded_absent = g_utf8_casefold(absent.c_str(), -1);
    const bool holds_caseless = std::strstr(folded_title, folded_absent) || std::strstr(folded_url, folded_absent);
    g_free(folded_title);
    g_free(folded_url);
    g_free(folded_absent);
    if (!holds_caseless) FUZZ_CHECK(!found(absent));
  }
  FUZZ_CHECK(db.Remove({id}));
  FUZZ_CHECK(!found(in_title));
  return 0;
}
