#pragma once
#include "platform/engine/web_control.h"
#include "platform/files/partial_downloads.h"

#include <glib.h>

#include <map>
#include <string>

typedef struct _WebKitWebView WebKitWebView;
typedef struct _WebKitDownload WebKitDownload;
typedef struct _GError GError;

namespace tarnwick {

// The file downloads of one web view, raised as the web control's download
// events. The engine's own choice of a place (the download folder, in
// silence) is never taken: every download waits until the window names a
// path or cancels. The bytes go to a unique partial file beside the chosen
// one, which becomes the chosen file only once the transfer is whole; a
// failure or a cancel removes it, so a file that was already there stays as
// it was. Dropping the object (the window closes) cancels every download.
// The partial files are noted in the application folder while they exist,
// and a new object removes those a killed program left.
class WebKitDownloads {
 public:
  WebKitDownloads(WebControl& events, WebKitWebView* view);
  ~WebKitDownloads();
  WebKitDownloads(const WebKitDownloads&) = delete;
  WebKitDownloads& operator=(const WebKitDownloads&) = delete;

  void Save(int id, const std::string& path);
  void Cancel(int id);

  // A download that receives nothing for this long fails: a server that
  // stops sending never ends the transfer itself.
  static constexpr unsigned kStallLimitMs = 60000;
  void SetStallLimit(unsigned ms) { stall_limit_ms_ = ms; }

 private:
  struct Item {
    WebKitDownload* download = nullptr;
    std::string name;     // the file name proposed
    std::string path;     // the chosen file
    std::string partial;  // where the bytes go until the end
    bool asked = false;   // the window was asked where it goes
    bool ended = false;   // done, failed or cancelled: nothing more is raised
    gint64 last_data = 0; // when bytes last arrived (monotonic µs), once saving
  };
  friend struct DownloadSignals;
  void Started(WebKitDownload* download);
  bool Decide(WebKitDownload* download, const std::string& suggested);
  void Received(WebKitDownload* download);
  void Finished(WebKitDownload* download);
  void Failed(WebKitDownload* download, const GError* error);
  // Ends the download as failed; `stop_transfer` when the engine still runs it.
  void Fail(int id, Item& item, const std::string& reason, bool stop_transfer);
  void Drop(int id);
  // Looks for stalled downloads while any is being saved.
  void WatchForStalls();
  bool CheckStalls();
  int IdOf(WebKitDownload* download) const;

  WebControl& events_;
  WebKitWebView* view_;
  unsigned long started_handler_ = 0;
  int next_id_ = 1;
  std::map<int, Item> items_;
  PartialDownloadNote note_;
  unsigned stall_limit_ms_ = kStallLimitMs;
  unsigned stall_watch_ = 0;  // the GLib source of the watch, 0 when none
};

}  // namespace tarnwick
