/*
 * Lays out a find bar and turns typing, keys and clicks into the Search and Closed signals; it
 * does no searching itself. An edit asks for a new search, while Enter and the arrow buttons go
 * through Again() to step from match to match. The outcome comes back from outside through
 * ShowResult().
 */
#include "platform/toolkit/find_bar.h"

namespace tarnwick {

FindBar::FindBar() : Gtk::Box(Gtk::ORIENTATION_HORIZONTAL, 6) {
  set_border_width(3);
  label_.set_text_with_mnemonic("_Find:");
  label_.set_mnemonic_widget(entry_);
  entry_.set_width_chars(24);
  entry_.get_accessible()->set_name("Find");
  previous_.set_image_from_icon_name("go-up-symbolic", Gtk::ICON_SIZE_BUTTON);
  previous_.set_tooltip_text("Find the previous match (Shift+F3)");
  previous_.get_accessible()->set_name("Previous");
  next_.set_image_from_icon_name("go-down-symbolic", Gtk::ICON_SIZE_BUTTON);
  next_.set_tooltip_text("Find the next match (F3)");
  next_.get_accessible()->set_name("Next");
  close_.set_image_from_icon_name("window-close-symbolic", Gtk::ICON_SIZE_BUTTON);
  close_.set_relief(Gtk::RELIEF_NONE);
  close_.set_tooltip_text("Close the find bar (Esc)");
  close_.get_accessible()->set_name("Close find bar");
  // A click on a button leaves the keyboard focus in the entry.
  for (Gtk::Button* b : {&previous_, &next_, &close_}) b->set_can_focus(false);
  result_.get_accessible()->set_name("Matches");

  pack_start(label_, Gtk::PACK_SHRINK);
  pack_start(entry_, Gtk::PACK_SHRINK);
  pack_start(previous_, Gtk::PACK_SHRINK);
  pack_start(next_, Gtk::PACK_SHRINK);
  pack_start(result_, Gtk::PACK_SHRINK);
  pack_end(close_, Gtk::PACK_SHRINK);
  show_all_children();
  set_no_show_all(true);  // hidden until opened, also by the window's show_all

  entry_.signal_changed().connect([this] { Search.emit(Text(), Step::New); });
  // False connects ahead of the entry's own key handling, so Enter and Esc are seen here first.
  entry_.signal_key_press_event().connect(sigc::mem_fun(*this, &FindBar::OnKey), false);
  previous_.signal_clicked().connect([this] { Again(true); });
  next_.signal_clicked().connect([this] { Again(false); });
  close_.signal_clicked().connect([this] { Close(); });
}

// The text outlives closing, and showing the bar again changes nothing in the entry, so a kept
// text is searched for explicitly. On a bar already open this only refocuses and selects the text.
void FindBar::Open() {
  const bool was_open = get_visible();
  show();
  entry_.grab_focus();
  entry_.select_region(0, -1);
  if (!was_open && !Text().empty()) Search.emit(Text(), Step::New);
}

// Closed is raised once per closing, not when the bar is already hidden.
void FindBar::Close() {
  if (!get_visible()) return;
  hide();
  Closed.emit();
}

// With the bar hidden or empty there is nothing to step from, so it opens instead; a kept text
// then starts as a new search, whichever direction was asked for.
void FindBar::Again(bool backwards) {
  if (!get_visible() || Text().empty()) {
    Open();
    return;
  }
  Search.emit(Text(), backwards ? Step::Previous : Step::Next);
}

void FindBar::ShowResult(const std::string& text) { result_.set_text(text); }

// Enter steps forwards and Shift+Enter backwards; with other modifiers the press is left to the
// entry.
bool FindBar::OnKey(GdkEventKey* e) {
  const auto mods = e->state & gtk_accelerator_get_default_mod_mask();
  switch (e->keyval) {
    case GDK_KEY_Return:
    case GDK_KEY_KP_Enter:
    case GDK_KEY_ISO_Enter:
      if (mods != 0 && mods != GDK_SHIFT_MASK) return false;
      Again(mods == GDK_SHIFT_MASK);
      return true;
    case GDK_KEY_Escape:
      if (mods != 0) return false;
      Close();
      return true;
    default:
      return false;
  }
}

}  // namespace tarnwick
