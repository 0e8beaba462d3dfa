#include "favorites/address_shortening.h"

#include <glib.h>

#include <algorithm>
#include <optional>
#include <vector>

namespace tarnwick {
namespace {

constexpr const char* kEllipsis = "…";

// The byte offsets where each character of `text` starts, and its end.
std::vector<std::size_t> CharacterStarts(const std::string& text) {
  std::vector<std::size_t> starts;
  const char* begin = text.c_str();
  const char* end = begin + text.size();
  for (const char* p = begin; p < end; p = std::min<const char*>(g_utf8_next_char(p), end))
    starts.push_back(static_cast<std::size_t>(p - begin));
  starts.push_back(text.size());
  return starts;
}

// The largest n in [0, most] for which fits(n) holds, fits being true at 0
// and false from some n on. The search first doubles n from 1 until it no
// longer fits, so the texts measured stay near the size that fits even when
// `most` is millions of characters.
std::size_t LargestFitting(std::size_t most, const std::function<bool(std::size_t)>& fits) {
  std::size_t low = 0, high = most;
  for (std::size_t n = 1; n <= most; n = n > most / 2 ? most + 1 : n * 2) {
    if (!fits(n)) {
      high = n - 1;
      break;
    }
    low = n;
  }
  while (low < high) {
    const std::size_t middle = low + (high - low + 1) / 2;
    if (fits(middle)) low = middle;
    else high = middle - 1;
  }
  return low;
}

// Whether `text` is drawn within `available` pixels. A text with many more
// characters than the room has pixels is first measured by its start alone:
// when that is already too wide, so is the whole, which is then never laid
// out (a favorite can be megabytes long).
bool FitsIn(const std::string& text, int available, const TextWidth& width) {
  const std::size_t enough = 4 * static_cast<std::size_t>(std::max(available, 0)) + 16;
  const char* begin = text.c_str();
  const char* end = begin + text.size();
  const char* p = begin;
  for (std::size_t n = 0; n < enough && p < end; ++n) p = std::min<const char*>(g_utf8_next_char(p), end);
  if (p < end && width(std::string(begin, p)) > available) return false;
  return width(text) <= available;
}

}  // namespace

std::string ShortenAddress(const std::string& address, int available, const TextWidth& width) {
  if (FitsIn(address, available, width)) return address;

  // The scheme and a leading "www." say nothing about which page it is, so
  // they go first; the host runs up to and with the slash after it.
  std::string text = address;
  bool has_host = false;
  if (const std::size_t scheme = address.find("://");
      scheme != std::string::npos && address.find('/') == scheme + 1) {
    std::size_t from = scheme + 3;
    if (address.compare(from, 4, "www.") == 0 && address.size() > from + 4) from += 4;
    text = address.substr(from);
    has_host = true;
  }
  if (FitsIn(text, available, width)) return text;

  const std::vector<std::size_t> at = CharacterStarts(text);
  const std::size_t chars = at.size() - 1;
  const auto head = [&](std::size_t n) { return text.substr(0, at[n]); };
  const auto tail = [&](std::size_t n) { return text.substr(at[chars - n]); };
  // Characters in the host with its slash, and in the last part of the path
  // (after its last slash), which is most often where addresses differ.
  std::size_t host = 0, last = 0;
  if (has_host) {
    if (const std::size_t slash = text.find('/'); slash != std::string::npos) {
      while (host < chars && at[host] <= slash) ++host;
      last = chars;
      while (last > host && text[at[last - 1]] != '/') --last;
      last = chars - last;
    }
  }
  if (host > 0 && host < chars) {
    // The whole host while the last part of the path still fits beside it;
    // the rest of the room goes to the end of the path.
    constexpr std::size_t kFewest = 4;
    const std::string start = head(host) + kEllipsis;
    const auto host_and_end = [&](std::size_t fewest) -> std::optional<std::string> {
      if (!FitsIn(start + tail(fewest), available, width)) return std::nullopt;
      const std::size_t n = LargestFitting(chars - host - 1,
                                           [&](std::size_t k) { return width(start + tail(k)) <= available; });
      return start + tail(std::max(n, fewest));
    };
    if (auto shown = host_and_end(last)) return *shown;
    // Else the start of the host and the last part of the path with its
    // slash, while the host keeps a few characters.
    const std::string end = kEllipsis + tail(std::min(last + 1, chars - host));
    if (FitsIn(head(kFewest) + end, available, width)) {
      const std::size_t n = LargestFitting(host - 1, [&](std::size_t k) { return width(head(k) + end) <= available; });
      return head(std::max(n, kFewest)) + end;
    }
    // A last part too long to show whole anyway: the host and what of the end
    // fits beside it.
    if (auto shown = host_and_end(std::min(kFewest, chars - host - 1))) return *shown;
  }
  // Half the characters from each end.
  const std::size_t n = LargestFitting(chars - 1, [&](std::size_t k) {
    return width(head((k + 1) / 2) + kEllipsis + tail(k / 2)) <= available;
  });
  return head((n + 1) / 2) + kEllipsis + tail(n / 2);
}

}  // namespace tarnwick
