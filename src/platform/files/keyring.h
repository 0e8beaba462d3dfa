#pragma once
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace tarnwick::keyring {

// The desktop's keyring (the Secret Service, through libsecret), where
// passwords are kept: never in a file of ours. Every call returns at once
// and answers later on the user-interface thread's main loop; none waits for
// the keyring. With no secret service on the session bus (a bare X session)
// every call answers as if the keyring were empty and every store fails, as
// soon as that is known; a locked keyring is the service's to unlock.

enum class Schema {
  Login,         // "org.tarnwick.Login": host, realm, user
  FormPassword,  // "org.tarnwick.FormPassword": host, user, scheme
};

using Attributes = std::map<std::string, std::string>;

// Whether a secret service is there to ask: its name is owned on the session
// bus or can be started there. Found out once, then remembered.
void WhenAvailable(std::function<void(bool)> done);

// The password kept for exactly these attributes, if any.
void Lookup(Schema schema, const Attributes& attributes, std::function<void(std::optional<std::string>)> done);

// Keeps `secret` for the attributes (replacing one kept for the same ones)
// in the default collection, under `label`.
void Store(Schema schema, const Attributes& attributes, const std::string& label, const std::string& secret,
           std::function<void(bool stored)> done);

// The attributes of every item of the schema matching `attributes` (all of
// the schema's with none); their passwords are not read.
void Search(Schema schema, const Attributes& attributes, std::function<void(std::vector<Attributes>)> done);

// Removes the items matching the attributes.
void Clear(Schema schema, const Attributes& attributes, std::function<void(bool removed)> done);

// Forgets what WhenAvailable found, so the next call looks again (tests that
// start a service of their own).
void ForgetAvailability();

}  // namespace tarnwick::keyring
