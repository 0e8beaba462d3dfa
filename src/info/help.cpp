// The Help command: starts the help viewer on the program's help file.
#include "browser/frm_browser.h"

namespace tarnwick {

void frmBrowser::mnuHelp_Click() {}

}  // namespace tarnwick
