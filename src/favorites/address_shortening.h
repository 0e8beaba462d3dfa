#pragma once
#include <functional>
#include <string>

namespace tarnwick {

// How wide a text is drawn, in pixels.
using TextWidth = std::function<int(const std::string& text)>;

// An address as it fits into `available` pixels: whole when it fits, else
// shortened in the middle with "…". The start up to the end of the host
// ("http://host/") stays whole when it fits with the ellipsis, else the host
// alone without its scheme ("host/"), and the end of the path takes the rest
// of the room; when not even the host fits, the start and the end get half
// the room each. Characters are never split; at
// the least the result is "…". Texts are UTF-8.
std::string ShortenAddress(const std::string& address, int available, const TextWidth& width);

}  // namespace tarnwick
