// Compiles a filter list's rules into the engine's content-filter store at
// build time, so that a first start loads filters instead of spending some
// seconds of processor compiling them:
//   tarnwick_filter_store RULES_FOLDER LIST STORE_FOLDER
// reads RULES_FOLDER/LIST.stamp (the checksum, then one rule file a line),
// compiles each rule file into STORE_FOLDER and, once all are stored, copies
// the stamp beside them, which tells the program what they were made from.
#include <webkit2/webkit2.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Run {
  GMainLoop* loop = nullptr;
  int pending = 0;
  bool failed = false;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s RULES_FOLDER LIST STORE_FOLDER\n", argv[0]);
    return 2;
  }
  const std::string rules = argv[1], list = argv[2], store_folder = argv[3];
  std::ifstream stamp_file(rules + "/" + list + ".stamp", std::ios::binary);
  std::stringstream stamp;
  stamp << stamp_file.rdbuf();
  std::istringstream lines(stamp.str());
  std::string line;
  std::getline(lines, line);  // the checksum
  std::vector<std::string> ids;
  while (std::getline(lines, line))
    if (line.size() > 5 && line.compare(line.size() - 5, 5, ".json") == 0) ids.push_back(line.substr(0, line.size() - 5));
  g_mkdir_with_parents(store_folder.c_str(), 0755);
  WebKitUserContentFilterStore* store = webkit_user_content_filter_store_new(store_folder.c_str());
  Run run;
  run.loop = g_main_loop_new(nullptr, FALSE);
  for (const std::string& id : ids) {
    GFile* file = g_file_new_for_path((rules + "/" + id + ".json").c_str());
    ++run.pending;
    webkit_user_content_filter_store_save_from_file(store, id.c_str(), file, nullptr,
        +[](GObject* source, GAsyncResult* result, gpointer data) {
          auto* r = static_cast<Run*>(data);
          GError* error = nullptr;
          WebKitUserContentFilter* filter =
              webkit_user_content_filter_store_save_finish(WEBKIT_USER_CONTENT_FILTER_STORE(source), result, &error);
          if (filter) {
            webkit_user_content_filter_unref(filter);
          } else {
            std::fprintf(stderr, "compiling failed: %s\n", error ? error->message : "no reason given");
            r->failed = true;
          }
          g_clear_error(&error);
          if (--r->pending == 0) g_main_loop_quit(r->loop);
        }, &run);
    g_object_unref(file);
  }
  if (run.pending > 0) g_main_loop_run(run.loop);
  g_main_loop_unref(run.loop);
  g_object_unref(store);
  if (run.failed) return 1;
  std::ofstream out(store_folder + "/" + list + ".stamp", std::ios::binary | std::ios::trunc);
  out << stamp.str();
  return out ? 0 : 1;
}
