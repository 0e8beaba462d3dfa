/*
 * Builds a dialog of four tick boxes and clears what is ticked once the user confirms. History is
 * removed first, from the program's own store; the other three choices go to the web engine in one
 * request, whose callback ends the operation. Cancel and a finished clear only hide the window,
 * and Show does not reset the ticks.
 */
#include "history/frm_clear_private_data.h"

#include "app/app.h"
#include "history/history_store.h"
#include "platform/engine/private_data.h"
#include "platform/toolkit/program_icon.h"
#include "platform/toolkit/twips.h"

namespace tarnwick {

frmClearPrivateData::frmClearPrivateData(App& program)
    : Form(program),
      lblWhat("Clear these:", Gtk::ALIGN_START),
      chkHistory("_History", true),
      chkCookies("C_ookies and site data", true),
      chkCache("C_ache", true),
      chkPermissions("_Answers to sites' requests", true),
      cmdClear("C_lear", true),
      cmdCancel("Cancel") {
  set_title("Clear Private Data");
  UseProgramIcon(*this);
  set_resizable(false);
  set_type_hint(Gdk::WINDOW_TYPE_HINT_DIALOG);
  set_skip_taskbar_hint(true);
  SetWindowFunctions(Gdk::FUNC_MOVE | Gdk::FUNC_CLOSE, Gdk::DECOR_BORDER | Gdk::DECOR_TITLE | Gdk::DECOR_MENU);
  CloseOnEscape();
  // chkPermissions is left out, so it starts unticked and those answers are cleared only when the
  // user ticks it.
  for (Gtk::CheckButton* box : {&chkHistory, &chkCookies, &chkCache}) box->set_active(true);
  lblWhat.set_xalign(0.0f);
  PlaceInTwips(layout, lblWhat, {240, 180, 4320, 285});
  PlaceInTwips(layout, chkHistory, {360, 540, 4200, 345});
  PlaceInTwips(layout, chkCookies, {360, 900, 4200, 345});
  PlaceInTwips(layout, chkCache, {360, 1260, 4200, 345});
  PlaceInTwips(layout, chkPermissions, {360, 1620, 4200, 345});
  PlaceInTwips(layout, cmdClear, {1800, 2220, 1335, 435});
  PlaceInTwips(layout, cmdCancel, {3240, 2220, 1335, 435});
  layout.set_size_request(TwipsToPixels(kWidth), TwipsToPixels(kHeight));
  add(layout);
  layout.show_all();
  // GTK accepts a widget as the window's default only once it can be one, so this comes before
  // set_default.
  cmdClear.set_can_default(true);
  set_default(cmdClear);
  cmdClear.signal_clicked().connect([this] { cmdClear_Click(); });
  cmdCancel.signal_clicked().connect([this] { cmdCancel_Click(); });
}

void frmClearPrivateData::Show() {
  // Centred on the first call only.
  if (!centred_) {
    CentreOnScreen(kWidth, kHeight);
    centred_ = true;
  }
  present();
  cmdClear.grab_focus();
}

void frmClearPrivateData::cmdClear_Click() {
  // Stays true from the request until its callback, so a second activation meanwhile starts
  // nothing.
  if (clearing_) return;
  if (chkHistory.get_active() && app.history) app.history->RemoveSince(0);
  EngineDataToClear engine;
  engine.cookies_and_site_data = chkCookies.get_active();
  engine.cache = chkCache.get_active();
  engine.permission_answers = chkPermissions.get_active();
  clearing_ = true;
  cmdClear.set_sensitive(false);
  // The form may be gone when the callback runs: this weak reference is tested before any member
  // is touched.
  const std::weak_ptr<bool> alive = alive_;
  ClearEngineData(engine, [this, alive](const std::string& error) {
    if (alive.expired()) return;
    clearing_ = false;
    cmdClear.set_sensitive(true);
    // A failure is told, yet the window still hides; history already removed is not restored.
    if (!error.empty())
      app.boxes.Show("The web engine's data could not be cleared: " + error, MsgIcon::Warning, MsgButtons::OK);
    hide();
  });
}

void frmClearPrivateData::cmdCancel_Click() { hide(); }

}  // namespace tarnwick
