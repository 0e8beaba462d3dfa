#pragma once
#include "platform/files/glib_ptr.h"
#include "support/temp_app_dir.h"

#include <gio/gio.h>

#include <string>

namespace tarnwick::test {

// A self-signed certificate for `alt_names` (as openssl writes them, such as
// "IP:127.0.0.1") and its key, made in `dir` by openssl; null (with a test
// failure) when openssl fails.
GObjectPtr<GTlsCertificate> SelfSigned(const TempAppDir& dir, const std::string& alt_names);

}  // namespace tarnwick::test
