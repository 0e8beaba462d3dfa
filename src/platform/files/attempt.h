#pragma once
#include <exception>
#include <utility>

#include <glibmm/exception.h>

namespace tarnwick {

// Runs one step of a handler whose failing steps are skipped without a
// message: whatever the step throws ends that step only.
template <class Step> void Attempt(Step&& step) noexcept {
  try {
    std::forward<Step>(step)();
  } catch (const Glib::Exception&) {
  } catch (const std::exception&) {
  } catch (...) {
  }
}

}  // namespace tarnwick
