#pragma once
#include "platform/twips.h"

#include <gdkmm/window.h>
#include <gtkmm/window.h>

namespace tarnwick {

struct App;

// Base of every window of the program. The registry creates a window, then
// runs its Load; the close box unloads it (the registry destroys it once the
// handler that closed it has returned).
class Form : public Gtk::Window {
 public:
  explicit Form(App& app) : app(app) {}
  ~Form() override;

  // Runs once, right after the window is created, whether or not it is shown.
  virtual void Load() {}
  // Shows the window, not modal; a window that shows only once its content is
  // ready overrides this.
  virtual void Show() { present(); }

  App& app;

  // The screen windows are centred on: the primary monitor (the first when
  // none is marked), in pixels.
  static Gdk::Rectangle ScreenArea();

 protected:
  // Moves the window so that one of this outer size (twips) stands centred
  // on the screen by CentredOrigin; returns the position in twips.
  Origin CentreOnScreen(double width_twips, double height_twips);
  // Which title-bar buttons and window-manager functions the window offers,
  // for windows that must not be maximised, minimised or closed from the
  // title bar. Applied whenever the window is realised.
  void SetWindowFunctions(Gdk::WMFunction functions, Gdk::WMDecoration decorations);

  bool on_delete_event(GdkEventAny* event) override;

 private:
  Gdk::WMFunction functions_ = Gdk::FUNC_ALL;
  Gdk::WMDecoration decorations_ = Gdk::DECOR_ALL;
  bool realize_connected_ = false;
};

}  // namespace tarnwick
