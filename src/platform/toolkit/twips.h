#pragma once
#include <cmath>

namespace tarnwick {

// Window and control geometry is kept in twips: 1440 to the inch, 15 to the
// pixel at 96 dpi. GTK applies the screen's scale factor on top of pixels.
inline constexpr int kTwipsPerPixel = 15;

inline int TwipsToPixels(double twips) { return static_cast<int>(std::lround(twips / kTwipsPerPixel)); }
inline double PixelsToTwips(double pixels) { return pixels * kTwipsPerPixel; }

// A position, on the screen or on a parent's client area, in twips.
struct Origin {
  int Left, Top;
};

// A width and a height, in twips.
struct Size {
  int Width, Height;
};

// A control's position and size on its parent, in twips.
struct TwipsRect {
  int Left, Top, Width, Height;
};

// Gives a control its size and puts it at its position on a parent that
// places children by coordinates (a Gtk::Fixed or a Gtk::Layout).
template <class Parent, class Control>
void PlaceInTwips(Parent& parent, Control& control, const TwipsRect& place) {
  control.set_size_request(TwipsToPixels(place.Width), TwipsToPixels(place.Height));
  parent.put(control, TwipsToPixels(place.Left), TwipsToPixels(place.Top));
}

}  // namespace tarnwick
