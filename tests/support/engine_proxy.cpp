/*
 * Sends the shared web context's traffic through a local server, and later restores the default
 * mode. The setting belongs to the context, not to one view, so it lasts until EndEngineProxy is
 * called.
 */
#include "support/engine_proxy.h"

#include "platform/engine/webkit_control.h"

#include <webkit2/webkit2.h>

namespace tarnwick::test {
namespace {

WebKitWebsiteDataManager* Manager() {
  return webkit_web_context_get_website_data_manager(WebKitControl::Context());
}

}  // namespace

void ProxyEngineThrough(LocalServer& server, const std::string& title, const std::string& text) {
  // Both texts are captured by value, since the server answers requests after this function has
  // returned.
  server.fallback([title, text](const std::string&) {
    LocalServer::Response r;
    r.body = LocalServer::Page(title, text);
    return r;
  });
  WebKitNetworkProxySettings* settings = webkit_network_proxy_settings_new(server.url("").c_str(), nullptr);
  webkit_website_data_manager_set_network_proxy_settings(Manager(), WEBKIT_NETWORK_PROXY_MODE_CUSTOM, settings);
  webkit_network_proxy_settings_free(settings);
}

void EndEngineProxy() {
  webkit_website_data_manager_set_network_proxy_settings(Manager(), WEBKIT_NETWORK_PROXY_MODE_DEFAULT, nullptr);
}

}  // namespace tarnwick::test
