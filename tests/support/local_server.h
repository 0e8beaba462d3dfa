#pragma once
#include <functional>
#include <map>
#include <string>
#include <vector>

typedef struct _SoupServer SoupServer;
typedef struct _SoupServerMessage SoupServerMessage;
typedef struct _GHashTable GHashTable;
typedef struct _GTlsCertificate GTlsCertificate;

namespace tarnwick::test {

// An HTTP server on 127.0.0.1 (a free port) that runs in the test's own main
// loop, so the test must pump the loop while a client waits. Serves fixed
// responses by path and records every request. It also answers requests sent
// to it as a proxy (absolute addresses in the request line).
class LocalServer {
 public:
  struct Response {
    unsigned status = 200;
    std::string body;
    std::string content_type = "text/html; charset=utf-8";
    std::string location;     // a Location header (for redirects)
    unsigned delay_ms = 0;    // answer only after this long
    bool never_answer = false;
    std::map<std::string, std::string> headers;  // more response headers
    // When set: announce the whole body's length but send only this many
    // bytes of it, then hold the connection until CutOff() drops it.
    size_t send_only = 0;
    // When set ("user:password"): a request without that Basic login gets a
    // 401 asking for it in `realm`, with `unauthorized_body` as its page.
    std::string basic_login;
    std::string realm = "Private";
    std::string unauthorized_body;
  };
  using Handler = std::function<Response(const std::string& path)>;

  // With a certificate, the server speaks HTTPS with it.
  explicit LocalServer(GTlsCertificate* certificate = nullptr);
  ~LocalServer();
  LocalServer(const LocalServer&) = delete;
  LocalServer& operator=(const LocalServer&) = delete;

  void route(const std::string& path, Response response);
  // Drops every connection held by a response that sends only part of its body.
  void CutOff();
  // Answers every request that no route matches, proxy requests included.
  void fallback(Handler handler) { fallback_ = std::move(handler); }

  unsigned port() const { return port_; }
  // "http://127.0.0.1:<port>" (https:// with a certificate) followed by the path.
  std::string url(const std::string& path = "/") const;

  // Every request as "<method> <whole address>", in order of arrival.
  std::vector<std::string> requests;
  // The Cookie header of each request (empty when it had none), in the
  // same order.
  std::vector<std::string> cookies;
  // The Authorization header of each request (empty when it had none).
  std::vector<std::string> authorizations;

  // A simple HTML page with a title and body text.
  static std::string Page(const std::string& title, const std::string& body = "");

 private:
  static void OnRequest(SoupServer*, SoupServerMessage* msg, const char* path, GHashTable*, void* self);
  void Answer(SoupServerMessage* msg, const Response& r);

  SoupServer* server_ = nullptr;
  unsigned port_ = 0;
  bool https_ = false;
  std::map<std::string, Response> routes_;
  Handler fallback_;
  std::vector<unsigned> timeouts_;
  std::vector<SoupServerMessage*> held_;
};

}  // namespace tarnwick::test
