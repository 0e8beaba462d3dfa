#pragma once
#include <string>

namespace tarnwick {

// Where a file download is proposed to go, and how its name is made safe.

// The desktop's download folder; the home folder when the desktop names none
// or the folder it names does not exist.
std::string DownloadFolder();

// A file name for the save dialog from the name a server or page suggested:
// only the last part of any path, without characters that cannot or should
// not stand in a file name (separators, control characters), never hidden
// (no leading dot) and never empty ("download").
std::string SafeFileName(const std::string& suggested);

// The file name the address of a download gives: the last part of its path,
// decoded and made safe ("download" when the path names no file).
std::string FileNameFromAddress(const std::string& address);

// The name a download is written under until it is complete: beside the
// chosen file, with six X to be replaced by a unique part (g_mkstemp).
std::string PartialNameTemplate(const std::string& chosen_path);

}  // namespace tarnwick
