/*
 * Answers a web view's HTTP authentication challenges, first from the keyring and then through a
 * dialog. Challenges are grouped by host and realm into a Space, and one answer serves all
 * requests waiting there. Challenge either starts a keyring lookup through GiveRemembered or calls
 * Ask; both paths end in Settle, which empties the waiting list. Only one dialog is up at a time,
 * so a Space that finds it taken stays waiting until Answer picks it up. Callbacks find their
 * Space again by key and check alive_ first.
 */
#include "platform/engine/webkit_logins.h"

#include "platform/files/keyring.h"

#include <glibmm/main.h>
#include <gtkmm/window.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <utility>

namespace tarnwick {
namespace {

std::string Str(const char* s) { return s ? s : ""; }

// The host a login is kept for: with its port unless it is the web's own.
std::string HostOf(WebKitAuthenticationRequest* request) {
  // Port 8080 gives "host:8080", while 80, 443 and 0 leave the bare name, so http and https on
  // their usual ports share a login.
  std::string host = Str(webkit_authentication_request_get_host(request));
  const unsigned port = webkit_authentication_request_get_port(request);
  if (port != 0 && port != 80 && port != 443) host += ":" + std::to_string(port);
  return host;
}

// Belongs to the signal connection made in Answer, whose destroy function deletes it whether or
// not the site ever accepts the login.
struct PendingSave {
  std::string host, realm, user, password;
};

}  // namespace

struct LoginSignals {
  static gboolean authenticate(WebKitWebView*, WebKitAuthenticationRequest* request, gpointer self) {
    static_cast<WebKitLogins*>(self)->Challenge(request);
    // TRUE tells WebKit that the request is taken over and will be answered later.
    return TRUE;
  }
  static void cancelled(WebKitAuthenticationRequest* request, gpointer self) {
    static_cast<WebKitLogins*>(self)->Dropped(request);
  }
  // The site took the login: a password to remember is stored now.
  static void authenticated(WebKitAuthenticationRequest*, WebKitCredential*, gpointer data) {
    auto* save = static_cast<PendingSave*>(data);
    keyring::Store(keyring::Schema::Login, {{"host", save->host}, {"realm", save->realm}, {"user", save->user}},
                   "Tarnwick login for " + save->user + " at " + save->host, save->password, [](bool) {});
  }
};

WebKitLogins::WebKitLogins(WebKitWebView* view) : view_(view) {
  // Nothing the engine is given is written anywhere by it.
  if (WebKitWebsiteDataManager* data = webkit_web_view_get_website_data_manager(view_))
    webkit_website_data_manager_set_persistent_credential_storage_enabled(data, FALSE);
  g_signal_connect(view_, "authenticate", G_CALLBACK(LoginSignals::authenticate), this);
}

// Each request is disconnected before it is cancelled, so that no "cancelled" signal can reach
// Dropped, which would erase from the very list being walked here.
WebKitLogins::~WebKitLogins() {
  *alive_ = false;
  g_signal_handlers_disconnect_by_data(view_, this);
  dialog_.reset();
  for (auto& [key, space] : spaces_)
    for (auto& request : space.waiting) {
      g_signal_handlers_disconnect_by_data(request.get(), this);
      webkit_authentication_request_cancel(request.get());
    }
}

void WebKitLogins::Challenge(WebKitAuthenticationRequest* request) {
  // Keeps the engine from saving the login itself; remembering is left to the keyring.
  webkit_authentication_request_set_can_save_credentials(request, FALSE);
  const std::string host = HostOf(request);
  const std::string realm = Str(webkit_authentication_request_get_realm(request));
  // The newline keeps the two parts apart, so different pairs of host and realm do not run
  // together into one key.
  const std::string key = host + '\n' + realm;
  Space& space = spaces_[key];
  space.host = host;
  space.realm = realm;
  const bool retry = webkit_authentication_request_is_retry(request);
  if (!retry && space.waiting.empty()) {
    // A new round: the tries in a row start again.
    space.asked = 0;
    space.gave_remembered = false;
  }
  // The request is answered after this handler has returned, so it needs a reference of its own,
  // which the pointer in waiting takes over and later releases.
  g_object_ref(request);
  space.waiting.emplace_back(request);
  g_signal_connect(request, "cancelled", G_CALLBACK(LoginSignals::cancelled), this);
  if (space.waiting.size() > 1) return;  // the answer under way covers it
  if (!retry && !space.gave_remembered) {
    GiveRemembered(key);
    return;
  }
  // With a remembered login that fails, the retries show dialogs with asked going to 1, 2 and 3.
  // When the third is refused too, asked is 3 and the request goes on without a login, with the
  // count back at 0.
  if (space.asked >= kTries) {
    space.asked = 0;
    Settle(space, nullptr, nullptr);  // the server's 401 page
    return;
  }
  Ask(key, retry);
}

void WebKitLogins::GiveRemembered(const std::string& key) {
  Space& space = spaces_[key];
  // While this is set, Answer does not raise a dialog for the space, so the remembered login gets
  // its turn first.
  space.looking_up = true;
  auto alive = alive_;
  keyring::Search(keyring::Schema::Login, {{"host", space.host}, {"realm", space.realm}},
                  [this, alive, key](std::vector<keyring::Attributes> found) {
                    if (!*alive) return;
                    auto at = spaces_.find(key);
                    if (at == spaces_.end()) return;
                    if (found.empty() || found.front()["user"].empty()) {
                      at->second.looking_up = false;
                      // The requests may all have been cancelled during the search, and then there
                      // is nobody to ask for.
                      if (!at->second.waiting.empty()) Ask(key, false);
                      return;
                    }
                    const std::string user = found.front()["user"];
                    keyring::Lookup(keyring::Schema::Login,
                                    {{"host", at->second.host}, {"realm", at->second.realm}, {"user", user}},
                                    [this, alive, key, user](std::optional<std::string> password) {
                                      if (!*alive) return;
                                      auto there = spaces_.find(key);
                                      if (there == spaces_.end()) return;
                                      Space& s = there->second;
                                      s.looking_up = false;
                                      // Set before the password is known, so a dialog that follows
                                      // starts with this user name even if the password is missing
                                      // or refused.
                                      s.user = user;
                                      if (s.waiting.empty()) return;
                                      if (!password) {
                                        Ask(key, false);
                                        return;
                                      }
                                      // Set before Settle, which may bring the next challenge.
                                      s.gave_remembered = true;
                                      Settle(s, &user, &*password);
                                    });
                  });
}

void WebKitLogins::Ask(const std::string& key, bool retry) {
  Space& space = spaces_[key];
  if (dialog_) {
    if (dialog_key_ == key) return;
    // Another site's question is up: this one waits for it.
    return;
  }
  // Counted only once a dialog is really shown; a space that waits behind another one loses no
  // try.
  ++space.asked;
  GtkWidget* top = gtk_widget_get_toplevel(GTK_WIDGET(view_));
  Gtk::Window* parent = GTK_IS_WINDOW(top) ? Glib::wrap(GTK_WINDOW(top)) : nullptr;
  dialog_ = std::make_unique<LoginDialog>(parent, space.host, space.realm, space.user, retry);
  dialog_key_ = key;
  dialog_->Answered.connect([this, key](bool ok) {
    // Answered from the dialog's own signal: it goes on the next turn.
    Answer(key, ok);
  });
  auto alive = alive_;
  // Used only for comparison until it proves to be the current dialog: by the time the keyring
  // answers, this one may have been answered and deleted.
  LoginDialog* shown = dialog_.get();
  keyring::WhenAvailable([this, alive, shown](bool available) {
    if (*alive && dialog_.get() == shown) shown->OfferRemember(available);
  });
  dialog_->show();
}

void WebKitLogins::Answer(const std::string& key, bool ok) {
  // Moved out first, so that dialog_ is free when Ask is called for the next site below. The local
  // pointer keeps the fields readable until then.
  std::unique_ptr<LoginDialog> dialog = std::move(dialog_);
  dialog_key_.clear();
  auto at = spaces_.find(key);
  if (at != spaces_.end() && dialog) {
    Space& space = at->second;
    if (!ok) {
      space.asked = 0;
      Settle(space, nullptr, nullptr);
    } else {
      const std::string user = dialog->txtUser.get_text();
      const std::string password = dialog->txtPassword.get_text();
      space.user = user;
      // A tick in a greyed-out box does not count. The connection has to be made before Settle,
      // which empties the list, and it survives the disconnecting there because its data is the
      // save record and not this object.
      if (dialog->chkRemember.get_active() && dialog->chkRemember.get_sensitive() && !space.waiting.empty()) {
        auto* save = new PendingSave{space.host, space.realm, user, password};
        g_signal_connect_data(space.waiting.front().get(), "authenticated", G_CALLBACK(LoginSignals::authenticated),
                              save, [](gpointer data, GClosure*) { delete static_cast<PendingSave*>(data); },
                              GConnectFlags(0));
      }
      Settle(space, &user, &password);
    }
  }
  // The dialog emitted the answer: it is deleted once that is over.
  if (dialog) Glib::signal_idle().connect_once([d = dialog.release()] { delete d; });
  // A question of another site that waited comes now.
  for (auto& [other, space] : spaces_)
    if (!space.waiting.empty() && !space.looking_up) {
      // The request's own retry flag was not kept, so an earlier dialog in the same round stands
      // in for it. One call is enough, since a single dialog can be up.
      Ask(other, space.asked > 0);
      break;
    }
}

void WebKitLogins::Settle(Space& space, const std::string* user, const std::string* password) {
  // The list is taken out first because answering may bring new challenges or cancellations that
  // change space.waiting during the loop.
  auto waiting = std::move(space.waiting);
  space.waiting.clear();
  // user and password come together or not at all: password is read whenever user is set. A null
  // credential lets the request go on without a login.
  WebKitCredential* credential =
      user ? webkit_credential_new(user->c_str(), password->c_str(), WEBKIT_CREDENTIAL_PERSISTENCE_FOR_SESSION)
           : nullptr;
  for (auto& request : waiting) {
    // A request that has been answered must no longer lead to Dropped.
    g_signal_handlers_disconnect_by_data(request.get(), this);
    webkit_authentication_request_authenticate(request.get(), credential);
  }
  if (credential) webkit_credential_free(credential);
}

void WebKitLogins::Dropped(WebKitAuthenticationRequest* request) {
  for (auto& [key, space] : spaces_) {
    auto found = std::find_if(space.waiting.begin(), space.waiting.end(),
                              [request](const auto& r) { return r.get() == request; });
    if (found == space.waiting.end()) continue;
    g_signal_handlers_disconnect_by_data(request, this);
    space.waiting.erase(found);
    // The dialog goes only when its last request is gone; while others of the same host and realm
    // wait, the question still stands.
    if (space.waiting.empty() && dialog_ && dialog_key_ == key) {
      dialog_->hide();
      // Hidden at once but deleted on a later turn of the main loop; release leaves dialog_ empty,
      // so a new challenge can already open its own.
      Glib::signal_idle().connect_once([d = dialog_.release()] { delete d; });
      dialog_key_.clear();
    }
    return;
  }
}

}  // namespace tarnwick
