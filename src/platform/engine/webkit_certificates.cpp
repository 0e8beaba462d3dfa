// Pages whose certificate fails: our page naming each failure, its button
// that goes on trusting that certificate for that host, and a look of our
// own at a certificate the engine reported only as a cancelled load.
#include "platform/engine/webkit_control.h"

#include "platform/engine/certificate_problem.h"
#include "platform/engine/webkit_session.h"
#include "platform/files/glib_ptr.h"
#include "platform/files/log.h"

#include <glibmm/main.h>
#include <webkit2/webkit2.h>

#include <memory>
#include <utility>

namespace tarnwick {

using webkit::Escape;
using webkit::kContinueScheme;
using webkit::Session;
using webkit::Str;

namespace {

// Host and certificate must both match: a certificate accepted for one host does not count for
// another that sends the same one.
bool IsTrusted(const std::string& host, GTlsCertificate* certificate) {
  for (const auto& [trusted_host, trusted] : Session().trusted)
    if (trusted_host == host && g_tls_certificate_is_same(trusted.get(), certificate)) return true;
  return false;
}

}  // namespace

void WebKitControl::ConnectCertificates() {
  g_signal_connect(view_, "load-failed-with-tls-errors",
                   G_CALLBACK(+[](WebKitWebView*, const gchar* uri, GTlsCertificate* certificate,
                                  GTlsCertificateFlags errors, gpointer self) -> gboolean {
                     OnCertificateFailed(static_cast<WebKitControl*>(self), uri, certificate, errors);
                     // TRUE marks the failure as handled, so the engine does not go on to report
                     // it as an ordinary failed load.
                     return TRUE;
                   }),
                   this);
}

// One look at a host's certificate: a TLS connection of our own, whose
// accept-certificate handler notes what it was shown and refuses it.
struct CertificateProbe {
  // Not owned, and possibly gone by the time the connection ends; read it only after finding
  // `cancellable` not cancelled.
  WebKitControl* control;
  std::string address;
  std::string reason;  // the engine's, shown when the certificate is fine
  GObjectPtr<GCancellable> cancellable;
  GObjectPtr<GTlsCertificate> certificate;
  GTlsCertificateFlags errors = static_cast<GTlsCertificateFlags>(0);
};

// Returns before the answer is known; the connect callback later shows either the certificate page
// or the plain failure page with `reason`.
void WebKitControl::ProbeCertificate(const std::string& address, const std::string& reason) {
  CancelCertificateProbe();
  GUriPtr uri(g_uri_parse(address.c_str(), G_URI_FLAGS_NONE, nullptr));
  const char* host = uri ? g_uri_get_host(uri.get()) : nullptr;
  if (!host || !*host) {
    ShowFailurePage(address, reason);
    return;
  }
  // The pending connection owns the probe from here: its callback runs on success, failure and
  // cancellation alike, and frees it.
  auto* probe = new CertificateProbe{this, address, reason, GObjectPtr<GCancellable>(g_cancellable_new()), {}};
  // Borrowed from the probe, so it has to be cleared before the probe is freed; the callback and
  // CancelCertificateProbe both do so.
  certificate_probe_ = probe->cancellable.get();
  GObjectPtr<GSocketClient> client(g_socket_client_new());
  g_socket_client_set_tls(client.get(), TRUE);
  g_socket_client_set_timeout(client.get(), 15);
  g_signal_connect(client.get(), "event", G_CALLBACK(+[](GSocketClient*, GSocketClientEvent event, GSocketConnectable*,
                                                         GIOStream* connection, gpointer data) {
    // At this event the TLS connection exists but its handshake has not begun, which is the moment
    // to attach a handler that must see the certificate.
    if (event != G_SOCKET_CLIENT_TLS_HANDSHAKING) return;
    g_signal_connect(connection, "accept-certificate",
                     G_CALLBACK(+[](GTlsConnection*, GTlsCertificate* shown, GTlsCertificateFlags errors,
                                    gpointer seen) -> gboolean {
                       auto* look = static_cast<CertificateProbe*>(seen);
                       look->certificate.reset(G_TLS_CERTIFICATE(g_object_ref(shown)));
                       look->errors = errors;
                       // Refusing makes the handshake fail, so the connection is never used; what
                       // matters is already noted in the probe.
                       return FALSE;
                     }),
                     data);
  }), probe);
  // The port reads as -1 when the address names none, and 443 is then used; an address with :8443
  // after its host is tried on 8443.
  GObjectPtr<GSocketConnectable> target(g_network_address_new(host, g_uri_get_port(uri.get()) > 0
                                                                       ? g_uri_get_port(uri.get()) : 443));
  g_socket_client_connect_async(client.get(), target.get(), probe->cancellable.get(),
                                +[](GObject* source, GAsyncResult* result, gpointer data) {
    std::unique_ptr<CertificateProbe> look(static_cast<CertificateProbe*>(data));
    GError* error = nullptr;
    GObjectPtr<GSocketConnection> connection(
        g_socket_client_connect_finish(G_SOCKET_CLIENT(source), result, &error));
    GErrorPtr failure(error);
    // The cancellable is asked, not the error, because a cancel can come after the connection has
    // ended but before this runs. The control must not be touched then, and its certificate_probe_
    // may already belong to a newer look.
    if (g_cancellable_is_cancelled(look->cancellable.get())) return;  // the control moved on or went
    WebKitControl* self = look->control;
    self->certificate_probe_ = nullptr;
    if (look->certificate && look->errors)
      OnCertificateFailed(self, look->address.c_str(), look->certificate.get(), look->errors);
    else
      self->ShowFailurePage(look->address, look->reason);
  }, probe);
}

// Only asks the look to end; its callback still comes later, sees the cancel and frees the probe.
void WebKitControl::CancelCertificateProbe() {
  if (certificate_probe_) g_cancellable_cancel(certificate_probe_);
  certificate_probe_ = nullptr;
}

// Reached from the engine's signal and from the probe. A pair already trusted is loaded again
// after a delay; otherwise, or once the retries are used up, the failure is stored and its page
// shown.
void WebKitControl::OnCertificateFailed(WebKitControl* self, const char* uri, GTlsCertificate* certificate,
                                        unsigned errors) {
  const std::string address = Str(uri);
  GUriPtr parsed(g_uri_parse(address.c_str(), G_URI_FLAGS_NONE, nullptr));
  const std::string host = parsed ? Str(g_uri_get_host(parsed.get())) : std::string();
  // Just trusted, yet refused: the engine's network side has not heard of
  // it yet. Ask again in a moment, a few times.
  if (IsTrusted(host, certificate) && self->trust_retries_ < kTrustRetries) {
    ++self->trust_retries_;
    self->retry_.disconnect();
    self->retry_ = Glib::signal_timeout().connect([self, address] {
      self->LoadUri(address);
      return false;
    }, kTrustRetryMs);
    return;
  }
  self->trust_retries_ = 0;
  GCharPtr token(g_uuid_string_random());
  g_object_ref(certificate);
  // A fresh random token for each failure means the button of an earlier page no longer matches
  // once this is overwritten.
  self->certificate_exception_ = {GObjectPtr<GTlsCertificate>(certificate), host, address,
                                  std::string(kContinueScheme) + token.get()};
  std::string problems, logged;
  for (const std::string& problem : CertificateProblems(static_cast<GTlsCertificateFlags>(errors), host)) {
    problems += "<li>" + Escape(problem) + "</li>";
    logged += " " + problem;
  }
  LogFailure("The certificate of " + host + " is not trusted: " + address + ":" + logged);
  self->ShowOwnPage("Certificate not trusted",
                    "<h1>The certificate of " + Escape(host) + " is not trusted</h1>"
                    "<p class=\"address\">" + Escape(address) + "</p>"
                    "<p>The site sent a certificate that fails:</p><ul>" + problems + "</ul>"
                    "<p>Someone may be posing as " + Escape(host) + " to read or change what you send "
                    "and receive. Go on only if you know why its certificate fails.</p>"
                    "<p><a class=\"button\" href=\"" + Escape(self->certificate_exception_.continue_address) +
                        "\">Continue to " + Escape(host) + " anyway</a></p>"
                    "<p>Tarnwick then trusts this certificate for " + Escape(host) +
                        " until it is closed.</p>",
                    address);
}

void WebKitControl::ContinueDespiteCertificate(const std::string& continue_address) {
  // Only the button of the error page shown, for the failure it names.
  if (!certificate_exception_.certificate || continue_address != certificate_exception_.continue_address) return;
  // Taken out before the load, so a second click on the button finds no certificate and returns.
  CertificateException exception = std::move(certificate_exception_);
  certificate_exception_ = {};
  webkit_web_context_allow_tls_certificate_for_host(Context(), exception.certificate.get(), exception.host.c_str());
  // Recorded before the load, so that a refusal arriving while the engine catches up is met by the
  // retries in OnCertificateFailed, not by the page again.
  Session().trusted.emplace_back(exception.host, std::move(exception.certificate));
  trust_retries_ = 0;
  LoadUri(exception.address);
}

}  // namespace tarnwick
