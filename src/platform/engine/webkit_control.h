#pragma once
#include "platform/files/glib_ptr.h"
#include "platform/toolkit/message_box.h"
#include "platform/engine/site_permissions.h"
#include "platform/engine/web_control.h"

#include <gio/gio.h>
#include <sigc++/connection.h>

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

typedef struct _WebKitWebView WebKitWebView;
typedef struct _WebKitWebContext WebKitWebContext;
typedef struct _WebKitPermissionRequest WebKitPermissionRequest;
typedef struct _GTlsCertificate GTlsCertificate;
typedef struct _WebKitContextMenu WebKitContextMenu;
typedef struct _WebKitHitTestResult WebKitHitTestResult;
typedef struct _WebKitPrintOperation WebKitPrintOperation;
typedef struct _GCancellable GCancellable;
typedef struct _WebKitPolicyDecision WebKitPolicyDecision;
typedef struct _JSCValue JSCValue;
typedef struct _WebKitNavigationAction WebKitNavigationAction;

namespace tarnwick {

class WebKitDownloads;
class WebKitLogins;
class WebKitFormPasswords;

// The web control on WebKitGTK's WebKitWebView. Its parts, each in a file of
// its own: loads and their events (webkit_control.cpp), the engine's policy
// questions (webkit_policy.cpp), pages of our own (webkit_own_pages.cpp),
// certificates (webkit_certificates.cpp), sites' requests
// (webkit_permissions.cpp), the context menu and printing
// (webkit_context_menu.cpp), find (webkit_find.cpp) and downloads
// (webkit_downloads.cpp).
//
// How the engine's signals become the control's events:
//   notify::is-loading true/false   -> DownloadBegin / DownloadComplete;
//                                      Busy() is the engine's is-loading.
//   notify::estimated-load-progress -> ProgressChange(round(p * 100), 100)
//   mouse-target-changed            -> StatusTextChange(link address), and
//                                      StatusTextChange("") when the pointer
//                                      leaves the link.
//   load-changed COMMITTED          -> NavigateComplete2, once per navigation,
//                                      as soon as the new page's title is known
//                                      (the first non-empty notify::title after
//                                      the commit). The engine often sends the
//                                      title only after FINISHED, so when the
//                                      load ends without one the control asks
//                                      the page for document.title: the answer
//                                      comes after any title the page sent, so
//                                      the event follows the answer, or the
//                                      title when the answer names one.
//   notify::uri outside a load      -> NavigateComplete2 for a navigation
//                                      within the page (an in-page link, Back
//                                      or Forward within one page, pushState,
//                                      replaceState), which the engine reports
//                                      through the address alone. While the
//                                      engine is loading, such a change waits
//                                      for the load's end, since a new page's
//                                      load may be starting.
//   load-failed                     -> a page of our own naming the address and
//                                      the reason (a cancelled load shows none).
//   web-process-terminated          -> a page offering to load the page again.
//   find in the page                -> FindResult: a script of ours walks the
//                                      page's text in slices (webkit_find.cpp);
//                                      a new text stops the search before it,
//                                      whose answers are never raised.
// Stop before the engine started the load stops it as soon as it starts.
// A javascript: address is not opened: text from the address box, the
// favorites file or a link meant for a new window never runs as code in the
// page shown (the engine would also stay "loading" for good). A link meant
// for a new window opens in this one, web addresses only; so does a page's
// window.open() that follows a user's click (other pop-ups stay blocked).
// A mailto: address, typed or clicked, goes to the desktop's mail program and
// the page stays. The web process runs sandboxed.
// Pages load with the content filters (content_blocking.h) unless blocking
// is off or the page's host is allowed; the filters are read or compiled once
// the main loop is idle after the first control was made (with blocking off,
// once it is turned on).
// A page asking for the location, notifications, the camera or the
// microphone gets a Yes/No question naming its site (No unless the user says
// Yes); the answer holds for that site and that request until the program
// ends. Other requests, and every request when there are no boxes to ask
// with, are refused.
// A page whose certificate fails shows a page of our own naming the host and
// each failure, with a button that goes on to that host, trusting that
// certificate for it until the program ends (nothing is stored). A secure
// page whose load the engine reports as cancelled without the user's Stop
// gets the same page when a look at its certificate finds it failing: the
// engine at times reports a failing certificate so.
// A response the engine cannot show becomes a file download (as does a file
// sent as an attachment, and the context menu's download items): see
// WebKitDownloads. The context menu's items that would open a new window open
// their address in this one; its item that saves a picture is "Download
// Image", beside "Download Linked File".
class WebKitControl : public WebControl {
 public:
  // `boxes`, when given, tells the user when no mail program opens a mailto:
  // address.
  explicit WebKitControl(MessageBoxes* boxes = nullptr);
  ~WebKitControl() override;
  // Spell checking in page text fields, in the languages of the user's
  // locale; the engine's session does it a while after it starts.
  static void UseSpellChecking(WebKitWebContext* context);
  WebKitControl(const WebKitControl&) = delete;
  WebKitControl& operator=(const WebKitControl&) = delete;

  void Navigate(const std::string& address) override;
  bool GoBack() override;
  bool GoForward() override;
  void Refresh() override;
  void Stop() override;
  std::string LocationURL() const override;
  std::string LocationName() const override;
  bool Busy() const override;
  void Find(const std::string& text, bool again, bool backwards) override;
  void FindEnd() override;
  void SetZoom(double level) override;
  double Zoom() const override;
  void SetWidth(float) override {}  // the window's layout gives the view the room the favorites leave
  Gtk::Widget& widget() override { return *widget_; }
  void Print() override;
  void ShowInspector() override;
  void SetBlocking(bool on, const std::set<std::string>& allowed_sites) override;
  void SaveFileDownload(int id, const std::string& path) override;
  void CancelFileDownload(int id) override;

  Navigation LastNavigation() const override { return last_navigation_; }

  WebKitWebView* view() const { return view_; }
  // The downloads of this view (the tests shorten their stall limit).
  WebKitDownloads& downloads() const { return *downloads_; }
  // HTTP authentication and remembered logins (webkit_logins.h).
  WebKitLogins& logins() const { return *logins_; }
  // Passwords of sites' login forms (webkit_form_passwords.h).
  WebKitFormPasswords& formPasswords() const { return *form_passwords_; }
  void AnswerPasswordOffer(PasswordAnswer answer) override;

  // The engine context every control shares: sandbox on, site data and cache
  // in the application folder (engine_data.h). Tests use it to
  // point the engine at a local proxy.
  static WebKitWebContext* Context();
  // The memory a web process may use (MiB) before the engine ends it; by
  // default in proportion to the machine's memory (engine_limits.h). Takes
  // effect only before the first control of a session is made; false after.
  static bool SetWebProcessMemoryLimit(unsigned mib);

  // The program's start calls these around starting the toolkit. They choose
  // the engine's rendering mode (the DMA-BUF renderer off unless the user
  // chose otherwise) and, with that renderer off, keep the toolkit from
  // setting up OpenGL as it starts: nothing in this process then draws with
  // the toolkit's OpenGL, and loading and probing the GL driver was most of
  // the toolkit's start. The engine sets up the driver for itself while its
  // processes start. Once the toolkit has started, the environment is put
  // back as it was, so programs started later (the engine's processes among
  // them) see what the user set.
  static void BeforeToolkitStarts();
  static void ToolkitStarted();
  // Where the spell checker keeps the words the user adds (the engine's
  // folder); set in the environment, so before any other thread runs.
  static void KeepSpellingWordsWithTheEngine();
  // Ends the session every control shares: the engine context, the answers
  // given to sites' requests, the certificates trusted and the memory limit
  // set. The next control starts a new one in the application folder named
  // then. The program has one session for as long as it runs; each test ends
  // its own, so none carries cookies, caches or answers into the next.
  // Controls still alive keep the old context until they go.
  static void EndSession();
  // The session that follows keeps nothing on disk (no cookies, cache or
  // site data): the engine's ephemeral session. Takes effect for the next
  // session made.
  static void UsePrivateSession(bool private_session);
  // Forgets the answers the user gave to sites' requests this session.
  static void ForgetPermissionAnswers();

  // How long the engine may stay busy after Stop before its web process is
  // ended (a page too busy to take the Stop, such as a huge text or a
  // script that never returns); our "page stopped" page offers to load the
  // page again.
  static constexpr unsigned kStopGraceMs = 3000;

  // Opens a mailto: address in the desktop's mail program; false (with the
  // reason) when there is none.
  static bool LaunchMail(const std::string& address, std::string* reason);
  // Opens it, or says why not (on the next turn of the main loop, outside
  // the engine's own signal handling).
  void OpenMail(const std::string& address);

 private:
  static void OnLoading(WebKitControl* self);
  static void OnProgress(WebKitControl* self);
  static void OnTitle(WebKitControl* self);
  static void OnUri(WebKitControl* self);
  static void OnResponsive(WebKitControl* self);
  static void OnTitleAnswer(GObject* view, GAsyncResult* result, void* check);
  static void OnLoadChanged(WebKitControl* self, int event);
  static bool OnLoadFailed(WebKitControl* self, const char* uri, const GError* error);
  static void OnMouseTarget(WebKitControl* self, const char* link);
  static void OnCrashed(WebKitControl* self, int reason);
  static void OnCertificateFailed(WebKitControl* self, const char* uri, GTlsCertificate* certificate,
                                  unsigned errors);
  void ContinueDespiteCertificate(const std::string& continue_address);
  void ProbeCertificate(const std::string& address, const std::string& reason);
  void CancelCertificateProbe();
  void ShowFailurePage(const std::string& address, const std::string& reason);
  static void OnPermissionRequest(WebKitControl* self, WebKitPermissionRequest* request);
  void AskPermissions();
  void DenyWaitingPermissions();
  // The engine's signals of each part, connected as the control is made.
  void ConnectPolicy();
  void ConnectPermissions();
  void ConnectCertificates();
  void ConnectContextMenu();
  // The engine's policy questions, one of each kind: a navigation in this
  // view, one meant for a new window, and a response (the resource a load
  // received). True when decided here.
  bool DecideNavigation(WebKitPolicyDecision* decision);
  bool DecideNewWindow(WebKitPolicyDecision* decision);
  bool DecideResource(WebKitPolicyDecision* decision);
  // A mailto: link or our certificate page's button, for either navigation.
  bool DecideLinkOfOurs(WebKitPolicyDecision* decision, const std::string& uri);
  static void OfferOnlyWorkingItems(WebKitControl* self, WebKitContextMenu* menu, WebKitHitTestResult* hit);
  void OpenInNewWindow(const std::string& uri);
  void PrintFailed(const std::string& reason);
  // Printing to a file proposes the page's title as the file's name, in the
  // documents folder.
  void ProposePrintFile(WebKitPrintOperation* operation);
  // The engine's developer extras, which the inspector needs.
  void EnableInspector();
  static void UseSpellCheckingSoon();
  static constexpr unsigned kSpellingDelayMs = 2000;
  void RaiseNavigateComplete();
  // Adds or takes away the content filters for a page about to load.
  void ChooseFilters(const std::string& uri);
  // The top frame's link clicks and form submissions, reported by a script
  // of ours as they happen, so that a navigation they start can be told from
  // a frame's: the engine's question does not say which frame navigates.
  void WatchTopFrameNavigations();
  // Before a link or form of the page leads the view to another page, the
  // filters that page's site calls for: the engine decides the new page's
  // element hiding as it asks for the page, before the load is started.
  void ChooseFiltersBeforeNavigation(WebKitNavigationAction* action);
  void ConnectFind();
  void AskForTitle();
  void RaiseWithinPage();
  void LoadUri(const std::string& uri);
  // Loads `uri` on the next turn of the main loop, outside the engine's own
  // signal handling.
  void OpenLater(const std::string& uri);
  // Our page saying that the text typed is no address.
  void ShowInvalidAddress(const std::string& text);
  void ShowOwnPage(const std::string& title, const std::string& body_html, const std::string& uri);

  MessageBoxes* boxes_ = nullptr;
  WebKitWebView* view_ = nullptr;
  Gtk::Widget* widget_ = nullptr;
  bool commit_pending_ = false;  // committed, NavigateComplete2 not yet raised
  bool own_page_pending_ = false;  // our own page is loading
  Navigation last_navigation_ = Navigation::Page;
  bool provisional_ = false;     // a load started and not yet committed
  bool within_page_pending_ = false;  // the address changed while loading
  std::string reported_url_;     // the address of the last NavigateComplete2
  // Each commit and each start gets a number, so that a late answer to the
  // title question never completes a navigation it was not asked for.
  unsigned title_question_ = 0;
  std::string status_;            // last status text raised
  // A load asked for but not yet started cannot be stopped: the engine drops
  // it yet stays "loading" for good. Such a Stop waits for the start.
  bool load_started_ = true;
  bool stop_pending_ = false;
  // Each load asked for: `again` asks for it once more. A page whose web
  // process is too busy to take it (a script that never returns, a huge
  // page still parsing) would hold it for minutes; past the same grace as
  // Stop's, that process is ended and the load asked for again.
  void LoadRequested(std::function<void()> again);
  sigc::connection start_grace_;
  std::function<void()> load_after_end_;  // set while a busy process is ended for a load
  sigc::connection failure_page_;  // our page for an error answer with nothing to show
  sigc::connection stop_grace_;  // ends a web process still busy after Stop
  bool ended_busy_ = false;      // ... and did so
  // Asks the page's find script (webkit_find.cpp) for `op` of the search
  // find_search_; its answer comes to FindAnswered.
  void FindAsk(const char* op, const std::string& text, bool backwards);
  void FindAnswered(JSCValue* answer);
  std::string find_text_;      // the text of the search under way, empty when none
  unsigned find_search_ = 0;   // the number of the search under way
  std::unique_ptr<WebKitDownloads> downloads_;
  std::unique_ptr<WebKitLogins> logins_;
  std::unique_ptr<WebKitFormPasswords> form_passwords_;
  bool blocking_ = true;
  std::set<std::string> allowed_sites_;
  sigc::connection start_filters_;  // the filters' start, once the loop is idle
  std::string top_frame_target_;  // where the top frame's last link or form leads
  sigc::connection crash_page_;
  sigc::connection open_later_;

  // The failure the certificate error page shown offers to go past.
  struct CertificateException {
    GObjectPtr<GTlsCertificate> certificate;
    std::string host;
    std::string address;           // the page that failed
    std::string continue_address;  // the error page's button
  };
  CertificateException certificate_exception_;
  // A certificate just trusted can still be refused once or twice while the
  // engine's network side takes it in: such a page is loaded again.
  static constexpr int kTrustRetries = 5;
  static constexpr unsigned kTrustRetryMs = 100;
  int trust_retries_ = 0;
  sigc::connection retry_;
  // Cancels the look at a certificate under way, if any (owned by it).
  GCancellable* certificate_probe_ = nullptr;

  // Permission requests waiting for the user's answer, asked one at a time.
  struct PendingPermission {
    GObjectPtr<WebKitPermissionRequest> request;
    std::string site;
    PermissionKind kind;
  };
  std::deque<PendingPermission> permissions_waiting_;
  sigc::connection ask_permissions_;
  // Gone with the control: a question still up when it goes knows.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);

  friend struct WebKitSignals;
};

}  // namespace tarnwick
