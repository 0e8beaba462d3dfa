#pragma once
#include <sigc++/signal.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

typedef struct _GObject GObject;
typedef struct _GAsyncResult GAsyncResult;
typedef struct _WebKitWebView WebKitWebView;
typedef struct _WebKitUserContentFilter WebKitUserContentFilter;
typedef struct _WebKitUserContentFilterStore WebKitUserContentFilterStore;

namespace tarnwick {

// The engine's content filters made from the filter lists the build lays
// out in FilterLists/ (see src/blocking/filter_list.h): for each list
// NAME.stamp names the rule files with rules and their checksum.
//
// The build compiles the rules into FilterLists/Compiled/, which is loaded
// when its stamp is the rules' own. Otherwise (another version of the engine
// cannot read them, or the build's are missing) the rules are compiled once
// into a WebKitUserContentFilterStore in the application folder's
// Engine/ContentFilters/ and loaded from there at every later start; a list
// is compiled again only when its stamp differs from the one stored beside
// the compiled filter. Reading, loading and compiling all
// run asynchronously, begun once the main loop is idle after the first page
// was asked for: no page waits for the filters, and a page loaded before
// they are ready is shown without them.
//
// Each web view is attached with whether its next page is to be filtered;
// the filters are added to or taken from the view's content manager as that
// changes, and added to the views that want them once they are ready.
class ContentBlocking {
 public:
  // The one of this session: the rules of the program's FilterLists/, the
  // compiled filters in the application folder's Engine/ContentFilters/.
  static ContentBlocking& Shared();
  // Ends the session's instance (with EndSession of the engine); the next
  // Shared() reads the folders the application folder names then.
  static void EndSession();

  // Reads the rules from `rules_folder` and keeps the compiled filters in
  // `store_folder` (made when missing).
  ContentBlocking(std::string rules_folder, std::string store_folder);
  ~ContentBlocking();
  ContentBlocking(const ContentBlocking&) = delete;
  ContentBlocking& operator=(const ContentBlocking&) = delete;

  // Begins reading or compiling the filters, once; later calls do nothing.
  void Start();
  // Whether the filters of every list are loaded (or failed for good).
  bool Ready() const { return waiting_ == 0 && started_; }
  // How many filters are in use, and how many had to be compiled this run.
  std::size_t Filters() const { return filters_.size(); }
  std::size_t Compiled() const { return compiled_; }
  // Raised once, when Ready() becomes true.
  sigc::signal<void()> ReadyChanged;

  // The element-hiding filters are used from the first page's end on: their
  // thousands of selectors cost a long first page a tenth of a second of
  // layout, while the requests of that page are filtered from the start.
  void AllowHiding();

  // Whether `view`'s next page is filtered. A view is forgotten with Detach.
  void Apply(WebKitWebView* view, bool filtered);
  void Detach(WebKitWebView* view);

 private:
  struct List;
  struct Step;
  void ReadStamp(List* list);
  void StampRead(List* list, std::string wanted, std::string stored, bool prebuilt);
  static void StoredStampRead(GObject* file, GAsyncResult* result, void* data);
  void Load(Step* asked);
  void Compile(Step* asked);
  void FilterReady(WebKitUserContentFilter* filter);
  bool InUse(WebKitUserContentFilter* filter) const;
  void ListDone(List* list, bool failed);

  std::string rules_folder_;
  std::string store_folder_;
  WebKitUserContentFilterStore* store_ = nullptr;
  WebKitUserContentFilterStore* prebuilt_store_ = nullptr;  // FilterLists/Compiled, read only
  std::vector<List*> lists_;
  std::vector<WebKitUserContentFilter*> filters_;
  std::map<WebKitWebView*, bool> views_;  // view -> filtered
  bool started_ = false;
  bool hiding_allowed_ = false;
  int waiting_ = 0;  // lists not yet done
  std::size_t compiled_ = 0;
  int64_t started_at_ = 0;
  // Tells a step completing after this instance went that it is gone.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace tarnwick
