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
// and false from some n on.
std::size_t LargestFitting(std::size_t most, const std::function<bool(std::size_t)>& fits) {
  std::size_t low = 0, high = most;
  while (low < high) {
    const std::size_t middle = low + (high - low + 1) / 2;
    if (fits(middle)) low = middle;
    else high = middle - 1;
  }
  return low;
}

}  // namespace

std::string ShortenAddress(const std::string& address, int available, const TextWidth& width) {
  if (width(address) <= available) return address;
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
    if (width(start) > available) continue;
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
