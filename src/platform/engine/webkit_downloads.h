#pragma once
#include "platform/engine/web_control.h"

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
class WebKitDownloads {
 public:
  WebKitDownloads(WebControl& events, WebKitWebView* view);
  ~WebKitDownloads();
  WebKitDownloads(const WebKitDownloads&) = delete;
  WebKitDownloads& operator=(const WebKitDownloads&) = delete;

  void Save(int id, const std::string& path);
  void Cancel(int id);

 private:
  struct Item {
    WebKitDownload* download = nullptr;
    std::string name;     // the file name proposed
    std::string path;     // the chosen file
    std::string partial;  // where the bytes go until the end
    bool asked = false;   // the window was asked where it goes
    bool ended = false;   // done, failed or cancelled: nothing more is raised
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
  int IdOf(WebKitDownload* download) const;

  WebControl& events_;
  WebKitWebView* view_;
  unsigned long started_handler_ = 0;
  int next_id_ = 1;
  std::map<int, Item> items_;
};

}  // namespace tarnwick
