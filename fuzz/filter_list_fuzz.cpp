// A filter list to the engine's rules: whatever the list holds, both arrays
// are well-formed JSON in the engine's rule format (known trigger fields of
// the right kinds, url-filters in the engine's subset, one domain condition
// at most, a selector for each hiding rule), and every filter line is
// counted once, as kept or as skipped.
#include "fuzz.h"
#include "blocking/filter_list.h"

#include <glib.h>
#include <json-glib/json-glib.h>

#include <set>

using namespace tarnwick;

namespace {

// True for a non-empty array that holds nothing but strings. An empty `allowed` set lifts the
// limit on their values, so a call without it accepts any text; with "top-frame" and "child-frame"
// allowed, one item "frame" fails the whole array.
bool IsStringArray(JsonNode* node, const std::set<std::string_view>& allowed = {}) {
  if (!JSON_NODE_HOLDS_ARRAY(node)) return false;
  JsonArray* array = json_node_get_array(node);
  if (json_array_get_length(array) == 0) return false;
  for (guint i = 0; i < json_array_get_length(array); ++i) {
    JsonNode* item = json_array_get_element(array, i);
    if (!JSON_NODE_HOLDS_VALUE(item) || json_node_get_value_type(item) != G_TYPE_STRING) return false;
    if (!allowed.empty() && !allowed.count(json_node_get_string(item))) return false;
  }
  return true;
}

// An item is a '*' and at least one more character: "*example.com" passes, while "example.com",
// "*" alone and "*Example.com" fail. The test goes byte by byte, so a letter outside ASCII fails
// too, as does a second '*'.
bool IsDomainArray(JsonNode* node) {
  if (!IsStringArray(node)) return false;
  JsonArray* array = json_node_get_array(node);
  for (guint i = 0; i < json_array_get_length(array); ++i) {
    const std::string_view domain = json_array_get_string_element(array, i);
    if (domain.size() < 2 || domain.front() != '*') return false;
    for (const char c : domain.substr(1))
      if (!(g_ascii_islower(c) || g_ascii_isdigit(c) || c == '-' || c == '.' || c == '_')) return false;
  }
  return true;
}

// `count` is the number of rules the converter reports for this array, so a rule lost or added on
// the way to the JSON fails as well. A broken check aborts at once, so the parser and the member
// list are freed only when the checks hold.
void CheckRules(const std::string& json, std::size_t count) {
  JsonParser* parser = json_parser_new();
  FUZZ_CHECK(json_parser_load_from_data(parser, json.data(), static_cast<gssize>(json.size()), nullptr));
  JsonNode* root = json_parser_get_root(parser);
  FUZZ_CHECK(root && JSON_NODE_HOLDS_ARRAY(root));
  JsonArray* rules = json_node_get_array(root);
  FUZZ_CHECK(json_array_get_length(rules) == count);
  static const std::set<std::string_view> kTypes = {"document", "image", "style-sheet", "script", "font", "media",
                                                    "popup", "ping", "fetch", "websocket", "other"};
  for (guint i = 0; i < json_array_get_length(rules); ++i) {
    JsonNode* rule_node = json_array_get_element(rules, i);
    FUZZ_CHECK(JSON_NODE_HOLDS_OBJECT(rule_node));
    JsonObject* rule = json_node_get_object(rule_node);
    // Two members, both named here, leave no room for a third.
    FUZZ_CHECK(json_object_get_size(rule) == 2 && json_object_has_member(rule, "trigger") &&
               json_object_has_member(rule, "action"));
    // The kinds are tested first because the object getters below need object nodes.
    FUZZ_CHECK(JSON_NODE_HOLDS_OBJECT(json_object_get_member(rule, "trigger")));
    FUZZ_CHECK(JSON_NODE_HOLDS_OBJECT(json_object_get_member(rule, "action")));
    JsonObject* trigger = json_object_get_object_member(rule, "trigger");
    JsonObject* action = json_object_get_object_member(rule, "action");
    // Counts if-domain, unless-domain and if-top-url together, so a trigger with two different
    // ones fails.
    int conditions = 0;
    GList* members = json_object_get_members(trigger);
    for (GList* m = members; m; m = m->next) {
      const std::string_view name = static_cast<const char*>(m->data);
      JsonNode* value = json_object_get_member(trigger, static_cast<const char*>(m->data));
      if (name == "url-filter") {
        FUZZ_CHECK(JSON_NODE_HOLDS_VALUE(value) && json_node_get_value_type(value) == G_TYPE_STRING);
        const std::string_view filter = json_node_get_string(value);
        FUZZ_CHECK(filter == ".*" || IsEngineUrlFilter(filter));
      } else if (name == "url-filter-is-case-sensitive") {
        FUZZ_CHECK(JSON_NODE_HOLDS_VALUE(value) && json_node_get_value_type(value) == G_TYPE_BOOLEAN);
      } else if (name == "resource-type") {
        FUZZ_CHECK(IsStringArray(value, kTypes));
      } else if (name == "load-type") {
        FUZZ_CHECK(IsStringArray(value, {"first-party", "third-party"}));
      } else if (name == "load-context") {
        FUZZ_CHECK(IsStringArray(value, {"top-frame", "child-frame"}));
      } else if (name == "if-domain" || name == "unless-domain") {
        FUZZ_CHECK(IsDomainArray(value));
        ++conditions;
      } else if (name == "if-top-url") {
        // Unlike url-filter, ".*" has no exception of its own here: each address must pass
        // IsEngineUrlFilter.
        FUZZ_CHECK(IsStringArray(value));
        JsonArray* urls = json_node_get_array(value);
        for (guint u = 0; u < json_array_get_length(urls); ++u)
          FUZZ_CHECK(IsEngineUrlFilter(json_array_get_string_element(urls, u)));
        ++conditions;
      } else {
        // A string literal is never null, so its negation is false and the check fails with this
        // text in the message.
        FUZZ_CHECK(!"a trigger field the engine does not know");
      }
    }
    // Frees the list alone; the names in it belong to the trigger.
    g_list_free(members);
    FUZZ_CHECK(json_object_has_member(trigger, "url-filter"));
    FUZZ_CHECK(conditions <= 1);
    // A missing type reads as "", which the next check refuses.
    const std::string_view type = json_object_get_string_member_with_default(action, "type", "");
    FUZZ_CHECK(type == "block" || type == "ignore-previous-rules" || type == "css-display-none");
    if (type == "css-display-none") {
      const std::string_view selector = json_object_get_string_member_with_default(action, "selector", "");
      FUZZ_CHECK(!selector.empty() && selector.find_first_of("{}") == std::string_view::npos);
      FUZZ_CHECK(json_object_get_size(action) == 2);
    } else {
      FUZZ_CHECK(json_object_get_size(action) == 1);
    }
  }
  // The nodes and strings read above belong to the parser's tree, so it goes last.
  g_object_unref(parser);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text = fuzz::Bytes(data, size);
  const ConvertedFilterList out = ConvertFilterList(text);
  CheckRules(out.network, out.network_rules);
  CheckRules(out.hiding, out.hiding_rules);
  // Every line that is not empty, a comment or a header counts once.
  std::size_t filters = 0;
  std::size_t start = 0;
  // For "!x\n a \r\n" the first line ends at 2 and the next starts at 3; that one ends at 7, is
  // trimmed to "a" and counts, and start becomes 8, the size, so the final newline adds no empty
  // line.
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    start = end + 1;
    while (!line.empty() && std::string_view(" \t\r").find(line.back()) != std::string_view::npos) line.remove_suffix(1);
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
    // Trimming comes first, so an indented "  ! note" is still a comment and a line of blanks is
    // empty.
    if (!line.empty() && line.front() != '!' && line.front() != '[') ++filters;
  }
  FUZZ_CHECK(out.kept + out.skipped == filters);
  return 0;
}
