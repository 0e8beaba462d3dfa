#pragma once
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace tarnwick {

// How a download ended: the document's bytes, or why there are none.
struct TransferResult {
  bool ok = false;
  // The document's bytes (empty when they were handed over as they arrived).
  std::string bytes;
  // Why the download failed, as a sentence for a message box without its
  // final stop.
  std::string reason;
  // How many bytes the document held.
  std::size_t size = 0;
};

// The source viewer's download: fetches the document at an http, https or
// file: address into memory, in the background of the main loop, so that the
// user-interface thread never waits on the network. One download at a time.
//
// A download fails on a refused or broken connection, on no answer within
// `timeout_seconds`, on more than kMaxBytes, on an HTTP error status that
// comes without a body, and on any other kind of address. An error page with
// a body is downloaded like any document. Redirects are followed; a
// compressed body arrives decoded.
class Transfer {
 public:
  static constexpr std::size_t kMaxBytes = std::size_t{64} << 20;  // 64 MiB
  using Done = std::function<void(TransferResult)>;
  using Received = std::function<void(std::string_view)>;

  Transfer() = default;
  // Cancels a running download; its `done` is then never called.
  ~Transfer();
  Transfer(const Transfer&) = delete;
  Transfer& operator=(const Transfer&) = delete;

  // Starts downloading `address` and returns at once (cancelling any download
  // still running). `done` is called once, later, from the main loop; never
  // from within OpenURL. It may destroy this Transfer.
  void OpenURL(const std::string& address, Done done);
  // The same, but each piece of the document is handed to `received` as it
  // arrives, in order, and not kept: the result then carries only the size.
  // The pieces of a download that fails later have been handed over all the
  // same. `received` may destroy this Transfer (done is then never called).
  void OpenURL(const std::string& address, Done done, Received received);
  // Stops the running download without calling its `done`.
  void Cancel();
  // True while a download runs.
  bool StillExecuting() const { return job_ != nullptr; }

  // How long a connection or a read may wait for the server.
  unsigned timeout_seconds = 30;
  // How long a download may take in all, however steadily the bytes come.
  unsigned limit_seconds = 120;

 private:
  struct Job;
  Job* job_ = nullptr;
};

}  // namespace tarnwick
