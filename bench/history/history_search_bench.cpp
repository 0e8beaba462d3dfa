// History search at 1 000, 10 000 and 100 000 visits: the searches the
// History window and the address box make, timed on the database and
// through the store's thread to the answer on the main loop.
//
//   build/bench/history/history_search_bench [repeats]
#include "history/history_database.h"
#include "history/history_store.h"

#include <glib.h>
#include <glib/gstdio.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

using tarnwick::HistoryDatabase;
using tarnwick::HistoryStore;
using tarnwick::Visit;

namespace {

// Visits over a year, to 500 sites, with titles of a few words from a
// vocabulary of 2 000: some words are common, most are rare.
std::vector<Visit> MakeVisits(int count) {
  // The fixed seed makes repeated runs with the same library build the same visits, so their
  // timings can be compared.
  std::mt19937 random(12345);
  std::vector<std::string> words;
  // 100003 is prime and larger than 2000, so the remainders never repeat and all the words differ:
  // index 0 gives word0, index 1 gives word7919.
  for (int i = 0; i < 2000; ++i) words.push_back("word" + std::to_string(i * 7919 % 100003));
  std::vector<std::string> sites;
  for (int i = 0; i < 500; ++i) sites.push_back("https://www.site" + std::to_string(i) + ".example/");
  // Zipf-like: low indices far more often.
  const auto pick = [&](size_t n) { return static_cast<size_t>(n * std::pow(std::uniform_real_distribution<>(0, 1)(random), 3)); };
  std::vector<Visit> visits;
  const int64_t now = g_get_real_time(), year = int64_t{365} * 86400 * G_USEC_PER_SEC;
  for (int i = 0; i < count; ++i) {
    std::string title;
    // Cubing the random number gives index 0 about 8% of the picks (1/2000 to the power 1/3), so
    // roughly a third of the five-word titles hold word0.
    for (int w = 0; w < 5; ++w) title += (w ? " " : "") + words[pick(words.size())];
    const std::string url = sites[pick(sites.size())] + "articles/" + std::to_string(random() % 100000) + ".html";
    // Times rise evenly from a year ago to just before now. Multiplying before dividing keeps the
    // spacing exact; at 100 000 visits the product is about 3.2e18, which still fits int64_t.
    visits.push_back({0, url, title, now - year + year * i / count});
  }
  return visits;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  // Needs at least one value; an even count gives the upper of the two middle ones, so 4 samples
  // give v[2].
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  const int repeats = argc > 1 ? std::atoi(argv[1]) : 21;
  char* folder = g_dir_make_tmp("history-bench-XXXXXX", nullptr);
  struct Query { const char* name; std::string text; };
  // The common and rare words are the two ends of the vocabulary in MakeVisits: index 0, and index
  // 1999, which works out as word29607.
  const std::vector<Query> queries = {
      {"everything (newest 1000)", ""},
      {"a common word", "word0"},
      {"a rare word", "word" + std::to_string(1999 * 7919 % 100003)},
      {"two words", "word0 site1"},
      {"no match", "nothing-matches-this"},
      {"as typed, one letter", "w"},
      {"two letters, in no visit", "q9"},
  };
  std::printf("%-8s %-26s %10s %10s %10s %8s\n", "visits", "search", "db median", "db max", "store med", "found");
  for (const int count : {1000, 10000, 100000}) {
    const std::string path = std::string(folder) + "/history-" + std::to_string(count) + ".sqlite";
    {
      // This handle lives only in the inner block, so the one that filled the file is gone before
      // the timed ones open it.
      HistoryDatabase db;
      db.Open(path, g_get_real_time());
      db.AddMany(MakeVisits(count));
    }
    HistoryDatabase db;
    db.Open(path, g_get_real_time());
    HistoryStore store;
    store.Open(path);
    store.Flush();
    for (const Query& q : queries) {
      std::vector<double> direct, through;
      size_t found = 0;
      for (int r = 0; r < repeats; ++r) {
        const int64_t start = g_get_monotonic_time();
        found = db.Search(q.text, 1000).size();
        direct.push_back((g_get_monotonic_time() - start) / 1000.0);
        bool answered = false;
        const int64_t asked = g_get_monotonic_time();
        // The callback writes to a local by reference, so the loop below must run until it has;
        // each iteration blocks rather than spins, and the sample includes the delivery on the
        // main loop.
        store.Search(q.text, 1000, [&](std::vector<Visit>) { answered = true; });
        while (!answered) g_main_context_iteration(nullptr, TRUE);
        through.push_back((g_get_monotonic_time() - asked) / 1000.0);
      }
      std::printf("%-8d %-26s %8.2f ms %7.2f ms %7.2f ms %8zu\n", count, q.name, Median(direct),
                  *std::max_element(direct.begin(), direct.end()), Median(through), found);
    }
    std::vector<double> suggest;
    for (int r = 0; r < repeats; ++r) {
      const int64_t start = g_get_monotonic_time();
      // Timed on the database alone, hence no store figure in this row.
      db.SuggestAddresses("site1", 8);
      suggest.push_back((g_get_monotonic_time() - start) / 1000.0);
    }
    std::printf("%-8d %-26s %8.2f ms %7.2f ms\n", count, "address box suggestions", Median(suggest),
                *std::max_element(suggest.begin(), suggest.end()));
    // g_rmdir below removes only an empty folder, so SQLite's side files must go too; a missing
    // one just makes g_remove fail, which is ignored.
    for (const char* part : {"", "-wal", "-shm"}) g_remove((path + part).c_str());
  }
  g_rmdir(folder);
  g_free(folder);
  return 0;
}
