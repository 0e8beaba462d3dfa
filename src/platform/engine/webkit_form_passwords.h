#pragma once
#include "platform/engine/web_control.h"

#include <memory>
#include <optional>
#include <string>

typedef struct _WebKitWebView WebKitWebView;
typedef struct _JSCValue JSCValue;

namespace tarnwick {

// Passwords of a site's own login forms, kept in the keyring
// ("org.tarnwick.FormPassword": host, user, scheme). A script of ours, in the
// top frame only and in a script world the page cannot reach, sees a form
// with a filled password field being sent; the control then raises
// PasswordOffer (unless the keyring cannot keep it, the site was answered
// "Never", or the same password is kept already) and the window's answer
// saves it or marks the site. When a page of a host with a kept password has
// loaded, its first form with a password field is filled, in the top frame
// only, and only when the page is on the same host and, for a password kept
// from an https page, on https too.
class WebKitFormPasswords {
 public:
  WebKitFormPasswords(WebControl& events, WebKitWebView* view);
  ~WebKitFormPasswords();
  WebKitFormPasswords(const WebKitFormPasswords&) = delete;
  WebKitFormPasswords& operator=(const WebKitFormPasswords&) = delete;

  void Answer(PasswordAnswer answer);
  // The document of the page at `address` is there (our script in it says
  // so, which binds the answer to that very document rather than to a load
  // that may since have been replaced): fill its form if a password is kept.
  void PageLoaded(const std::string& address);

  // Raised once the keyring has been asked about a page whose document is
  // there: whether a password was filled into it.
  sigc::signal<void(const std::string& address, bool filled)> FillDone;

  // The script world of ours.
  static constexpr const char* kWorld = "tarnwick-passwords";

 private:
  friend struct FormPasswordSignals;
  void Submitted(JSCValue* message);
  void Fill(const std::string& address, const std::string& host, bool secure_only, const std::string& user,
            const std::string& password);

  struct Offer {
    std::string host, user, scheme, password;
  };
  WebControl& events_;
  WebKitWebView* view_;
  std::optional<Offer> offer_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace tarnwick
