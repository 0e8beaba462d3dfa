#pragma once
#include <gtkmm/window.h>

namespace tarnwick {

struct App;

// Base of every window of the program. The registry creates a window, then
// runs its Load; the close box unloads it (the registry destroys it once the
// handler that closed it has returned).
class Form : public Gtk::Window {
 public:
  explicit Form(App& app) : app(app) {}
  // Drops the keyboard focus while the window is whole: the toolkit would
  // otherwise report the change from inside the base class's destructor.
  ~Form() override { unset_focus(); }

  // Runs once, right after the window is created, whether or not it is shown.
  virtual void Load() {}
  // Shows the window, not modal; a window that shows only once its content is
  // ready overrides this.
  virtual void Show() { present(); }

  App& app;

 protected:
  bool on_delete_event(GdkEventAny* event) override;
};

}  // namespace tarnwick
