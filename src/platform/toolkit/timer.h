#pragma once
#include <glibmm/main.h>
#include <sigc++/sigc++.h>

namespace tarnwick {

// A window timer: while Enabled, Tick is raised every Interval milliseconds
// from the main loop. Handlers read like the window code they serve:
//   timTimer.Enabled = true;   if (timTimer.Enabled) ...
class Timer {
 public:
  explicit Timer(unsigned interval_ms) : Interval(interval_ms), Enabled(*this) {}
  ~Timer() { connection_.disconnect(); }
  Timer(const Timer&) = delete;
  Timer& operator=(const Timer&) = delete;

  const unsigned Interval;
  sigc::signal<void()> Tick;

  class EnabledFlag {
   public:
    explicit EnabledFlag(Timer& owner) : owner_(owner) {}
    EnabledFlag& operator=(bool on) { owner_.SetEnabled(on); return *this; }
    operator bool() const { return owner_.connection_.connected(); }  // NOLINT: reads like a property
   private:
    Timer& owner_;
  };
  EnabledFlag Enabled;

 private:
  void SetEnabled(bool on) {
    if (on == connection_.connected()) return;
    if (!on) { connection_.disconnect(); return; }
    connection_ = Glib::signal_timeout().connect([this] { Tick.emit(); return true; }, Interval);
  }
  sigc::connection connection_;
};

}  // namespace tarnwick
