#pragma once
#include <functional>
#include <string>

namespace tarnwick {

// How wide a text is drawn, in pixels.
using TextWidth = std::function<int(const std::string& text)>;

// An address as it fits into `available` pixels, so that favorites that
// differ still look different: whole when it fits, else without its scheme
// and a leading "www." (whole when that fits), else shortened in the middle
// with "…". The host with its slash stays whole while the last part of the
// path still fits beside it, and the end of the path takes the rest of the
// room; else the start of the host and the last part of the path with its
// slash are kept, or, when that part alone is too long, the host and what
// of the end fits; when none of these fits, the start and the end get half
// the room each. Characters are never split; at the least the result is "…". Texts
// are UTF-8.
std::string ShortenAddress(const std::string& address, int available, const TextWidth& width);

}  // namespace tarnwick
