#pragma once
#include "app/form.h"

#include <gtkmm/button.h>
#include <gtkmm/entry.h>
#include <gtkmm/grid.h>
#include <gtkmm/label.h>

namespace tarnwick {

// The home page dialog: shows the stored home page and saves a new one.
// The main window learns the home page only from txtHomePageAddy's text.
class frmHomePageAddy : public Form {
 public:
  explicit frmHomePageAddy(App& app);

  void Load() override;
  void cmd_Save_Click();

  // Read the key IniKey of section IniSection into IniValue / store IniValue
  // there; each warns in a box when the call fails.
  void ReadIniValue();
  void WriteIniValue();

  Gtk::Grid layout;
  Gtk::Label Label3;
  Gtk::Entry txtHomePageAddy;
  Gtk::Button cmd_Save;
};

}  // namespace tarnwick
