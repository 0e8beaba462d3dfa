// The Favorites menu commands and the favorites panel's handlers.
#include "browser/frm_browser.h"

namespace tarnwick {

void frmBrowser::mnuAddToFavorites_Click() {}
void frmBrowser::mnuViewFavorites_Click() {}
void frmBrowser::mnuDeleteFavorite_Click() {}
void frmBrowser::List1_Click() {}
void frmBrowser::List1_DblClick() {}
void frmBrowser::List2_DblClick() {}
void frmBrowser::cmdFavsClose_Click() {}

}  // namespace tarnwick
