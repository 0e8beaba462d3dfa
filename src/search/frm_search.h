#pragma once
#include "app/form.h"

#include <gtkmm/button.h>
#include <gtkmm/comboboxtext.h>
#include <gtkmm/entry.h>
#include <gtkmm/fixed.h>
#include <gtkmm/frame.h>
#include <gtkmm/label.h>

namespace tarnwick {

// The search window: the user types words, picks one of the search services
// and presses Search; the service's result page opens in the main window and
// this window hides, keeping its words and service for the next showing.
class frmSearch : public Form {
 public:
  // The text Combo1 shows until a service is chosen; it is not in the list.
  static constexpr const char* kPrompt = "Select a Search Engine";
  // The window's designed client area (the frame Frame1 spanning it), in twips.
  static constexpr int kWidth = 5535, kHeight = 2055;
  // The client area it has here, in twips: the designed one, or more where
  // the toolkit's font and theme need more room for the controls. The
  // window manager's frame goes around it.
  Size ClientSize() const;

  explicit frmSearch(App& app);

  void Load() override;
  // Centred on the screen the first time after loading; later showings keep
  // the place it had when it was hidden.
  void Show() override;

  void cmdSearch_Click();
  void cmdNewSearch_Click();

  // The editable text of Combo1.
  std::string Combo1_Text() const;
  void Combo1_SetText(const std::string& text);

  Gtk::Fixed layout;
  Gtk::Frame Frame1;
  Gtk::Label Label1, Label2;
  Gtk::Entry Text1;
  Gtk::ComboBoxText Combo1{true};
  Gtk::Button cmdSearch, cmdNewSearch;

 protected:
  void on_hide() override;

 private:
  void Arrange();

  bool centred_ = false;  // placed since the last load
  int hidden_x_ = 0, hidden_y_ = 0;
  bool has_hidden_place_ = false;
};

}  // namespace tarnwick
