#pragma once

namespace tarnwick {

// Where start-up time goes. With TARNWICK_STARTUP_TRACE set in the
// environment, each call writes "tarnwick-stage NAME MICROSECONDS" to standard
// error, the time read from the monotonic clock (the clock a benchmark starting
// the program reads too). Without it the call does nothing; the environment is
// read once.
void StartupStage(const char* name);
// Whether the stages are written.
bool StartupTraceOn();

}  // namespace tarnwick
