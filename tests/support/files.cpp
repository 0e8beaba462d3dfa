/*
 * Builds file texts and addresses for tests, and holds down the process's file size limit for an
 * object's lifetime.
 */
#include "support/files.h"

#include "platform/files/glib_ptr.h"

#include <glib.h>

#include <csignal>
#include <stdexcept>

namespace tarnwick::test {

std::string HomeIni(const std::string& address) { return "[DefaultPage]\r\nHomePage=" + address + "\r\n"; }

std::string FileAddress(const std::string& path) {
  const GCharPtr uri(g_filename_to_uri(path.c_str(), nullptr, nullptr));
  if (!uri) throw std::invalid_argument("no file address for " + path);
  return uri.get();
}

FileSizeLimit::FileSizeLimit(rlim_t bytes) {
  // By default SIGXFSZ ends the process; ignored, the oversized write fails with an error instead.
  old_signal_ = std::signal(SIGXFSZ, SIG_IGN);
  getrlimit(RLIMIT_FSIZE, &old_);
  rlimit lowered = old_;
  // The hard limit stays, so the destructor may raise this one again.
  lowered.rlim_cur = bytes;
  ok_ = setrlimit(RLIMIT_FSIZE, &lowered) == 0;
}

FileSizeLimit::~FileSizeLimit() {
  setrlimit(RLIMIT_FSIZE, &old_);
  std::signal(SIGXFSZ, old_signal_);
}

}  // namespace tarnwick::test
