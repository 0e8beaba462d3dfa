#pragma once
#include <cstddef>
#include <string>

namespace tarnwick {

// Where a file download is proposed to go, and how its name is made safe.

// The desktop's download folder; the home folder when the desktop names none
// or the folder it names does not exist.
std::string DownloadFolder();

// Where printing to a file proposes to put it: the desktop's documents
// folder, else the download folder, else the home folder.
std::string DocumentsFolder();

// The name, without its extension, that printing a page with this title to
// a file proposes: the title made safe, separators in it becoming "-", at
// most 200 bytes (whole characters), "page" for a page without a title.
std::string PrintFileName(const std::string& title);

// A file name for the save dialog from the name a server or page suggested:
// only the last part of any path, without characters that cannot or should
// not stand in a file name (separators, control characters), never hidden
// (no leading dot), never empty ("download") and never longer than a file
// system takes (kMaxNameBytes).
std::string SafeFileName(const std::string& suggested);

// The longest file name, in bytes, the usual file systems take.
constexpr std::size_t kMaxNameBytes = 255;

// `name` cut to at most `max_bytes` bytes at a character boundary, keeping
// its extension (the part from the last dot, when short) whole.
std::string FitFileName(const std::string& name, std::size_t max_bytes);

// The file name the address of a download gives: the last part of its path,
// decoded and made safe ("download" when the path names no file).
std::string FileNameFromAddress(const std::string& address);

// The name a download is written under until it is complete: beside the
// chosen file, with six X to be replaced by a unique part (g_mkstemp). Its
// name fits the file system with the engine's own suffix added, however long
// the chosen name is.
std::string PartialNameTemplate(const std::string& chosen_path);

}  // namespace tarnwick
