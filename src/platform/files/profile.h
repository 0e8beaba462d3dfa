#pragma once
#include "platform/files/safe_file.h"

#include <cstddef>
#include <string>

namespace tarnwick {

// INI profile strings with the results of the Windows profile-string calls:
// section and key are matched without regard to case, a value loses the
// spaces and tabs around it (and one pair of enclosing quotes), comments and
// everything else of the file are kept on a write. The file is 8-bit
// Windows-1252 text with CR LF line ends; strings here are UTF-8.

// Reads key `key` of section `section` from `path` into `value`; a stored
// value ends at its first NUL byte. When the file, the section or the key is
// missing, `fallback` is the value. Returns the number of characters of the
// value; 0 counts as failure (an empty value or an empty fallback), and then
// `value` is left as it was.
std::size_t GetPrivateProfileString(const std::string& section, const std::string& key,
                                    const std::string& fallback, std::string& value,
                                    const std::string& path);

// Stores `value` under `key` in `section` of `path`. A missing file is
// created; a missing folder is not. The file is replaced atomically, so a
// failed write leaves it as it was. Returns false on failure, including a
// value that Windows-1252 cannot hold or that holds a line break or a NUL,
// and a lock on the file that could not be taken (nothing is written then);
// `lock`, when given, tells how the lock went.
bool WritePrivateProfileString(const std::string& section, const std::string& key,
                               const std::string& value, const std::string& path, LockState* lock = nullptr);

}  // namespace tarnwick
