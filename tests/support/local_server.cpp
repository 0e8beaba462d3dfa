/*
 * Serves prepared HTTP or HTTPS responses through libsoup on the test's main loop and logs what
 * each request carried. A request enters at OnRequest, is logged, matched to a response and
 * checked for a login; then it is answered at once, answered from a timeout, or left paused.
 * Answer writes the response in both answered cases. timeouts_ lists the delayed answers still due
 * and held_ the messages whose body was sent in part, so that the destructor can release both.
 * There are no locks: use the object from the loop's thread.
 */
#include "support/local_server.h"

#include <libsoup/soup.h>

#include <algorithm>
#include <stdexcept>

namespace tarnwick::test {

LocalServer::LocalServer(GTlsCertificate* certificate) : https_(certificate != nullptr) {
  server_ = soup_server_new("server-header", "TarnwickTest", "tls-certificate", certificate, nullptr);
  GError* error = nullptr;
  const auto options = static_cast<SoupServerListenOptions>(SOUP_SERVER_LISTEN_IPV4_ONLY |
                                                            (https_ ? SOUP_SERVER_LISTEN_HTTPS : 0));
  // Port 0 lets the system pick a free port, which is read back below.
  if (!soup_server_listen_local(server_, 0, options, &error)) {
    std::string why = error ? error->message : "listen failed";
    g_clear_error(&error);
    throw std::runtime_error(why);
  }
  GSList* uris = soup_server_get_uris(server_);
  port_ = static_cast<unsigned>(g_uri_get_port(static_cast<GUri*>(uris->data)));
  g_slist_free_full(uris, reinterpret_cast<GDestroyNotify>(g_uri_unref));
  soup_server_add_handler(server_, nullptr, &LocalServer::OnRequest, this, nullptr);
}

LocalServer::~LocalServer() {
  // Removing a source also runs its destroy notify, which frees the Later; a timeout left behind
  // would call into a destroyed server.
  for (unsigned id : timeouts_) g_source_remove(id);
  CutOff();
  soup_server_disconnect(server_);
  g_object_unref(server_);
}

void LocalServer::CutOff() {
  for (SoupServerMessage* msg : held_) {
    // Stealing takes the connection away from libsoup, so closing it ends the response short of
    // its announced length.
    if (GIOStream* stream = soup_server_message_steal_connection(msg)) {
      g_io_stream_close(stream, nullptr, nullptr);
      g_object_unref(stream);
    }
    g_object_unref(msg);
  }
  held_.clear();
}

void LocalServer::route(const std::string& path, Response response) { routes_[path] = std::move(response); }

std::string LocalServer::url(const std::string& path) const {
  return (https_ ? "https://127.0.0.1:" : "http://127.0.0.1:") + std::to_string(port_) + path;
}

std::string LocalServer::Page(const std::string& title, const std::string& body) {
  return "<!DOCTYPE html><html><head><title>" + title + "</title></head><body>" + body + "</body></html>";
}

void LocalServer::OnRequest(SoupServer*, SoupServerMessage* msg, const char* path, GHashTable*, void* data) {
  auto* self = static_cast<LocalServer*>(data);
  GUri* uri = soup_server_message_get_uri(msg);
  char* whole = g_uri_to_string(uri);
  self->requests.push_back(std::string(soup_server_message_get_method(msg)) + " " + (whole ? whole : ""));
  g_free(whole);
  const char* cookie = soup_message_headers_get_one(soup_server_message_get_request_headers(msg), "Cookie");
  self->cookies.push_back(cookie ? cookie : "");
  const char* authorization =
      soup_message_headers_get_one(soup_server_message_get_request_headers(msg), "Authorization");
  self->authorizations.push_back(authorization ? authorization : "");

  std::string key = path ? path : "/";
  if (const char* query = g_uri_get_query(uri)) key += std::string("?") + query;
  Response response;
  // The address with its query goes first, then the bare path: "/a?x=1" can be served by a route
  // for "/a". The fallback gets the key with the query.
  if (auto it = self->routes_.find(key); it != self->routes_.end()) response = it->second;
  else if (auto it2 = self->routes_.find(path ? path : "/"); it2 != self->routes_.end()) response = it2->second;
  else if (self->fallback_) response = self->fallback_(key);
  else {
    response.status = 404;
    response.body = Page("Not found");
  }

  if (!response.basic_login.empty()) {
    char* encoded = g_base64_encode(reinterpret_cast<const guchar*>(response.basic_login.data()),
                                    response.basic_login.size());
    // The header must match exactly: a login of "a:b" expects "Basic YTpi".
    const bool accepted = authorization && std::string(authorization) == std::string("Basic ") + encoded;
    g_free(encoded);
    if (!accepted) {
      // This starts from a fresh Response, so the route's delay, never_answer and send_only do not
      // apply to the 401.
      Response refused;
      refused.status = 401;
      refused.body = response.unauthorized_body;
      refused.headers["WWW-Authenticate"] = "Basic realm=\"" + response.realm + "\"";
      response = refused;
    }
  }
  if (response.never_answer) {
    soup_server_message_pause(msg);
    return;
  }
  if (response.delay_ms == 0) {
    self->Answer(msg, response);
    return;
  }
  soup_server_message_pause(msg);
  struct Later { LocalServer* self; SoupServerMessage* msg; Response r; unsigned id = 0; };
  auto* later = new Later{self, msg, response};
  // The timeout keeps its own reference, so the message stays valid even if the client leaves
  // first.
  g_object_ref(msg);
  const unsigned id = g_timeout_add_full(
      G_PRIORITY_DEFAULT, response.delay_ms,
      [](gpointer p) -> gboolean {
        auto* l = static_cast<Later*>(p);
        // Answered: the server's end has no timeout of this one to remove.
        auto& pending = l->self->timeouts_;
        pending.erase(std::remove(pending.begin(), pending.end(), l->id), pending.end());
        l->self->Answer(l->msg, l->r);
        soup_server_message_unpause(l->msg);
        return G_SOURCE_REMOVE;
      },
      later,
      [](gpointer p) {
        // This runs after the callback has fired and also when the destructor removes the source,
        // so it is the one place that frees.
        auto* l = static_cast<Later*>(p);
        g_object_unref(l->msg);
        delete l;
      });
  // The callback needs a later turn of the loop, so the id is in place before it is read.
  later->id = id;
  self->timeouts_.push_back(id);
}

void LocalServer::Answer(SoupServerMessage* msg, const Response& r) {
  soup_server_message_set_status(msg, r.status, nullptr);
  if (!r.location.empty())
    soup_message_headers_replace(soup_server_message_get_response_headers(msg), "Location", r.location.c_str());
  SoupMessageHeaders* headers = soup_server_message_get_response_headers(msg);
  soup_message_headers_replace(headers, "Cache-Control", "no-store");
  // A route's headers may replace the Cache-Control above, but content_type is applied afterwards
  // and wins over a Content-Type given here.
  for (const auto& [name, value] : r.headers) soup_message_headers_replace(headers, name.c_str(), value.c_str());
  if (r.send_only == 0) {
    soup_server_message_set_response(msg, r.content_type.c_str(), SOUP_MEMORY_COPY, r.body.data(), r.body.size());
    return;
  }
  soup_message_headers_replace(headers, "Content-Type", r.content_type.c_str());
  // With a body of 1000 bytes and send_only 100, the client is told 1000, gets 100 and waits for
  // the rest.
  soup_message_headers_set_content_length(headers, static_cast<goffset>(r.body.size()));
  soup_message_body_append(soup_server_message_get_response_body(msg), SOUP_MEMORY_COPY, r.body.data(),
                           std::min(r.send_only, r.body.size()));
  held_.push_back(SOUP_SERVER_MESSAGE(g_object_ref(msg)));
}

}  // namespace tarnwick::test
