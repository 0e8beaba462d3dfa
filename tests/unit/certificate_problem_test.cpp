/*
 * Checks how GTlsCertificateFlags become sentences for the user, and that the list is never empty
 * in the cases tried.
 */
#include "platform/engine/certificate_problem.h"

#include <gtest/gtest.h>

namespace tarnwick {
namespace {

TEST(CertificateProblems, SaysEachFailureOnceInAFixedOrder) {
  using V = std::vector<std::string>;
  // Combining flags with | gives an int in C++, which has to be cast back to the enum.
  const auto flags = [](int f) { return static_cast<GTlsCertificateFlags>(f); };
  EXPECT_EQ(CertificateProblems(G_TLS_CERTIFICATE_EXPIRED, "a.test"), V{"It has expired."});
  EXPECT_EQ(CertificateProblems(flags(G_TLS_CERTIFICATE_NOT_ACTIVATED | G_TLS_CERTIFICATE_BAD_IDENTITY), "a.test"),
            (V{"It belongs to another site, not to a.test.", "It is not valid yet."}));
  // The mask holds seven flags but gives six sentences: the generic error adds none beside
  // specific ones.
  EXPECT_EQ(CertificateProblems(G_TLS_CERTIFICATE_VALIDATE_ALL, "a.test").size(), 6u);
  // Nothing known (no flag, or only the catch-all one): still a reason.
  for (int f : {0, int(G_TLS_CERTIFICATE_GENERIC_ERROR)})
    EXPECT_EQ(CertificateProblems(flags(f), "a.test"), V{"It could not be checked."});
}

}  // namespace
}  // namespace tarnwick
