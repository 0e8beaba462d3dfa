#include "homepage/frm_home_page_addy.h"

#include "app/app.h"
#include "homepage/shareini.h"
#include "platform/files/ansi.h"
#include "platform/files/app_folder.h"
#include "platform/files/profile.h"
#include "platform/toolkit/off_ui_thread.h"
#include "platform/toolkit/twips.h"

namespace tarnwick {
frmHomePageAddy::frmHomePageAddy(App& program)
    : Form(program), Label3("Set Home Page:", Gtk::ALIGN_START, Gtk::ALIGN_CENTER), cmd_Save("Save Settings") {
  set_title("Default Home Page:");
  set_resizable(false);
  set_type_hint(Gdk::WINDOW_TYPE_HINT_DIALOG);
  SetWindowFunctions(Gdk::FUNC_MOVE | Gdk::FUNC_CLOSE, Gdk::DECOR_BORDER | Gdk::DECOR_TITLE | Gdk::DECOR_MENU);
  CloseOnEscape();
  // Label, box and button keep their designed widths and margins; their
  // heights are the toolkit's own, so the rows stack instead of overlapping.
  layout.set_border_width(TwipsToPixels(120));
  layout.set_row_spacing(TwipsToPixels(60));
  layout.set_size_request(TwipsToPixels(5970) - 2 * TwipsToPixels(120), -1);
  Label3.set_xalign(0.0f);
  Label3.set_size_request(TwipsToPixels(3255), -1);
  txtHomePageAddy.set_size_request(TwipsToPixels(5775), -1);
  txtHomePageAddy.set_hexpand(true);
  // Enter in the box presses Save Settings, the dialog's default button.
  txtHomePageAddy.set_activates_default(true);
  cmd_Save.set_can_default(true);
  cmd_Save.set_size_request(TwipsToPixels(1215), -1);
  cmd_Save.set_halign(Gtk::ALIGN_END);
  layout.attach(Label3, 0, 0);
  layout.attach(txtHomePageAddy, 0, 1);
  layout.attach(cmd_Save, 0, 2);
  Label3.set_mnemonic_widget(txtHomePageAddy);
  txtHomePageAddy.get_accessible()->set_name("Set Home Page:");
  add(layout);
  layout.show_all();
  set_default(cmd_Save);
  // Centred, frame included, around the client area its rows take.
  Gtk::Requisition minimum, natural;
  layout.get_preferred_size(minimum, natural);
  CentreOnScreen(PixelsToTwips(natural.width), PixelsToTwips(natural.height));
  cmd_Save.signal_clicked().connect([this] { cmd_Save_Click(); });
}

void frmHomePageAddy::ReadIniValue() {
  const std::string path = AppPath(shareini::kHomePageFile);
  if (GetPrivateProfileString(app.shareini.IniSection, app.shareini.IniKey, shareini::kNoHomePage,
                              app.shareini.IniValue, path) == 0)
    app.boxes.Show(*this, shareini::kApiError, MsgIcon::Warning, MsgButtons::OK);
}

void frmHomePageAddy::WriteIniValue() {
  const std::string path = AppPath(shareini::kHomePageFile);
  // The file is 8-bit: a character it cannot hold goes in percent-encoded,
  // so the stored address still opens the same page. Another Tarnwick may
  // hold the file's lock for a while: the window is not frozen meanwhile, and
  // a lock not taken is told as what it is.
  const std::string section = app.shareini.IniSection, key = app.shareini.IniKey;
  const std::string value = PercentEncodeNonAnsi(app.shareini.IniValue);
  bool written = false;
  LockState lock = LockState::Held;
  RunOffUiThread([&] { written = WritePrivateProfileString(section, key, value, path, &lock); });
  if (written) return;
  if (lock == LockState::InUse || lock == LockState::CannotLock)
    app.boxes.Show(*this, "The home page was not saved: " + LockProblemText(lock, path), MsgIcon::Warning,
                   MsgButtons::OK);
  else
    app.boxes.Show(*this, shareini::kApiError, MsgIcon::Warning, MsgButtons::OK);
}

void frmHomePageAddy::Load() {
  app.shareini.IniSection = "DefaultPage";
  app.shareini.IniKey = "HomePage";
  ReadIniValue();
  txtHomePageAddy.set_text(app.shareini.IniValue);
}

void frmHomePageAddy::cmd_Save_Click() {
  const std::string text = txtHomePageAddy.get_text();
  if (app.boxes.Show(*this, "Do you want to make \"" + text + "\" your home page?", MsgIcon::Information,
                     MsgButtons::YesNo, "Information.") != MsgAnswer::Yes)
    return;
  app.shareini.IniSection = "DefaultPage";
  app.shareini.IniKey = "HomePage";
  app.shareini.IniValue = text;
  WriteIniValue();
  app.windows.unload(*this);
}

}  // namespace tarnwick
