#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace tarnwick {

// Turns a filter list in Adblock Plus syntax (EasyList, EasyPrivacy) into
// the web engine's content-blocker rules: a JSON array of
//   {"trigger": {"url-filter": ..., ...}, "action": {"type": ...}}
// in the format WebKit compiles into a content filter.
//
// What is kept, as far as the engine's rules can say it:
//   ||host^, | anchors, *, ^ and the list's own /regular expressions/ within
//   the engine's subset; @@ exceptions (as ignore-previous-rules after the
//   rules they lift); $third-party and ~third-party, $domain= (with ~, but
//   not both kinds in one rule), the resource types script, image,
//   stylesheet, xmlhttprequest, subdocument, font, media, popup, websocket,
//   ping and other (each also negated), $match-case, $document and
//   $generichide exceptions; element hiding ##selector and host##selector
//   with #@# exceptions folded into the rules they lift, as css-display-none.
// What is skipped and counted: procedural and scripted cosmetic filters
// (#?#, ##+js, #$#, ##^), options the engine has no form for ($redirect,
// $csp, $removeparam, $rewrite, $badfilter, ...), regular expressions
// outside the engine's subset, lines that are not UTF-8 and patterns with
// characters outside ASCII.
//
// The rules come in two arrays, because an exception in the engine's format
// lifts every rule before it: `network` (requests: blocks, then exceptions,
// then a rule that keeps the page itself from ever being blocked, then
// whole-page blocks and exceptions) and `hiding` (element hiding, then the
// exceptions that lift it on whole sites). Either array may be empty ("[]"),
// which the engine refuses to compile: such an array is not handed to it.
struct ConvertedFilterList {
  std::string network;  // JSON array
  std::string hiding;   // JSON array
  std::size_t network_rules = 0;
  std::size_t hiding_rules = 0;
  std::size_t kept = 0;     // filter lines expressed in the rules
  std::size_t skipped = 0;  // filter lines the rules cannot express
};

ConvertedFilterList ConvertFilterList(std::string_view list_text);

// True when `pattern` is a regular expression the engine's url-filter
// accepts: ASCII, no alternatives, no counted repetitions, no back
// references or built-in classes (\d, \w, \b...), ^ only first and $ only
// last, balanced groups and classes.
bool IsEngineUrlFilter(std::string_view pattern);

}  // namespace tarnwick
