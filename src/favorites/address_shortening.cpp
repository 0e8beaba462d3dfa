#include "favorites/address_shortening.h"

#include <glib.h>

#include <algorithm>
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
  const std::vector<std::size_t> at = CharacterStarts(address);
  const std::size_t chars = at.size() - 1;
  const auto head = [&](std::size_t n) { return address.substr(0, at[n]); };
  const auto tail = [&](std::size_t n) { return address.substr(at[chars - n]); };

  // The characters before the host, and up to and with the slash after it.
  std::size_t host_start = 0, host_end = 0;
  if (const std::size_t scheme = address.find("://"); scheme != std::string::npos) {
    const std::size_t slash = address.find('/', scheme + 3);
    const std::size_t bytes = slash == std::string::npos ? address.size() : slash + 1;
    while (host_start < chars && at[host_start] < scheme + 3) ++host_start;
    host_end = host_start;
    while (host_end < chars && at[host_end] < bytes) ++host_end;
  }
  // The host with its scheme, else the host alone, then as much of the end
  // as the room left takes.
  for (const std::size_t from : {std::size_t{0}, host_start}) {
    if (host_end == 0 || host_end >= chars) break;
    const std::string start = address.substr(at[from], at[host_end] - at[from]) + kEllipsis;
    if (!FitsIn(start, available, width)) continue;
    const std::size_t n = LargestFitting(chars - host_end - 1,
                                         [&](std::size_t k) { return width(start + tail(k)) <= available; });
    return start + tail(n);
  }
  // Half the characters from each end.
  const std::size_t n = LargestFitting(chars - 1, [&](std::size_t k) {
    return width(head((k + 1) / 2) + kEllipsis + tail(k / 2)) <= available;
  });
  return head((n + 1) / 2) + kEllipsis + tail(n / 2);
}

}  // namespace tarnwick
