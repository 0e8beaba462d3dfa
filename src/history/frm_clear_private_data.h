#pragma once
#include "app/form.h"

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/checkbutton.h>
#include <gtkmm/fixed.h>
#include <gtkmm/label.h>

#include <memory>

namespace tarnwick {

// Options > Clear Private Data…: removes, as the user ticks them, the
// history, the cookies and site data, the cache and the answers given to
// sites' requests. The engine's parts go through the engine's own data
// manager; the window hides once everything chosen is gone.
class frmClearPrivateData : public Form {
 public:
  static constexpr int kWidth = 4800, kHeight = 2880;

  explicit frmClearPrivateData(App& app);
  void Show() override;

  void cmdClear_Click();
  void cmdCancel_Click();
  // True while the engine is still clearing.
  bool Clearing() const { return clearing_; }

  Gtk::Fixed layout;
  Gtk::Label lblWhat;
  Gtk::CheckButton chkHistory, chkCookies, chkCache, chkPermissions;
  Gtk::Button cmdClear, cmdCancel;

 private:
  bool centred_ = false;
  bool clearing_ = false;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace tarnwick
