#include "platform/engine/transfer.h"

#include "platform/files/glib_ptr.h"

#include <gio/gio.h>
#include <libsoup/soup.h>

#include <algorithm>
#include <string_view>
#include <utility>

namespace tarnwick {

// One download in flight. It lives on the heap until its last asynchronous
// step has returned, so that a Transfer destroyed in the meantime only
// detaches from it (owner becomes null) and cancels it.
struct Transfer::Job {
  static constexpr std::size_t kChunk = std::size_t{256} << 10;

  Job(Transfer* transfer, Done when_done, Received when_received, std::string source_address,
      unsigned wait_seconds, unsigned total_seconds)
      : owner(transfer),
        done(std::move(when_done)),
        received(std::move(when_received)),
        address(std::move(source_address)),
        timeout_seconds(wait_seconds),
        limit_seconds(total_seconds) {}
  ~Job() {
    if (limit) g_source_remove(limit);
  }
  Job(const Job&) = delete;
  Job& operator=(const Job&) = delete;

  void Start();
  // Cancels the download once it has taken `limit_seconds`.
  void StartClock();
  void ReadMore();
  // After the stream was asked for: true when reading can go on; otherwise
  // the job has ended (and is gone).
  bool Opened(const GErrorPtr& error);
  // Ends the job: forgets it, then reports to the owner, if any is left.
  void Finish(TransferResult result);
  void Fail(std::string reason) { Finish({false, {}, std::move(reason)}); }
  void Fail(const GError* error);

  static void OnSent(GObject* source, GAsyncResult* result, gpointer self);
  static void OnOpened(GObject* source, GAsyncResult* result, gpointer self);
  static void OnRead(GObject* source, GAsyncResult* result, gpointer self);

  Transfer* owner;
  Done done;
  Received received;  // when set, takes each piece read, and `bytes` holds one piece
  const std::string address;
  std::string unsupported;  // why an address cannot be downloaded at all
  std::string empty_reason;  // why an answer without a body is a failure
  const unsigned timeout_seconds;
  const unsigned limit_seconds;
  guint limit = 0;        // the clock of StartClock, while it runs
  bool overdue = false;   // cancelled by that clock
  // The length the server declared, when it is believable; otherwise -1.
  long long declared = -1;
  std::string bogus_length;  // a declared length that is no length at all
  GObjectPtr<GCancellable> cancellable{g_cancellable_new()};
  GObjectPtr<SoupSession> session;
  GObjectPtr<SoupMessage> message;
  GObjectPtr<GFile> file;
  GObjectPtr<GInputStream> stream;
  std::string bytes;       // grows by whole chunks; `filled` of them are read
  std::size_t filled = 0;
  std::size_t total = 0;   // bytes read so far
};

namespace {

std::string TooLarge() { return "The document is larger than 64 MiB"; }

std::string Seconds(unsigned n) { return std::to_string(n) + (n == 1 ? " second" : " seconds"); }

// The body's length as the server declared it, when that is one plain
// number (not negative, repeated or a list); -1 otherwise.
long long PlainLength(const char* value) {
  std::string_view text(value ? value : "");
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  if (text.empty() || text.size() > 18) return -1;  // no overflow below 10^18
  long long length = 0;
  for (const char c : text) {
    if (!g_ascii_isdigit(c)) return -1;
    length = length * 10 + (c - '0');
  }
  return length;
}

}  // namespace

Transfer::~Transfer() { Cancel(); }

void Transfer::OpenURL(const std::string& address, Done done) { OpenURL(address, std::move(done), nullptr); }

void Transfer::OpenURL(const std::string& address, Done done, Received received) {
  Cancel();
  job_ = new Job(this, std::move(done), std::move(received), address, timeout_seconds, limit_seconds);
  job_->Start();
}

void Transfer::Cancel() {
  if (!job_) return;
  Job* job = job_;
  job_ = nullptr;
  job->owner = nullptr;
  // The pending step ends with "cancelled" and frees the job.
  g_cancellable_cancel(job->cancellable.get());
}

void Transfer::Job::Start() {
  const char* scheme = g_uri_peek_scheme(address.c_str());
  const std::string kind = scheme ? scheme : "";  // lower case, interned
  if (kind == "http" || kind == "https") {
    message.reset(soup_message_new(SOUP_METHOD_GET, address.c_str()));
    if (message) {
      session.reset(soup_session_new_with_options("timeout", timeout_seconds, "user-agent", "Tarnwick ", nullptr));
      soup_session_send_async(session.get(), message.get(), G_PRIORITY_DEFAULT, cancellable.get(), &Job::OnSent,
                              this);
      StartClock();
      return;
    }
  } else if (kind == "file") {
    file.reset(g_file_new_for_uri(address.c_str()));
    g_file_read_async(file.get(), G_PRIORITY_DEFAULT, cancellable.get(), &Job::OnOpened, this);
    StartClock();
    return;
  }
  // Report from the main loop, as every other ending is.
  unsupported = kind == "http" || kind == "https" ? "The address is not a valid web address"
                                                  : "Only http, https and file: addresses can be downloaded";
  g_idle_add_full(
      G_PRIORITY_DEFAULT,
      [](gpointer self) -> gboolean {
        auto* job = static_cast<Job*>(self);
        job->Fail(job->unsupported);
        return G_SOURCE_REMOVE;
      },
      this, nullptr);
}

void Transfer::Job::StartClock() {
  limit = g_timeout_add_full(
      G_PRIORITY_DEFAULT, limit_seconds * 1000u,
      [](gpointer self) -> gboolean {
        auto* job = static_cast<Job*>(self);
        job->limit = 0;
        job->overdue = true;
        // The pending step ends with "cancelled" and reports the limit.
        g_cancellable_cancel(job->cancellable.get());
        return G_SOURCE_REMOVE;
      },
      this, nullptr);
}

void Transfer::Job::Finish(TransferResult result) {
  Transfer* to = owner;
  Done report = std::move(done);
  if (to) to->job_ = nullptr;
  delete this;
  if (to && report) report(std::move(result));
}

void Transfer::Job::Fail(const GError* error) {
  if (overdue)
    Fail("The download did not end within " + Seconds(limit_seconds));
  else if (g_error_matches(error, G_IO_ERROR, G_IO_ERROR_TIMED_OUT))
    Fail("No answer within " + Seconds(timeout_seconds));
  else
    Fail(error && error->message ? error->message : "The download failed");
}

bool Transfer::Job::Opened(const GErrorPtr& error) {
  if (!owner) {  // nobody waits for the result any more
    Finish({});
    return false;
  }
  if (!stream) {
    Fail(error.get());
    return false;
  }
  return true;
}

void Transfer::Job::OnSent(GObject*, GAsyncResult* result, gpointer self) {
  auto* job = static_cast<Job*>(self);
  GError* failure = nullptr;
  job->stream.reset(soup_session_send_finish(job->session.get(), result, &failure));
  if (!job->Opened(GErrorPtr(failure))) return;
  // An error page is a document like any other: the user is looking at
  // it. Its status only explains a failure when no body comes with it.
  const unsigned status = soup_message_get_status(job->message.get());
  if (!SOUP_STATUS_IS_SUCCESSFUL(status)) {
    const char* phrase = soup_message_get_reason_phrase(job->message.get());
    job->empty_reason = "The server answered " + std::to_string(status);
    if (phrase && *phrase) job->empty_reason += std::string(" ") + phrase;
    job->empty_reason += " without any document";
  }
  // The size limit counts the bytes that arrive. A declared length is
  // believed only when it is one plain number within that limit, and counts
  // the bytes as they arrive (not compressed); then it saves growing the
  // buffer and tells a body cut off from a whole one.
  SoupMessageHeaders* headers = soup_message_get_response_headers(job->message.get());
  const char* length = soup_message_headers_get_list(headers, "Content-Length");
  const char* coding = soup_message_headers_get_list(headers, "Content-Encoding");
  const long long declared = PlainLength(length);
  if (length && declared < 0) job->bogus_length = length;
  if (declared <= static_cast<long long>(kMaxBytes) && (!coding || g_ascii_strcasecmp(coding, "identity") == 0))
    job->declared = declared;
  if (job->declared >= 0 && !job->received) job->bytes.reserve(static_cast<std::size_t>(job->declared) + 1);
  job->ReadMore();
}

void Transfer::Job::OnOpened(GObject*, GAsyncResult* result, gpointer self) {
  auto* job = static_cast<Job*>(self);
  GError* failure = nullptr;
  job->stream.reset(G_INPUT_STREAM(g_file_read_finish(job->file.get(), result, &failure)));
  if (job->Opened(GErrorPtr(failure))) job->ReadMore();
}

void Transfer::Job::ReadMore() {
  // One byte past the limit is enough to know the document is too large.
  const std::size_t want = std::min(kChunk, kMaxBytes + 1 - total);
  if (bytes.size() < filled + want) bytes.resize(filled + want);
  g_input_stream_read_async(stream.get(), bytes.data() + filled, want, G_PRIORITY_DEFAULT, cancellable.get(),
                            &Job::OnRead, this);
}

void Transfer::Job::OnRead(GObject*, GAsyncResult* result, gpointer self) {
  auto* job = static_cast<Job*>(self);
  GError* failure = nullptr;
  const gssize n = g_input_stream_read_finish(job->stream.get(), result, &failure);
  const GErrorPtr error(failure);
  if (!job->owner) return job->Finish({});
  if (n < 0) return job->Fail(error.get());
  if (n == 0) {
    if (job->total == 0 && !job->empty_reason.empty()) return job->Fail(std::move(job->empty_reason));
    // The connection may read as ended too early on a length that is none.
    if (job->total == 0 && !job->bogus_length.empty())
      return job->Fail("The server declared a length that is not valid (" + job->bogus_length + ")");
    if (job->declared >= 0 && job->total < static_cast<std::size_t>(job->declared))
      return job->Fail("The download was cut off after " + std::to_string(job->total) + " of " +
                       std::to_string(job->declared) + " bytes");
    job->bytes.resize(job->filled);
    TransferResult done{true, std::move(job->bytes), {}, job->total};
    return job->Finish(std::move(done));
  }
  job->total += static_cast<std::size_t>(n);
  if (job->total > kMaxBytes) return job->Fail(TooLarge());
  if (job->received) {
    job->received(std::string_view(job->bytes.data(), static_cast<std::size_t>(n)));
    if (!job->owner) return job->Finish({});  // the Transfer went meanwhile
  } else {
    job->filled += static_cast<std::size_t>(n);
  }
  job->ReadMore();
}

}  // namespace tarnwick
