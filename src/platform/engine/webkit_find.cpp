// Find in page, by a script of ours in a script world of its own (out of the
// page's reach) rather than the engine's find controller: the controller
// pays for each match it counts or highlights about as much as for a walk
// over the page (0.4 ms a match on a 1 MB page, 10 ms on a 10 MB one), cannot
// be stopped once asked, and answers a new text only after the old one's
// count. The script walks the page's text once, linearly, in slices of a few
// milliseconds, so the engine takes other work (a new text, a step, a
// paint) between them and a newer search stops an older one at once.
#include "platform/engine/webkit_control.h"

#include <webkit2/webkit2.h>

#include <memory>
#include <string>

namespace tarnwick {
namespace {

constexpr const char* kFindWorld = "tarnwick-find";

// The find in the page. Each search has a number; find(g, text) starts one
// (the search before it stops at its next slice), selects its first match
// from the top of the page, shows it and counts on to the cap by itself;
// count(g) answers once that count is done;
// step(g, text, back) selects the next or previous match, and starts over
// when the page is another since (a reload leaves no search behind);
// end() takes the highlights away. Each answers {g, at, found, end,
// counted}, with `started` when it started a search (whose count then goes
// on by itself), or {g, gone} for a search that another replaced.
//
// A match lies within one text node; letters compare case-insensitively
// (the regular expressions' Unicode case folding) and a space in the text
// matches any run of white space, as the page shows it. Text that is not
// shown (scripts, styles, hidden elements) is not searched. The pages of
// frames the page may reach follow the page's own text. The matches
// counted are highlighted (the cap bounds their number) and the selected one
// more strongly; the selection holds the match selected, so the user's
// keys carry on from it.
constexpr const char* kFindLibrary = R"JS((() => {
  const cap = CAP, sliceMs = 20;
  const unsearched = new Set(["script", "style", "noscript", "template", "title"]);
  let search = null, seenElement = null, seenVisible = true;

  // A pause through a message port, which the engine does not slow down
  // as it does timers set from timers.
  const port = new MessageChannel(), waiting = [];
  port.port1.onmessage = () => waiting.shift()();
  const pause = () => new Promise(resolve => { waiting.push(resolve); port.port2.postMessage(0); });
  const pattern = text =>
    new RegExp(text.replace(/[\\^$.*+?()[\]{}|\/]/g, "\\$&").replace(/\s+/g, "\\s+"), "giu");
  function documents() {
    const all = [];
    const add = view => {
      all.push(view.document);
      for (let i = 0; i < view.frames.length; ++i) {
        try {
          if (view.frames[i].document) add(view.frames[i]);
        } catch (e) {}  // a frame of another site
      }
    };
    add(window);
    return all;
  }
  function visible(node) {
    const element = node.parentElement;
    if (!element) return true;
    if (element !== seenElement) {
      seenElement = element;
      seenVisible = !element.checkVisibility ||
                    element.checkVisibility({visibilityProperty: true, checkVisibilityCSS: true});
    }
    return seenVisible;
  }
  // Each page's two highlights are registered once and then only filled
  // and emptied: registering them makes the engine restyle the whole page.
  const registered = new WeakMap();
  function marks(s, doc) {
    let m = registered.get(doc);
    if (!m) {
      const view = doc.defaultView;
      m = {all: new view.Highlight(), now: new view.Highlight()};
      m.now.priority = 1;
      view.CSS.highlights.set("tarnwick-find", m.all);
      view.CSS.highlights.set("tarnwick-find-current", m.now);
      registered.set(doc, m);
    }
    s.marks.add(m);
    return m;
  }
  function unmark(s) {
    stopWatching(s);
    for (const m of s.marks) {
      m.all.clear();
      m.now.clear();
    }
    s.marks.clear();
  }
  // Each document's whole text is taken in one string as the walk reaches
  // the document, and the engine looks for the next match in it natively:
  // the walk then passes the text nodes before that match without searching
  // each one, and leaves a document with no match at once. A match inside
  // one text node is also one in the whole text, no sooner than the first
  // match there, so no node passed can hold one. Any change to the page
  // since the text was taken ends this for the rest of the search.
  const skipping = {};
  function watch(s, doc) {
    const observer = new doc.defaultView.MutationObserver(() => stopWatching(s));
    observer.observe(doc, {childList: true, characterData: true, subtree: true});
    s.observers.push(observer);
  }
  function stopWatching(s) {
    s.changed = true;
    s.whole = null;
    for (const observer of s.observers) observer.disconnect();
    s.observers = [];
  }
  // The next text node to search, `skipping` after passing 256 nodes (the
  // walk's slices count them), or null at the end of the text.
  function nextText(s) {
    for (;;) {
      if (s.walker && s.whole !== null && !s.changed) {
        if (s.next < 0) {
          s.wholeRe.lastIndex = s.base;
          const m = s.wholeRe.exec(s.whole);
          if (!m) {
            s.walker = null;  // nothing more in this document
            continue;
          }
          s.next = m.index;
        }
        for (let passed = 0; passed < 256; ++passed) {
          const node = s.walker.nextNode();
          if (!node) {
            s.walker = null;
            break;
          }
          s.base += node.length;
          if (s.base > s.next) {
            s.next = -1;
            return node;
          }
        }
        if (s.walker) return skipping;
        continue;
      }
      if (s.walker) {
        const node = s.walker.nextNode();
        if (node) return node;
      }
      if (s.doc >= s.docs.length) return null;
      const doc = s.docs[s.doc++];
      s.walker = doc.documentElement ? doc.createTreeWalker(doc.documentElement, NodeFilter.SHOW_TEXT) : null;
      s.whole = null;
      if (s.walker && !s.changed) {
        watch(s, doc);
        s.whole = doc.documentElement.textContent;
        s.base = 0;
        s.next = -1;
      }
    }
  }
  // Walks on until `want` matches are known or the text ends; false when a
  // newer search took over meanwhile.
  // The matches found since the last slice are highlighted together: the
  // engine repaints for each change of a highlight. Only the count
  // highlights; the search for the first match leaves it to the count.
  function mark(s) {
    for (; s.marked < s.found.length && s.marked < cap; ++s.marked) {
      const range = s.found[s.marked];
      marks(s, range.startContainer.ownerDocument).all.add(range);
    }
  }
  async function grow(s, want) {
    let began = performance.now(), nodes = 0;
    while (s.found.length < want && !s.end) {
      if (nodes >= 256) {
        nodes = 0;
        if (performance.now() - began > sliceMs) {
          if (s.counting) mark(s);
          await pause();
          if (s !== search) return false;
          began = performance.now();
        }
      }
      if (!s.node) {
        const node = nextText(s);
        if (node === skipping) { nodes += 256; continue; }
        ++nodes;
        if (!node) { s.end = true; stopWatching(s); break; }
        if (!node.parentNode || unsearched.has(node.parentNode.localName)) continue;
        s.node = node;
        s.re.lastIndex = 0;
      }
      const node = s.node, text = node.data;
      let m = null;
      while (s.found.length < want && (m = s.re.exec(text))) {
        if (!visible(node)) { m = null; break; }
        const range = new StaticRange({startContainer: node, startOffset: m.index,
                                       endContainer: node, endOffset: m.index + m[0].length});
        s.found.push(range);
      }
      if (!m) s.node = null;
    }
    if (s.counting) mark(s);
    return true;
  }
  function reveal(range) {
    const doc = range.startContainer.ownerDocument, view = doc.defaultView;
    for (let e = range.startContainer.parentElement; e && e !== doc.body && e !== doc.documentElement;
         e = e.parentElement) {
      if (e.scrollHeight <= e.clientHeight && e.scrollWidth <= e.clientWidth) continue;
      const r = range.getBoundingClientRect(), box = e.getBoundingClientRect();
      if (r.top < box.top || r.bottom > box.bottom) e.scrollTop += r.top - box.top - (box.height - r.height) / 2;
      if (r.left < box.left || r.right > box.right) e.scrollLeft += r.left - box.left - (box.width - r.width) / 2;
    }
    const r = range.getBoundingClientRect();
    const top = r.top < 0 || r.bottom > view.innerHeight ? r.top - (view.innerHeight - r.height) / 2 : 0;
    const left = r.left < 0 || r.right > view.innerWidth ? r.left - (view.innerWidth - r.width) / 2 : 0;
    if (top || left) view.scrollBy({top, left, behavior: "instant"});
    if (view.frameElement) view.frameElement.scrollIntoView({block: "nearest", inline: "nearest"});
  }
  function show(s) {
    const match = s.found[s.at], doc = match.startContainer.ownerDocument;
    const range = doc.createRange();
    try {
      range.setStart(match.startContainer, match.startOffset);
      range.setEnd(match.endContainer, match.endOffset);
    } catch (e) {
      return;  // the page changed under the match
    }
    for (const other of s.docs) if (other !== doc) try { other.getSelection().removeAllRanges(); } catch (e) {}
    const selection = doc.getSelection();
    selection.removeAllRanges();
    selection.addRange(range);
    // Shown before it is highlighted: a change of the highlights restyles
    // the page, which the measuring in reveal() would wait for.
    reveal(range);
    for (const m of s.marks) m.now.clear();
    marks(s, doc).now.add(match);
  }
  const answer = s => ({g: s.g, at: s.at + 1, found: s.found.length, end: s.end, counted: s.counted});
  const gone = g => ({g, gone: true});
  // Work that walks runs one piece at a time, in the order asked.
  function queue(s, work) {
    const done = s.queue.then(work);
    s.queue = done.catch(() => {});
    return done;
  }
  function find(g, text) {
    if (search) unmark(search);
    const s = search = {g, re: pattern(text), wholeRe: pattern(text), whole: null, base: 0, next: -1,
                        observers: [], changed: false, docs: documents(), doc: 0, walker: null, node: null, found: [],
                        end: false, at: -1, marks: new Set(), marked: 0, queue: Promise.resolve(), counting: null,
                        counted: false, waiting: 0};
    seenElement = null;
    return queue(s, async () => {
      if (!await grow(s, 1)) return gone(g);
      if (s.found.length) {
        s.at = 0;
        show(s);
        count(s);  // goes on at once; its answer is asked for with count(g)
      }
      return {...answer(s), started: true};
    });
  }
  function count(s) {
    if (!s.counting) {
      s.counting = queue(s, async () => {
        if (!await grow(s, cap + 1)) return gone(s.g);
        s.counted = true;
        return answer(s);
      });
    }
    return s.counting;
  }
  return {
    find,
    count(g) {
      const s = search;
      return s && s.g === g ? count(s) : gone(g);
    },
    step(g, text, back) {
      const s = search;
      if (!s || s.g !== g) return find(g, text);
      const go = async () => {
        if (s !== search) return gone(g);
        if (!s.found.length) return answer(s);
        if (back) {
          if (s.at > 0) --s.at;
          else if (await grow(s, Infinity)) s.at = s.found.length - 1;
          else return gone(g);
        } else {
          if (s.at + 1 >= s.found.length && !await grow(s, s.found.length + 1)) return gone(g);
          s.at = s.at + 1 < s.found.length ? s.at + 1 : 0;
        }
        show(s);
        return answer(s);
      };
      // A step to a match already known goes at once, also while counting.
      const known = s.at >= 0 && !s.waiting && (back ? s.at > 0 : s.at + 1 < s.found.length);
      if (known) return go();
      ++s.waiting;
      return queue(s, () => { --s.waiting; return go(); });
    },
    end() {
      if (search) unmark(search);
      search = null;
      return true;
    },
  };
})())JS";

// How the matches look: all counted ones, and the one selected above them.
constexpr const char* kFindStyle =
    "::highlight(tarnwick-find) { background-color: #fce94f; color: black; }\n"
    "::highlight(tarnwick-find-current) { background-color: #f57900; color: black; }\n";

const std::string& FindCall() {
  static const std::string body = [] {
    std::string library = kFindLibrary;
    library.replace(library.find("CAP"), 3, std::to_string(kPageFindCountCap));
    return "return (globalThis.tarnwickFind ?" "?= " + library + ")[op](g, text, back);";
  }();
  return body;
}

struct FindAsked {
  WebKitControl* control;
  std::weak_ptr<bool> alive;
};

bool Member(JSCValue* object, const char* name, JSCValue** out) {
  if (!jsc_value_object_has_property(object, name)) return false;
  *out = jsc_value_object_get_property(object, name);
  return true;
}

bool Flag(JSCValue* object, const char* name) {
  JSCValue* value = nullptr;
  if (!Member(object, name, &value)) return false;
  const bool on = jsc_value_to_boolean(value);
  g_object_unref(value);
  return on;
}

unsigned Number(JSCValue* object, const char* name) {
  JSCValue* value = nullptr;
  if (!Member(object, name, &value)) return 0;
  const double n = jsc_value_to_double(value);
  g_object_unref(value);
  return n > 0 ? static_cast<unsigned>(n) : 0;
}

}  // namespace

void WebKitControl::ConnectFind() {
  WebKitUserStyleSheet* sheet = webkit_user_style_sheet_new(
      kFindStyle, WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES, WEBKIT_USER_STYLE_LEVEL_USER, nullptr, nullptr);
  webkit_user_content_manager_add_style_sheet(webkit_web_view_get_user_content_manager(view_), sheet);
  webkit_user_style_sheet_unref(sheet);
}

void WebKitControl::FindAsk(const char* op, const std::string& text, bool backwards) {
  GVariantBuilder args;
  g_variant_builder_init(&args, G_VARIANT_TYPE_VARDICT);
  g_variant_builder_add(&args, "{sv}", "op", g_variant_new_string(op));
  g_variant_builder_add(&args, "{sv}", "g", g_variant_new_double(find_search_));
  g_variant_builder_add(&args, "{sv}", "text", g_variant_new_string(text.c_str()));
  g_variant_builder_add(&args, "{sv}", "back", g_variant_new_int32(backwards ? 1 : 0));
  auto* asked = new FindAsked{this, alive_};
  webkit_web_view_call_async_javascript_function(
      view_, FindCall().c_str(), -1, g_variant_builder_end(&args), kFindWorld, nullptr, nullptr,
      +[](GObject* view, GAsyncResult* result, gpointer data) {
        std::unique_ptr<FindAsked> question(static_cast<FindAsked*>(data));
        GError* error = nullptr;
        JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(view), result, &error);
        if (!value) {  // the page went (a navigation) before it answered
          g_debug("find script: %s", error->message);
          g_error_free(error);
          return;
        }
        if (question->alive.lock() && jsc_value_is_object(value)) question->control->FindAnswered(value);
        g_object_unref(value);
      },
      asked);
}

void WebKitControl::FindAnswered(JSCValue* answer) {
  // Only the search of the text now asked for is reported; the page's
  // answers to one replaced since say so or come late.
  if (find_text_.empty() || Number(answer, "g") != find_search_ || Flag(answer, "gone")) return;
  const bool end = Flag(answer, "end");
  // A search started in the page (also anew by a step, after a reload)
  // counts on by itself; its count's answer is asked for then.
  if (!end && !Flag(answer, "counted") && Flag(answer, "started")) FindAsk("count", find_text_, false);
  PageFindResult result;
  result.current = Number(answer, "at");
  const unsigned found = Number(answer, "found");
  if (end) {
    result.total = found;
  } else if (Flag(answer, "counted")) {
    result.total = std::min(found, kPageFindCountCap);
    result.count = PageFindResult::Count::AtLeast;
  } else {
    result.total = found;
    result.count = PageFindResult::Count::Counting;
  }
  FindResult.emit(result);
}

void WebKitControl::Find(const std::string& text, bool again, bool backwards) {
  if (text.empty()) {
    FindEnd();
    FindResult.emit(PageFindResult{});
    return;
  }
  if (again && text == find_text_) {
    FindAsk("step", text, backwards);
    return;
  }
  ++find_search_;
  find_text_ = text;
  FindAsk("find", text, false);
  if (again && backwards) FindAsk("step", text, true);
}

void WebKitControl::FindEnd() {
  ++find_search_;
  if (find_text_.empty()) return;
  find_text_.clear();
  FindAsk("end", "", false);
}

}  // namespace tarnwick
