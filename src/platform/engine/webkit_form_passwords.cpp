/*
 * Watches a web view for login forms being sent and for pages whose document is there, offers to
 * keep what was typed, and puts a kept password back into a matching form. The injected script
 * posts both kinds of message to one handler; Submitted tells them apart, passing a page's address
 * to PageLoaded and turning a sent form into an offer. An offer rests in offer_ until Answer
 * stores it or a marker against its host. Keyring and script calls answer later, so their
 * callbacks carry a copy of alive_ and check it before touching the object.
 */
#include "platform/engine/webkit_form_passwords.h"

#include "platform/files/glib_ptr.h"
#include "platform/files/keyring.h"

#include <webkit2/webkit2.h>

#include <utility>

namespace tarnwick {
namespace {

// The watch script spells this name out in its postMessage calls, so a change here must be made
// there too.
constexpr const char* kHandler = "tarnwickPassword";

// Reports each page once its document is there (its forms may then be
// filled), and a form sent with a filled password field: its page's address,
// the password and the user name (the last filled text field before it).
constexpr const char* kWatchScript = R"JS(
(function () {
  window.webkit.messageHandlers.tarnwickPassword.postMessage({loaded: String(location.href)});
  window.addEventListener('submit', function (event) {
    var form = event.target;
    if (!form || !form.querySelectorAll) return;
    var fields = form.querySelectorAll('input'), password = null, user = null;
    for (var i = 0; i < fields.length; i++) {
      var f = fields[i], type = (f.getAttribute('type') || 'text').toLowerCase();
      if (type === 'password') { if (f.value) { password = f; break; } continue; }
      if ((type === 'text' || type === 'email' || type === 'tel') && f.value) user = f;
    }
    if (!password) return;
    window.webkit.messageHandlers.tarnwickPassword.postMessage(
        {address: String(location.href), user: user ? String(user.value) : '', password: String(password.value)});
  }, true);
})();
)JS";

// Fills the first form with a password field, if the page is still on the
// host (and on https where the password asks for it).
constexpr const char* kFillFunction = R"JS(
if (location.hostname !== host || (secure && location.protocol !== 'https:')) return false;
var password = document.querySelector('form input[type=password]');
if (!password) return false;
var fields = password.form.querySelectorAll('input'), user = null;
for (var i = 0; i < fields.length && fields[i] !== password; i++) {
  var type = (fields[i].getAttribute('type') || 'text').toLowerCase();
  if (type === 'text' || type === 'email' || type === 'tel') user = fields[i];
}
if (user && name) user.value = name;
password.value = secret;
return true;
)JS";

// A std::string must not be built from a null pointer, which C getters such as the URI ones may
// return.
std::string Str(const char* s) { return s ? s : ""; }

// A property that is missing or not a string comes back empty, so callers need a single test for
// absent and unusable values.
std::string Property(JSCValue* object, const char* name) {
  GObjectPtr<JSCValue> value(jsc_value_object_get_property(object, name));
  if (!value || !jsc_value_is_string(value.get())) return {};
  GCharPtr text(jsc_value_to_string(value.get()));
  return Str(text.get());
}

// The scheme (http or https) and host of a web address; nothing for others.
bool WebParts(const std::string& address, std::string& scheme, std::string& host) {
  // The port is not part of the result: a site on port 8443 and one on the default port share the
  // same host and therefore the same kept passwords. The fill script compares location.hostname,
  // which leaves the port out as well. The outputs may be written even when the result is false,
  // so use them only after true.
  GUriPtr uri(g_uri_parse(address.c_str(), G_URI_FLAGS_NONE, nullptr));
  if (!uri) return false;
  scheme = Str(g_uri_get_scheme(uri.get()));
  host = Str(g_uri_get_host(uri.get()));
  return (scheme == "http" || scheme == "https") && !host.empty();
}

// Stored in the scheme attribute to mark a host that gets no more offers. WebParts lets only http
// and https through, so the marker cannot collide with a real login, and PageLoaded passes over it
// because it matches neither scheme.
constexpr const char* kNever = "never";

}  // namespace

// Stays outside the unnamed namespace because the class names it as a friend; inside, it would be
// another type without access to Submitted.
struct FormPasswordSignals {
  static void message(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer self) {
    static_cast<WebKitFormPasswords*>(self)->Submitted(webkit_javascript_result_get_js_value(result));
  }
};

WebKitFormPasswords::WebKitFormPasswords(WebControl& events, WebKitWebView* view) : events_(events), view_(view) {
  WebKitUserContentManager* content = webkit_web_view_get_user_content_manager(view_);
  // Script, message handler and Fill must all use kWorld, since a handler registered in one world
  // is not visible to scripts in another. The two null lists put no limit on which addresses get
  // the script.
  WebKitUserScript* script = webkit_user_script_new_for_world(
      kWatchScript, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME, WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_END, kWorld, nullptr,
      nullptr);
  webkit_user_content_manager_add_script(content, script);
  // The content manager holds its own reference by now.
  webkit_user_script_unref(script);
  // Connected before the handler is registered, so no message can arrive while nobody listens.
  g_signal_connect(content, (std::string("script-message-received::") + kHandler).c_str(),
                   G_CALLBACK(FormPasswordSignals::message), this);
  webkit_user_content_manager_register_script_message_handler_in_world(content, kHandler, kWorld);
}

// Clearing the shared flag disarms callbacks still on their way, which may run after this object
// is gone. The view is used here, so it has to outlive this object.
WebKitFormPasswords::~WebKitFormPasswords() {
  *alive_ = false;
  WebKitUserContentManager* content = webkit_web_view_get_user_content_manager(view_);
  g_signal_handlers_disconnect_by_data(content, this);
  webkit_user_content_manager_unregister_script_message_handler_in_world(content, kHandler, kWorld);
}

// A message with a loaded address is a page report and goes no further; anything else is read as a
// sent form. A form without a password or a web address is dropped, while a missing user name is
// accepted.
void WebKitFormPasswords::Submitted(JSCValue* message) {
  if (!message || !jsc_value_is_object(message)) return;
  if (const std::string loaded = Property(message, "loaded"); !loaded.empty()) {
    PageLoaded(loaded);
    return;
  }
  Offer offer;
  offer.user = Property(message, "user");
  offer.password = Property(message, "password");
  if (offer.password.empty() || !WebParts(Property(message, "address"), offer.scheme, offer.host)) return;
  auto alive = alive_;
  keyring::Search(keyring::Schema::FormPassword, {{"host", offer.host}},
                  [this, alive, offer](std::vector<keyring::Attributes> kept) {
                    if (!*alive) return;
                    // A marker anywhere in the list ends the matter, whatever the order. The
                    // scheme has to match as well as the user: if a login is kept from http and
                    // the same user sends a form over https, same_user stays false and the login
                    // is offered as a new one.
                    bool same_user = false;
                    for (auto& item : kept) {
                      if (item["scheme"] == kNever) return;  // the user said never for this site
                      if (item["user"] == offer.user && item["scheme"] == offer.scheme) same_user = true;
                    }
                    // Runs after a further asynchronous step, hence the second check of the flag.
                    // The offer is set before the signal goes out, so a listener may call Answer
                    // at once. There is one slot: a later form replaces an offer still unanswered.
                    const auto ask = [this, alive, offer] {
                      if (!*alive) return;
                      offer_ = offer;
                      events_.PasswordOffer.emit(offer.host, offer.user);
                    };
                    if (!same_user) {
                      // With no keyring there is nothing to offer.
                      keyring::WhenAvailable([ask](bool available) {
                        if (available) ask();
                      });
                      return;
                    }
                    keyring::Lookup(keyring::Schema::FormPassword,
                                    {{"host", offer.host}, {"user", offer.user}, {"scheme", offer.scheme}},
                                    [ask, offer](std::optional<std::string> password) {
                                      // An empty optional also compares unequal to the typed
                                      // password, so a kept item whose password cannot be read
                                      // leads to an offer too.
                                      if (password != offer.password) ask();
                                    });
                  });
}

void WebKitFormPasswords::Answer(PasswordAnswer answer) {
  if (!offer_) return;
  // Taken out of the slot before storing, so a second answer to the same offer does nothing.
  const Offer offer = std::move(*offer_);
  offer_.reset();
  if (answer == PasswordAnswer::Save) {
    keyring::Store(keyring::Schema::FormPassword, {{"host", offer.host}, {"user", offer.user}, {"scheme", offer.scheme}},
                   "Tarnwick password for " + offer.user + " at " + offer.host, offer.password, [](bool) {});
  } else {
    // Every answer other than Save lands here. The marker is found by host alone, so it covers all
    // users and both schemes of the host.
    keyring::Store(keyring::Schema::FormPassword, {{"host", offer.host}, {"user", ""}, {"scheme", kNever}},
                   "Tarnwick: never save passwords at " + offer.host, kNever, [](bool) {});
  }
}

void WebKitFormPasswords::PageLoaded(const std::string& address) {
  std::string scheme, host;
  // No FillDone is raised for addresses that are not http or https.
  if (!WebParts(address, scheme, host)) return;
  auto alive = alive_;
  // Searched by host only, because an item kept under the other scheme may still be usable.
  keyring::Search(keyring::Schema::FormPassword, {{"host", host}},
                  [this, alive, address, scheme, host](std::vector<keyring::Attributes> kept) {
                    if (!*alive) return;
                    // A password kept from an https page never goes into an
                    // http one; one from http may go into https. The page's
                    // own scheme is preferred.
                    const keyring::Attributes* chosen = nullptr;
                    for (const auto& item : kept) {
                      const std::string& from = item.at("scheme");
                      if (from == scheme) {
                        chosen = &item;
                        break;
                      }
                      if (from == "http" && scheme == "https" && !chosen) chosen = &item;
                    }
                    if (!chosen) {
                      FillDone.emit(address, false);
                      return;
                    }
                    // chosen points into kept, which ends with this callback, so the next one
                    // needs a copy.
                    const keyring::Attributes attributes = *chosen;
                    keyring::Lookup(keyring::Schema::FormPassword, attributes,
                                    [this, alive, address, host, attributes](std::optional<std::string> password) {
                                      if (!*alive) return;
                                      if (!password) {
                                        FillDone.emit(address, false);
                                        return;
                                      }
                                      // The https demand comes from the kept item, not from the
                                      // page: a password kept from http is filled without it.
                                      Fill(address, host, attributes.at("scheme") == "https", attributes.at("user"),
                                           *password);
                                    });
                  });
}

// The view may have moved to another page during the two keyring calls, so the script checks host
// and scheme again at the moment it runs. The values travel as named arguments, not as script
// text, so quotes in a password need no escaping.
void WebKitFormPasswords::Fill(const std::string& address, const std::string& host, bool secure_only,
                               const std::string& user, const std::string& password) {
  GVariantBuilder arguments;
  g_variant_builder_init(&arguments, G_VARIANT_TYPE("a{sv}"));
  g_variant_builder_add(&arguments, "{sv}", "host", g_variant_new_string(host.c_str()));
  // The script tests this only for truth.
  g_variant_builder_add(&arguments, "{sv}", "secure", g_variant_new_string(secure_only ? "yes" : ""));
  g_variant_builder_add(&arguments, "{sv}", "name", g_variant_new_string(user.c_str()));
  g_variant_builder_add(&arguments, "{sv}", "secret", g_variant_new_string(password.c_str()));
  // Lives on the heap until the script has finished; the callback's unique_ptr frees it on every
  // path.
  struct Call {
    WebKitFormPasswords* self;
    std::shared_ptr<bool> alive;
    std::string address;
  };
  webkit_web_view_call_async_javascript_function(
      view_, kFillFunction, -1, g_variant_builder_end(&arguments), kWorld, nullptr, nullptr,
      [](GObject* view, GAsyncResult* result, gpointer data) {
        std::unique_ptr<Call> call(static_cast<Call*>(data));
        GError* error = nullptr;
        GObjectPtr<JSCValue> value(webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(view), result, &error));
        if (error)
          g_log_structured("Tarnwick", G_LOG_LEVEL_MESSAGE, "MESSAGE", "Filling a form failed: %s", error->message);
        g_clear_error(&error);
        // After an error value is null, so the failure is still reported through FillDone, as not
        // filled.
        const bool filled = value && jsc_value_is_boolean(value.get()) && jsc_value_to_boolean(value.get());
        if (*call->alive) call->self->FillDone.emit(call->address, filled);
      },
      new Call{this, alive_, address});
}

}  // namespace tarnwick
