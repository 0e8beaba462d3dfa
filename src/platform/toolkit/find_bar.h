#pragma once
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/entry.h>
#include <gtkmm/label.h>

#include <sigc++/sigc++.h>

#include <string>

namespace tarnwick {

// A find bar: the text to find, Previous and Next, how many matches, and a
// close button. Typing searches at once; Enter finds the next match,
// Shift+Enter the previous one, Esc closes the bar. The window that holds
// it does the searching and reports back with ShowResult.
class FindBar : public Gtk::Box {
 public:
  enum class Step { New, Next, Previous };

  FindBar();

  // Shows the bar with its text selected and the keyboard in it; a text
  // already there is searched again.
  void Open();
  // Hides the bar; Closed follows.
  void Close();
  // Finds the next or previous match (F3 and Shift+F3 in the window); opens
  // the bar when it has nothing to find yet.
  void Again(bool backwards);

  std::string Text() const { return entry_.get_text(); }
  bool HasFocus() const { return entry_.is_focus(); }
  // "3 of 12", "Not found", or nothing (no text to find).
  void ShowResult(const std::string& text);
  std::string Result() const { return result_.get_text(); }

  sigc::signal<void(const std::string& text, Step step)> Search;
  sigc::signal<void()> Closed;

  Gtk::Entry& entry() { return entry_; }

  // Enter, Shift+Enter and Esc while the bar has the keyboard; true when the
  // key was the bar's. A window that handles keys itself asks this first.
  bool OnKey(GdkEventKey* event);

 private:

  Gtk::Label label_;
  Gtk::Entry entry_;
  Gtk::Button previous_, next_, close_;
  Gtk::Label result_;
};

}  // namespace tarnwick
