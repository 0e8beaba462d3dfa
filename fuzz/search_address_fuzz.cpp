// Search addresses: the words reach the service as exactly one form value
// (twice for a service that repeats them), whatever they hold, and never add,
// remove or change another parameter of the query.
#include "fuzz.h"
#include "search/search_services.h"

#include <glib.h>
#include <libsoup/soup.h>

#include <map>

using namespace tarnwick;

namespace {

using Form = std::map<std::string, std::string>;

// The query of an address decoded as a form, and its number of parameters.
Form DecodeQuery(const std::string& address, std::size_t& params) {
  GUri* uri = g_uri_parse(address.c_str(), G_URI_FLAGS_ENCODED, nullptr);
  FUZZ_CHECK(uri != nullptr);
  const char* query = g_uri_get_query(uri);
  FUZZ_CHECK(query != nullptr);
  params = 1;
  for (const char* p = query; *p; ++p) params += *p == '&';
  Form form;
  GHashTable* table = soup_form_decode(query);
  GHashTableIter iter;
  gpointer key, value;
  g_hash_table_iter_init(&iter, table);
  while (g_hash_table_iter_next(&iter, &key, &value))
    form[static_cast<const char*>(key)] = static_cast<const char*>(value);
  g_hash_table_unref(table);
  g_uri_unref(uri);
  return form;
}

// The name of the parameter whose value the words begin, and the decoded
// text before the words in it.
void WordsParameter(std::string_view head, std::string& name, std::string& before) {
  const auto eq = head.rfind('=');
  const auto start = head.find_last_of("?&", eq);
  name = std::string(head.substr(start + 1, eq - start - 1));
  before = fuzz::PercentDecode(head.substr(eq + 1));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Fields fields(fuzz::Bytes(data, size));
  const auto services = SearchServices();
  const SearchService& service = services[fields.Byte() % services.size()];
  // Words come from a text box, which holds no NUL.
  std::string_view words = fields.Rest();
  words = words.substr(0, words.find('\0'));

  const auto address = BuildSearchAddress(service.name, words);
  FUZZ_CHECK(address.has_value());
  const std::string start = "http://" + std::string(service.host) + std::string(service.head);
  FUZZ_CHECK(address->compare(0, start.size(), start) == 0);

  const std::string encoded = EncodeSearchWords(words);
  FUZZ_CHECK(encoded.find_first_of("&#=?/ ") == std::string::npos);

  std::size_t params = 0, bare_params = 0;
  const Form form = DecodeQuery(*address, params);
  const Form bare = DecodeQuery(*BuildSearchAddress(service.name, ""), bare_params);
  FUZZ_CHECK(params == bare_params);
  FUZZ_CHECK(form.size() == bare.size());

  std::string name, before;
  WordsParameter(service.head, name, before);
  const std::string_view tail = service.tail;
  const std::string after = fuzz::PercentDecode(tail.substr(0, tail.find('&')));
  for (const auto& [key, value] : form) {
    const auto other = bare.find(key);
    FUZZ_CHECK(other != bare.end());
    if (key == name) {
      FUZZ_CHECK(value == before + std::string(words) + after);
    } else if (service.words_twice && other->second.empty() && key + "=" == tail.substr(tail.rfind('&') + 1)) {
      FUZZ_CHECK(value == words);
    } else {
      FUZZ_CHECK(value == other->second);
    }
  }
  return 0;
}
