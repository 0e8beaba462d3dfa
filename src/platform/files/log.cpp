#include "platform/files/log.h"

#include <glib.h>

#include <string>

namespace tarnwick {
namespace {

void Log(GLogLevelFlags level, std::string_view text) noexcept {
  try {
    const std::string message(text);
    const GLogField fields[] = {
        {"GLIB_DOMAIN", kLogDomain, -1},
        {"MESSAGE", message.c_str(), -1},
    };
    g_log_structured_array(level, fields, G_N_ELEMENTS(fields));
  } catch (...) {  // no memory for the text: nothing to log it with either
  }
}

}  // namespace

void LogFailure(std::string_view text) noexcept { Log(G_LOG_LEVEL_MESSAGE, text); }
void LogDebug(std::string_view text) noexcept { Log(G_LOG_LEVEL_DEBUG, text); }

void LogSkippedStep(std::string_view what) noexcept {
  try {
    LogDebug("A step was skipped: " + std::string(what));
  } catch (...) {  // no memory for the text
  }
}

}  // namespace tarnwick
