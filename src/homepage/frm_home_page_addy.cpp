#include "homepage/frm_home_page_addy.h"

#include "app/app.h"
#include "homepage/shareini.h"
#include "platform/app_folder.h"
#include "platform/profile.h"
#include "platform/twips.h"

namespace tarnwick {
namespace {

void Place(Gtk::Fixed& fixed, Gtk::Widget& w, int left, int top, int width, int height) {
  w.set_size_request(TwipsToPixels(width), TwipsToPixels(height));
  fixed.put(w, TwipsToPixels(left), TwipsToPixels(top));
}

}  // namespace

frmHomePageAddy::frmHomePageAddy(App& app)
    : Form(app), Label3("Set Home Page:", Gtk::ALIGN_START, Gtk::ALIGN_CENTER), cmd_Save("Save Settings") {
  set_title("Default Home Page:");
  set_resizable(false);
  set_type_hint(Gdk::WINDOW_TYPE_HINT_DIALOG);
  set_position(Gtk::WIN_POS_CENTER);
  set_default_size(TwipsToPixels(5970), TwipsToPixels(1125));
  Place(layout, Label3, 120, 120, 3255, 255);
  Place(layout, txtHomePageAddy, 120, 360, 5775, 285);
  Place(layout, cmd_Save, 4680, 720, 1215, 375);
  Label3.set_mnemonic_widget(txtHomePageAddy);
  txtHomePageAddy.get_accessible()->set_name("Set Home Page:");
  layout.set_size_request(TwipsToPixels(5970), TwipsToPixels(1125));
  add(layout);
  layout.show_all();
  cmd_Save.signal_clicked().connect([this] { cmd_Save_Click(); });
}

void frmHomePageAddy::ReadIniValue() {
  const std::string path = AppPath(shareini::kHomePageFile);
  if (GetPrivateProfileString(shareini::IniSection, shareini::IniKey, shareini::kNoHomePage,
                              shareini::IniValue, path) == 0)
    app.boxes.Show(shareini::kApiError, MsgIcon::Warning, MsgButtons::OK);
}

void frmHomePageAddy::WriteIniValue() {
  const std::string path = AppPath(shareini::kHomePageFile);
  if (!WritePrivateProfileString(shareini::IniSection, shareini::IniKey, shareini::IniValue, path))
    app.boxes.Show(shareini::kApiError, MsgIcon::Warning, MsgButtons::OK);
}

void frmHomePageAddy::Load() {
  shareini::IniSection = "DefaultPage";
  shareini::IniKey = "HomePage";
  ReadIniValue();
  txtHomePageAddy.set_text(shareini::IniValue);
}

void frmHomePageAddy::cmd_Save_Click() {
  const std::string text = txtHomePageAddy.get_text();
  if (app.boxes.Show("Do you want to make \"" + text + "\" your home page?", MsgIcon::Information,
                     MsgButtons::YesNo, "Information.") != MsgAnswer::Yes)
    return;
  shareini::IniSection = "DefaultPage";
  shareini::IniKey = "HomePage";
  shareini::IniValue = text;
  WriteIniValue();
  app.windows.unload(*this);
}

}  // namespace tarnwick
