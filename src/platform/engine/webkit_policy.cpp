// The engine's policy questions, one kind at a time: a navigation in this
// view, a link or script asking for a new window, and a response to show
// or to save. Also a page's window.open() and the mail links.
#include "platform/engine/webkit_control.h"

#include "platform/engine/address.h"
#include "platform/engine/webkit_session.h"
#include "platform/files/glib_ptr.h"

#include <glibmm/main.h>
#include <libsoup/soup.h>
#include <gtkmm/widget.h>
#include <webkit2/webkit2.h>

namespace tarnwick {

using webkit::kContinueScheme;
using webkit::Str;

namespace {

std::string RequestedUri(WebKitNavigationPolicyDecision* decision) {
  WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(decision);
  return Str(webkit_uri_request_get_uri(webkit_navigation_action_get_request(action)));
}

}  // namespace

void WebKitControl::ConnectPolicy() {
  g_signal_connect(view_, "decide-policy", G_CALLBACK(+[](WebKitWebView*, WebKitPolicyDecision* decision,
                                                          WebKitPolicyDecisionType type, gpointer data) -> gboolean {
    auto* self = static_cast<WebKitControl*>(data);
    switch (type) {
      case WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION:
        return self->DecideNavigation(decision);
      case WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION:
        return self->DecideNewWindow(decision);
      case WEBKIT_POLICY_DECISION_TYPE_RESPONSE:
        return self->DecideResource(decision);
      default:
        return FALSE;
    }
  }), this);
  // A page's window.open(): the engine asks for a new view. None is made;
  // after a user's click a web address opens in this view, as a link meant
  // for a new window does. A pop-up the user did not ask for stays blocked.
  g_signal_connect(view_, "create", G_CALLBACK(+[](WebKitWebView*, WebKitNavigationAction* action,
                                                   gpointer data) -> GtkWidget* {
    if (!webkit_navigation_action_is_user_gesture(action)) return nullptr;
    const std::string uri = Str(webkit_uri_request_get_uri(webkit_navigation_action_get_request(action)));
    auto* self = static_cast<WebKitControl*>(data);
    if (IsMailAddress(uri)) self->OpenMail(uri);
    else if (IsWebAddress(uri)) self->OpenLater(uri);
    return nullptr;
  }), this);
}

bool WebKitControl::DecideLinkOfOurs(WebKitPolicyDecision* decision, const std::string& uri) {
  if (IsMailAddress(uri)) {
    webkit_policy_decision_ignore(decision);
    OpenMail(uri);
    return true;
  }
  if (uri.rfind(kContinueScheme, 0) == 0) {
    webkit_policy_decision_ignore(decision);
    ContinueDespiteCertificate(uri);
    return true;
  }
  return false;
}

bool WebKitControl::DecideNavigation(WebKitPolicyDecision* decision) {
  auto* navigation = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
  if (DecideLinkOfOurs(decision, RequestedUri(navigation))) return true;
  ChooseFiltersBeforeNavigation(webkit_navigation_policy_decision_get_navigation_action(navigation));
  return false;  // the engine's way
}

bool WebKitControl::DecideNewWindow(WebKitPolicyDecision* decision) {
  const std::string uri = RequestedUri(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  if (DecideLinkOfOurs(decision, uri)) return true;
  // One window, one page: a link meant for a new window opens here. Only
  // a web address does: a script or local address asked for by a page
  // (or a frame of another site) must not become the page shown.
  webkit_policy_decision_ignore(decision);
  if (IsWebAddress(uri)) LoadUri(uri);
  return true;
}

bool WebKitControl::DecideResource(WebKitPolicyDecision* decision) {
  // A page the engine cannot show is a file to save. (The engine itself
  // turns attachments into downloads; every download asks the user.)
  auto* response = WEBKIT_RESPONSE_POLICY_DECISION(decision);
  if (!webkit_response_policy_decision_is_main_frame_main_resource(response) ||
      webkit_response_policy_decision_is_mime_type_supported(response))
    return false;
  // An error answer with nothing to show is a page that failed, not a file:
  // a proxy that refuses the tunnel to an https site answers so.
  WebKitURIResponse* answer = webkit_response_policy_decision_get_response(response);
  const unsigned status = answer ? webkit_uri_response_get_status_code(answer) : 0;
  if (status >= 400) {
    webkit_policy_decision_ignore(decision);
    std::string reason = "The server, or a proxy on the way to it, answered " + std::to_string(status);
    if (const char* phrase = soup_status_get_phrase(status)) reason += std::string(" ") + phrase;
    const std::string address = Str(webkit_uri_request_get_uri(webkit_response_policy_decision_get_request(response)));
    // After the engine has ended this load, not inside its question.
    failure_page_.disconnect();
    failure_page_ = Glib::signal_idle().connect([this, address, reason] {
      ShowFailurePage(address, reason + ".");
      return false;
    });
    return true;
  }
  webkit_policy_decision_download(decision);
  return true;
}

void WebKitControl::OpenLater(const std::string& uri) {
  open_later_.disconnect();
  open_later_ = Glib::signal_idle().connect([this, uri] {
    LoadUri(uri);
    return false;
  });
}

bool WebKitControl::LaunchMail(const std::string& address, std::string* reason) {
  GError* failure = nullptr;
  const bool launched = g_app_info_launch_default_for_uri(address.c_str(), nullptr, &failure);
  const GErrorPtr error(failure);
  if (launched) return true;
  if (reason) *reason = error && error->message ? error->message : "no mail program";
  return false;
}

void WebKitControl::OpenMail(const std::string& address) {
  std::string reason;
  if (LaunchMail(address, &reason) || !boxes_) return;
  MessageBoxes* boxes = boxes_;
  Gtk::Widget* asking = widget_;
  Glib::signal_idle().connect_once(sigc::track_obj([boxes, asking, address, reason] {
    boxes->Show(*asking, "No mail program could be started for " + address + ".\n\n" + reason +
                    "\n\nSet up a default mail program for your desktop, then try again.",
                MsgIcon::Warning, MsgButtons::OK);
  }, *widget_));
}

}  // namespace tarnwick
