#pragma once
#include <string>
#include <string_view>

namespace tarnwick {

// Turns text typed as an address into one the engine can open, as desktop
// browsers do: surrounding spaces are ignored, empty text is about:blank, a
// path (/... or ~/...) is a file: address, text with a scheme stays as it
// is, anything else is taken as a host and gets http://. Text that cannot be
// made into an address (a host with a space, a port that is no number, ...)
// gives the empty string.
std::string AddressFromText(std::string_view text);

// True for typed text that is words to search for rather than an address:
// text with a space inside, or a single word with no dot, scheme, port or
// path that is not "localhost". A path (/... or ~/...) and text with a
// scheme are addresses even with spaces in them.
bool IsSearchWords(std::string_view text);

// True for a mailto: address (scheme compared without regard to case).
bool IsMailAddress(std::string_view address);

// True for a javascript: address, which would run code in the page shown.
bool IsScriptAddress(std::string_view address);

// True for an http: or https: address.
bool IsWebAddress(std::string_view address);

// The host of a web address (http, https), in lower case: the site whose
// ads may be allowed. "" for any other address or text.
std::string SiteOfAddress(std::string_view address);

}  // namespace tarnwick
