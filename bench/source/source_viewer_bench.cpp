// How long the source viewer takes on a large page: from "View Source" to
// the first paint of the window with its text, over HTTP from a server in
// another process on 127.0.0.1; then the CPU the process uses after that
// paint until it is idle, and whether Ctrl+End reaches the end of the text
// (the last line in view) when it is pressed. Also times the steps on their
// own (the download, the byte-to-text rule, setting the text).
//
//   source_viewer_bench [size=20] [runs=7] [line_bytes=100] [tabs=1] [idle_limit_s=90]
//
// The size is in megabytes (10^6 bytes), or in MiB with that suffix ("64MiB").
// With tabs 0 the page holds no tab, as minified pages do: a long line is
// then one long stretch of text between tabs.
//
// Run under a display, e.g. xvfb-run -a -s "-screen 0 1600x1200x24".
#include "browser/frm_browser.h"
#include "platform/engine/transfer.h"
#include "source/frm_source.h"
#include "source/source_text.h"
#include "support/gui.h"
#include "support/local_server.h"

#include <glib.h>
#include <gtkmm/application.h>
#include <gtkmm/application.h>

#include <algorithm>
#include <csignal>
#include <sys/resource.h>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace tarnwick;
using namespace tarnwick::test;

namespace {

constexpr std::size_t kPiece = std::size_t{256} << 10;

double Ms(gint64 from, gint64 to) { return static_cast<double>(to - from) / 1000.0; }

// A page of about `bytes` bytes in lines of `line_bytes`: HTML-like ASCII
// with a few UTF-8 letters and Windows-1252 bytes, as real pages have, and
// tabs when asked for.
std::string MakePage(std::size_t bytes, std::size_t line_bytes, bool tabs) {
  std::string page = "<!DOCTYPE html><html><head><title>Large</title></head><body>\n";
  static const char* kWords[] = {"<div class=\"row\">", "caf\xC3\xA9", "na\xEFve", "lorem", "ipsum",
                                 "<a href=\"/x?y=1&amp;z=2\">link</a>", "\xE2\x80\x94", "</div>", "\t"};
  const std::size_t words = sizeof kWords / sizeof *kWords - (tabs ? 0 : 1);  // the tab is last
  std::size_t w = 0, line = 0;
  page.reserve(bytes + 256);
  while (page.size() < bytes) {
    const std::string word = kWords[w++ % words];
    page += word;
    line += word.size() + 1;
    if (line >= line_bytes) { page += '\n'; line = 0; }
    else page += ' ';
  }
  page.resize(bytes - 1);
  page += '\n';
  return page;
}

// CPU time (user and system) of this process and all its threads, seconds.
double CpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Runs the main loop (blocking while it has nothing to do, as the program
// does) until one whole second passes in which the process used under 20 ms
// of CPU, or `limit_s` passed. Gives the seconds from the start to the
// beginning of that quiet second and the CPU used up to then.
struct Idle {
  double after_s, cpu_s;
  bool reached;
};
Idle WaitForIdle(double limit_s) {
  const gint64 start = g_get_monotonic_time();
  const double cpu_start = CpuSeconds();
  // A tick every 100 ms wakes the loop, so the samples come even when the
  // loop has nothing else to do.
  const guint tick = g_timeout_add(100, [](gpointer) -> gboolean { return G_SOURCE_CONTINUE; }, nullptr);
  struct Sample { gint64 at; double cpu; };
  std::vector<Sample> samples{{start, cpu_start}};
  Idle idle{limit_s, 0, false};
  while (true) {
    g_main_context_iteration(nullptr, TRUE);
    const gint64 now = g_get_monotonic_time();
    const double cpu = CpuSeconds();
    samples.push_back({now, cpu});
    // The latest sample at least a second old.
    auto from = samples.end();
    for (auto s = samples.begin(); s != samples.end() && now - s->at >= 1000000; ++s) from = s;
    if (from != samples.end() && cpu - from->cpu < 0.02) {
      idle = {static_cast<double>(from->at - start) / 1e6, from->cpu - cpu_start, true};
      break;
    }
    if (static_cast<double>(now - start) / 1e6 > limit_s) {
      idle.cpu_s = cpu - cpu_start;
      break;
    }
  }
  g_source_remove(tick);
  return idle;
}

struct Stats {
  double median, min, max;
};
Stats Of(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return {v[v.size() / 2], v.front(), v.back()};
}
void Print(const char* what, const std::vector<double>& v) {
  const Stats s = Of(v);
  std::printf("  %-44s median %8.1f ms   min %8.1f   max %8.1f\n", what, s.median, s.min, s.max);
}

}  // namespace

int main(int argc, char** argv) {
  std::size_t bytes = 20 * 1000 * 1000;
  if (argc > 1) {
    char* unit = nullptr;
    const std::size_t amount = std::strtoul(argv[1], &unit, 10);
    bytes = std::string(unit) == "MiB" ? amount << 20 : amount * 1000 * 1000;
  }
  const int runs = argc > 2 ? std::atoi(argv[2]) : 7;
  const std::size_t line_bytes = argc > 3 ? std::strtoul(argv[3], nullptr, 10) : 100;
  const bool tabs = argc > 4 ? std::atoi(argv[4]) != 0 : true;
  const double idle_limit_s = argc > 5 ? std::atof(argv[5]) : 90;
  const std::string page = MakePage(bytes, line_bytes, tabs);

  // The server runs in a child process, so its work does not land on the
  // viewer's thread; the port comes back through a pipe.
  int fds[2];
  if (pipe(fds) != 0) return 1;
  const pid_t child = fork();
  if (child == 0) {
    close(fds[0]);
    LocalServer server;
    LocalServer::Response response;
    response.body = page;
    server.route("/large.html", response);
    const unsigned port = server.port();
    if (write(fds[1], &port, sizeof port) != sizeof port) _exit(1);
    close(fds[1]);
    GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
    g_main_loop_run(loop);
    _exit(0);
  }
  close(fds[1]);
  unsigned port = 0;
  if (read(fds[0], &port, sizeof port) != sizeof port) return 1;
  close(fds[0]);
  const std::string address = "http://127.0.0.1:" + std::to_string(port) + "/large.html";

  const auto toolkit = Gtk::Application::create("org.tarnwick.Tarnwick.Bench", Gio::APPLICATION_NON_UNIQUE);
  std::printf("source viewer, %zu bytes in lines of %zu bytes from %s, %d runs\n", page.size(), line_bytes,
              address.c_str(), runs);

  std::vector<double> total, idle_after, idle_cpu, end_key, download, convert, set_text;
  int idle_missed = 0, end_missed = 0;
  for (int run = 0; run < runs; ++run) {
    TestApp t;
    frmBrowser& browser = t.app.windows.get<frmBrowser>();
    t.web->url = address;
    // The main window up and drawn before the clock starts.
    PumpUntil([&] { return browser.get_mapped(); });
    PumpPending();

    // The whole: View Source to the first paint of the text.
    bool painted = false;
    const gint64 start = g_get_monotonic_time();
    browser.mnuSource_Click();
    frmSource* w = t.app.windows.existing<frmSource>();
    sigc::connection draw = w->RichTextBox1.view.signal_draw().connect(
        [&](const Cairo::RefPtr<Cairo::Context>&) { painted = painted || w->TextInPlace(); return false; }, false);
    if (!PumpUntil([&] { return painted || !t.boxes.asked.empty(); }, 60000) || !t.boxes.asked.empty()) {
      std::fprintf(stderr, "the viewer did not come up%s%s\n", t.boxes.asked.empty() ? "" : ": ",
                   t.boxes.asked.empty() ? "" : t.boxes.asked[0].text.c_str());
      kill(child, SIGTERM);
      return 1;
    }
    total.push_back(Ms(start, g_get_monotonic_time()));
    if (w->RichTextBox1.Length() != static_cast<int>(page.size())) {
      std::fprintf(stderr, "wrong length %d\n", w->RichTextBox1.Length());
      kill(child, SIGTERM);
      return 1;
    }
    draw.disconnect();

    // The CPU after the paint, until the process is idle.
    const Idle idle = WaitForIdle(idle_limit_s);
    idle_after.push_back(idle.after_s * 1000);
    idle_cpu.push_back(idle.cpu_s * 1000);
    if (!idle.reached) ++idle_missed;

    // Ctrl+End with the keyboard in the text: the time to the next paint,
    // and whether the scroll bar is then at its end.
    FocusWindow(GTK_WIDGET(w->gobj()));
    w->RichTextBox1.view.grab_focus();
    PumpPending();
    bool repainted = false;
    draw = w->RichTextBox1.view.signal_draw().connect(
        [&](const Cairo::RefPtr<Cairo::Context>&) { repainted = true; return false; }, false);
    const gint64 key = g_get_monotonic_time();
    SendKey(GTK_WIDGET(w->gobj()), GDK_KEY_End, GDK_CONTROL_MASK);
    PumpUntil([&] { return repainted; }, 60000);
    end_key.push_back(Ms(key, g_get_monotonic_time()));
    draw.disconnect();
    const auto bar = w->RichTextBox1.view.vadjustment();
    const bool at_end = bar->get_value() + bar->get_page_size() >= bar->get_upper() - 1;
    if (!at_end) ++end_missed;
    std::printf("  run %d: paint %.0f ms, idle %.2f s after it (%.2f s CPU%s), Ctrl+End %.0f ms, scroll bar at %.1f %%\n",
                run + 1, total.back(), idle.after_s, idle.cpu_s, idle.reached ? "" : ", limit reached",
                end_key.back(), 100.0 * (bar->get_value() + bar->get_page_size()) / std::max(1.0, bar->get_upper()));
    std::fflush(stdout);
    w->mnuClose_Click();
    PumpPending();

    // The steps on their own.
    Transfer transfer;
    TransferResult result;
    bool done = false;
    gint64 t0 = g_get_monotonic_time();
    transfer.OpenURL(address, [&](TransferResult r) { result = std::move(r); done = true; });
    PumpUntil([&] { return done; }, 60000);
    download.push_back(Ms(t0, g_get_monotonic_time()));

    t0 = g_get_monotonic_time();
    const std::string text = SourceText(result.bytes);
    convert.push_back(Ms(t0, g_get_monotonic_time()));

    // As the viewer builds it: the text of each piece of the download's
    // size, away from the view, then put in place.
    std::vector<std::string> pieces;
    for (std::size_t at = 0; at < result.bytes.size(); at += kPiece)
      pieces.push_back(SourceText(std::string_view(result.bytes).substr(at, kPiece)));
    RichTextBox box;
    t0 = g_get_monotonic_time();
    box.BeginText();
    for (const std::string& piece : pieces) box.AppendText(piece);
    box.EndText();
    set_text.push_back(Ms(t0, g_get_monotonic_time()));
  }

  Print("View Source to first paint with the text", total);
  Print("paint to idle (1 s under 20 ms of CPU)", idle_after);
  Print("CPU from the paint to idle", idle_cpu);
  Print("Ctrl+End to the next paint", end_key);
  std::printf("  idle not reached within %.0f s: %d of %d runs; Ctrl+End short of the end: %d of %d\n",
              idle_limit_s, idle_missed, runs, end_missed, runs);
  Print("download alone (Transfer)", download);
  Print("bytes to text alone (SourceText)", convert);
  Print("building the text alone (RichTextBox)", set_text);

  kill(child, SIGTERM);
  waitpid(child, nullptr, 0);
  return 0;
}
