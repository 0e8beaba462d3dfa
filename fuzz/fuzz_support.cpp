/*
 * Helpers for the fuzz targets: they decode percent escapes, check and count UTF-8, and handle
 * scratch files. ScratchFolder makes its folder on the first call and has RemoveTree run at exit,
 * so targets need not clear up. ScratchFolder and WriteAll abort on failure, while FolderNames
 * gives an empty list for a folder it cannot open.
 */
#include "fuzz.h"

#include <glib.h>
#include <glib/gstdio.h>

#include <cstdio>
#include <memory>

namespace tarnwick::fuzz {
namespace {

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

void RemoveTree(const std::string& path) {
  // A plain file does not open as a folder and goes straight to g_remove; a folder must be emptied
  // first.
  if (GDir* dir = g_dir_open(path.c_str(), 0, nullptr)) {
    while (const char* name = g_dir_read_name(dir)) RemoveTree(path + "/" + name);
    g_dir_close(dir);
  }
  g_remove(path.c_str());
}

}  // namespace

std::string PercentDecode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // "%41" gives 4 * 16 + 1 = 65, 'A'; a "%4" at the end stays. Decoded bytes are not read again,
    // so "%2541" gives "%41".
    if (text[i] == '%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 && HexValue(text[i + 2]) >= 0) {
      out += static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

bool IsUtf8(std::string_view text) {
  // g_utf8_validate stops at a NUL byte; validate the pieces between them.
  std::size_t start = 0;
  // With <=, empty text is still checked as one empty piece.
  while (start <= text.size()) {
    const std::size_t nul = std::min(text.find('\0', start), text.size());
    if (!g_utf8_validate(text.data() + start, static_cast<gssize>(nul - start), nullptr)) return false;
    start = nul + 1;
  }
  return true;
}

std::size_t Utf8Length(std::string_view text) {
  std::size_t n = 0;
  // Skips continuation bytes (10xxxxxx), so a two-byte letter counts once.
  for (const char c : text)
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
  return n;
}

const std::string& ScratchFolder() {
  static const std::string folder = [] {
    std::unique_ptr<char, decltype(&g_free)> made(g_dir_make_tmp("tarnwick-fuzz-XXXXXX", nullptr), g_free);
    if (!made) {
      std::perror("temporary folder");
      std::abort();
    }
    std::string path = made.get();
    // Constructed before atexit is called, so it outlives the handler; `folder` is destroyed
    // before the handler runs.
    static std::string removed;
    removed = path;
    std::atexit([] { RemoveTree(removed); });
    return path;
  }();
  return folder;
}

std::vector<std::string> FolderNames(const std::string& folder) {
  std::vector<std::string> names;
  if (GDir* dir = g_dir_open(folder.c_str(), 0, nullptr)) {
    while (const char* name = g_dir_read_name(dir)) names.emplace_back(name);
    g_dir_close(dir);
  }
  std::sort(names.begin(), names.end());
  return names;
}

void WriteAll(const std::string& path, std::string_view bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size() || std::fclose(f) != 0) {
    std::perror(path.c_str());
    std::abort();
  }
}

}  // namespace tarnwick::fuzz
