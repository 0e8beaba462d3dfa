#include "platform/engine/content_blocking.h"

#include "platform/engine/address.h"
#include "platform/engine/webkit_control.h"
#include "platform/files/app_folder.h"
#include "platform/files/startup_trace.h"

#include <glibmm/main.h>
#include <webkit2/webkit2.h>

#include <memory>

namespace tarnwick {

namespace {

// The lists the build converts (src/blocking/CMakeLists.txt).
constexpr const char* kLists[] = {"easylist", "easyprivacy"};

void Note(GLogLevelFlags level, const std::string& text) {
  g_log_structured("Tarnwick", level, "MESSAGE", "%s", text.c_str());
}

std::unique_ptr<ContentBlocking>& Instance() {
  static std::unique_ptr<ContentBlocking> instance;
  return instance;
}

}  // namespace

struct ContentBlocking::List {
  std::string name;
  std::string wanted_stamp;         // the stamp of the rules laid out
  std::vector<std::string> files;   // the rule files with rules
  int pending = 0;
  bool compiled = false;
  bool failed = false;
};

// What an asynchronous step needs once it completes: the instance may be
// gone by then (the session ended), which `alive` tells.
struct ContentBlocking::Step {
  ContentBlocking* self;
  List* list;
  std::shared_ptr<bool> alive;
  std::string id;
  std::string stored;  // the stored stamp, once read
  bool prebuilt = false;  // loaded from the build's compiled filters
};

namespace {

std::string Contents(GObject* file, GAsyncResult* result) {
  gchar* bytes = nullptr;
  gsize size = 0;
  if (!g_file_load_contents_finish(G_FILE(file), result, &bytes, &size, nullptr, nullptr)) return {};
  std::string text(bytes, size);
  g_free(bytes);
  return text;
}
}  // namespace

ContentBlocking& ContentBlocking::Shared() {
  auto& instance = Instance();
  if (!instance)
    instance = std::make_unique<ContentBlocking>(ProgramFilePath("FilterLists"), AppPath("Engine/ContentFilters"));
  return *instance;
}

void ContentBlocking::EndSession() { Instance().reset(); }

ContentBlocking::ContentBlocking(std::string rules_folder, std::string store_folder)
    : rules_folder_(std::move(rules_folder)), store_folder_(std::move(store_folder)) {}

ContentBlocking::~ContentBlocking() {
  *alive_ = false;
  for (auto& [view, filtered] : views_)
    if (filtered) webkit_user_content_manager_remove_all_filters(webkit_web_view_get_user_content_manager(view));
  for (WebKitUserContentFilter* filter : filters_) webkit_user_content_filter_unref(filter);
  for (List* list : lists_) delete list;
  if (store_) g_object_unref(store_);
  if (prebuilt_store_) g_object_unref(prebuilt_store_);
}

void ContentBlocking::Start() {
  if (started_) return;
  started_ = true;
  started_at_ = g_get_monotonic_time();
  g_mkdir_with_parents(store_folder_.c_str(), 0700);
  store_ = webkit_user_content_filter_store_new(store_folder_.c_str());
  for (const char* name : kLists) {
    auto* list = new List{name, {}, {}, 0, false, false};
    lists_.push_back(list);
    ++waiting_;
  }
  for (List* list : lists_) ReadStamp(list);
}

void ContentBlocking::ReadStamp(List* list) {
  // The stamp of the rules laid out, then the one of the filters compiled.
  auto* first = new Step{this, list, alive_, {}, {}};
  GFile* wanted_file = g_file_new_for_path((rules_folder_ + "/" + list->name + ".stamp").c_str());
  g_file_load_contents_async(wanted_file, nullptr, +[](GObject* file, GAsyncResult* result, gpointer data) {
    std::unique_ptr<Step> step(static_cast<Step*>(data));
    std::string wanted = Contents(file, result);
    if (!*step->alive) return;
    if (wanted.empty()) {
      Note(G_LOG_LEVEL_INFO, "No filter lists in " + step->self->rules_folder_ + ": ads are not blocked");
      step->self->ListDone(step->list, true);
      return;
    }
    GFile* stored_file = g_file_new_for_path((step->self->store_folder_ + "/" + step->list->name + ".stamp").c_str());
    step->id = std::move(wanted);
    g_file_load_contents_async(stored_file, nullptr, &ContentBlocking::StoredStampRead, step.release());
    g_object_unref(stored_file);
  }, first);
  g_object_unref(wanted_file);
}

void ContentBlocking::StoredStampRead(GObject* file, GAsyncResult* result, void* data) {
  std::unique_ptr<Step> step(static_cast<Step*>(data));
  std::string stored = Contents(file, result);
  if (!*step->alive) return;
  if (stored == step->id) {
    step->self->StampRead(step->list, std::move(step->id), std::move(stored), false);
    return;
  }
  // Not compiled here yet: the build's compiled filters may be current.
  step->stored = std::move(stored);
  GFile* built = g_file_new_for_path((step->self->rules_folder_ + "/Compiled/" + step->list->name + ".stamp").c_str());
  g_file_load_contents_async(built, nullptr, +[](GObject* source, GAsyncResult* done, gpointer data2) {
    std::unique_ptr<Step> next(static_cast<Step*>(data2));
    const std::string built_stamp = Contents(source, done);
    if (!*next->alive) return;
    const bool prebuilt = !built_stamp.empty() && built_stamp == next->id;
    next->self->StampRead(next->list, std::move(next->id), std::move(next->stored), prebuilt);
  }, step.release());
  g_object_unref(built);
}

void ContentBlocking::StampRead(List* list, std::string wanted, std::string stored, bool prebuilt) {
  // Line one: the rules' checksum; then one rule file a line.
  list->wanted_stamp = wanted;
  std::size_t start = wanted.find('\n');
  while (start != std::string::npos && start + 1 < wanted.size()) {
    const std::size_t end = wanted.find('\n', start + 1);
    const std::string file = wanted.substr(start + 1, end == std::string::npos ? std::string::npos : end - start - 1);
    if (file.size() > 5 && file.ends_with(".json") && file.find('/') == std::string::npos) list->files.push_back(file);
    start = end;
  }
  list->pending = static_cast<int>(list->files.size());
  if (list->files.empty()) {
    ListDone(list, false);
    return;
  }
  const bool current = stored == wanted;
  if (prebuilt && !prebuilt_store_)
    prebuilt_store_ = webkit_user_content_filter_store_new((rules_folder_ + "/Compiled").c_str());
  for (const std::string& file : list->files) {
    auto* next = new Step{this, list, alive_, file.substr(0, file.size() - 5), {}};
    next->prebuilt = prebuilt && !current;
    if (current || prebuilt) Load(next);
    else Compile(next);
  }
}

void ContentBlocking::Load(Step* asked) {
  webkit_user_content_filter_store_load(asked->prebuilt ? prebuilt_store_ : store_, asked->id.c_str(), nullptr,
      +[](GObject* store, GAsyncResult* result, gpointer data) {
        auto* step = static_cast<Step*>(data);
        WebKitUserContentFilter* filter =
            webkit_user_content_filter_store_load_finish(WEBKIT_USER_CONTENT_FILTER_STORE(store), result, nullptr);
        if (!*step->alive) {
          if (filter) webkit_user_content_filter_unref(filter);
          delete step;
          return;
        }
        if (filter) {
          step->self->FilterReady(filter);
          ContentBlocking* self = step->self;
          List* list = step->list;
          delete step;
          if (--list->pending == 0) self->ListDone(list, false);
        } else {
          // Stored under the right stamp but unreadable (the build's, by
          // another version of the engine): compile it here.
          step->prebuilt = false;
          step->self->Compile(step);
        }
      }, asked);
}

void ContentBlocking::Compile(Step* asked) {
  asked->list->compiled = true;
  GFile* rules = g_file_new_for_path((rules_folder_ + "/" + asked->id + ".json").c_str());
  webkit_user_content_filter_store_save_from_file(store_, asked->id.c_str(), rules, nullptr,
      +[](GObject* store, GAsyncResult* result, gpointer data) {
        std::unique_ptr<Step> step(static_cast<Step*>(data));
        GError* error = nullptr;
        WebKitUserContentFilter* filter =
            webkit_user_content_filter_store_save_finish(WEBKIT_USER_CONTENT_FILTER_STORE(store), result, &error);
        if (!*step->alive) {
          if (filter) webkit_user_content_filter_unref(filter);
          g_clear_error(&error);
          return;
        }
        if (filter) {
          ++step->self->compiled_;
          step->self->FilterReady(filter);
        } else {
          Note(G_LOG_LEVEL_WARNING, "The filter list " + step->id + " could not be compiled: " +
                                        (error ? error->message : "no reason given"));
          step->list->failed = true;
        }
        g_clear_error(&error);
        if (--step->list->pending == 0) step->self->ListDone(step->list, step->list->failed);
      }, asked);
  g_object_unref(rules);
}

namespace {

bool IsHiding(WebKitUserContentFilter* filter) {
  const char* id = webkit_user_content_filter_get_identifier(filter);
  return id && g_str_has_suffix(id, "-hiding");
}

}  // namespace

bool ContentBlocking::InUse(WebKitUserContentFilter* filter) const { return hiding_allowed_ || !IsHiding(filter); }

void ContentBlocking::FilterReady(WebKitUserContentFilter* filter) {
  filters_.push_back(filter);
  if (!InUse(filter)) return;
  for (auto& [view, filtered] : views_)
    if (filtered)
      webkit_user_content_manager_add_filter(webkit_web_view_get_user_content_manager(view), filter);
}

void ContentBlocking::AllowHiding() {
  if (hiding_allowed_) return;
  hiding_allowed_ = true;
  for (WebKitUserContentFilter* filter : filters_)
    if (IsHiding(filter))
      for (auto& [view, filtered] : views_)
        if (filtered) webkit_user_content_manager_add_filter(webkit_web_view_get_user_content_manager(view), filter);
}

void ContentBlocking::ListDone(List* list, bool failed) {
  if (list->compiled && !failed) {
    // The stamp goes beside the filters only once all of them are stored,
    // so that a run ended part way compiles again next time.
    const std::string path = store_folder_ + "/" + list->name + ".stamp";
    GFile* stamp = g_file_new_for_path(path.c_str());
    GBytes* bytes = g_bytes_new(list->wanted_stamp.data(), list->wanted_stamp.size());
    g_file_replace_contents_bytes_async(stamp, bytes, nullptr, FALSE, G_FILE_CREATE_PRIVATE, nullptr,
        +[](GObject* file, GAsyncResult* result, gpointer) {
          GError* error = nullptr;
          if (!g_file_replace_contents_finish(G_FILE(file), result, nullptr, &error)) {
            Note(G_LOG_LEVEL_WARNING, std::string("Cannot store the filter lists' stamp: ") + error->message);
            g_error_free(error);
          }
        }, nullptr);
    g_bytes_unref(bytes);
    g_object_unref(stamp);
  }
  if (--waiting_ > 0) return;
  const int64_t ms = (g_get_monotonic_time() - started_at_) / 1000;
  Note(G_LOG_LEVEL_INFO, "Content filters ready: " + std::to_string(filters_.size()) + " filters, " +
                             std::to_string(compiled_) + " compiled, in " + std::to_string(ms) + " ms");
  StartupStage("filters-ready");
  ReadyChanged.emit();
}

void ContentBlocking::Apply(WebKitWebView* view, bool filtered) {
  const auto it = views_.find(view);
  if (it != views_.end() && it->second == filtered) return;
  views_[view] = filtered;
  WebKitUserContentManager* manager = webkit_web_view_get_user_content_manager(view);
  if (!filtered) {
    webkit_user_content_manager_remove_all_filters(manager);
    return;
  }
  for (WebKitUserContentFilter* filter : filters_)
    if (InUse(filter)) webkit_user_content_manager_add_filter(manager, filter);
}

void ContentBlocking::Detach(WebKitWebView* view) { views_.erase(view); }

// The web control's side: the choice of filters for each page.
void WebKitControl::SetBlocking(bool on, const std::set<std::string>& allowed_sites) {
  blocking_ = on;
  allowed_sites_ = allowed_sites;
  // Turned on once the start-up's idle time has passed: the filters are
  // read now (a later call does nothing).
  if (on && !start_filters_.connected()) ContentBlocking::Shared().Start();
  // The page shown is about to be reloaded: the engine must have the
  // filters before it asks for the page, or it hides the page's elements
  // as the filters it had said.
  const char* shown = webkit_web_view_get_uri(view_);
  ChooseFilters(shown ? shown : "");
}

// The filters are chosen as a load is asked for, where the address is known
// (Navigate, a reload after a switch, Back and Forward, a link or form of the
// top frame), and again as the engine tells the address of a page it started
// (a redirect, a page's script leading elsewhere). The engine fixes a page's
// element hiding by the filters in place as it asks for the page, and each
// other request by those in place as it is made: a page that a script leads
// to another site is hidden as the site before it chose, while its requests
// follow its own site.
void WebKitControl::ChooseFilters(const std::string& uri) {
  const bool filtered = blocking_ && !allowed_sites_.contains(SiteOfAddress(uri));
  ContentBlocking::Shared().Apply(view_, filtered);
}

namespace {

constexpr const char* kNavigationHandler = "tarnwickNavigation";
constexpr const char* kNavigationWorld = "tarnwick-navigation";

// Reports where a click on a link or a form sent in the top frame leads,
// when it leads the top frame itself (not a named frame or a new window).
// It runs before the page's own handlers, and its report reaches the
// program before the engine's question about the navigation that follows.
constexpr const char* kNavigationScript = R"JS(
(function () {
  function baseTarget() {
    var base = document.querySelector('base[target]');
    return base ? base.target : '';
  }
  function report(address, target) {
    target = target || baseTarget();
    if (target && target !== '_self' && target !== '_top' && target !== '_parent') return;
    window.webkit.messageHandlers.tarnwickNavigation.postMessage(String(address));
  }
  window.addEventListener('click', function (event) {
    var link = event.target && event.target.closest ? event.target.closest('a[href], area[href]') : null;
    if (link) report(link.href, link.target);
  }, true);
  window.addEventListener('submit', function (event) {
    var form = event.target, button = event.submitter;
    if (!form || form.action === undefined) return;
    report(button && button.hasAttribute('formaction') ? button.formAction : form.action,
           button && button.hasAttribute('formtarget') ? button.formTarget : form.target);
  }, true);
})();
)JS";

}  // namespace

void WebKitControl::WatchTopFrameNavigations() {
  WebKitUserContentManager* content = webkit_web_view_get_user_content_manager(view_);
  WebKitUserScript* script = webkit_user_script_new_for_world(kNavigationScript, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                              WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START,
                                                              kNavigationWorld, nullptr, nullptr);
  webkit_user_content_manager_add_script(content, script);
  webkit_user_script_unref(script);
  g_signal_connect(content, (std::string("script-message-received::") + kNavigationHandler).c_str(),
                   G_CALLBACK(+[](WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer data) {
                     JSCValue* value = webkit_javascript_result_get_js_value(result);
                     if (!value || !jsc_value_is_string(value)) return;
                     gchar* address = jsc_value_to_string(value);
                     static_cast<WebKitControl*>(data)->top_frame_target_ = address ? address : "";
                     g_free(address);
                   }), this);
  webkit_user_content_manager_register_script_message_handler_in_world(content, kNavigationHandler, kNavigationWorld);
}

void WebKitControl::ChooseFiltersBeforeNavigation(WebKitNavigationAction* action) {
  // The engine asks the same of a frame's navigations, which must leave the
  // page's filters alone: only one to where the top frame's link or form
  // just led is the top frame's.
  const WebKitNavigationType type = webkit_navigation_action_get_navigation_type(action);
  if (top_frame_target_.empty() ||
      (type != WEBKIT_NAVIGATION_TYPE_LINK_CLICKED && type != WEBKIT_NAVIGATION_TYPE_FORM_SUBMITTED))
    return;
  const char* requested = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  const std::string uri = requested ? requested : "";
  if (SiteOfAddress(uri) != SiteOfAddress(top_frame_target_)) return;
  top_frame_target_.clear();
  ChooseFilters(uri);
}

}  // namespace tarnwick
