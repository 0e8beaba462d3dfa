/*
 * Searches a text without regard to case and puts a search's standing into words. A FoldedText
 * folds its text once and each needle the same way, without changing any length, so an offset in
 * the folded copy is also the offset in the original. FindPosition and PageFindResult work on
 * match numbers alone.
 */
#include "platform/files/find_text.h"

#include <glib.h>

#include <algorithm>

namespace tarnwick {
namespace {

// The text with every letter whose lower-case form is as long in UTF-8 put
// in lower case; bytes that are no valid UTF-8 stay as they are.
std::string Folded(std::string_view text) {
  std::string out(text);
  const char* const begin = text.data();
  const char* const end = begin + text.size();
  const char* p = begin;
  while (p < end) {
    const auto byte = static_cast<unsigned char>(*p);
    if (byte < 0x80) {
      out[p - begin] = static_cast<char>(g_ascii_tolower(static_cast<char>(byte)));
      ++p;
      continue;
    }
    const gunichar c = g_utf8_get_char_validated(p, end - p);
    if (c == static_cast<gunichar>(-1) || c == static_cast<gunichar>(-2)) { ++p; continue; }
    char upper[6], lower[6];
    const int length = g_unichar_to_utf8(c, upper);
    // A letter whose lower-case form has another length stays as it is, or every later offset
    // would shift: the Kelvin sign takes three bytes, its lower-case k one.
    if (g_unichar_to_utf8(g_unichar_tolower(c), lower) == length)
      std::copy(lower, lower + length, out.begin() + (p - begin));
    p += length;
  }
  return out;
}

}  // namespace

FoldedText::FoldedText(std::string_view text) : folded_(Folded(text)) {}

std::vector<size_t> FoldedText::Find(std::string_view needle) const {
  std::vector<size_t> matches;
  if (needle.empty() || needle.size() > folded_.size()) return matches;
  const std::string wanted = Folded(needle);
  // Going on after the whole match keeps matches apart: "aa" in "aaaa" gives 0 and 2, not 1.
  for (size_t at = folded_.find(wanted); at != std::string::npos; at = folded_.find(wanted, at + wanted.size()))
    matches.push_back(at);
  return matches;
}

long FoldedText::CharOffset(size_t byte) const {
  // Every byte but a UTF-8 continuation byte starts a character.
  const auto end = folded_.begin() + static_cast<long>(std::min(byte, folded_.size()));
  return std::count_if(folded_.begin(), end, [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; });
}

void FindPosition::SetTotal(unsigned total) {
  total_ = total;
  // Zero goes first because clamp needs a low bound not above the high one; match 7 with a new
  // total of 3 becomes 3.
  if (!total_) current_ = 0;
  else current_ = std::clamp(current_, 1u, total_);
}

std::string FindPosition::Text() const {
  if (!total_) return "Not found";
  return std::to_string(current_) + " of " + std::to_string(total_);
}

std::string PageFindResult::Text() const {
  if (current == 0) return "Not found";
  const std::string at = std::to_string(current) + " of ";
  switch (count) {
    case Count::Counting: return at + "\u2026";
    case Count::AtLeast: return at + std::to_string(std::max(total, current)) + "+";
    case Count::Exact: break;
  }
  // The total shown is never below the selected match: match 5 with a total of 3 reads "5 of 5".
  return at + std::to_string(std::max(total, current));
}

}  // namespace tarnwick
