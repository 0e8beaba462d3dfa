#include "platform/engine/webkit_control.h"

#include "platform/engine/address.h"
#include "platform/engine/content_blocking.h"
#include "platform/engine/engine_data.h"
#include "platform/engine/engine_limits.h"
#include "platform/engine/webkit_downloads.h"
#include "platform/engine/webkit_form_passwords.h"
#include "platform/engine/webkit_logins.h"
#include "platform/engine/webkit_session.h"
#include "platform/files/glib_ptr.h"
#include "platform/files/startup_trace.h"

#include <glibmm/main.h>
#include <gtkmm/widget.h>
#include <gtkmm/window.h>
#include <webkit2/webkit2.h>

#include <cmath>
#include <cstring>
#include <memory>

namespace tarnwick {

using webkit::EngineSession;
using webkit::Session;
using webkit::Str;

webkit::EngineSession& webkit::Session() {
  static EngineSession session;
  return session;
}

// The C callbacks, kept in one place with access to the control.
struct WebKitSignals {
  static void loading(GObject*, GParamSpec*, gpointer self) { WebKitControl::OnLoading(static_cast<WebKitControl*>(self)); }
  static void progress(GObject*, GParamSpec*, gpointer self) { WebKitControl::OnProgress(static_cast<WebKitControl*>(self)); }
  static void title(GObject*, GParamSpec*, gpointer self) { WebKitControl::OnTitle(static_cast<WebKitControl*>(self)); }
  static void uri(GObject*, GParamSpec*, gpointer self) { WebKitControl::OnUri(static_cast<WebKitControl*>(self)); }
  static void responsive(GObject*, GParamSpec*, gpointer self) {
    WebKitControl::OnResponsive(static_cast<WebKitControl*>(self));
  }
  static void load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer self) {
    WebKitControl::OnLoadChanged(static_cast<WebKitControl*>(self), event);
  }
  static gboolean load_failed(WebKitWebView*, WebKitLoadEvent, gchar* uri, GError* error, gpointer self) {
    return WebKitControl::OnLoadFailed(static_cast<WebKitControl*>(self), uri, error);
  }
  static void mouse_target(WebKitWebView*, WebKitHitTestResult* hit, guint, gpointer self) {
    const char* link = webkit_hit_test_result_context_is_link(hit) ? webkit_hit_test_result_get_link_uri(hit) : nullptr;
    WebKitControl::OnMouseTarget(static_cast<WebKitControl*>(self), link);
  }
  static void crashed(WebKitWebView*, WebKitWebProcessTerminationReason reason, gpointer self) {
    WebKitControl::OnCrashed(static_cast<WebKitControl*>(self), reason);
  }
};

bool WebKitControl::SetWebProcessMemoryLimit(unsigned mib) {
  EngineSession& session = Session();
  if (session.context) return false;
  session.memory_limit_mib = mib;
  return true;
}

namespace {

// Classic scroll bars. The engine follows the toolkit's setting, and its
// overlay scroll bars fade out for seconds after every load of a page that
// scrolls, repainting all the while: with them off a page that sits still
// costs no processor time. The engine hands the setting on to its processes
// as it changes, and the toolkit takes some 20 ms to apply it, so it is set
// once the first view has started those processes, not before.
void UseClassicScrollBars() {
  static const bool set = [] {
    g_object_set(gtk_settings_get_default(), "gtk-overlay-scrolling", FALSE, nullptr);
    return true;
  }();
  static_cast<void>(set);
}

}  // namespace

namespace {

bool toolkit_gl_held_off = false;  // GDK_GL set by BeforeToolkitStarts

// Some GPU drivers show a blank page with the DMA-BUF renderer; honour the
// user's own choice when there is one.
void ChooseRenderingMode() { g_setenv("WEBKIT_DISABLE_DMABUF_RENDERER", "1", FALSE); }

}  // namespace

void WebKitControl::BeforeToolkitStarts() {
  ChooseRenderingMode();
  // The engine reads its setting so: set and other than "0" turns the
  // renderer off. With the renderer on, the engine draws through the
  // toolkit's OpenGL, which then stays as it is.
  const char* dmabuf_off = g_getenv("WEBKIT_DISABLE_DMABUF_RENDERER");
  if (dmabuf_off && std::strcmp(dmabuf_off, "0") != 0 && !g_getenv("GDK_GL")) {
    g_setenv("GDK_GL", "disable", TRUE);
    toolkit_gl_held_off = true;
  }
}

void WebKitControl::ToolkitStarted() {
  if (toolkit_gl_held_off) g_unsetenv("GDK_GL");
  toolkit_gl_held_off = false;
}

WebKitWebContext* WebKitControl::Context() {
  EngineSession& session = Session();
  if (!session.context) {
    const unsigned limit = session.memory_limit_mib;
    session.context.reset(NewEngineContext(limit ? limit : WebProcessMemoryLimitMiB(MachineMemoryBytes()),
                                           session.ephemeral));
    webkit_web_context_set_sandbox_enabled(session.context.get(), TRUE);
    webkit_web_context_set_cache_model(session.context.get(), WEBKIT_CACHE_MODEL_WEB_BROWSER);
    UseSpellCheckingSoon();
  }
  return session.context.get();
}

void WebKitControl::EndSession() {
  const bool ephemeral = Session().ephemeral;
  Session() = EngineSession{};
  Session().ephemeral = ephemeral;
  ContentBlocking::EndSession();
}

void WebKitControl::UsePrivateSession(bool private_session) { Session().ephemeral = private_session; }

void WebKitControl::ForgetPermissionAnswers() { Session().answers = SitePermissions{}; }

WebKitControl::WebKitControl(MessageBoxes* boxes) : boxes_(boxes) {
  ChooseRenderingMode();
  view_ = WEBKIT_WEB_VIEW(webkit_web_view_new_with_context(Context()));
  g_object_ref_sink(view_);
  widget_ = Glib::wrap(GTK_WIDGET(view_));
  widget_->set_hexpand(true);
  widget_->set_vexpand(true);
  widget_->show();

  g_signal_connect(view_, "notify::is-loading", G_CALLBACK(WebKitSignals::loading), this);
  g_signal_connect(view_, "notify::estimated-load-progress", G_CALLBACK(WebKitSignals::progress), this);
  g_signal_connect(view_, "notify::title", G_CALLBACK(WebKitSignals::title), this);
  g_signal_connect(view_, "notify::uri", G_CALLBACK(WebKitSignals::uri), this);
  g_signal_connect(view_, "notify::is-web-process-responsive", G_CALLBACK(WebKitSignals::responsive), this);
  g_signal_connect(view_, "load-changed", G_CALLBACK(WebKitSignals::load_changed), this);
  g_signal_connect(view_, "load-failed", G_CALLBACK(WebKitSignals::load_failed), this);
  g_signal_connect(view_, "mouse-target-changed", G_CALLBACK(WebKitSignals::mouse_target), this);
  g_signal_connect(view_, "web-process-terminated", G_CALLBACK(WebKitSignals::crashed), this);
  ConnectPolicy();
  ConnectPermissions();
  ConnectCertificates();
  // The engine starts its processes (network, sandbox, web process) on the
  // first request to a view, and the first one blocks this thread while it
  // loads the graphics driver and launches the sandbox. A trivial script on
  // the still blank view asks for them now, so they start while the window
  // around the view is built and shown; the first page is then asked for
  // without that wait. The script runs in no page and reports nothing.
  webkit_web_view_evaluate_javascript(view_, "void 0", -1, nullptr, nullptr, nullptr, nullptr, nullptr);
  StartupStage("engine-started");
  UseClassicScrollBars();
  if (StartupTraceOn()) {
    static bool painted = false;
    g_signal_connect(view_, "draw", G_CALLBACK(+[](GtkWidget*, cairo_t*, gpointer) -> gboolean {
      if (!painted) StartupStage("first-paint");
      painted = true;
      return FALSE;
    }), nullptr);
  }
  ConnectFind();
  ConnectContextMenu();
  EnableInspector();
  downloads_ = std::make_unique<WebKitDownloads>(*this, view_);
  TellEngineDataProblem(boxes_);
  logins_ = std::make_unique<WebKitLogins>(view_);
  form_passwords_ = std::make_unique<WebKitFormPasswords>(*this, view_);
  ContentBlocking::Shared().Apply(view_, blocking_);
  WatchTopFrameNavigations();
  start_filters_ = Glib::signal_idle().connect([this] {
    // With blocking off nothing is read until it is turned on (SetBlocking).
    if (blocking_) ContentBlocking::Shared().Start();
    return false;
  }, Glib::PRIORITY_LOW);
}

void WebKitControl::AnswerPasswordOffer(PasswordAnswer answer) { form_passwords_->Answer(answer); }

WebKitControl::~WebKitControl() {
  CancelCertificateProbe();
  retry_.disconnect();
  downloads_.reset();  // cancels what is still running
  logins_.reset();     // and the logins still asked for
  form_passwords_.reset();
  crash_page_.disconnect();
  start_grace_.disconnect();
  open_later_.disconnect();
  failure_page_.disconnect();
  stop_grace_.disconnect();
  DenyWaitingPermissions();
  g_signal_handlers_disconnect_by_data(view_, this);
  g_signal_handlers_disconnect_by_data(webkit_web_view_get_user_content_manager(view_), this);
  start_filters_.disconnect();
  ContentBlocking::Shared().Detach(view_);
  if (GtkWidget* parent = gtk_widget_get_parent(GTK_WIDGET(view_)))
    gtk_container_remove(GTK_CONTAINER(parent), GTK_WIDGET(view_));
  g_object_unref(view_);
}

void WebKitControl::Navigate(const std::string& address) {
  const std::string uri = AddressFromText(address);
  if (uri.empty()) {
    ShowInvalidAddress(address);
    return;
  }
  if (IsMailAddress(uri)) {
    OpenMail(uri);
    return;
  }
  if (IsScriptAddress(uri)) return;
  LoadUri(uri);
}

void WebKitControl::LoadRequested(std::function<void()> again) {
  load_started_ = false;
  stop_pending_ = false;
  own_page_pending_ = false;
  stop_grace_.disconnect();  // this load's own wait takes over from a Stop's
  start_grace_.disconnect();
  start_grace_ = Glib::signal_timeout().connect(
      [this, again = std::move(again)] {
        // Not started, and the page before still loading or not answering:
        // its process holds the request. (A load within the page never
        // starts and is not held: the page is idle then.)
        if (load_started_ || load_after_end_ ||
            (!webkit_web_view_is_loading(view_) && webkit_web_view_get_is_web_process_responsive(view_)))
          return false;
        load_after_end_ = again;
        webkit_web_view_terminate_web_process(view_);
        return false;
      },
      kStopGraceMs);
}

void WebKitControl::LoadUri(const std::string& uri) {
  LoadRequested([this, uri] { LoadUri(uri); });
  ChooseFilters(uri);
  webkit_web_view_load_uri(view_, uri.c_str());
}

bool WebKitControl::GoBack() {
  if (!webkit_web_view_can_go_back(view_)) return false;
  LoadRequested([this] { GoBack(); });
  WebKitBackForwardList* history = webkit_web_view_get_back_forward_list(view_);
  if (WebKitBackForwardListItem* item = webkit_back_forward_list_get_back_item(history))
    ChooseFilters(Str(webkit_back_forward_list_item_get_uri(item)));
  webkit_web_view_go_back(view_);
  return true;
}

bool WebKitControl::GoForward() {
  if (!webkit_web_view_can_go_forward(view_)) return false;
  LoadRequested([this] { GoForward(); });
  WebKitBackForwardList* history = webkit_web_view_get_back_forward_list(view_);
  if (WebKitBackForwardListItem* item = webkit_back_forward_list_get_forward_item(history))
    ChooseFilters(Str(webkit_back_forward_list_item_get_uri(item)));
  webkit_web_view_go_forward(view_);
  return true;
}

void WebKitControl::Refresh() {
  LoadRequested([this] { Refresh(); });
  webkit_web_view_reload(view_);
}

void WebKitControl::Stop() {
  if (!webkit_web_view_is_loading(view_)) return;
  if (!load_started_) stop_pending_ = true;
  else webkit_web_view_stop_loading(view_);
  // A web process too busy to take the Stop is ended (OnCrashed follows).
  stop_grace_.disconnect();
  stop_grace_ = Glib::signal_timeout().connect(
      [this] {
        if (!webkit_web_view_is_loading(view_)) return false;
        ended_busy_ = true;
        webkit_web_view_terminate_web_process(view_);
        return false;
      },
      kStopGraceMs);
}

std::string WebKitControl::LocationURL() const { return Str(webkit_web_view_get_uri(view_)); }
std::string WebKitControl::LocationName() const { return Str(webkit_web_view_get_title(view_)); }
void WebKitControl::SetZoom(double level) { webkit_web_view_set_zoom_level(view_, level); }
double WebKitControl::Zoom() const { return webkit_web_view_get_zoom_level(view_); }
bool WebKitControl::Busy() const { return webkit_web_view_is_loading(view_); }

void WebKitControl::SaveFileDownload(int id, const std::string& path) { downloads_->Save(id, path); }
void WebKitControl::CancelFileDownload(int id) { downloads_->Cancel(id); }

void WebKitControl::OnLoading(WebKitControl* self) {
  if (webkit_web_view_is_loading(self->view_)) {
    self->DownloadBegin.emit();
    return;
  }
  self->stop_grace_.disconnect();
  // The load ended without starting a page: the address change was a
  // navigation within the page (Back or Forward to it, or a change the page
  // made while it was still loading).
  if (self->within_page_pending_) self->RaiseWithinPage();
  self->DownloadComplete.emit();
}

void WebKitControl::OnUri(WebKitControl* self) {
  // A page being started or committed owns its address changes (the start
  // itself, redirects, a stop that restores the last address). The engine
  // tells the address of a page started only after it said so: the filters
  // follow it here, before the page's own parts are asked for.
  if (self->provisional_) self->ChooseFilters(self->LocationURL());
  if (self->provisional_ || self->commit_pending_) return;
  if (webkit_web_view_is_loading(self->view_)) self->within_page_pending_ = true;
  else self->RaiseWithinPage();
}

void WebKitControl::RaiseWithinPage() {
  within_page_pending_ = false;
  const std::string url = LocationURL();
  if (url.empty() || url == reported_url_) return;
  reported_url_ = url;
  last_navigation_ = Navigation::WithinPage;
  NavigateComplete2.emit(url);
}

void WebKitControl::OnResponsive(WebKitControl* self) {
  // A page that stopped answering cannot answer the title question either.
  if (!webkit_web_view_get_is_web_process_responsive(self->view_)) self->RaiseNavigateComplete();
}

void WebKitControl::OnProgress(WebKitControl* self) {
  const double p = webkit_web_view_get_estimated_load_progress(self->view_);
  self->ProgressChange.emit(static_cast<int32_t>(std::lround(p * 100.0)), 100);
}

void WebKitControl::OnTitle(WebKitControl* self) {
  if (self->commit_pending_ && !self->LocationName().empty()) self->RaiseNavigateComplete();
}

void WebKitControl::OnLoadChanged(WebKitControl* self, int event) {
  switch (event) {
    case WEBKIT_LOAD_STARTED:
      self->top_frame_target_.clear();
      self->load_started_ = true;
      self->start_grace_.disconnect();
      self->CancelCertificateProbe();  // the user went on elsewhere
      self->retry_.disconnect();
      if (self->stop_pending_) {
        self->stop_pending_ = false;
        webkit_web_view_stop_loading(self->view_);
      }
      if (self->commit_pending_) {
        // A new load overtook the last, whose title never came; the address
        // is already the new load's.
        self->last_navigation_ = Navigation::Overtaken;
        self->RaiseNavigateComplete();
      }
      ++self->title_question_;
      self->provisional_ = true;
      self->within_page_pending_ = false;  // the address change was this load's
      break;
    case WEBKIT_LOAD_COMMITTED:
      StartupStage("committed");
      self->last_navigation_ = self->own_page_pending_ ? Navigation::OwnPage : Navigation::Page;
      self->own_page_pending_ = false;
      ++self->title_question_;
      self->provisional_ = false;
      self->commit_pending_ = true;
      // A link under the pointer on the old page is not on this one.
      if (!self->status_.empty()) self->OnMouseTarget(self, nullptr);
      break;
    case WEBKIT_LOAD_FINISHED:
      StartupStage("finished");
      ContentBlocking::Shared().AllowHiding();
      self->provisional_ = false;
      if (self->commit_pending_) {
        if (!self->LocationName().empty()) self->RaiseNavigateComplete();
        else self->AskForTitle();
      }
      break;
    default:
      break;
  }
}

void WebKitControl::RaiseNavigateComplete() {
  if (!commit_pending_) return;
  commit_pending_ = false;
  // A load asked for since the commit has already put its address in place.
  if (!load_started_) last_navigation_ = Navigation::Overtaken;
  within_page_pending_ = false;
  reported_url_ = LocationURL();
  NavigateComplete2.emit(reported_url_);
}

namespace {
struct TitleQuestion {
  std::weak_ptr<bool> alive;
  WebKitControl* control;
  unsigned number;
};
}  // namespace

void WebKitControl::AskForTitle() {
  // In a world of its own, so that the page's scripts cannot change the answer.
  auto* question = new TitleQuestion{alive_, this, title_question_};
  webkit_web_view_evaluate_javascript(view_, "document.title", -1, "tarnwick-title", nullptr, nullptr,
                                      &WebKitControl::OnTitleAnswer, question);
}

void WebKitControl::OnTitleAnswer(GObject* view, GAsyncResult* result, void* data) {
  std::unique_ptr<TitleQuestion> question(static_cast<TitleQuestion*>(data));
  GError* failure = nullptr;
  JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, &failure);
  const GErrorPtr error(failure);
  std::string title;
  if (value && jsc_value_is_string(value)) {
    GCharPtr text(jsc_value_to_string(value));
    if (text) title = text.get();
  }
  if (value) g_object_unref(value);
  if (question->alive.expired()) return;
  WebKitControl* self = question->control;
  if (question->number != self->title_question_ || !self->commit_pending_) return;
  // The page has a title the engine has not reported yet: its notify::title
  // completes the navigation.
  if (!title.empty() && self->LocationName().empty()) return;
  self->RaiseNavigateComplete();
}

void WebKitControl::OnMouseTarget(WebKitControl* self, const char* link) {
  const std::string text = Str(link);
  if (text == self->status_) return;
  self->status_ = text;
  self->StatusTextChange.emit(text);
}

}  // namespace tarnwick
