/*
 * Tracks the downloads of one web view from the engine's first signal to a finished file, a
 * failure or a cancel. GLib signals enter through static callbacks, which look the download up in
 * items_ and change its entry. The engine asks for a destination, the window answers by id with
 * Save or Cancel, and Save gives the engine a partial file that is renamed over the chosen path at
 * the end. A timer fails transfers that fall silent. Endings meet in Drop, and the ended flag
 * keeps a late signal from reporting a second one.
 */
#include "platform/engine/webkit_downloads.h"

#include "platform/files/app_folder.h"
#include "platform/files/download_target.h"
#include "platform/files/glib_ptr.h"

#include <glib/gstdio.h>
#include <libsoup/soup.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace tarnwick {

// GLib calls plain functions with a data pointer, so these static members turn that pointer back
// into the object and forward the call. The header makes this struct a friend, which lets it reach
// the private methods.
struct DownloadSignals {
  static void started(WebKitWebContext*, WebKitDownload* download, gpointer self) {
    static_cast<WebKitDownloads*>(self)->Started(download);
  }
  static gboolean decide(WebKitDownload* download, gchar* suggested, gpointer self) {
    return static_cast<WebKitDownloads*>(self)->Decide(download, suggested ? suggested : "");
  }
  static void received(WebKitDownload* download, guint64, gpointer self) {
    static_cast<WebKitDownloads*>(self)->Received(download);
  }
  static void finished(WebKitDownload* download, gpointer self) {
    static_cast<WebKitDownloads*>(self)->Finished(download);
  }
  static gboolean failed(WebKitDownload* download, GError* error, gpointer self) {
    static_cast<WebKitDownloads*>(self)->Failed(download, error);
    return TRUE;
  }
};

namespace {

// Gives up the reference taken in Started. Handlers go first, so a signal raised before the idle
// callback runs no longer reaches the owner.
void Release(WebKitDownload* download, gpointer owner) {
  g_signal_handlers_disconnect_by_data(download, owner);
  // Not from inside the download's own signal: let the engine finish with it.
  g_idle_add([](gpointer d) -> gboolean { g_object_unref(d); return G_SOURCE_REMOVE; }, download);
}

// g_error_matches accepts a null error and returns false, so a missing error ends as plain
// "Unknown error".
std::string ReasonFor(const GError* error) {
  const std::string message = error && error->message ? error->message : "Unknown error";
  if (g_error_matches(error, WEBKIT_DOWNLOAD_ERROR, WEBKIT_DOWNLOAD_ERROR_DESTINATION))
    return "The file could not be written: " + message;
  if (g_error_matches(error, WEBKIT_DOWNLOAD_ERROR, WEBKIT_DOWNLOAD_ERROR_NETWORK))
    return "The transfer did not complete: " + message;
  return message;
}

}  // namespace

WebKitDownloads::WebKitDownloads(WebControl& events, WebKitWebView* view)
    : events_(events), view_(view), note_(AppPath("Engine/Downloads")) {
  RemoveAbandonedPartialsLater(AppPath("Engine/Downloads"));
  started_handler_ = g_signal_connect(webkit_web_view_get_context(view_), "download-started",
                                      G_CALLBACK(DownloadSignals::started), this);
}

WebKitDownloads::~WebKitDownloads() {
  // The timer holds a bare pointer to this object and would fire on freed memory if it stayed.
  if (stall_watch_) g_source_remove(stall_watch_);
  g_signal_handler_disconnect(webkit_web_view_get_context(view_), started_handler_);
  for (auto& [id, item] : items_) {
    // Disconnected before the cancel below, so that its signals cannot call into an object being
    // destroyed.
    g_signal_handlers_disconnect_by_data(item.download, this);
    if (!item.ended) webkit_download_cancel(item.download);
    if (!item.partial.empty()) {
      g_unlink(item.partial.c_str());
      note_.Remove(item.partial);
    }
    g_object_unref(item.download);
  }
}

// Finds the id by comparing pointers. Ids start at 1, so 0 can mean that the download is not, or
// no longer, tracked.
int WebKitDownloads::IdOf(WebKitDownload* download) const {
  for (const auto& [id, item] : items_)
    if (item.download == download) return id;
  return 0;
}

void WebKitDownloads::Started(WebKitDownload* download) {
  if (webkit_download_get_web_view(download) != view_) return;  // another window's
  const int id = next_id_++;
  // Our own reference keeps the download valid while the entry holds its pointer.
  items_[id].download = WEBKIT_DOWNLOAD(g_object_ref(download));
  g_signal_connect(download, "decide-destination", G_CALLBACK(DownloadSignals::decide), this);
  g_signal_connect(download, "received-data", G_CALLBACK(DownloadSignals::received), this);
  g_signal_connect(download, "finished", G_CALLBACK(DownloadSignals::finished), this);
  g_signal_connect(download, "failed", G_CALLBACK(DownloadSignals::failed), this);
}

bool WebKitDownloads::Decide(WebKitDownload* download, const std::string& suggested) {
  const int id = IdOf(download);
  if (id == 0) return false;
  Item& item = items_[id];
  item.asked = true;
  // A server's error page is not the file the user asked for.
  if (WebKitURIResponse* response = webkit_download_get_response(download)) {
    const unsigned status = webkit_uri_response_get_status_code(response);
    if (status >= 400) {
      item.name = SafeFileName(suggested);
      events_.FileDownloadStart.emit(id, item.name);
      // The listener runs inside the emit and may already have cancelled this id, which erases the
      // entry and leaves `item` dangling. The entry is therefore looked up again.
      if (items_.count(id) && !items_[id].ended) {
        std::string reason = "The server answered " + std::to_string(status);
        if (const char* phrase = soup_status_get_phrase(status)) reason += std::string(" ") + phrase;
        Fail(id, items_[id], reason + ".", true);
      }
      return true;
    }
  }
  // Answered at once or later: the engine waits for the destination.
  item.name = SafeFileName(suggested);
  events_.FileDownloadStart.emit(id, item.name);
  return true;
}

void WebKitDownloads::Save(int id, const std::string& path) {
  const auto it = items_.find(id);
  if (it == items_.end() || it->second.ended) return;
  Item& item = it->second;
  std::string partial = PartialNameTemplate(path);
  // Creates the file and writes its unique name back into `partial`. Mode 0666 is narrowed by the
  // umask, so the finished file gets the permissions of an ordinary new one.
  const int fd = g_mkstemp_full(partial.data(), O_RDWR | O_CLOEXEC, 0666);
  if (fd < 0) {
    // Saved at once, since later calls may change errno.
    const int err = errno;
    Fail(id, item, "The folder cannot be written to: " + std::string(g_strerror(err)) + ".", true);
    return;
  }
  // Only the name needed reserving; the engine is given the path, not this descriptor.
  close(fd);
  note_.Add(partial);
  item.path = path;
  item.partial = partial;
  // The stall clock starts here, so time the user spent choosing a place does not count as
  // silence.
  item.last_data = g_get_monotonic_time();
  WatchForStalls();
  webkit_download_set_allow_overwrite(item.download, TRUE);  // the partial file is ours
  webkit_download_set_destination(item.download, partial.c_str());
}

void WebKitDownloads::Cancel(int id) {
  const auto it = items_.find(id);
  if (it == items_.end()) return;
  if (!it->second.ended) {
    // Set before the cancel, so a failure signal it causes is ignored and the window hears nothing
    // of a download it cancelled itself.
    it->second.ended = true;
    webkit_download_cancel(it->second.download);
  }
  Drop(id);
}

void WebKitDownloads::Fail(int id, Item& item, const std::string& reason, bool stop_transfer) {
  if (item.ended) return;
  item.ended = true;
  // The name the user chose, else the one proposed, else the address's.
  std::string name = item.path.empty() ? item.name : std::string(GCharPtr(g_path_get_basename(item.path.c_str())).get());
  if (name.empty()) {
    WebKitURIRequest* request = webkit_download_get_request(item.download);
    const char* address = request ? webkit_uri_request_get_uri(request) : nullptr;
    name = FileNameFromAddress(address ? address : "");
  }
  if (stop_transfer) webkit_download_cancel(item.download);
  // Dropped before the event, so a listener finds the id already gone. This destroys `item`, which
  // is why the name was copied out first.
  Drop(id);
  events_.FileDownloadFailed.emit(id, name, reason);
}

// Forgets the download and deletes its partial file if one is still recorded. An unknown id is
// ignored.
void WebKitDownloads::Drop(int id) {
  const auto it = items_.find(id);
  if (it == items_.end()) return;
  if (!it->second.partial.empty()) {
    g_unlink(it->second.partial.c_str());
    note_.Remove(it->second.partial);
  }
  Release(it->second.download, this);
  items_.erase(it);
}

void WebKitDownloads::WatchForStalls() {
  if (stall_watch_) return;
  // A few looks per limit are enough; none at all while nothing is saved,
  // so an idle program wakes for nothing.
  const unsigned every = std::max(50u, std::min(5000u, stall_limit_ms_ / 4));
  stall_watch_ = g_timeout_add(every, [](gpointer self) -> gboolean {
    return static_cast<WebKitDownloads*>(self)->CheckStalls() ? G_SOURCE_CONTINUE : G_SOURCE_REMOVE;
  }, this);
}

bool WebKitDownloads::CheckStalls() {
  const gint64 now = g_get_monotonic_time();
  // Ids are gathered first because Fail erases from items_, which would break the loop over it.
  // Each is looked up again below, as a listener may have removed it meanwhile.
  std::vector<int> stalled;
  bool saving = false;
  for (const auto& [id, item] : items_) {
    if (item.ended || item.partial.empty()) continue;
    // The limit is in milliseconds and the clock in microseconds; the 64-bit product keeps a large
    // limit from wrapping.
    if (now - item.last_data >= gint64{stall_limit_ms_} * 1000) stalled.push_back(id);
    else saving = true;
  }
  for (const int id : stalled) {
    const auto it = items_.find(id);
    if (it == items_.end()) continue;
    // Rounded up, so a limit of 1500 ms reads as 2 seconds and a short one never as 0.
    const unsigned seconds = (stall_limit_ms_ + 999) / 1000;
    Fail(id, it->second, "Nothing has arrived for " + std::to_string(seconds) + (seconds == 1 ? " second" : " seconds") +
                             ": the server stopped sending.", true);
  }
  // Returning false removes the source, so its id is cleared to let the next Save start a new
  // watch.
  if (!saving) stall_watch_ = 0;
  return saving;
}

void WebKitDownloads::Received(WebKitDownload* download) {
  const int id = IdOf(download);
  if (id == 0 || items_[id].ended) return;
  items_[id].last_data = g_get_monotonic_time();
  // Stays -1 when the response is missing or gives no length.
  gint64 total = -1;
  if (WebKitURIResponse* response = webkit_download_get_response(download)) {
    const guint64 length = webkit_uri_response_get_content_length(response);
    if (length > 0) total = static_cast<gint64>(length);
  }
  events_.FileDownloadProgress.emit(id, static_cast<int64_t>(webkit_download_get_received_data_length(download)), total);
}

void WebKitDownloads::Finished(WebKitDownload* download) {
  const int id = IdOf(download);
  if (id == 0) return;
  Item& item = items_[id];
  if (item.ended) return;
  if (item.partial.empty()) {
    Fail(id, item, "The transfer ended before the file had a place.", false);
    return;
  }
  // Replaces a file already at the chosen path in one step. On failure `partial` is still set, so
  // Drop deletes the leftover.
  if (g_rename(item.partial.c_str(), item.path.c_str()) != 0) {
    const int err = errno;
    Fail(id, item, "The file could not be written: " + std::string(g_strerror(err)) + ".", false);
    return;
  }
  note_.Remove(item.partial);
  // Cleared because the bytes now live under the chosen name, leaving Drop nothing to delete.
  item.partial.clear();
  item.ended = true;
  // Copied because Drop erases the entry that holds it.
  const std::string path = item.path;
  Drop(id);
  events_.FileDownloadDone.emit(id, path);
}

void WebKitDownloads::Failed(WebKitDownload* download, const GError* error) {
  const int id = IdOf(download);
  if (id == 0) return;
  Item& item = items_[id];
  if (item.ended) return;
  // The window has not been told of this id yet, so a failure event would name a download it does
  // not know.
  if (g_error_matches(error, WEBKIT_DOWNLOAD_ERROR, WEBKIT_DOWNLOAD_ERROR_CANCELLED_BY_USER) && !item.asked) {
    item.ended = true;  // the engine gave up before anything was asked
    Drop(id);
    return;
  }
  Fail(id, item, ReasonFor(error), false);
}

}  // namespace tarnwick
