// How long find takes over a large source text: folding the text once when
// the find bar first searches it, then each search as the user types, and
// finding the character offset of a match near the end (where the selection
// goes).
//
//   find_bench [megabytes=20] [runs=7]
#include "platform/files/find_text.h"

#include <glib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

using namespace tarnwick;

namespace {

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  const std::size_t megabytes = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 20;
  const int runs = argc > 2 ? std::atoi(argv[2]) : 7;
  std::string text;
  static const char* kLine = "<div class=\"row\"><a href=\"/x?y=1\">Caf\xC3\xA9 link</a> lorem IPSUM dolor</div>\n";
  while (text.size() < megabytes * 1000 * 1000) text += kLine;

  std::vector<double> fold, common, rare, offset;
  std::size_t matches = 0;
  for (int run = 0; run < runs; ++run) {
    gint64 t0 = g_get_monotonic_time();
    const FoldedText folded(text);
    gint64 t1 = g_get_monotonic_time();
    const auto many = folded.Find("ipsum");
    gint64 t2 = g_get_monotonic_time();
    const auto none = folded.Find("caf\xC3\xA9 links");
    gint64 t3 = g_get_monotonic_time();
    const long last = folded.CharOffset(many.back());
    gint64 t4 = g_get_monotonic_time();
    fold.push_back((t1 - t0) / 1000.0);
    common.push_back((t2 - t1) / 1000.0);
    rare.push_back((t3 - t2) / 1000.0);
    offset.push_back((t4 - t3) / 1000.0);
    matches = many.size();
    if (!none.empty() || last <= 0) return 1;
  }
  std::printf("find over %zu bytes, %d runs (medians)\n", text.size(), runs);
  std::printf("  fold the text once                 %7.1f ms\n", Median(fold));
  std::printf("  find a word on every line (%zu)  %7.1f ms\n", matches, Median(common));
  std::printf("  find a text that is nowhere        %7.1f ms\n", Median(rare));
  std::printf("  character offset of the last match %7.1f ms\n", Median(offset));
}
