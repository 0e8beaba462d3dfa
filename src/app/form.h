#pragma once
#include "platform/toolkit/twips.h"
#include "platform/toolkit/window_frame.h"

#include <gdkmm/window.h>
#include <gtkmm/window.h>

#include <optional>

namespace tarnwick {

struct App;

// Base of every window of the program. The registry creates a window, then
// runs its Load; the close box unloads it (the registry destroys it once the
// handler that closed it has returned). No window has an owner: each is a
// top-level window of its own, which the window manager stacks by use.
class Form : public Gtk::Window {
 public:
  explicit Form(App& app);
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
  // What the size given for centring measures: the client area, or the
  // whole window with its frame (whose client area is then made to fit).
  enum class SizeOf { Client, Whole };
  // Moves the window so that the whole of it, frame included, stands centred
  // on the screen by CentredOrigin; returns the frame's corner in twips. The
  // frame is the one the window manager foresees for the window; should the
  // shown window's frame differ, it is placed (and sized) again when it maps.
  Origin CentreOnScreen(double width_twips, double height_twips, SizeOf size_of = SizeOf::Client);
  // Which title-bar buttons and window-manager functions the window offers,
  // for windows that must not be maximised, minimised or closed from the
  // title bar. Applied whenever the window is realised.
  void SetWindowFunctions(Gdk::WMFunction functions, Gdk::WMDecoration decorations);
  // Lets Esc close the window as its close box does, as a desktop's dialogs
  // do, once the control with the focus has left the key alone.
  void CloseOnEscape();
  // The same for another key (a lower-case key value) with these modifiers.
  void CloseOnKey(guint keyval, guint modifiers);

  bool on_delete_event(GdkEventAny* event) override;
  // The window was destroyed by another program rather than asked to close
  // (its X window is already gone): it unloads, as after its close box.
  virtual void ClosedElsewhere();
  void on_realize() override;
  bool on_map_event(GdkEventAny* event) override;

 private:
  struct Centring { double Width, Height; SizeOf size_of; FrameExtents frame; };
  Origin Centre(const Centring& centring);
  std::optional<Centring> centring_;  // until the window maps after centring
  Gdk::WMFunction functions_ = Gdk::FUNC_ALL;
  Gdk::WMDecoration decorations_ = Gdk::DECOR_ALL;
  bool realize_connected_ = false;
};

}  // namespace tarnwick
