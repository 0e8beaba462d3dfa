/*
 * Accepts TCP clients through a GLib socket service and serves them from the main loop, so nothing
 * is answered unless that loop runs. The "incoming" handler makes a Connection, which reads up to
 * the blank line that ends the request's headers and then writes the server's current reply. After
 * that it closes, trickles bytes or reads on until the client leaves. A Connection deletes itself
 * in End, which first takes it off the server's list, and the server's destructor ends those still
 * open.
 */
#include "support/raw_server.h"

#include <gio/gio.h>

#include <algorithm>
#include <stdexcept>

namespace tarnwick::test {

// One client: its request is read without blocking the loop, then the reply
// is written (a few bytes at most, which the socket takes at once).
struct RawServer::Connection {
  // Borrowed: the server's destructor ends its connections before its own members go.
  RawServer* server;
  GSocketConnection* socket;
  GCancellable* cancellable = g_cancellable_new();
  std::string request;
  char buffer[4096];
  // Id of the running timeout, or 0 when there is none to remove.
  unsigned trickle = 0;

  // Takes a reference of its own, because the signal lends the socket only while its handler runs.
  Connection(RawServer* owner, GSocketConnection* accepted)
      : server(owner), socket(G_SOCKET_CONNECTION(g_object_ref(accepted))) {}
  // A read still pending when this runs finishes later as cancelled, when the object is already
  // freed. That is why both read callbacks look at the error before they touch `data`.
  ~Connection() {
    if (trickle) g_source_remove(trickle);
    g_cancellable_cancel(cancellable);
    g_io_stream_close(G_IO_STREAM(socket), nullptr, nullptr);
    g_object_unref(socket);
    g_object_unref(cancellable);
  }

  GOutputStream* out() { return g_io_stream_get_output_stream(G_IO_STREAM(socket)); }
  // False when the bytes could not all be written, which is how a trickling connection learns that
  // its client has gone.
  bool Write(const std::string& bytes) {
    return bytes.empty() || g_output_stream_write_all(out(), bytes.data(), bytes.size(), nullptr, nullptr, nullptr);
  }

  void ReadMore() {
    g_input_stream_read_async(g_io_stream_get_input_stream(G_IO_STREAM(socket)), buffer, sizeof buffer,
                              G_PRIORITY_DEFAULT, cancellable, &Connection::OnRead, this);
  }

  static void OnRead(GObject* stream, GAsyncResult* result, gpointer data) {
    GError* error = nullptr;
    const gssize n = g_input_stream_read_finish(G_INPUT_STREAM(stream), result, &error);
    if (g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED)) {  // the server is gone
      g_error_free(error);
      return;
    }
    g_clear_error(&error);
    auto* self = static_cast<Connection*>(data);
    // 0 means the client closed before its request was whole, and a negative count is an error;
    // neither is counted as a request.
    if (n <= 0) return self->End();
    self->request.append(self->buffer, static_cast<std::size_t>(n));
    // The search covers all that has arrived, since the blank line may be split between two reads.
    // A request body is not waited for.
    if (self->request.find("\r\n\r\n") == std::string::npos) return self->ReadMore();
    self->Answer();
  }

  void Answer() {
    ++server->requests_;
    // The reply is picked only now, so a test can still change it after the client has connected.
    const Reply reply = server->reply;
    if (!Write(reply.bytes)) return End();
    if (reply.trickle_ms) {
      trickle = g_timeout_add(reply.trickle_ms, [](gpointer data) -> gboolean {
        auto* self = static_cast<Connection*>(data);
        if (self->Write("x")) {
          ++self->server->trickled_;
          return G_SOURCE_CONTINUE;
        }
        // The return value removes the source, so the id is cleared first to keep the destructor,
        // which End runs, from removing it a second time.
        self->trickle = 0;
        self->End();
        return G_SOURCE_REMOVE;
      }, this);
      return;
    }
    if (reply.close) End();
    else AwaitClose();
  }

  // Reads on, only to see the client close the connection.
  void AwaitClose() {
    g_input_stream_read_async(g_io_stream_get_input_stream(G_IO_STREAM(socket)), buffer, sizeof buffer,
                              G_PRIORITY_DEFAULT, cancellable, &Connection::OnReadAfterReply, this);
  }

  static void OnReadAfterReply(GObject* stream, GAsyncResult* result, gpointer data) {
    GError* error = nullptr;
    const gssize n = g_input_stream_read_finish(G_INPUT_STREAM(stream), result, &error);
    const bool server_gone = g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
    g_clear_error(&error);
    if (server_gone) return;
    auto* self = static_cast<Connection*>(data);
    if (n <= 0) return self->End();
    self->AwaitClose();
  }

  // Deletes the object, so a caller must not use it afterwards.
  void End() {
    auto& open = server->open_;
    open.erase(std::remove(open.begin(), open.end(), this), open.end());
    delete this;
  }
};

RawServer::RawServer() {
  service_ = g_socket_service_new();
  GInetAddress* loopback = g_inet_address_new_loopback(G_SOCKET_FAMILY_IPV4);
  // Port 0 lets the system pick a free port; `bound` then tells which one it was.
  GSocketAddress* address = g_inet_socket_address_new(loopback, 0);
  GSocketAddress* bound = nullptr;
  GError* error = nullptr;
  const bool ok = g_socket_listener_add_address(G_SOCKET_LISTENER(service_), address, G_SOCKET_TYPE_STREAM,
                                                G_SOCKET_PROTOCOL_TCP, nullptr, &bound, &error);
  g_object_unref(address);
  g_object_unref(loopback);
  if (!ok) {
    std::string why = error && error->message ? error->message : "listen failed";
    g_clear_error(&error);
    throw std::runtime_error(why);
  }
  port_ = g_inet_socket_address_get_port(G_INET_SOCKET_ADDRESS(bound));
  g_object_unref(bound);
  g_signal_connect(service_, "incoming",
                   G_CALLBACK(+[](GSocketService*, GSocketConnection* socket, GObject*, gpointer data) -> gboolean {
                     auto* self = static_cast<RawServer*>(data);
                     auto* connection = new Connection(self, socket);
                     self->open_.push_back(connection);
                     connection->ReadMore();
                     return TRUE;
                   }),
                   this);
  g_socket_service_start(service_);
}

// New clients are shut out before the open ones are ended. End erases its entry from `open_`, so
// the loop takes the last one until none is left instead of iterating over a changing vector.
RawServer::~RawServer() {
  g_socket_service_stop(service_);
  g_socket_listener_close(G_SOCKET_LISTENER(service_));
  g_signal_handlers_disconnect_by_data(service_, this);
  while (!open_.empty()) open_.back()->End();
  g_object_unref(service_);
}

std::string RawServer::url(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + path;
}

}  // namespace tarnwick::test
