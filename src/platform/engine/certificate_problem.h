#pragma once
#include <gio/gio.h>

#include <string>
#include <string_view>
#include <vector>

namespace tarnwick {

// Plain sentences saying why the certificate `host` presented failed, one
// for each problem in `errors`, in a fixed order; one sentence that it could
// not be checked when `errors` names none that is known.
std::vector<std::string> CertificateProblems(GTlsCertificateFlags errors, std::string_view host);

}  // namespace tarnwick
