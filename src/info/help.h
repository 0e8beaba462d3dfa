#pragma once
#include "platform/toolkit/message_box.h"

namespace tarnwick {

// Starts the help viewer on the program's help file, not waiting for it; a
// viewer that is missing or cannot be started is explained in a warning box.
void ShowHelp(MessageBoxes& boxes);

}  // namespace tarnwick
