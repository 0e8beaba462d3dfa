/*
 * Runs openssl to write a short-lived certificate and its key into the caller's folder, then loads
 * both into one certificate object that the returned pointer owns.
 */
#include "support/certificates.h"

#include <gtest/gtest.h>

namespace tarnwick::test {

GObjectPtr<GTlsCertificate> SelfSigned(const TempAppDir& dir, const std::string& alt_names) {
  const std::string cert = dir.file("cert.pem"), key = dir.file("key.pem"), san = "subjectAltName=" + alt_names;
  // The array borrows its text from the strings above, which must outlive the spawn, and ends in
  // null as g_spawn_sync requires.
  const char* argv[] = {"openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
                        "-nodes", "-days", "2", "-subj", "/CN=Tarnwick test", "-addext", san.c_str(),
                        "-keyout", key.c_str(), "-out", cert.c_str(), nullptr};
  int status = 0;
  GError* error = nullptr;
  g_spawn_sync(nullptr, const_cast<char**>(argv), nullptr,
               static_cast<GSpawnFlags>(G_SPAWN_SEARCH_PATH | G_SPAWN_STDOUT_TO_DEV_NULL | G_SPAWN_STDERR_TO_DEV_NULL),
               nullptr, nullptr, nullptr, nullptr, &status, &error);
  EXPECT_TRUE(!error && g_spawn_check_wait_status(status, nullptr)) << (error ? error->message : "openssl failed");
  // GLib wants a null error passed in, so it is cleared before the next call uses it.
  g_clear_error(&error);
  GObjectPtr<GTlsCertificate> certificate(g_tls_certificate_new_from_files(cert.c_str(), key.c_str(), &error));
  EXPECT_TRUE(certificate) << (error ? error->message : "");
  g_clear_error(&error);
  return certificate;
}

}  // namespace tarnwick::test
