/*
 * Writes timed start-up stages to standard error on request.
 */
#include "platform/files/startup_trace.h"

#include <glib.h>

#include <cstdio>

namespace tarnwick {

bool StartupTraceOn() {
  // Being set is enough; an empty value counts too.
  static const bool enabled = g_getenv("TARNWICK_STARTUP_TRACE") != nullptr;
  return enabled;
}

void StartupStage(const char* name) {
  if (!StartupTraceOn()) return;
  std::fprintf(stderr, "tarnwick-stage %s %lld\n", name, static_cast<long long>(g_get_monotonic_time()));
  std::fflush(stderr);
}

}  // namespace tarnwick
