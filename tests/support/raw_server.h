#pragma once
#include <string>
#include <vector>

typedef struct _GSocketService GSocketService;

namespace tarnwick::test {

// A TCP server on 127.0.0.1 (a free port) that answers every request with
// bytes of the test's own making, for replies no well-behaved HTTP server
// sends: bogus headers, a body cut off, a server that trickles. Like
// LocalServer it runs in the test's main loop.
class RawServer {
 public:
  struct Reply {
    std::string bytes;         // written as soon as the request has arrived
    unsigned trickle_ms = 0;   // then one more byte this often, while the client stays
    bool close = true;         // close the connection after `bytes` (without trickling)
  };

  RawServer();
  ~RawServer();
  RawServer(const RawServer&) = delete;
  RawServer& operator=(const RawServer&) = delete;

  // The reply to every request from now on.
  Reply reply;

  unsigned port() const { return port_; }
  std::string url(const std::string& path = "/") const;
  // Connections whose request has arrived.
  unsigned requests() const { return requests_; }
  // Connections not yet closed: a client that goes is seen at once when its
  // reply keeps the connection open, at the next trickled byte otherwise.
  unsigned open() const { return static_cast<unsigned>(open_.size()); }
  // Bytes trickled so far, on every connection.
  unsigned trickled() const { return trickled_; }

  struct Connection;

 private:
  GSocketService* service_ = nullptr;
  unsigned port_ = 0;
  unsigned requests_ = 0;
  unsigned trickled_ = 0;
  std::vector<Connection*> open_;
  friend struct Connection;
};

}  // namespace tarnwick::test
