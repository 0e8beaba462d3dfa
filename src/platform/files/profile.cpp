/*
 * Reads one entry of an INI file and writes one back. Both directions cut the file's bytes into
 * lines with SplitLines and judge each line with SectionName and KeyLine, so a key is found by the
 * same rules when it is read and when it is stored. The lines are views into the byte buffer,
 * which has to outlive them unchanged. A write checks its input first, then takes the lock, reads,
 * rebuilds the list of lines and hands the whole text to ReplaceFileContents while the lock is
 * still held.
 */
#include "platform/files/profile.h"

#include "platform/files/ansi.h"
#include "platform/files/safe_file.h"

#include <glib.h>

#include <string_view>
#include <vector>

namespace tarnwick {
namespace {

std::string_view Trim(std::string_view s) {
  const auto first = s.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  const auto last = s.find_last_not_of(" \t");
  return s.substr(first, last - first + 1);
}

// Only the letters A to Z are folded, whatever the locale; bytes above 127 must be equal.
bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (g_ascii_tolower(a[i]) != g_ascii_tolower(b[i])) return false;
  return true;
}

std::vector<std::string_view> SplitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const auto nl = text.find('\n');
    // Without a further LF, nl is npos and substr takes all that remains.
    std::string_view line = text.substr(0, nl);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    // A line break at the very end opens no further line: "a\r\n" gives the one line "a".
    if (nl == std::string_view::npos) break;
    text.remove_prefix(nl + 1);
  }
  return lines;
}

// "[name]" gives name; anything else gives nothing.
bool SectionName(std::string_view line, std::string_view& name) {
  line = Trim(line);
  if (line.size() < 2 || line.front() != '[') return false;
  // Text after the bracket is ignored, so "[ a ] x" names the section "a".
  const auto close = line.find(']');
  if (close == std::string_view::npos) return false;
  name = Trim(line.substr(1, close - 1));
  return true;
}

// "key=value" gives key and value; comments and other lines give nothing.
bool KeyLine(std::string_view line, std::string_view& key, std::string_view& value) {
  const std::string_view trimmed = Trim(line);
  if (trimmed.empty() || trimmed.front() == ';') return false;
  // The first equals sign divides the line, so "a=b=c" gives the key "a" and the value "b=c".
  const auto eq = trimmed.find('=');
  if (eq == std::string_view::npos) return false;
  key = Trim(trimmed.substr(0, eq));
  value = Trim(trimmed.substr(eq + 1));
  return true;
}

}  // namespace

std::size_t GetPrivateProfileString(const std::string& section, const std::string& key,
                                    const std::string& fallback, std::string& value,
                                    const std::string& path) {
  std::string found = fallback;
  if (const auto bytes = ReadFileBytes(path)) {
    bool in_section = false;
    for (std::string_view line : SplitLines(*bytes)) {
      std::string_view name, k, v;
      if (SectionName(line, name)) {
        // The next header ends the search, so a later section of the same name is not looked at.
        if (in_section) break;
        in_section = SameName(name, section);
      } else if (in_section && KeyLine(line, k, v) && SameName(k, key)) {
        // The value ends at a NUL byte, as the text of a C string does; the
        // spaces before the NUL go as those at the end of a line do.
        v = Trim(v.substr(0, v.find('\0')));
        // The size check keeps a lone quote as it is. Nothing is trimmed after this, so spaces
        // inside the quotes survive.
        if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
          v = v.substr(1, v.size() - 2);
        found = AnsiToUtf8(v);
        break;
      }
    }
  }
  if (found.empty()) return 0;
  value = found;
  return static_cast<std::size_t>(g_utf8_strlen(found.c_str(), static_cast<gssize>(found.size())));
}

bool WritePrivateProfileString(const std::string& section, const std::string& key,
                               const std::string& value, const std::string& path, LockState* lock_state) {
  const auto ansi_section = Utf8ToAnsi(section);
  const auto ansi_key = Utf8ToAnsi(key);
  const auto ansi_value = Utf8ToAnsi(value);
  if (!ansi_section || !ansi_key || !ansi_value) return false;
  // A line break would end the line, and a NUL the value, part way.
  if (ansi_value->find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos) return false;
  const std::string entry = *ansi_key + "=" + *ansi_value;

  const FileLock lock(path);  // from the read to the write
  if (lock_state) *lock_state = lock.state();
  if (!lock.held()) return false;
  std::string bytes;
  bool missing = false;
  // A missing file counts as empty. One that exists but cannot be read stops the write, since
  // going on would replace its content with this single entry.
  if (auto old = ReadFileBytes(path, &missing)) bytes = std::move(*old);
  else if (!missing) return false;

  const std::vector<std::string_view> lines = SplitLines(bytes);
  std::vector<std::string> out;
  // Three more at most: a blank line, a header and the entry.
  out.reserve(lines.size() + 3);
  bool in_section = false, done = false;
  std::size_t section_end = 0;  // where a new key of the section goes
  bool section_found = false;
  for (std::string_view line : lines) {
    std::string_view name, k, v;
    // Once the entry is placed, done turns all matching off and the remaining lines are copied as
    // they are.
    if (!done && SectionName(line, name)) {
      in_section = SameName(name, *ansi_section) && !section_found;
      // The header itself is pushed below at index out.size(), so the place after it is one
      // further.
      if (in_section) { section_found = true; section_end = out.size() + 1; }
    } else if (!done && in_section && KeyLine(line, k, v) && SameName(k, *ansi_key)) {
      out.push_back(entry);
      done = true;
      continue;
    } else if (!done && in_section && !Trim(line).empty()) {
      // Blank lines do not move the place. For "[a]", "x=1", "", "[b]" it stays at 2, and a new
      // key of a goes above the blank line.
      section_end = out.size() + 1;
    }
    out.emplace_back(line);
  }
  if (!done) {
    if (section_found) {
      out.insert(out.begin() + static_cast<std::ptrdiff_t>(section_end), entry);
    } else {
      if (!out.empty() && !Trim(out.back()).empty()) out.emplace_back();
      out.push_back("[" + *ansi_section + "]");
      out.push_back(entry);
    }
  }
  std::string text;
  // Each line gets CR LF, including a last line that had no break and lines that ended in LF
  // alone.
  for (const auto& line : out) { text += line; text += "\r\n"; }
  return ReplaceFileContents(path, text);
}

}  // namespace tarnwick
