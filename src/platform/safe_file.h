#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace tarnwick {

// A data file's whole content; nothing when it cannot be read or is not a
// regular file (a folder, a FIFO, a device), and never waiting for a writer.
// `missing`, when given, tells a file that does not exist (true) from one
// that exists but cannot be read (false).
std::optional<std::string> ReadFileBytes(const std::string& path, bool* missing = nullptr);

// Replaces a data file's whole content so that a failure at any point leaves
// the old file as it was: the bytes go to a temporary file in the same folder,
// which is renamed over the old one. A file that is not writable (its
// permission bits, which bind root too, or the caller's access) is refused,
// as are a missing folder and anything but a regular file. The old file's
// permissions are kept, and a symbolic link keeps pointing at the file it
// names, which is the one replaced. Temporary copies that a write killed part
// way left behind in the folder, over a minute old, are removed first.
bool ReplaceFileContents(const std::string& path, std::string_view bytes);

}  // namespace tarnwick
