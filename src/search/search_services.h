#pragma once
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace tarnwick {

// One web search service: the result page of a search is
// "http://" + host + head + words + tail (+ words again when words_twice).
struct SearchService {
  std::string_view name;  // as listed in the search window; matched exactly
  std::string_view host;  // the service's search host
  std::string_view head;  // path and query up to the words; begins with "/"
  std::string_view tail;  // what follows the words; may be empty
  bool words_twice;       // the words once more after the tail (Infoseek)
};

// The fifteen services, in the order the search window lists them.
std::span<const SearchService> SearchServices();

// The search words as a form value: letters, digits and "-._~" stay, a space
// becomes "+", every other byte becomes "%XX". So "AT&T" cannot start a new
// parameter, "C#" cannot end the query, and "C++" keeps its pluses.
std::string EncodeSearchWords(std::string_view words);

// The result-page address of the service named `name` (compared exactly:
// case-sensitive, nothing trimmed) for `words`, or nothing when no service
// has that name. Empty words are not refused here.
std::optional<std::string> BuildSearchAddress(std::string_view name, std::string_view words);

// What the address box opens for typed text: the Google result page for
// words (IsSearchWords, surrounding spaces dropped), the text itself for
// anything else, which the web control turns into an address.
std::string AddressOrSearch(std::string_view typed);

}  // namespace tarnwick
