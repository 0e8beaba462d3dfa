#include "platform/engine/webkit_control.h"

#include "platform/engine/address.h"
#include "platform/engine/certificate_problem.h"
#include "platform/engine/engine_data.h"
#include "platform/engine/engine_limits.h"
#include "platform/files/glib_ptr.h"
#include "platform/files/startup_trace.h"
#include "platform/engine/webkit_downloads.h"

#include <glibmm/main.h>
#include <gtkmm/widget.h>
#include <gtkmm/window.h>
#include <webkit2/webkit2.h>

#include <cmath>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

namespace tarnwick {
namespace {

std::string Str(const char* s) { return s ? s : ""; }

std::string Escape(const std::string& text) {
  GCharPtr escaped(g_markup_escape_text(text.c_str(), -1));
  return escaped ? std::string(escaped.get()) : std::string();
}

// What a permission request asks for; none for requests never put to the
// user (pointer lock, clipboard, device lists, media keys, ...).
std::optional<PermissionKind> KindOf(WebKitPermissionRequest* request) {
  if (WEBKIT_IS_GEOLOCATION_PERMISSION_REQUEST(request)) return PermissionKind::Location;
  if (WEBKIT_IS_NOTIFICATION_PERMISSION_REQUEST(request)) return PermissionKind::Notifications;
  if (WEBKIT_IS_USER_MEDIA_PERMISSION_REQUEST(request)) {
    auto* media = WEBKIT_USER_MEDIA_PERMISSION_REQUEST(request);
    if (webkit_user_media_permission_is_for_display_device(media)) return std::nullopt;
    const bool audio = webkit_user_media_permission_is_for_audio_device(media);
    const bool video = webkit_user_media_permission_is_for_video_device(media);
    if (audio && video) return PermissionKind::CameraAndMicrophone;
    if (video) return PermissionKind::Camera;
    if (audio) return PermissionKind::Microphone;
  }
  return std::nullopt;
}

// What every control of this run shares: the engine context, the answers
// to sites' requests and the certificates the user chose to trust, with
// their hosts. WebKitControl::EndSession drops it all.
struct EngineSession {
  GObjectPtr<WebKitWebContext> context;
  unsigned memory_limit_mib = 0;  // 0: in proportion to the machine's memory
  SitePermissions answers;
  std::vector<std::pair<std::string, GObjectPtr<GTlsCertificate>>> trusted;
};

EngineSession& Session() {
  static EngineSession session;
  return session;
}

SitePermissions& Answers() { return Session().answers; }

std::vector<std::pair<std::string, GObjectPtr<GTlsCertificate>>>& TrustedCertificates() { return Session().trusted; }

bool IsTrusted(const std::string& host, GTlsCertificate* certificate) {
  for (const auto& [trusted_host, trusted] : TrustedCertificates())
    if (trusted_host == host && g_tls_certificate_is_same(trusted.get(), certificate)) return true;
  return false;
}

void Decide(WebKitPermissionRequest* request, bool allowed) {
  if (allowed) webkit_permission_request_allow(request);
  else webkit_permission_request_deny(request);
}

// The address of the error page's button that goes on to a site despite its
// certificate; a random token after it names the one failure it answers.
constexpr std::string_view kContinueScheme = "tarnwick-continue:";

bool IsSecureAddress(const std::string& address) {
  GCharPtr scheme(g_uri_parse_scheme(address.c_str()));
  return scheme && g_ascii_strcasecmp(scheme.get(), "https") == 0;
}

bool IsMailRequest(WebKitPolicyDecision* decision, std::string& uri) {
  WebKitNavigationAction* action =
      webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  uri = Str(webkit_uri_request_get_uri(webkit_navigation_action_get_request(action)));
  return IsMailAddress(uri);
}

}  // namespace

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
  static gboolean tls_failed(WebKitWebView*, const gchar* uri, GTlsCertificate* certificate,
                             GTlsCertificateFlags errors, gpointer self) {
    WebKitControl::OnCertificateFailed(static_cast<WebKitControl*>(self), uri, certificate, errors);
    return TRUE;
  }
  static gboolean permission(WebKitWebView*, WebKitPermissionRequest* request, gpointer self) {
    WebKitControl::OnPermissionRequest(static_cast<WebKitControl*>(self), request);
    return TRUE;
  }
  static gboolean decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                                WebKitPolicyDecisionType type, gpointer self) {
    if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) {
      // A page the engine cannot show is a file to save. (The engine itself
      // turns attachments into downloads; every download asks the user.)
      auto* response = WEBKIT_RESPONSE_POLICY_DECISION(decision);
      if (webkit_response_policy_decision_is_main_frame_main_resource(response) &&
          !webkit_response_policy_decision_is_mime_type_supported(response)) {
        webkit_policy_decision_download(decision);
        return TRUE;
      }
      return FALSE;
    }
    std::string uri;
    if (IsMailRequest(decision, uri)) {
      webkit_policy_decision_ignore(decision);
      static_cast<WebKitControl*>(self)->OpenMail(uri);
      return TRUE;
    }
    if (uri.rfind(kContinueScheme, 0) == 0) {
      webkit_policy_decision_ignore(decision);
      static_cast<WebKitControl*>(self)->ContinueDespiteCertificate(uri);
      return TRUE;
    }
    if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
      // One window, one page: a link meant for a new window opens here. Only
      // a web address does: a script or local address asked for by a page
      // (or a frame of another site) must not become the page shown.
      webkit_policy_decision_ignore(decision);
      if (IsWebAddress(uri)) static_cast<WebKitControl*>(self)->LoadUri(uri);
      return TRUE;
    }
    return FALSE;
  }
  // A page's window.open(): the engine asks for a new view. None is made;
  // after a user's click a web address opens in this view, as a link meant
  // for a new window does. A pop-up the user did not ask for stays blocked.
  static GtkWidget* create(WebKitWebView*, WebKitNavigationAction* action, gpointer self) {
    if (!webkit_navigation_action_is_user_gesture(action)) return nullptr;
    const std::string uri = Str(webkit_uri_request_get_uri(webkit_navigation_action_get_request(action)));
    auto* control = static_cast<WebKitControl*>(self);
    if (IsMailAddress(uri)) control->OpenMail(uri);
    else if (IsWebAddress(uri)) control->OpenLater(uri);
    return nullptr;
  }
  static gboolean context_menu(WebKitWebView*, WebKitContextMenu* menu, GdkEvent*, WebKitHitTestResult* hit,
                               gpointer self) {
    WebKitControl::OfferOnlyWorkingItems(static_cast<WebKitControl*>(self), menu, hit);
    return FALSE;
  }
  static void open_here(GSimpleAction* action, GVariant*, gpointer self) {
    const char* uri = static_cast<const char*>(g_object_get_data(G_OBJECT(action), "uri"));
    static_cast<WebKitControl*>(self)->OpenChosenLink(Str(uri));
  }
  static void print_done(WebKitPrintOperation* operation, gpointer) { g_object_unref(operation); }
  static void print_failed(WebKitPrintOperation*, GError* error, gpointer self) {
    static_cast<WebKitControl*>(self)->PrintFailed(error && error->message ? error->message : "Unknown error");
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
    session.context.reset(NewEngineContext(limit ? limit : WebProcessMemoryLimitMiB(MachineMemoryBytes())));
    webkit_web_context_set_sandbox_enabled(session.context.get(), TRUE);
    webkit_web_context_set_cache_model(session.context.get(), WEBKIT_CACHE_MODEL_WEB_BROWSER);
  }
  return session.context.get();
}

void WebKitControl::EndSession() { Session() = EngineSession{}; }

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
  g_signal_connect(view_, "decide-policy", G_CALLBACK(WebKitSignals::decide_policy), this);
  g_signal_connect(view_, "create", G_CALLBACK(WebKitSignals::create), this);
  g_signal_connect(view_, "permission-request", G_CALLBACK(WebKitSignals::permission), this);
  g_signal_connect(view_, "load-failed-with-tls-errors", G_CALLBACK(WebKitSignals::tls_failed), this);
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
  g_signal_connect(view_, "context-menu", G_CALLBACK(WebKitSignals::context_menu), this);
  downloads_ = std::make_unique<WebKitDownloads>(*this, view_);
  TellEngineDataProblem(boxes_);
}

WebKitControl::~WebKitControl() {
  CancelCertificateProbe();
  retry_.disconnect();
  downloads_.reset();  // cancels what is still running
  crash_page_.disconnect();
  open_later_.disconnect();
  stop_grace_.disconnect();
  ask_permissions_.disconnect();
  for (PendingPermission& waiting : permissions_waiting_) webkit_permission_request_deny(waiting.request.get());
  g_signal_handlers_disconnect_by_data(view_, this);
  g_signal_handlers_disconnect_by_data(webkit_web_view_get_find_controller(view_), this);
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

void WebKitControl::OpenLater(const std::string& uri) {
  open_later_.disconnect();
  open_later_ = Glib::signal_idle().connect([this, uri] {
    LoadUri(uri);
    return false;
  });
}

void WebKitControl::LoadUri(const std::string& uri) {
  LoadRequested();
  webkit_web_view_load_uri(view_, uri.c_str());
}

bool WebKitControl::GoBack() {
  if (!webkit_web_view_can_go_back(view_)) return false;
  LoadRequested();
  webkit_web_view_go_back(view_);
  return true;
}

bool WebKitControl::GoForward() {
  if (!webkit_web_view_can_go_forward(view_)) return false;
  LoadRequested();
  webkit_web_view_go_forward(view_);
  return true;
}

void WebKitControl::Refresh() {
  LoadRequested();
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

void WebKitControl::Print() {
  WebKitPrintOperation* operation = webkit_print_operation_new(view_);
  GtkWidget* top = gtk_widget_get_toplevel(GTK_WIDGET(view_));
  GtkWindow* parent = GTK_IS_WINDOW(top) ? GTK_WINDOW(top) : nullptr;
  g_signal_connect(operation, "failed", G_CALLBACK(WebKitSignals::print_failed), this);
  // "finished" follows printing and also a failure; a cancelled dialog prints nothing.
  if (webkit_print_operation_run_dialog(operation, parent) == WEBKIT_PRINT_OPERATION_RESPONSE_CANCEL) {
    g_signal_handlers_disconnect_by_data(operation, this);
    g_object_unref(operation);
    return;
  }
  g_signal_connect(operation, "finished", G_CALLBACK(WebKitSignals::print_done), nullptr);
}

void WebKitControl::PrintFailed(const std::string& reason) {
  if (!boxes_) return;
  MessageBoxes* boxes = boxes_;
  Glib::signal_idle().connect_once([boxes, reason] {
    boxes->Show("The page could not be printed.\n\n" + reason, MsgIcon::Warning, MsgButtons::OK);
  });
}

void WebKitControl::OfferOnlyWorkingItems(WebKitControl* self, WebKitContextMenu* menu, WebKitHitTestResult* hit) {
  // One window, one page: the engine's items that would open a new window
  // (and do nothing without one) open their address here instead; a frame's
  // address is not known, so that item goes.
  struct Here { WebKitContextMenuAction action; const char* label; const char* (*uri)(WebKitHitTestResult*); };
  static const Here kHere[] = {
      {WEBKIT_CONTEXT_MENU_ACTION_OPEN_LINK_IN_NEW_WINDOW, "Open Link in New Window", webkit_hit_test_result_get_link_uri},
      {WEBKIT_CONTEXT_MENU_ACTION_OPEN_IMAGE_IN_NEW_WINDOW, "Open Image in New Window", webkit_hit_test_result_get_image_uri},
      {WEBKIT_CONTEXT_MENU_ACTION_OPEN_VIDEO_IN_NEW_WINDOW, "Open Video in New Window", webkit_hit_test_result_get_media_uri},
      {WEBKIT_CONTEXT_MENU_ACTION_OPEN_AUDIO_IN_NEW_WINDOW, "Open Audio in New Window", webkit_hit_test_result_get_media_uri},
  };
  GList* items = g_list_copy(webkit_context_menu_get_items(menu));
  int position = 0;
  for (GList* l = items; l; l = l->next, ++position) {
    auto* item = WEBKIT_CONTEXT_MENU_ITEM(l->data);
    const WebKitContextMenuAction action = webkit_context_menu_item_get_stock_action(item);
    if (action == WEBKIT_CONTEXT_MENU_ACTION_OPEN_FRAME_IN_NEW_WINDOW) {
      webkit_context_menu_remove(menu, item);
      --position;
      continue;
    }
    if (action == WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_IMAGE_TO_DISK) {
      // Named as its neighbour "Download Linked File" is: it saves through
      // the same save dialog.
      webkit_context_menu_remove(menu, item);
      webkit_context_menu_insert(menu, webkit_context_menu_item_new_from_stock_action_with_label(action, "Download Image"),
                                 position);
      continue;
    }
    for (const Here& here : kHere) {
      if (here.action != action) continue;
      GSimpleAction* open = g_simple_action_new("open-here", nullptr);
      g_object_set_data_full(G_OBJECT(open), "uri", g_strdup(Str(here.uri(hit)).c_str()), g_free);
      g_signal_connect(open, "activate", G_CALLBACK(WebKitSignals::open_here), self);
      webkit_context_menu_remove(menu, item);
      webkit_context_menu_insert(menu, webkit_context_menu_item_new_from_gaction(G_ACTION(open), here.label, nullptr),
                                 position);
      g_object_unref(open);
    }
  }
  g_list_free(items);
}

void WebKitControl::OpenChosenLink(const std::string& uri) {
  if (IsMailAddress(uri)) {
    OpenMail(uri);
    return;
  }
  // A local file opens only from a local page, as a click on it would.
  const bool local = g_str_has_prefix(uri.c_str(), "file:") && g_str_has_prefix(LocationURL().c_str(), "file:");
  if (IsWebAddress(uri) || local) LoadUri(uri);
}

bool WebKitControl::LaunchMail(const std::string& address, std::string* reason) {
  GError* failure = nullptr;
  const bool launched = g_app_info_launch_default_for_uri(address.c_str(), nullptr, &failure);
  const GErrorPtr error(failure);
  if (launched) return true;
  if (reason) *reason = error && error->message ? error->message : "no mail program";
  return false;
}

void WebKitControl::OpenMail(const std::string& address) {
  std::string reason;
  if (LaunchMail(address, &reason) || !boxes_) return;
  MessageBoxes* boxes = boxes_;
  Glib::signal_idle().connect_once([boxes, address, reason] {
    boxes->Show("No mail program could be started for " + address + ".\n\n" + reason +
                    "\n\nSet up a default mail program for your desktop, then try again.",
                MsgIcon::Warning, MsgButtons::OK);
  });
}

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
  // itself, redirects, a stop that restores the last address).
  if (self->provisional_ || self->commit_pending_) return;
  if (webkit_web_view_is_loading(self->view_)) self->within_page_pending_ = true;
  else self->RaiseWithinPage();
}

void WebKitControl::RaiseWithinPage() {
  within_page_pending_ = false;
  const std::string url = LocationURL();
  if (url.empty() || url == reported_url_) return;
  reported_url_ = url;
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
      self->load_started_ = true;
      self->CancelCertificateProbe();  // the user went on elsewhere
      self->retry_.disconnect();
      if (self->stop_pending_) {
        self->stop_pending_ = false;
        webkit_web_view_stop_loading(self->view_);
      }
      if (self->commit_pending_) self->RaiseNavigateComplete();  // a new load overtook the last
      ++self->title_question_;
      self->provisional_ = true;
      self->within_page_pending_ = false;  // the address change was this load's
      break;
    case WEBKIT_LOAD_COMMITTED:
      StartupStage("committed");
      ++self->title_question_;
      self->provisional_ = false;
      self->commit_pending_ = true;
      // A link under the pointer on the old page is not on this one.
      if (!self->status_.empty()) self->OnMouseTarget(self, nullptr);
      break;
    case WEBKIT_LOAD_FINISHED:
      StartupStage("finished");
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

bool WebKitControl::OnLoadFailed(WebKitControl* self, const char* uri, const GError* error) {
  if (g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED) ||
      g_error_matches(error, WEBKIT_POLICY_ERROR, WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE))
    return TRUE;  // stopped by the user, or handed elsewhere: nothing to show
  const std::string address = Str(uri);
  // A failing certificate is at times reported as a cancelled connection
  // when the engine had a second connection to the host on the way. Look at
  // the certificate ourselves before saying the page failed.
  if (g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED) && IsSecureAddress(address)) {
    self->ProbeCertificate(address, error->message ? error->message : "");
    return TRUE;
  }
  self->ShowFailurePage(address, error && error->message ? error->message : "");
  return TRUE;
}

void WebKitControl::ShowFailurePage(const std::string& address, const std::string& reason) {
  ShowOwnPage("Page not available",
              "<h1>This page could not be opened</h1>"
              "<p class=\"address\">" + Escape(address) + "</p>"
              "<p>" + Escape(reason.empty() ? "Unknown error" : reason) + "</p>",
              address);
}

// One look at a host's certificate: a TLS connection of our own, whose
// accept-certificate handler notes what it was shown and refuses it.
struct CertificateProbe {
  WebKitControl* control;
  std::string address;
  std::string reason;  // the engine's, shown when the certificate is fine
  GObjectPtr<GCancellable> cancellable;
  GObjectPtr<GTlsCertificate> certificate;
  GTlsCertificateFlags errors = static_cast<GTlsCertificateFlags>(0);
};

void WebKitControl::ProbeCertificate(const std::string& address, const std::string& reason) {
  CancelCertificateProbe();
  GUriPtr uri(g_uri_parse(address.c_str(), G_URI_FLAGS_NONE, nullptr));
  const char* host = uri ? g_uri_get_host(uri.get()) : nullptr;
  if (!host || !*host) {
    ShowFailurePage(address, reason);
    return;
  }
  auto* probe = new CertificateProbe{this, address, reason, GObjectPtr<GCancellable>(g_cancellable_new()), {}};
  certificate_probe_ = probe->cancellable.get();
  GObjectPtr<GSocketClient> client(g_socket_client_new());
  g_socket_client_set_tls(client.get(), TRUE);
  g_socket_client_set_timeout(client.get(), 15);
  g_signal_connect(client.get(), "event", G_CALLBACK(+[](GSocketClient*, GSocketClientEvent event, GSocketConnectable*,
                                                         GIOStream* connection, gpointer data) {
    if (event != G_SOCKET_CLIENT_TLS_HANDSHAKING) return;
    g_signal_connect(connection, "accept-certificate",
                     G_CALLBACK(+[](GTlsConnection*, GTlsCertificate* certificate, GTlsCertificateFlags errors,
                                    gpointer data) -> gboolean {
                       auto* probe = static_cast<CertificateProbe*>(data);
                       probe->certificate.reset(G_TLS_CERTIFICATE(g_object_ref(certificate)));
                       probe->errors = errors;
                       return FALSE;
                     }),
                     data);
  }), probe);
  GObjectPtr<GSocketConnectable> target(g_network_address_new(host, g_uri_get_port(uri.get()) > 0
                                                                       ? g_uri_get_port(uri.get()) : 443));
  g_socket_client_connect_async(client.get(), target.get(), probe->cancellable.get(),
                                +[](GObject* source, GAsyncResult* result, gpointer data) {
    std::unique_ptr<CertificateProbe> probe(static_cast<CertificateProbe*>(data));
    GError* error = nullptr;
    GObjectPtr<GSocketConnection> connection(
        g_socket_client_connect_finish(G_SOCKET_CLIENT(source), result, &error));
    GErrorPtr failure(error);
    if (g_cancellable_is_cancelled(probe->cancellable.get())) return;  // the control moved on or went
    WebKitControl* self = probe->control;
    self->certificate_probe_ = nullptr;
    if (probe->certificate && probe->errors)
      OnCertificateFailed(self, probe->address.c_str(), probe->certificate.get(), probe->errors);
    else
      self->ShowFailurePage(probe->address, probe->reason);
  }, probe);
}

void WebKitControl::CancelCertificateProbe() {
  if (certificate_probe_) g_cancellable_cancel(certificate_probe_);
  certificate_probe_ = nullptr;
}

void WebKitControl::OnMouseTarget(WebKitControl* self, const char* link) {
  const std::string text = Str(link);
  if (text == self->status_) return;
  self->status_ = text;
  self->StatusTextChange.emit(text);
}

void WebKitControl::OnCrashed(WebKitControl* self, int reason) {
  self->stop_grace_.disconnect();
  self->commit_pending_ = false;
  self->provisional_ = false;
  self->within_page_pending_ = false;
  const std::string address = self->LocationURL();
  const char* what = reason == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT ? "This page used too much memory"
                     : self->ended_busy_                                ? "This page was still busy after Stop"
                                                                       : "This page stopped working";
  self->ended_busy_ = false;
  // Ask the engine for a new process on the next turn of the loop, not from
  // inside its own crash report.
  self->crash_page_.disconnect();
  self->crash_page_ = Glib::signal_idle().connect([self, address, what] {
    self->ShowOwnPage("Page stopped",
                      std::string("<h1>") + what + "</h1>"
                      "<p class=\"address\">" + Escape(address) + "</p>"
                      "<p><a href=\"" + Escape(address) + "\">Load the page again</a></p>",
                      address);
    return false;
  });
}

void WebKitControl::ShowInvalidAddress(const std::string& text) {
  LoadRequested();
  ShowOwnPage("Address not valid",
              "<h1>This address is not valid</h1>"
              "<p class=\"address\">" + Escape(text) + "</p>"
              "<p>Check the address for typing errors, then try again.</p>",
              "about:blank");
}

void WebKitControl::OnPermissionRequest(WebKitControl* self, WebKitPermissionRequest* request) {
  const std::optional<PermissionKind> kind = KindOf(request);
  if (!kind || !self->boxes_) {
    webkit_permission_request_deny(request);
    return;
  }
  const std::string site = SiteOf(self->LocationURL());
  if (const std::optional<bool> answer = Answers().Find(site, *kind)) {
    Decide(request, *answer);
    return;
  }
  // Asked on the next turn of the loop, outside the engine's signal.
  g_object_ref(request);
  self->permissions_waiting_.push_back({GObjectPtr<WebKitPermissionRequest>(request), site, *kind});
  if (!self->ask_permissions_.connected())
    self->ask_permissions_ = Glib::signal_idle().connect([self] {
      self->AskPermissions();
      return false;
    });
}

void WebKitControl::AskPermissions() {
  const std::weak_ptr<bool> alive = alive_;
  MessageBoxes* boxes = boxes_;
  while (!permissions_waiting_.empty()) {
    PendingPermission next = std::move(permissions_waiting_.front());
    permissions_waiting_.pop_front();
    // A question answered a moment ago may have answered this one too.
    std::optional<bool> answer = Answers().Find(next.site, next.kind);
    if (!answer) {
      answer = boxes->Show(PermissionQuestion(next.site, next.kind), MsgIcon::Information,
                           MsgButtons::YesNoDefaultNo) == MsgAnswer::Yes;
      Answers().Remember(next.site, next.kind, *answer);
    }
    Decide(next.request.get(), *answer);
    if (alive.expired()) return;  // the control went while the box was up
  }
}

void WebKitControl::OnCertificateFailed(WebKitControl* self, const char* uri, GTlsCertificate* certificate,
                                        unsigned errors) {
  const std::string address = Str(uri);
  GUriPtr parsed(g_uri_parse(address.c_str(), G_URI_FLAGS_NONE, nullptr));
  const std::string host = parsed ? Str(g_uri_get_host(parsed.get())) : std::string();
  // Just trusted, yet refused: the engine's network side has not heard of
  // it yet. Ask again in a moment, a few times.
  if (IsTrusted(host, certificate) && self->trust_retries_ < kTrustRetries) {
    ++self->trust_retries_;
    self->retry_.disconnect();
    self->retry_ = Glib::signal_timeout().connect([self, address] {
      self->LoadUri(address);
      return false;
    }, kTrustRetryMs);
    return;
  }
  self->trust_retries_ = 0;
  GCharPtr token(g_uuid_string_random());
  g_object_ref(certificate);
  self->certificate_exception_ = {GObjectPtr<GTlsCertificate>(certificate), host, address,
                                  std::string(kContinueScheme) + token.get()};
  std::string problems;
  for (const std::string& problem : CertificateProblems(static_cast<GTlsCertificateFlags>(errors), host))
    problems += "<li>" + Escape(problem) + "</li>";
  self->ShowOwnPage("Certificate not trusted",
                    "<h1>The certificate of " + Escape(host) + " is not trusted</h1>"
                    "<p class=\"address\">" + Escape(address) + "</p>"
                    "<p>The site sent a certificate that fails:</p><ul>" + problems + "</ul>"
                    "<p>Someone may be posing as " + Escape(host) + " to read or change what you send "
                    "and receive. Go on only if you know why its certificate fails.</p>"
                    "<p><a class=\"button\" href=\"" + Escape(self->certificate_exception_.continue_address) +
                        "\">Continue to " + Escape(host) + " anyway</a></p>"
                    "<p>Tarnwick then trusts this certificate for " + Escape(host) +
                        " until it is closed.</p>",
                    address);
}

void WebKitControl::ContinueDespiteCertificate(const std::string& continue_address) {
  // Only the button of the error page shown, for the failure it names.
  if (!certificate_exception_.certificate || continue_address != certificate_exception_.continue_address) return;
  CertificateException exception = std::move(certificate_exception_);
  certificate_exception_ = {};
  webkit_web_context_allow_tls_certificate_for_host(Context(), exception.certificate.get(), exception.host.c_str());
  TrustedCertificates().emplace_back(exception.host, std::move(exception.certificate));
  trust_retries_ = 0;
  LoadUri(exception.address);
}

void WebKitControl::ShowOwnPage(const std::string& title, const std::string& body_html, const std::string& uri) {
  const std::string html =
      "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>" + Escape(title) +
      "</title><style>body{font-family:sans-serif;margin:3em;color:#333}"
      "h1{font-size:1.4em}.address{font-family:monospace;word-break:break-all}"
      ".button{display:inline-block;padding:.4em 1em;border:1px solid #888;border-radius:4px;"
      "background:#eee;color:#333;text-decoration:none}</style></head><body>" +
      body_html + "</body></html>";
  webkit_web_view_load_alternate_html(view_, html.c_str(), uri.empty() ? "about:blank" : uri.c_str(), nullptr);
}

}  // namespace tarnwick
