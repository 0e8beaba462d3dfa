// Pages of our own in place of the engine's: a page that failed to load, a
// web process that ended, an address typed that is none.
#include "platform/engine/webkit_control.h"

#include "platform/engine/webkit_session.h"
#include "platform/files/glib_ptr.h"
#include "platform/files/log.h"

#include <glibmm/main.h>
#include <webkit2/webkit2.h>

namespace tarnwick {

using webkit::Escape;
using webkit::Str;

namespace {

bool IsSecureAddress(const std::string& address) {
  GCharPtr scheme(g_uri_parse_scheme(address.c_str()));
  return scheme && g_ascii_strcasecmp(scheme.get(), "https") == 0;
}

}  // namespace

bool WebKitControl::OnLoadFailed(WebKitControl* self, const char* uri, const GError* error) {
  if (g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED) ||
      g_error_matches(error, WEBKIT_POLICY_ERROR, WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE))
    return TRUE;  // stopped by the user, or handed elsewhere: nothing to show
  const std::string address = Str(uri);
  // A failing certificate is at times reported as a cancelled connection
  // when the engine had a second connection to the host on the way. Look at
  // the certificate ourselves before saying the page failed.
  if (g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED) && IsSecureAddress(address)) {
    self->ProbeCertificate(address, error->message ? error->message : "");
    return TRUE;
  }
  self->ShowFailurePage(address, error && error->message ? error->message : "");
  return TRUE;
}

void WebKitControl::ShowFailurePage(const std::string& address, const std::string& reason) {
  LogFailure("This page could not be opened: " + address + ": " + (reason.empty() ? "Unknown error" : reason));
  ShowOwnPage("Page not available",
              "<h1>This page could not be opened</h1>"
              "<p class=\"address\">" + Escape(address) + "</p>"
              "<p>" + Escape(reason.empty() ? "Unknown error" : reason) + "</p>",
              address);
}

void WebKitControl::OnCrashed(WebKitControl* self, int reason) {
  self->stop_grace_.disconnect();
  self->commit_pending_ = false;
  self->provisional_ = false;
  self->within_page_pending_ = false;
  // Ended to let a load through: that load goes on, with a new process.
  if (self->load_after_end_) {
    self->crash_page_.disconnect();
    self->crash_page_ = Glib::signal_idle().connect([self, again = std::move(self->load_after_end_)] {
      self->load_after_end_ = nullptr;
      again();
      return false;
    });
    self->load_after_end_ = [] {};  // still ending until the load is asked again
    self->ended_busy_ = false;
    return;
  }
  const std::string address = self->LocationURL();
  const char* what = reason == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT ? "This page used too much memory"
                     : self->ended_busy_                                ? "This page was still busy after Stop"
                                                                       : "This page stopped working";
  self->ended_busy_ = false;
  LogFailure(std::string(what) + ": " + address + " (the web process ended, reason " + std::to_string(reason) + ")");
  // Ask the engine for a new process on the next turn of the loop, not from
  // inside its own crash report.
  self->crash_page_.disconnect();
  self->crash_page_ = Glib::signal_idle().connect([self, address, what] {
    self->ShowOwnPage("Page stopped",
                      std::string("<h1>") + what + "</h1>"
                      "<p class=\"address\">" + Escape(address) + "</p>"
                      "<p><a href=\"" + Escape(address) + "\">Load the page again</a></p>",
                      address);
    return false;
  });
}

void WebKitControl::ShowInvalidAddress(const std::string& text) {
  LoadRequested([this, text] { ShowInvalidAddress(text); });
  LogDebug("This address is not valid: " + text);
  ShowOwnPage("Address not valid",
              "<h1>This address is not valid</h1>"
              "<p class=\"address\">" + Escape(text) + "</p>"
              "<p>Check the address for typing errors, then try again.</p>",
              "about:blank");
}

void WebKitControl::ShowOwnPage(const std::string& title, const std::string& body_html, const std::string& uri) {
  const std::string html =
      "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>" + Escape(title) +
      "</title><style>body{font-family:sans-serif;margin:3em;color:#333}"
      "h1{font-size:1.4em}.address{font-family:monospace;word-break:break-all}"
      ".button{display:inline-block;padding:.4em 1em;border:1px solid #888;border-radius:4px;"
      "background:#eee;color:#333;text-decoration:none}</style></head><body>" +
      body_html + "</body></html>";
  own_page_pending_ = true;
  webkit_web_view_load_alternate_html(view_, html.c_str(), uri.empty() ? "about:blank" : uri.c_str(), nullptr);
}

}  // namespace tarnwick
