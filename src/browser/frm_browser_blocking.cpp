// Options > Block Ads and Trackers and Options > Allow Ads on This Site.
#include "browser/frm_browser.h"

#include "platform/engine/address.h"
#include "platform/files/attempt.h"

namespace tarnwick {

void frmBrowser::ApplyBlocking() { brwWebBrowser->SetBlocking(blocking.Enabled(), blocking.AllowedSites()); }

void frmBrowser::ShowBlockingChoices() {
  // Setting a check item activates it, which would run its command.
  showing_blocking_ = true;
  const std::string site = SiteOfAddress(brwWebBrowser->LocationURL());
  mnuBlockAds.set_active(blocking.Enabled());
  mnuAllowAds.set_active(blocking.Allowed(site));
  mnuAllowAds.set_sensitive(!site.empty());
  showing_blocking_ = false;
}

void frmBrowser::mnuBlockAds_Click() {
  if (showing_blocking_) return;
  Attempt([&] {
    blocking.SetEnabled(!blocking.Enabled());
    ApplyBlocking();
    ShowBlockingChoices();
    if (!brwWebBrowser->LocationURL().empty()) brwWebBrowser->Refresh();
  });
}

void frmBrowser::mnuAllowAds_Click() {
  if (showing_blocking_) return;
  Attempt([&] {
    const std::string site = SiteOfAddress(brwWebBrowser->LocationURL());
    if (site.empty()) {
      ShowBlockingChoices();
      return;
    }
    blocking.SetAllowed(site, !blocking.Allowed(site));
    ApplyBlocking();
    ShowBlockingChoices();
    brwWebBrowser->Refresh();
  });
}

}  // namespace tarnwick
