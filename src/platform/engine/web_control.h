#pragma once
#include "platform/files/find_text.h"

#include <sigc++/sigc++.h>

#include <cstdint>
#include <set>
#include <string>

namespace Gtk { class Widget; }

namespace tarnwick {

// The window's answer to a password offer.
enum class PasswordAnswer { Save, Never };

// The main window's web control: the operations and events the windows use.
// Implemented by WebKitControl on the real engine and by FakeWebControl in
// tests. Every event is raised on the user-interface thread.
class WebControl {
 public:
  virtual ~WebControl() = default;

  // Starts loading the address and returns at once. Any text is accepted:
  // empty, without a scheme, or a mailto: address.
  virtual void Navigate(const std::string& address) = 0;
  // Move one page in the control's own history; without such a page the call
  // fails, which callers ignore (the implementations return false).
  virtual bool GoBack() = 0;
  virtual bool GoForward() = 0;
  virtual void Refresh() = 0;
  virtual void Stop() = 0;

  // The address and title of the page shown; never null, possibly empty.
  virtual std::string LocationURL() const = 0;
  virtual std::string LocationName() const = 0;
  // True while a page is loading, false once the control is idle.
  virtual bool Busy() const = 0;

  // The control's width on the main window, in twips. The real control
  // takes the room its window's layout leaves it and needs no number.
  virtual void SetWidth(float twips) = 0;

  // Find in page (case ignored, the search wrapping round the page): selects
  // the first match of `text` from the top and shows it, or with `again` the
  // next match after the one selected (the one before when `backwards`).
  // FindResult follows with where the find stands: first the match selected,
  // then again once the matches are counted (up to kPageFindCountCap, the
  // ones counted highlighted). A new text given before an answer came
  // replaces the search under way, whose answers are never raised. FindEnd
  // takes the highlights away.
  virtual void Find(const std::string& text, bool again, bool backwards) = 0;
  virtual void FindEnd() = 0;

  // The page's zoom level, 1 for its own size; it holds across navigations.
  virtual void SetZoom(double level) = 0;
  virtual double Zoom() const = 0;

  // What the last NavigateComplete2 was: a page loaded from its address, a
  // navigation within the page shown, a page of the control's own (one
  // saying that a page failed, stopped or cannot be trusted), or a page left
  // for another before its title came (LocationURL already names the next).
  enum class Navigation { Page, WithinPage, OwnPage, Overtaken };
  virtual Navigation LastNavigation() const { return Navigation::Page; }

  // Ads and trackers: while `on`, every page is loaded with the engine's
  // content filters except a page whose host is in `allowed_sites`. Holds
  // from the next page on; the window reloads the page to apply it at once.
  virtual void SetBlocking(bool on, const std::set<std::string>& allowed_sites) = 0;

  // The widget that shows the page.
  virtual Gtk::Widget& widget() = 0;

  // Prints the page shown, through the toolkit's print dialog; printing to
  // a file proposes the page's title as its name, in the documents folder.
  virtual void Print() = 0;

  // Opens the engine's web inspector on the page shown.
  virtual void ShowInspector() = 0;

  // File downloads. A link or response the control cannot show, a file the
  // server sends as an attachment, or a download asked for from the page's
  // context menu raises FileDownloadStart with the download's id and a safe
  // file name to propose. Nothing is written until the window answers with
  // SaveFileDownload (the whole path the user chose) or CancelFileDownload.
  // A saved download then reports FileDownloadProgress and ends with exactly
  // one of FileDownloadDone (the file is complete under the chosen path) or
  // FileDownloadFailed (the file's name and the reason, in words; nothing
  // is left under the chosen path). A download that fails before it could
  // be asked about raises FileDownloadFailed alone, with the name its
  // address gives. A download the window cancelled raises nothing more.
  virtual void SaveFileDownload(int id, const std::string& path) = 0;
  virtual void CancelFileDownload(int id) = 0;

  // Form passwords: a page sent a login form, and the password may be kept
  // for the user at the host; PasswordOffer asks the window, which answers
  // with AnswerPasswordOffer. A control without a keyring never asks.
  virtual void AnswerPasswordOffer(PasswordAnswer) {}
  sigc::signal<void(const std::string& host, const std::string& user)> PasswordOffer;

  sigc::signal<void(const std::string&)> StatusTextChange;
  // The user asked for a link in a new window (the page's context menu).
  sigc::signal<void(const std::string& address)> NewWindowRequested;
  sigc::signal<void(int32_t progress, int32_t progress_max)> ProgressChange;
  // A page's load begins and ends; file downloads have the FileDownload events.
  sigc::signal<void()> DownloadBegin;
  sigc::signal<void()> DownloadComplete;
  // The address argument is the page that navigated; handlers read
  // LocationURL and LocationName instead.
  sigc::signal<void(const std::string& address)> NavigateComplete2;
  sigc::signal<void(const PageFindResult& result)> FindResult;

  sigc::signal<void(int id, const std::string& file_name)> FileDownloadStart;
  // `total` is -1 when the server did not say how long the file is.
  sigc::signal<void(int id, int64_t received, int64_t total)> FileDownloadProgress;
  sigc::signal<void(int id, const std::string& path)> FileDownloadDone;
  sigc::signal<void(int id, const std::string& file_name, const std::string& reason)> FileDownloadFailed;
};

}  // namespace tarnwick
