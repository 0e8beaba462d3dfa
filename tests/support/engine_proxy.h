#pragma once
#include "support/local_server.h"

#include <string>

namespace tarnwick::test {

// Makes `server` the proxy of every request the engine makes, so an address
// on any host arrives there and nothing leaves the machine; a request the
// server has no route for is answered with a page titled `title`.
void ProxyEngineThrough(LocalServer& server, const std::string& title, const std::string& text);
// Lets the engine reach addresses itself again.
void EndEngineProxy();

}  // namespace tarnwick::test
