// Find in a large page on the real engine: from setting the find bar's text
// (as the last key typed) to the first match selected in the page, and to
// the bar showing the count (or "Not found").
//
//   page_find_bench [sizes=1,10,50] [runs=3] [deadline_s=60]
//
// Sizes are in megabytes (10^6 bytes). Each page holds lines of text in
// paragraphs; three words are looked for in it: one found once (nine
// tenths of the way down), one found nowhere, one on every line. Each size
// and word runs in a fresh process with a fresh application folder, so a
// search the engine is still busy with never slows the next; a case still
// unanswered after the deadline is reported as such.
//
// Run under a display, e.g. xvfb-run -a -s "-screen 0 1600x1200x24".
#include "browser/captions.h"
#include "browser/frm_browser.h"
#include "platform/engine/webkit_control.h"
#include "support/page_script.h"
#include "support/gui.h"

#include <glib.h>
#include <gtkmm/application.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace tarnwick;
using namespace tarnwick::test;

namespace {

struct Word {
  const char* name;
  const char* text;
};
const Word kWords[] = {
    {"found once", "zanzibar"},
    {"not there", "quixotic"},
    {"on every line", "common"},
};

std::string MakePage(std::size_t bytes) {
  std::string page = "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Large</title></head><body>\n";
  page.reserve(bytes + 256);
  std::vector<std::size_t> line_starts;
  for (unsigned i = 0; page.size() < bytes; ++i) {
    line_starts.push_back(page.size());
    page += "<p>Line " + std::to_string(i) + " holds the common word again with some filler text to fill it.</p>\n";
  }
  // The rare word nine tenths of the way down.
  const std::size_t at = page.find("filler", line_starts[line_starts.size() * 9 / 10]);
  page.replace(at, 6, "zanzibar");
  page += "</body></html>\n";
  return page;
}

double Ms(gint64 from, gint64 to) { return static_cast<double>(to - from) / 1000.0; }

// Asks the page for its selection, again and again, noting when it first
// holds `word`.
struct SelectionWatch {
  WebKitWebView* view;
  std::string word;
  gint64 seen = 0;
  bool asking = false;
  void Ask() {
    if (asking || seen) return;
    asking = true;
    webkit_web_view_evaluate_javascript(view, "getSelection().toString()", -1, nullptr, nullptr, nullptr,
                                        &SelectionWatch::Answer, this);
  }
  static void Answer(GObject* view, GAsyncResult* result, gpointer data) {
    auto* self = static_cast<SelectionWatch*>(data);
    self->asking = false;
    JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, nullptr);
    if (!value) return;
    char* text = jsc_value_to_string(value);
    if (g_ascii_strcasecmp(text, self->word.c_str()) == 0) self->seen = g_get_monotonic_time();
    g_free(text);
    g_object_unref(value);
  }
};

bool Counted(const std::string& result) {
  if (result == "Not found") return true;
  const auto of = result.find(" of ");
  return of != std::string::npos && result.size() > of + 4 && isdigit(static_cast<unsigned char>(result[of + 4]));
}

// One size and word in this process: prints "first_ms count_ms result" per run.
int RunCase(std::size_t bytes, const Word& word, int runs, int deadline_s) {
  const auto application = Gtk::Application::create("org.tarnwick.PageFindBench", Gio::APPLICATION_NON_UNIQUE);
  TestApp t{[] { return std::make_unique<WebKitControl>(); }};
  const std::string file = t.dir.path() + "/large.html";
  if (!g_file_set_contents(file.c_str(), MakePage(bytes).data(), -1, nullptr)) return 2;
  char* uri = g_filename_to_uri(file.c_str(), nullptr, nullptr);
  t.dir.write("HomePage/HomePage.ini", std::string("[DefaultPage]\r\nHomePage=") + uri + "\r\n");
  g_free(uri);
  frmBrowser& b = t.app.windows.get<frmBrowser>();
  b.show();
  if (!PumpUntil([&] { return b.get_title() == std::string(CaptionBanner) + "Large" && !b.brwWebBrowser->Busy(); },
                 120000)) {
    std::printf("page did not load\n");
    return 3;
  }
  WebKitWebView* view = static_cast<WebKitControl&>(*b.brwWebBrowser).view();
  b.mnuFind_Click();
  const bool absent = std::string(word.text) == "quixotic";
  for (int r = 0; r < runs; ++r) {
    b.findBar.entry().set_text("");
    RunInPage(view, "getSelection().removeAllRanges()");
    if (!EngineCaughtUp(view)) return 4;
    SelectionWatch watch{view, word.text};
    const gint64 start = g_get_monotonic_time();
    b.findBar.entry().set_text(word.text);
    gint64 counted = 0;
    const gint64 deadline = start + gint64{deadline_s} * G_USEC_PER_SEC;
    while (g_get_monotonic_time() < deadline) {
      if (!counted && Counted(b.findBar.Result())) counted = g_get_monotonic_time();
      if (!absent) watch.Ask();
      if (counted && (absent || watch.seen)) break;
      if (!g_main_context_iteration(nullptr, FALSE)) g_usleep(200);
    }
    const double first = absent ? (counted ? Ms(start, counted) : -1) : (watch.seen ? Ms(start, watch.seen) : -1);
    std::printf("%.1f %.1f %s\n", first, counted ? Ms(start, counted) : -1.0, b.findBar.Result().c_str());
    std::fflush(stdout);
    if (!counted) return 0;  // the engine is still busy: later runs would measure the wait
  }
  return 0;
}

std::string Figure(double ms) {
  char text[32];
  if (ms < 0) return "no answer";
  if (ms >= 1000) std::snprintf(text, sizeof text, "%.2f s", ms / 1000);
  else std::snprintf(text, sizeof text, "%.0f ms", ms);
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 6 && std::string(argv[1]) == "--case") {
    return RunCase(std::strtoull(argv[2], nullptr, 10), kWords[std::atoi(argv[3])], std::atoi(argv[4]),
                   std::atoi(argv[5]));
  }
  std::vector<unsigned> sizes;
  for (const char* p = argc > 1 ? argv[1] : "1,10,50"; *p;) {
    char* end = nullptr;
    sizes.push_back(static_cast<unsigned>(std::strtoul(p, &end, 10)));
    p = *end ? end + 1 : end;
  }
  const int runs = argc > 2 ? std::atoi(argv[2]) : 3;
  const int deadline_s = argc > 3 ? std::atoi(argv[3]) : 60;

  std::printf("%-7s %-14s %12s %12s %12s  %s\n", "page", "word", "first match", "worst first", "count",
              "bar shows");
  for (const unsigned mb : sizes) {
    for (int w = 0; w < 3; ++w) {
      const std::string bytes = std::to_string(std::size_t{mb} * 1000 * 1000);
      const std::string command = "'/proc/" + std::to_string(getpid()) + "/exe' --case " + bytes + " " +
                                  std::to_string(w) + " " + std::to_string(runs) + " " + std::to_string(deadline_s);
      FILE* child = popen(command.c_str(), "r");
      std::vector<double> firsts, counts;
      std::string shows = "-";
      char line[512];
      while (child && std::fgets(line, sizeof line, child)) {
        double first = 0, count = 0;
        char result[400] = "";
        if (std::sscanf(line, "%lf %lf %399[^\n]", &first, &count, result) >= 2) {
          firsts.push_back(first);
          counts.push_back(count);
          shows = result;
        } else {
          std::fputs(line, stderr);
        }
      }
      if (child) pclose(child);
      const auto median = [](std::vector<double> v) {
        if (v.empty() || std::count(v.begin(), v.end(), -1.0)) return -1.0;
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
      };
      // The slowest run's first match: the goal holds for every search, not
      // only the typical one.
      const double worst = firsts.empty() || std::count(firsts.begin(), firsts.end(), -1.0)
                               ? -1.0
                               : *std::max_element(firsts.begin(), firsts.end());
      std::printf("%-7s %-14s %12s %12s %12s  \"%s\" (%zu runs)\n", (std::to_string(mb) + " MB").c_str(),
                  kWords[w].name, Figure(median(firsts)).c_str(), Figure(worst).c_str(), Figure(median(counts)).c_str(),
                  shows.c_str(), firsts.size());
      std::fflush(stdout);
    }
  }
  return 0;
}
