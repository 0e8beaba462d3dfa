/*
 * Turns a set of certificate error flags into sentences by checking it against a fixed table.
 */
#include "platform/engine/certificate_problem.h"

#include <array>
#include <utility>

namespace tarnwick {

std::vector<std::string> CertificateProblems(GTlsCertificateFlags errors, std::string_view host) {
  const std::string h(host);
  // The table's order is the order of the sentences, whatever the flags' values.
  const std::array<std::pair<GTlsCertificateFlags, std::string>, 6> kProblems{{
      {G_TLS_CERTIFICATE_UNKNOWN_CA,
       "It was not issued by an authority this computer trusts: it may be self-signed."},
      {G_TLS_CERTIFICATE_BAD_IDENTITY, "It belongs to another site, not to " + h + "."},
      {G_TLS_CERTIFICATE_NOT_ACTIVATED, "It is not valid yet."},
      {G_TLS_CERTIFICATE_EXPIRED, "It has expired."},
      {G_TLS_CERTIFICATE_REVOKED, "It has been revoked by its issuer."},
      {G_TLS_CERTIFICATE_INSECURE, "It is signed with a method too weak to be trusted."},
  }};
  std::vector<std::string> out;
  // Flags combine: UNKNOWN_CA with EXPIRED gives two sentences, the issuer's first.
  for (const auto& [flag, text] : kProblems)
    if (errors & flag) out.push_back(text);
  // Reached with no flags set or only ones outside the table, so the result is never empty.
  if (out.empty()) out.push_back("It could not be checked.");
  return out;
}

}  // namespace tarnwick
