#pragma once
#include <gtkmm/window.h>

namespace tarnwick {

// The frame a window manager draws around a window (title bar and borders),
// in pixels on each side.
struct FrameExtents {
  int Left = 0, Right = 0, Top = 0, Bottom = 0;
  int Width() const { return Left + Right; }
  int Height() const { return Top + Bottom; }
  bool operator==(const FrameExtents&) const = default;
};

// The frame around `window` (realised here when it is not yet). A framed
// window reports its own; before it is shown, the window manager is asked
// what it will put around it where it offers that answer, which comes back
// at once; otherwise the frame last seen on any window stands in for it.
// Without a window manager there is no frame.
FrameExtents WindowFrame(Gtk::Window& window);

}  // namespace tarnwick
