#pragma once
#include "platform/toolkit/message_box.h"

namespace tarnwick {

// Message boxes as GTK dialogs: each is transient for the window it belongs
// to and modal, and stands centred on that window as a window is centred on
// the screen (CentredOrigin), kept on the screen. A box that belongs to no
// window is centred on the screen.
class GtkMessageBoxes : public MessageBoxes {
 protected:
  MsgAnswer Ask(Gtk::Widget* asking, const std::string& text, MsgIcon icon, MsgButtons buttons,
                const std::string& title) override;
};

}  // namespace tarnwick
