#include "favorites/favorites_panel.h"

#include "favorites/address_shortening.h"
#include "favorites/favorites_file.h"
#include "platform/toolkit/off_ui_thread.h"
#include "platform/toolkit/twips.h"

#include <gtkmm/cssprovider.h>
#include <gtkmm/stylecontext.h>
#include <gtkmm/window.h>

#include <utility>

#include <vector>

namespace tarnwick {
namespace {

// The page's width while the panel shows (the panel's left edge) and when it
// is closed (the page's design width), in twips.
constexpr float kPageWidthBesidePanel = 9480.0f;
constexpr float kPageWidthFull = 11880.0f;

constexpr const char* kOpenUse = "Double-click an address to open it.";
constexpr const char* kDeleteUse = "Double-click an address to delete it from your favorites.";

}  // namespace

FavoritesPanel::FavoritesPanel(WebControl& page, MessageBoxes& boxes)
    : cmdFavsClose("X"), page_(page), boxes_(boxes) {
  set_size_request(TwipsToPixels(kWidth), -1);
  set_hexpand(false);

  // The caption line carries the title at the left and "X" at the right; it
  // spans the frame's width less the room the frame keeps beside its caption.
  auto css = Gtk::CssProvider::create();
  css->load_from_data("button { padding: 0 4px; min-height: 0; min-width: 0; }");
  cmdFavsClose.get_style_context()->add_provider(css, GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  cmdFavsClose.set_relief(Gtk::RELIEF_NONE);
  cmdFavsClose.set_tooltip_text("Close");
  cmdFavsClose.get_accessible()->set_name("Close favorites");
  caption_.pack_start(caption_text_, Gtk::PACK_SHRINK);
  caption_.pack_end(cmdFavsClose, Gtk::PACK_SHRINK);
  caption_.set_size_request(TwipsToPixels(kWidth - 180), -1);
  set_label_widget(caption_);
  caption_.show_all();

  // Both lists fill the same place below the caption, with the same top
  // whichever shows: the line above them is as tall as the taller of its two
  // texts, so a text that wraps to more lines does not move the list. List1
  // is designed 195 twips shorter than List2.
  content_.set_border_width(TwipsToPixels(120) / 2);
  content_.set_spacing(TwipsToPixels(60));
  use_lines_.set_homogeneous(true);
  const std::pair<Gtk::Label*, const char*> lines[] = {
      {&lblListUse, ""}, {&open_use_, kOpenUse}, {&delete_use_, kDeleteUse}};
  for (const auto& [label, text] : lines) {
    label->set_text(text);
    label->set_line_wrap(true);
    label->set_xalign(0.0f);
    label->set_yalign(0.0f);
    label->set_max_width_chars(1);  // wraps at the panel's width instead of widening it
    use_lines_.add(*label);
  }
  content_.pack_start(use_lines_, Gtk::PACK_SHRINK);
  content_.pack_start(List1, Gtk::PACK_EXPAND_WIDGET);
  content_.pack_start(List2, Gtk::PACK_EXPAND_WIDGET);
  List1.set_margin_bottom(TwipsToPixels(5715 - 5520));
  // Addresses are told apart by their host and the end of their path.
  List1.ShortenWideEntries(ShortenAddress);
  List2.ShortenWideEntries(ShortenAddress);
  // The delete list's tooltip shows the selected address whole too.
  List2.Click.connect([this] { List2.SetToolTipText(List2.Text()); });
  // The lists and the scrolled windows around them, which a screen reader
  // meets first, carry the same names.
  for (auto [list, name] : {std::pair{&List1, "Favorites"}, std::pair{&List2, "Delete a favorite"}}) {
    list->get_accessible()->set_name(name);
    list->view().get_accessible()->set_name(name);
  }
  add(content_);
  content_.show_all();
  use_lines_.set_visible_child(lblListUse);
}

void FavoritesPanel::WarnListFull() {
  boxes_.Show(*this, "The favorite was not added: your favorites list is full (at most " +
                  std::to_string(kFavoritesCapacity) + " favorites). Delete one to make room.",
              MsgIcon::Warning, MsgButtons::OK);
}

void FavoritesPanel::AddToFavorites(const Gtk::Entry& address) {
  // A full list is refused before the question, so the user is not asked to
  // confirm what cannot be done.
  if (ReadFavorites().entries.size() >= kFavoritesCapacity) {
    WarnListFull();
    return;
  }
  if (boxes_.Show(*this, "Do You Wish To Add " + address.get_text() + " To Your Favorites List ", MsgIcon::Information,
                  MsgButtons::YesNo, " Information. ") != MsgAnswer::Yes)
    return;
  // The address as it is now, after the question. Another Tarnwick may hold
  // the file's lock for a while: the window is not frozen meanwhile.
  const std::string entry = address.get_text();
  AppendResult result = AppendResult::NotWritten;
  RunOffUiThread([&] { result = AppendFavorite(entry); });
  switch (result) {
    case AppendResult::Appended:
      break;
    case AppendResult::ListFull:
      WarnListFull();
      break;
    case AppendResult::NotWritten:
      boxes_.Show(*this, "The favorite was not saved: the favorites file " + FavoritesPath() + " could not be written.",
                  MsgIcon::Warning, MsgButtons::OK);
      break;
    case AppendResult::InUse:
    case AppendResult::CannotLock:
      boxes_.Show(*this, "The favorite was not saved: " +
                      LockProblemText(result == AppendResult::InUse ? LockState::InUse : LockState::CannotLock,
                                      FavoritesPath()),
                  MsgIcon::Warning, MsgButtons::OK);
      break;
  }
}

void FavoritesPanel::Open(ListBox& shown, ListBox& hidden, const char* use) {
  shown.Clear();
  shown.SetToolTipText("");  // nothing is selected in the new list
  const FavoritesRead read = ReadFavorites();
  for (const std::string& entry : read.entries) shown.AddItem(entry);
  if (!read.ok) return;
  lblListUse.set_text(use);
  show();
  shown.show();
  hidden.hide();
  page_.SetWidth(kPageWidthBesidePanel);
  // The keys go to the list, as they would in any panel opened to choose.
  shown.TakeFocus();
}

void FavoritesPanel::ViewFavorites() { Open(List1, List2, kOpenUse); }

void FavoritesPanel::DeleteFavorite() { Open(List2, List1, kDeleteUse); }

void FavoritesPanel::Close() {
  // The keys were in the panel: they go back to the page, not nowhere.
  auto* window = dynamic_cast<Gtk::Window*>(get_toplevel());
  Gtk::Widget* focus = window ? window->get_focus() : nullptr;
  const bool had_focus = focus && (focus == this || focus->is_ancestor(*this));
  hide();
  if (had_focus) page_.widget().grab_focus();
  page_.SetWidth(kPageWidthFull);
}

void FavoritesPanel::List1_Click() {
  // Hovering the list then shows the whole address.
  List1.SetToolTipText(List1.Text());
}

std::optional<std::string> FavoritesPanel::ChosenFavorite() const {
  const int index = List1.ListIndex();
  if (index < 0) return std::nullopt;
  return List1.List(index);
}

void FavoritesPanel::List2_DblClick() {
  const int index = List2.ListIndex();
  if (index < 0) return;
  const std::string entry = List2.List(index);
  if (boxes_.Show(*this, "Are You Sure You Would Like To Delete  " + entry + "  From Your Favorites List",
                  MsgIcon::Information, MsgButtons::YesNo, "Information.") != MsgAnswer::Yes)
    return;
  std::vector<std::string> shown;
  shown.reserve(static_cast<std::size_t>(List2.ListCount()));
  for (int i = 0; i < List2.ListCount(); ++i) shown.push_back(List2.List(i));
  List2.SetList(index, "");
  // On failure the file is as it was and the panel stays open; a lock that
  // was not taken is told, as nothing was deleted.
  bool deleted = false;
  LockState lock = LockState::Held;
  RunOffUiThread([&] { deleted = tarnwick::DeleteFavorite(shown, static_cast<std::size_t>(index), &lock); });
  if (!deleted) {
    if (lock == LockState::InUse || lock == LockState::CannotLock)
      boxes_.Show(*this, "The favorite was not deleted: " + LockProblemText(lock, FavoritesPath()),
                  MsgIcon::Warning, MsgButtons::OK);
    return;
  }
  Close();
}

}  // namespace tarnwick
