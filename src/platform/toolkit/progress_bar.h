#pragma once
#include "platform/toolkit/accessible.h"

namespace tarnwick {

// A progress bar with a range of 0 to 100 that holds its value at single
// precision, exactly as it was set; a value outside the range is refused. A
// screen reader hears its changes politely, a tenth at a time.
class ProgressBar : public AnnouncedProgressBar {
 public:
  // The base's own type name: the most derived class names the type.
  ProgressBar() : Glib::ObjectBase(AnnouncedProgressBar::kTypeName) { set_fraction(0.0); }
  float Value() const { return value_; }
  // False, and the bar unchanged, for a value outside 0..100.
  bool SetValue(float value) {
    if (!(value >= 0.0f && value <= 100.0f)) return false;
    value_ = value;
    set_fraction(static_cast<double>(value) / 100.0);
    return true;
  }

 private:
  float value_ = 0.0f;
};

}  // namespace tarnwick
