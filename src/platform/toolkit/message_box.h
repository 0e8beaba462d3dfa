#pragma once
#include <string>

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

  MsgAnswer Show(const std::string& text, MsgIcon icon, MsgButtons buttons,
                 const std::string& title = {}) {
    return Ask(text, icon, buttons, title.empty() ? std::string(kProgramTitle) : title);
  }

 protected:
  virtual MsgAnswer Ask(const std::string& text, MsgIcon icon, MsgButtons buttons,
                        const std::string& title) = 0;
};

}  // namespace tarnwick
