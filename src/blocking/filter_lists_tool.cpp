// Build step: turns one filter list into the engine's rules and lays them
// out with the list's origin and licence beside them.
//
//   tarnwick_filter_lists NAME LIST OUTPUT_DIR ORIGIN
//
// writes OUTPUT_DIR/NAME.json (the rules on requests), NAME-hiding.json (the
// element hiding), NAME.stamp (the rules' checksum, by which the program
// compiles them again only when they change, and the files with rules) and
// NAME.copyright (where the list comes
// from, its own header and its licence), and prints how many of the list's
// filters were kept and skipped.
#include "blocking/filter_list.h"

#include <glib.h>

#include <cstdio>
#include <string>

namespace {

bool Write(const std::string& path, const std::string& text) {
  GError* error = nullptr;
  if (g_file_set_contents(path.c_str(), text.data(), static_cast<gssize>(text.size()), &error)) return true;
  std::fprintf(stderr, "%s\n", error->message);
  g_error_free(error);
  return false;
}

// The list's header: its comment lines before the first filter.
std::string Header(const std::string& list) {
  std::string header;
  std::size_t start = 0;
  while (start < list.size()) {
    std::size_t end = list.find('\n', start);
    if (end == std::string::npos) end = list.size();
    const std::string line = list.substr(start, end - start);
    start = end + 1;
    if (line.starts_with('[')) continue;
    if (!line.starts_with('!')) break;
    if (line.find(':') != std::string::npos && line.find("%") == std::string::npos) header += line + "\n";
  }
  return header;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: %s NAME LIST OUTPUT_DIR ORIGIN\n", argv[0]);
    return 2;
  }
  const std::string name = argv[1], dir = argv[3], origin = argv[4];
  gchar* bytes = nullptr;
  gsize size = 0;
  GError* error = nullptr;
  if (!g_file_get_contents(argv[2], &bytes, &size, &error)) {
    std::fprintf(stderr, "%s\n", error->message);
    return 1;
  }
  const std::string list(bytes, size);
  g_free(bytes);
  const tarnwick::ConvertedFilterList rules = tarnwick::ConvertFilterList(list);
  gchar* sum = g_compute_checksum_for_string(G_CHECKSUM_SHA256, (rules.network + rules.hiding).c_str(), -1);
  // The checksum, then the rule files that hold rules (the engine refuses
  // to compile an empty one).
  std::string stamp = std::string(sum) + "\n";
  if (rules.network_rules) stamp += name + ".json\n";
  if (rules.hiding_rules) stamp += name + "-hiding.json\n";
  g_free(sum);
  const std::string copyright =
      "The rules in " + name + ".json and " + name + "-hiding.json are converted from this filter list:\n\n" +
      Header(list) + "\nSource: " + origin +
      "\nLicence: GPL-3+ or CC-BY-SA-3.0+, at your choice (the list's authors, https://easylist.to/).\n"
      "On Debian the GNU General Public License version 3 is in /usr/share/common-licenses/GPL-3;\n"
      "the Creative Commons licence is at https://creativecommons.org/licenses/by-sa/3.0/.\n";
  if (!Write(dir + "/" + name + ".json", rules.network) || !Write(dir + "/" + name + "-hiding.json", rules.hiding) ||
      !Write(dir + "/" + name + ".copyright", copyright) || !Write(dir + "/" + name + ".stamp", stamp))
    return 1;
  std::printf("%s: kept %zu filters, skipped %zu (%zu rules on requests, %zu on elements)\n", name.c_str(),
              rules.kept, rules.skipped, rules.network_rules, rules.hiding_rules);
  return 0;
}
