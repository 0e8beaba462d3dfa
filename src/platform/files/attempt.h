#pragma once
#include "platform/files/log.h"

#include <exception>
#include <utility>

#include <glibmm/exception.h>

namespace tarnwick {

// Runs one step of a handler whose failing steps are skipped without a
// message: whatever the step throws ends that step only. What it throws is
// logged as a debug line (G_MESSAGES_DEBUG=Tarnwick shows it).
template <class Step> void Attempt(Step&& step) noexcept {
  try {
    std::forward<Step>(step)();
  } catch (const Glib::Exception& e) {
    try {
      LogSkippedStep(e.what().raw());
    } catch (...) {  // no memory for the text
      LogSkippedStep("a toolkit error");
    }
  } catch (const std::exception& e) {
    LogSkippedStep(e.what());
  } catch (...) {
    LogSkippedStep("an exception of unknown type");
  }
}

}  // namespace tarnwick
