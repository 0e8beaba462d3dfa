#pragma once
#include "app/form.h"

#include <map>
#include <memory>
#include <typeindex>
#include <vector>

#include <sigc++/connection.h>

namespace tarnwick {

// Every window exists at most once. get() creates a window on first use and
// runs its Load then; existing() looks without creating; unload() hides the
// window and forgets it at once, and destroys it from the main loop, so that
// a handler may unload its own window. Hidden windows keep their contents.
class WindowRegistry {
 public:
  explicit WindowRegistry(App& app) : app_(app) {}
  ~WindowRegistry() { clear(); }

  template <class W> W& get() {
    const std::type_index key(typeid(W));
    if (auto it = windows_.find(key); it != windows_.end()) return static_cast<W&>(*it->second);
    auto owned = std::make_unique<W>(app_);
    W& window = *owned;
    windows_.emplace(key, std::move(owned));
    window.Load();
    return window;
  }

  template <class W> W* existing() {
    auto it = windows_.find(std::type_index(typeid(W)));
    return it == windows_.end() ? nullptr : static_cast<W*>(it->second.get());
  }

  // Shows a window not modal, creating and loading it first when absent.
  template <class W> W& show() {
    W& window = get<W>();
    window.Show();
    return window;
  }

  template <class W> void unload() { unload(std::type_index(typeid(W))); }
  void unload(const Form& window);
  void unload(std::type_index key);

  // Destroys every window now, and what earlier unloads left to destroy.
  void clear();

 private:
  void reap();

  App& app_;
  std::map<std::type_index, std::unique_ptr<Form>> windows_;
  std::vector<std::unique_ptr<Form>> unloaded_;
  sigc::connection reaper_;
};

}  // namespace tarnwick
