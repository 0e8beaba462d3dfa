// The Favorites menu commands and the favorites panel's handlers.
#include "app/app.h"
#include "browser/frm_browser.h"
#include "favorites/favorites_file.h"

#include <string>
#include <vector>

namespace tarnwick {
namespace {

// The web control's width while the panel shows (the panel's left edge) and
// when it is closed (the control's design width), in twips.
constexpr float kPageWidthBesidePanel = 9480.0f;
constexpr float kPageWidthFull = 11880.0f;

// Fills `shown` afresh from the file and, when the whole file was read, opens
// the panel with that list in front. A failed read leaves the panel as it was.
void OpenFavoritesList(frmBrowser& w, ListBox& shown, ListBox& hidden) {
  shown.Clear();
  const FavoritesRead read = ReadFavorites();
  for (const std::string& entry : read.entries) shown.AddItem(entry);
  if (!read.ok) return;
  w.FrameFavorites.show();
  shown.show();
  hidden.hide();
  w.brwWebBrowser->SetWidth(kPageWidthBesidePanel);
}

void CloseFavoritesPanel(frmBrowser& w) {
  w.FrameFavorites.hide();
  w.brwWebBrowser->SetWidth(kPageWidthFull);
}

void WarnListFull(App& app) {
  app.boxes.Show("The favorite was not added: your favorites list is full (at most " +
                     std::to_string(kFavoritesCapacity) + " favorites). Delete one to make room.",
                 MsgIcon::Warning, MsgButtons::OK);
}

}  // namespace

void frmBrowser::mnuAddToFavorites_Click() {
  // A full list is refused before the question, so the user is not asked to
  // confirm what cannot be done.
  if (ReadFavorites().entries.size() >= kFavoritesCapacity) {
    WarnListFull(app);
    return;
  }
  const std::string address = cboAddress.get_entry()->get_text();
  if (app.boxes.Show("Do You Wish To Add " + address + " To Your Favorites List ", MsgIcon::Information,
                     MsgButtons::YesNo, " Information. ") != MsgAnswer::Yes)
    return;
  // The address as it is now, after the question.
  switch (AppendFavorite(std::string(cboAddress.get_entry()->get_text()))) {
    case AppendResult::Appended:
      break;
    case AppendResult::ListFull:
      WarnListFull(app);
      break;
    case AppendResult::NotWritten:
      app.boxes.Show("The favorite was not saved: the favorites file " + FavoritesPath() +
                         " could not be written.",
                     MsgIcon::Warning, MsgButtons::OK);
      break;
  }
}

void frmBrowser::mnuViewFavorites_Click() {
  OpenFavoritesList(*this, FrameFavorites.List1, FrameFavorites.List2);
}

void frmBrowser::mnuDeleteFavorite_Click() {
  OpenFavoritesList(*this, FrameFavorites.List2, FrameFavorites.List1);
}

void frmBrowser::List1_Click() {
  // Hovering the list then shows the whole address.
  FrameFavorites.List1.SetToolTipText(FrameFavorites.List1.Text());
}

void frmBrowser::List1_DblClick() {
  ListBox& list = FrameFavorites.List1;
  const int index = list.ListIndex();
  if (index < 0) return;
  cboAddress.get_entry()->set_text(list.List(index));
  brwWebBrowser->Navigate(cboAddress.get_entry()->get_text());
  timTimer.Enabled = true;
  CloseFavoritesPanel(*this);
}

void frmBrowser::List2_DblClick() {
  ListBox& list = FrameFavorites.List2;
  const int index = list.ListIndex();
  if (index < 0) return;
  const std::string entry = list.List(index);
  if (app.boxes.Show("Are You Sure You Would Like To Delete  " + entry + "  From Your Favorites List",
                     MsgIcon::Information, MsgButtons::YesNo, "Information.") != MsgAnswer::Yes)
    return;
  list.SetList(index, "");
  std::vector<std::string> kept;
  kept.reserve(static_cast<std::size_t>(list.ListCount()));
  for (int i = 0; i < list.ListCount(); ++i)
    if (std::string e = list.List(i); !e.empty()) kept.push_back(std::move(e));
  // On failure the file is as it was and the panel stays open.
  if (!RewriteFavorites(kept)) return;
  CloseFavoritesPanel(*this);
}

void frmBrowser::cmdFavsClose_Click() { CloseFavoritesPanel(*this); }

}  // namespace tarnwick
