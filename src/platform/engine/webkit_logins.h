#pragma once
#include "platform/files/glib_ptr.h"
#include "platform/toolkit/login_dialog.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

typedef struct _WebKitWebView WebKitWebView;
typedef struct _WebKitAuthenticationRequest WebKitAuthenticationRequest;

namespace tarnwick {

// HTTP authentication (basic, digest, ...) for one web view, in a dialog of
// our own parented to the window that shows the page. A login remembered in
// the keyring ("org.tarnwick.Login": host, realm, user) is given without
// asking; when it fails, or there is none, the dialog asks, offering to
// remember the password once the keyring answers that it can keep one. A
// remembered password is stored only once the site has accepted it. Cancel
// goes on without a login, so the server's own 401 page shows. A wrong
// password asks again, at most kTries times in a row for one host and
// realm; after that the 401 page shows. The engine keeps no credentials of
// its own on disk, and those given live only as long as the session.
class WebKitLogins {
 public:
  explicit WebKitLogins(WebKitWebView* view);
  ~WebKitLogins();
  WebKitLogins(const WebKitLogins&) = delete;
  WebKitLogins& operator=(const WebKitLogins&) = delete;

  static constexpr int kTries = 3;

  // The dialog shown, if any (tests answer it).
  LoginDialog* dialog() const { return dialog_.get(); }

 private:
  struct Waiting {
    GObjectPtr<WebKitAuthenticationRequest> request;
  };
  // One host and realm: the requests waiting for an answer, the dialogs
  // shown in a row and whether the remembered login was given.
  struct Space {
    std::string host, realm;
    std::vector<GObjectPtr<WebKitAuthenticationRequest>> waiting;
    int asked = 0;
    bool gave_remembered = false;
    bool looking_up = false;
    std::string user;  // the last user name tried
  };
  friend struct LoginSignals;
  void Challenge(WebKitAuthenticationRequest* request);
  void GiveRemembered(const std::string& key);
  void Ask(const std::string& key, bool retry);
  void Answer(const std::string& key, bool ok);
  // Hands every waiting request of the space `credential` (none: without).
  void Settle(Space& space, const std::string* user, const std::string* password);
  void Dropped(WebKitAuthenticationRequest* request);

  WebKitWebView* view_;
  std::map<std::string, Space> spaces_;
  std::unique_ptr<LoginDialog> dialog_;
  std::string dialog_key_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace tarnwick
