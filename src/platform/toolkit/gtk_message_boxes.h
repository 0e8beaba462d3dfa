#pragma once
#include "platform/toolkit/message_box.h"

namespace tarnwick {

// Message boxes as modal GTK dialogs, centred over the active window.
class GtkMessageBoxes : public MessageBoxes {
 protected:
  MsgAnswer Ask(const std::string& text, MsgIcon icon, MsgButtons buttons,
                const std::string& title) override;
};

}  // namespace tarnwick
