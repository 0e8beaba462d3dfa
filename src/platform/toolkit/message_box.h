#pragma once
#include "platform/files/log.h"

#include <string>

namespace Gtk { class Widget; }

namespace tarnwick {

enum class MsgIcon { Information, Warning };
// YesNoDefaultNo: Yes and No where Enter, Esc and closing the box all
// answer No, for questions whose Yes gives something away.
enum class MsgButtons { OK, YesNo, YesNoDefaultNo };
enum class MsgAnswer { OK, Yes, No };

// Modal message boxes. A box asked for without a title carries the program's
// title, "Tarnwick". The real implementation is a Gtk::MessageDialog; tests
// script the answers and read back what was asked.
class MessageBoxes {
 public:
  static constexpr const char* kProgramTitle = "Tarnwick";
  virtual ~MessageBoxes() = default;

  // A box that belongs to the window of `asking` (a window, or a control on
  // it): transient for that window, modal, and centred on it.
  MsgAnswer Show(Gtk::Widget& asking, const std::string& text, MsgIcon icon, MsgButtons buttons,
                 const std::string& title = {}) {
    Logged(text, icon);
    return Ask(&asking, text, icon, buttons, Titled(title));
  }
  // A box asked for by a part with no window of its own: it belongs to the
  // program's window that has the focus, if any.
  MsgAnswer Show(const std::string& text, MsgIcon icon, MsgButtons buttons, const std::string& title = {}) {
    Logged(text, icon);
    return Ask(nullptr, text, icon, buttons, Titled(title));
  }

 protected:
  virtual MsgAnswer Ask(Gtk::Widget* asking, const std::string& text, MsgIcon icon, MsgButtons buttons,
                        const std::string& title) = 0;

 private:
  // A warning box tells of a failure, which is logged; any other box is a
  // debug line.
  static void Logged(const std::string& text, MsgIcon icon) {
    if (icon == MsgIcon::Warning) LogFailure(text);
    else LogDebug("Asked: " + text);
  }
  static std::string Titled(const std::string& title) { return title.empty() ? std::string(kProgramTitle) : title; }
};

}  // namespace tarnwick
