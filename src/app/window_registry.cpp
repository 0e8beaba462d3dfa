#include "app/window_registry.h"

#include <glibmm/main.h>

namespace tarnwick {

void WindowRegistry::unload(const Form& window) {
  for (const auto& [key, owned] : windows_)
    if (owned.get() == &window) {
      unload(key);
      return;
    }
}

void WindowRegistry::unload(std::type_index key) {
  auto it = windows_.find(key);
  if (it == windows_.end()) return;
  std::unique_ptr<Form> window = std::move(it->second);
  windows_.erase(it);
  window->hide();
  unloaded_.push_back(std::move(window));
  if (!reaper_.connected())
    reaper_ = Glib::signal_idle().connect([this] { reap(); return false; });
}

void WindowRegistry::reap() {
  // A window going may unload another, which then goes in the next round.
  while (!unloaded_.empty()) {
    auto dead = std::move(unloaded_);
    unloaded_.clear();
  }
}

void WindowRegistry::clear() {
  reaper_.disconnect();
  unloaded_.clear();
  // Windows may look each other up while they go; take them out first.
  auto windows = std::move(windows_);
  windows_.clear();
  windows.clear();
}

}  // namespace tarnwick
