/*
 * Turns the text of an ad-blocking filter list into two JSON rule lists for the engine, one that
 * blocks requests and one that hides elements. ConvertFilterList feeds a Converter line by line,
 * and each filter becomes an address rule, through ParseOptions and UrlFilter, or a hiding rule,
 * through SelectorIsPlain and ParseDomains. A helper that finds no engine form for its part
 * returns nothing or false, and the line is skipped whole. The rules wait in groups until Finish
 * joins them: "ignore-previous-rules" cancels only what stands before it, so the order of the
 * groups decides what an exception can lift.
 */
#include "blocking/filter_list.h"

#include <glib.h>

#include <algorithm>
#include <array>
#include <map>
#include <optional>
#include <vector>

namespace tarnwick {

namespace {

// ---- JSON text -------------------------------------------------------------

void AppendJsonString(std::string& out, std::string_view text) {
  out += '"';
  for (const char c : text) {
    const auto u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (u < 0x20) {
      static constexpr char kHex[] = "0123456789abcdef";
      out += "\\u00";
      out += kHex[u >> 4];
      out += kHex[u & 15];
    } else {
      out += c;
    }
  }
  out += '"';
}

void AppendJsonArray(std::string& out, const std::vector<std::string>& items) {
  out += '[';
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i) out += ',';
    AppendJsonString(out, items[i]);
  }
  out += ']';
}

// One trigger's conditions besides its url-filter.
struct Trigger {
  std::string url_filter = ".*";
  bool case_sensitive = false;
  std::vector<std::string> resource_types;
  std::vector<std::string> load_types;
  std::vector<std::string> load_context;
  std::vector<std::string> if_domain;
  std::vector<std::string> unless_domain;
  std::vector<std::string> if_top_url;
};

// A condition with no items is left out, and the engine then applies no such restriction. An
// if_domain list that runs empty therefore widens a rule to every page instead of switching it
// off.
std::string RuleJson(const Trigger& t, std::string_view action, std::string_view selector = {}) {
  std::string out = "{\"trigger\":{\"url-filter\":";
  AppendJsonString(out, t.url_filter);
  if (t.case_sensitive) out += ",\"url-filter-is-case-sensitive\":true";
  const auto field = [&out](const char* name, const std::vector<std::string>& items) {
    if (items.empty()) return;
    out += ",\"";
    out += name;
    out += "\":";
    AppendJsonArray(out, items);
  };
  field("resource-type", t.resource_types);
  field("load-type", t.load_types);
  field("load-context", t.load_context);
  field("if-domain", t.if_domain);
  field("unless-domain", t.unless_domain);
  field("if-top-url", t.if_top_url);
  out += "},\"action\":{\"type\":";
  AppendJsonString(out, action);
  if (!selector.empty()) {
    out += ",\"selector\":";
    AppendJsonString(out, selector);
  }
  out += "}}";
  return out;
}

std::string JoinArray(const std::vector<std::string>& rules) {
  std::size_t size = 2;
  // Two bytes a rule cover the ",\n" between rules, so a long list is built without copying it
  // over as it grows. A list with no rules still comes out as "[]\n".
  for (const auto& r : rules) size += r.size() + 2;
  std::string out;
  out.reserve(size);
  out += '[';
  for (std::size_t i = 0; i < rules.size(); ++i) {
    if (i) out += ",\n";
    out += rules[i];
  }
  out += "]\n";
  return out;
}

// ---- Domains ---------------------------------------------------------------

// One domain of a list as the engine wants it: lower case ASCII, an
// international name in its ASCII form. Nothing for a wildcard ("example.*")
// or a name that is no host name.
std::optional<std::string> NormalDomain(std::string_view text) {
  // 253 characters is the longest host name DNS allows; the length is taken before the conversion
  // to ASCII.
  if (text.empty() || text.size() > 253) return std::nullopt;
  const std::string raw(text);
  gchar* ascii = g_hostname_to_ascii(raw.c_str());
  if (!ascii) return std::nullopt;
  std::string domain(ascii);
  g_free(ascii);
  for (char& c : domain) {
    c = g_ascii_tolower(c);
    if (!(g_ascii_isalnum(c) || c == '-' || c == '.' || c == '_')) return std::nullopt;
  }
  if (domain.empty() || domain.front() == '.' || domain.back() == '.') return std::nullopt;
  return domain;
}

// Splits "a.com|~b.com" (or with commas) into the domains named and those
// excluded, each as "*domain" (the domain and its subdomains). False when an
// entry is no domain.
bool ParseDomains(std::string_view list, char separator, std::vector<std::string>& yes,
                  std::vector<std::string>& no) {
  std::size_t start = 0;
  // The test is <= so that an empty list or a trailing separator gives one more, empty entry,
  // which NormalDomain refuses: "a.com|" has size 6, the second round starts at 6, and the whole
  // list fails. Entries already added stay in both vectors, so a caller must drop them on false.
  while (start <= list.size()) {
    std::size_t end = list.find(separator, start);
    if (end == std::string_view::npos) end = list.size();
    std::string_view entry = list.substr(start, end - start);
    const bool negated = !entry.empty() && entry.front() == '~';
    if (negated) entry.remove_prefix(1);
    const auto domain = NormalDomain(entry);
    if (!domain) return false;
    (negated ? no : yes).push_back("*" + *domain);
    start = end + 1;
  }
  return true;
}

// ---- Addresses -------------------------------------------------------------

// The characters ^ does not stand for: letters, digits and _ - . %.
constexpr std::string_view kSeparator = "[^-a-zA-Z0-9_.%]";
// The start of an address up to a host name or one of its subdomains.
constexpr std::string_view kHostStart = "^[a-z][-+.a-z0-9]*://([^/?#]*\\.)?";

// The characters * and ^ are not here because UrlFilter treats them as the list's own wildcards
// before it asks.
bool IsRegexSpecial(char c) {
  return std::string_view(".+?()[]{}\\$|").find(c) != std::string_view::npos;
}

// The url-filter for an address pattern of the list, or nothing when the
// engine's subset cannot say it.
std::optional<std::string> UrlFilter(std::string_view pattern) {
  if (pattern.size() >= 2 && pattern.front() == '/' && pattern.back() == '/') {
    // The pattern "//" leaves an empty expression, which IsEngineUrlFilter refuses.
    const std::string_view regex = pattern.substr(1, pattern.size() - 2);
    if (!IsEngineUrlFilter(regex)) return std::nullopt;
    // The engine's parser fails on what is no regular expression at all;
    // GLib's tells those apart.
    const std::string text(regex);
    GRegex* compiled = g_regex_new(text.c_str(), G_REGEX_RAW, G_REGEX_MATCH_DEFAULT, nullptr);
    if (!compiled) return std::nullopt;
    g_regex_unref(compiled);
    return text;
  }
  // For example, "||ads.example.com^" becomes kHostStart, then "ads\.example\.com", then
  // kSeparator. That matches the host and its subdomains under any scheme, but not
  // "badads.example.com", because the optional group in kHostStart must end in a dot.
  std::string out;
  std::string_view body = pattern;
  const bool host_anchor = body.starts_with("||");
  if (host_anchor) {
    out = kHostStart;
    body.remove_prefix(2);
  } else if (body.starts_with('|')) {
    out = "^";
    body.remove_prefix(1);
  }
  // The end anchor has to be known before the trimming below: a * at an open end adds nothing to a
  // search and is dropped, while one next to an anchor is kept.
  bool end_anchor = false;
  if (body.ends_with('|')) {
    end_anchor = true;
    body.remove_suffix(1);
  }
  while (!end_anchor && body.ends_with('*')) body.remove_suffix(1);
  while (out.empty() && body.starts_with('*')) body.remove_prefix(1);
  for (std::size_t i = 0; i < body.size(); ++i) {
    const char c = body[i];
    const auto u = static_cast<unsigned char>(c);
    // The engine's url-filter takes ASCII only, and a space or a control character below it is
    // refused along with the rest, so one such byte gives up the whole pattern.
    if (u >= 0x80 || u < 0x21) return std::nullopt;
    if (c == '*') {
      // A run of * gives a single ".*". A literal star is never written to the output, so this
      // ending can only come from an earlier wildcard.
      if (!out.ends_with(".*")) out += ".*";
    } else if (c == '^') {
      if (i + 1 == body.size() && !end_anchor) {
        // Right after a host name a separator always follows (the engine's
        // addresses have at least "/" there), and the plain class costs the
        // engine's compiler a quarter of the time. Elsewhere a final ^ is
        // also the end of the address.
        if (host_anchor && body.find('/') == std::string_view::npos) {
          out += kSeparator;
          return out;
        }
        // The filter "ads^" becomes "ads([^-a-zA-Z0-9_.%].*)?$": after "ads" comes either the end
        // of the address or a separator with anything behind it.
        out += '(';
        out += kSeparator;
        out += ".*)?$";
        return out;
      }
      out += kSeparator;
    } else {
      if (IsRegexSpecial(c)) out += '\\';
      out += c;
    }
  }
  if (end_anchor) out += '$';
  // An empty pattern, as in "$script,domain=a.com", or a lone "*" matches every address. For
  // ordinary block and exception filters, Address then insists on some other condition.
  if (out.empty()) out = ".*";
  return out;
}

// ---- Options ---------------------------------------------------------------

// The engine's resource types in the order the rules list them.
constexpr std::array<std::string_view, 11> kResourceTypes = {
    "document", "image", "style-sheet", "script", "font", "media", "popup", "ping", "fetch", "websocket", "other"};

// The list's name of a resource type as the engine's; "" when it has none.
std::string_view EngineType(std::string_view name) {
  // Frames share the engine's type "document" with the page itself; the top-frame rule that Finish
  // adds is what keeps a "subdocument" filter from blocking the page. The list's own "document"
  // has no entry because ParseOptions deals with it before it looks here.
  static const std::map<std::string_view, std::string_view> kTypes = {
      {"script", "script"},           {"image", "image"},         {"stylesheet", "style-sheet"},
      {"css", "style-sheet"},         {"xmlhttprequest", "fetch"}, {"xhr", "fetch"},
      {"subdocument", "document"},    {"frame", "document"},      {"font", "font"},
      {"media", "media"},             {"popup", "popup"},         {"websocket", "websocket"},
      {"ping", "ping"},               {"other", "other"}};
  const auto it = kTypes.find(name);
  return it == kTypes.end() ? std::string_view{} : it->second;
}

struct Options {
  bool match_case = false;
  std::vector<std::string> load_types;
  std::vector<std::string> types;  // the engine's, in kResourceTypes order; empty: all
  std::vector<std::string> if_domain, unless_domain;
  bool document = false;
  bool generichide = false;
  bool important = false;
};

// Reads "third-party,domain=a.com|~b.com,script"; nothing when an option
// has no form in the engine's rules.
std::optional<Options> ParseOptions(std::string_view text) {
  Options options;
  std::vector<std::string_view> wanted, unwanted;
  bool only_unsupported_types = false;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find(',', start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view option = text.substr(start, end - start);
    start = end + 1;
    const bool negated = option.starts_with('~');
    const std::string_view name = negated ? option.substr(1) : option;
    if (name == "third-party" || name == "3p" || name == "first-party" || name == "1p") {
      // The != works as an exclusive or: "~third-party" is true != true, hence first-party, and
      // "~1p" is false != true, hence third-party. A later option of this kind replaces an earlier
      // one.
      const bool third = (name == "third-party" || name == "3p") != negated;
      options.load_types = {third ? "third-party" : "first-party"};
    } else if (!negated && (name.starts_with("domain=") || name.starts_with("from="))) {
      if (!ParseDomains(name.substr(name.find('=') + 1), '|', options.if_domain, options.unless_domain))
        return std::nullopt;
      // The engine takes one of the two in a trigger.
      if (!options.if_domain.empty() && !options.unless_domain.empty()) return std::nullopt;
    } else if (!negated && name == "match-case") {
      options.match_case = true;
    } else if (!negated && (name == "document" || name == "doc")) {
      options.document = true;
    } else if (negated && (name == "document" || name == "doc")) {
      // Pages themselves are never blocked without $document anyway.
    } else if (!negated && name == "generichide") {
      options.generichide = true;
    } else if (!negated && name == "important") {
      options.important = true;
    } else if (name == "object") {
      // Plug-ins: the engine runs none.
      if (!negated) only_unsupported_types = true;
    } else if (!EngineType(name).empty()) {
      (negated ? unwanted : wanted).push_back(EngineType(name));
    } else {
      return std::nullopt;
    }
  }
  // With negated types alone, the start is every type but popup: "~script" leaves nine of the
  // eleven. With named types, only those count. "image,~image" leaves none and has to fail here,
  // because an empty list would mean all types.
  if (!wanted.empty() || !unwanted.empty()) {
    for (const std::string_view type : kResourceTypes) {
      const bool in = wanted.empty() ? type != "popup" : std::ranges::find(wanted, type) != wanted.end();
      if (in && std::ranges::find(unwanted, type) == unwanted.end()) options.types.emplace_back(type);
    }
    if (options.types.empty()) return std::nullopt;
  } else if (only_unsupported_types) {
    return std::nullopt;
  }
  return options;
}

// Where the options of a filter begin: after its last $, when what follows
// reads as options (a regular expression may hold a $ of its own).
std::size_t OptionsStart(std::string_view filter) {
  // Only the last $ is tried. In "/ads$/" it is followed by "/", which cannot stand in options, so
  // the whole text is the address; "/ads$/$script" is split before "script". A $ at the very end
  // belongs to the address.
  const std::size_t dollar = filter.rfind('$');
  if (dollar == std::string_view::npos || dollar + 1 == filter.size()) return std::string_view::npos;
  for (const char c : filter.substr(dollar + 1)) {
    const auto u = static_cast<unsigned char>(c);
    if (!(g_ascii_isalnum(c) || u >= 0x80 || std::string_view("-_~=,|.*").find(c) != std::string_view::npos))
      return std::string_view::npos;
  }
  return dollar;
}

// ---- Element hiding --------------------------------------------------------

bool SelectorIsPlain(std::string_view selector) {
  if (selector.empty()) return false;
  // These are extensions that ad blockers carry out themselves, not CSS. They are looked for
  // anywhere in the selector, so one that merely stands inside a quoted attribute value is refused
  // too.
  static constexpr std::array<std::string_view, 20> kProcedural = {
      ":-abp-", ":has-text(", ":contains(", ":xpath(", ":upward(", ":remove(", ":style(",
      ":matches-", ":min-text-length(", ":watch-attr(", ":others(", ":if(", ":if-not(",
      ":nth-ancestor(", ":remove-attr(", ":remove-class(", ":shadow", ":properties(",
      ":-uBO-", ":spath("};
  for (const std::string_view marker : kProcedural)
    if (selector.find(marker) != std::string_view::npos) return false;
  // This is a balance check, not a CSS parser. The counts must end at 0 without dipping below it:
  // ")(" fails at its first character and "a[b" at the end. Brackets inside quotes are not
  // counted.
  int parens = 0, brackets = 0;
  char quote = 0;
  for (const char c : selector) {
    const auto u = static_cast<unsigned char>(c);
    // Refusing every backslash also keeps the quote tracking simple, since no escaped quote can
    // then occur.
    if (u < 0x20 || c == '{' || c == '}' || c == '\\') return false;
    if (quote) {
      if (c == quote) quote = 0;
      continue;
    }
    if (c == '"' || c == '\'') quote = c;
    else if (c == '(') ++parens;
    else if (c == ')' && --parens < 0) return false;
    else if (c == '[') ++brackets;
    else if (c == ']' && --brackets < 0) return false;
  }
  return parens == 0 && brackets == 0 && quote == 0;
}

// At most one of the two domain lists is filled, because a trigger takes only one: a generic rule
// may have unless_domain, a site rule has if_domain. The flag lifted marks a rule that exceptions
// have left without any page.
struct HidingRule {
  std::string selector;
  std::vector<std::string> if_domain, unless_domain;
  bool lifted = false;
};

struct HidingException {
  std::string selector;
  std::vector<std::string> domains;
};

// Where a cosmetic filter's marker (##, #@#, #?#, ...) begins, and its
// length; npos when the line is an address filter.
std::pair<std::size_t, std::size_t> CosmeticMarker(std::string_view line) {
  static constexpr std::array<std::string_view, 8> kMarkers = {"##", "#@#", "#?#", "#@?#", "#$#", "#@$#", "#%#", "#@%#"};
  for (std::size_t at = line.find('#'); at != std::string_view::npos; at = line.find('#', at + 1)) {
    for (const std::string_view marker : kMarkers) {
      if (line.substr(at, marker.size()) != marker) continue;
      // Before the marker only a list of domains may stand.
      for (const char c : line.substr(0, at)) {
        // In "example.com##.ad" the text before the marker passes and the result is {11, 2}. In
        // "||example.com/##x" the | cannot belong to a domain list, so the line is taken as an
        // address filter.
        const auto u = static_cast<unsigned char>(c);
        if (!(g_ascii_isalnum(c) || u >= 0x80 || std::string_view(".,~*-_").find(c) != std::string_view::npos))
          return {std::string_view::npos, 0};
      }
      return {at, marker.size()};
    }
  }
  return {std::string_view::npos, 0};
}

// ---- The list --------------------------------------------------------------

class Converter {
 public:
  void Line(std::string_view line) {
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) line.remove_suffix(1);
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
    if (line.empty() || line.front() == '!' || line.front() == '[') return;
    // The check comes before any parsing because filter text reaches the JSON without a further
    // look at its encoding.
    const bool kept = g_utf8_validate(line.data(), static_cast<gssize>(line.size()), nullptr) &&
                      line.find('\0') == std::string_view::npos && Filter(line);
    // Lines are counted here, not rules: a hiding exception counts as kept although it only alters
    // other rules. Blank lines, comments and headers count as neither.
    ++(kept ? result_.kept : result_.skipped);
  }

  ConvertedFilterList Finish() {
    std::vector<std::string> network;
    const auto append = [&network](std::vector<std::string>& part) {
      network.insert(network.end(), std::make_move_iterator(part.begin()), std::make_move_iterator(part.end()));
    };
    // Exceptions follow the ordinary blocks so that they can lift them, and come before the
    // $important blocks, which they therefore cannot reach.
    append(blocks_);
    append(exceptions_);
    append(important_);
    if (!network.empty()) {
      // The page itself: only a $document rule blocks it.
      Trigger page;
      page.resource_types = {"document"};
      // Frames have the type "document" as well, so the context narrows this rule to the page
      // itself, and a block on frames still holds inside it.
      page.load_context = {"top-frame"};
      network.push_back(RuleJson(page, "ignore-previous-rules"));
    }
    // These come after the rule for the page, which would cancel them otherwise. Ordinary
    // exceptions stand earlier too, so only the whole_page_ rules at the end can lift a $document
    // block.
    append(document_blocks_);
    std::vector<std::string> hiding;
    // Folding waits until the whole list is read, as an exception may stand before the rule it
    // lifts, and it must be done before any hiding rule is written out.
    FoldHidingExceptions();
    for (const auto& rule : generic_hiding_) AppendHiding(hiding, rule);
    // Placed between the two groups, these cancel the generic hiding on their pages and leave the
    // rules written for particular sites in force.
    hiding.insert(hiding.end(), generichide_.begin(), generichide_.end());
    for (const auto& rule : site_hiding_) AppendHiding(hiding, rule);
    // The whole_page_ rules close both lists, since they lift blocking and hiding alike. They are
    // copied here before append moves the strings out on the next line; in the other order the
    // hiding list would receive moved-from strings. A list with no rules gets none, as there is
    // nothing to ignore.
    if (!hiding.empty()) hiding.insert(hiding.end(), whole_page_.begin(), whole_page_.end());
    if (!network.empty()) append(whole_page_);
    result_.network_rules = network.size();
    result_.hiding_rules = hiding.size();
    result_.network = JoinArray(network);
    result_.hiding = JoinArray(hiding);
    // The groups and the result have been moved from by now, so a Converter can be finished only
    // once.
    return std::move(result_);
  }

 private:
  bool Filter(std::string_view line) {
    const auto [marker, marker_size] = CosmeticMarker(line);
    if (marker != std::string_view::npos) return Cosmetic(line.substr(0, marker), line.substr(marker, marker_size),
                                                           line.substr(marker + marker_size));
    return Address(line);
  }

  bool Cosmetic(std::string_view domains, std::string_view marker, std::string_view selector) {
    if (marker != "##" && marker != "#@#") return false;
    if (selector.starts_with("+js(") || selector.starts_with('^') || !SelectorIsPlain(selector)) return false;
    std::vector<std::string> yes, no;
    if (!domains.empty() && !ParseDomains(domains, ',', yes, no)) return false;
    if (!yes.empty() && !no.empty()) return false;
    if (marker == "#@#") {
      // Something like "~a.com#@#.ad" would lift a rule everywhere except on one site, which
      // FoldHidingExceptions has no way to express.
      if (!no.empty()) return false;
      hiding_exceptions_.push_back({std::string(selector), std::move(yes)});
      return true;
    }
    if (yes.empty()) {
      // Filters with the same selector share one rule: "~a.com##.ad" and "~b.com##.ad" give a
      // single rule with both domains in unless_domain. The map holds a position rather than a
      // pointer, because generic_hiding_ may move its elements when it grows.
      const auto [it, added] = generic_index_.try_emplace(std::string(selector), generic_hiding_.size());
      if (added) generic_hiding_.push_back({std::string(selector), {}, {}});
      auto& unless = generic_hiding_[it->second].unless_domain;
      unless.insert(unless.end(), no.begin(), no.end());
      return true;
    }
    site_hiding_.push_back({std::string(selector), std::move(yes), {}});
    return true;
  }

  void FoldHidingExceptions() {
    // The keys view the rules' own selectors and the pointers lead into the two vectors, so
    // neither vector may grow or shrink while this map is in use.
    std::map<std::string_view, std::vector<HidingRule*>> by_selector;
    for (auto& rule : generic_hiding_) by_selector[rule.selector].push_back(&rule);
    for (auto& rule : site_hiding_) by_selector[rule.selector].push_back(&rule);
    for (const auto& exception : hiding_exceptions_) {
      const auto it = by_selector.find(exception.selector);
      if (it == by_selector.end()) continue;
      for (HidingRule* rule : it->second) {
        if (exception.domains.empty()) {
          rule->lifted = true;
        } else if (rule->if_domain.empty()) {
          // A generic rule stays and gains exclusions: "##.ad" with "a.com#@#.ad" ends up with
          // unless_domain "*a.com".
          rule->unless_domain.insert(rule->unless_domain.end(), exception.domains.begin(), exception.domains.end());
        } else {
          // A site rule loses the named domains instead: "a.com,b.com##.ad" with "a.com#@#.ad"
          // keeps only "*b.com". Entries are compared whole, in the form ParseDomains gave them.
          std::erase_if(rule->if_domain, [&](const std::string& d) {
            return std::ranges::find(exception.domains, d) != exception.domains.end();
          });
          // Without the flag, the emptied list would be left out of the JSON and the rule would
          // hide the selector on every page. A later exception may still take this rule for a
          // generic one and add exclusions to it, but AppendHiding drops it all the same.
          if (rule->if_domain.empty()) rule->lifted = true;
        }
      }
    }
  }

  static void AppendHiding(std::vector<std::string>& out, const HidingRule& rule) {
    if (rule.lifted) return;
    Trigger trigger;
    trigger.if_domain = rule.if_domain;
    trigger.unless_domain = rule.unless_domain;
    out.push_back(RuleJson(trigger, "css-display-none", rule.selector));
  }

  bool Address(std::string_view filter) {
    const bool exception = filter.starts_with("@@");
    if (exception) filter.remove_prefix(2);
    Options options;
    const std::size_t options_start = OptionsStart(filter);
    if (options_start != std::string_view::npos) {
      auto parsed = ParseOptions(filter.substr(options_start + 1));
      if (!parsed) return false;
      options = std::move(*parsed);
      filter = filter.substr(0, options_start);
    }
    const auto url_filter = UrlFilter(filter);
    if (!url_filter) return false;
    Trigger trigger;
    trigger.url_filter = *url_filter;
    trigger.case_sensitive = options.match_case;
    trigger.load_types = options.load_types;
    trigger.if_domain = options.if_domain;
    trigger.unless_domain = options.unless_domain;
    const bool conditions = !options.load_types.empty() || !options.if_domain.empty() ||
                            !options.unless_domain.empty() || !options.types.empty();
    if (options.document || options.generichide) {
      if (exception) {
        // Lifts every rule on the pages it names.
        if (!options.if_domain.empty() || !options.unless_domain.empty()) return false;
        // Here the filter's address describes the page, not the request. With
        // "@@||a.com^$document" it goes into if_top_url while url_filter stays ".*", so whatever a
        // page at that address loads is covered.
        Trigger page;
        page.if_top_url = {*url_filter};
        page.case_sensitive = options.match_case;
        (options.document ? whole_page_ : generichide_).push_back(RuleJson(page, "ignore-previous-rules"));
        return true;
      }
      // The generichide option has a meaning only in an exception, so a blocking filter that
      // carries it without $document is skipped.
      if (!options.document) return false;
      // The page's type is put first by hand. It can also be among the parsed types, from
      // "subdocument" or from a list of negated types, and the loop leaves it out there so that it
      // is not named twice.
      trigger.resource_types = {"document"};
      for (const auto& type : options.types)
        if (type != "document") trigger.resource_types.push_back(type);
      document_blocks_.push_back(RuleJson(trigger, "block"));
      return true;
    }
    // A filter that would block every request everywhere is a mistake.
    if (trigger.url_filter == ".*" && !conditions) return false;
    trigger.resource_types = options.types;
    if (exception) exceptions_.push_back(RuleJson(trigger, "ignore-previous-rules"));
    else (options.important ? important_ : blocks_).push_back(RuleJson(trigger, "block"));
    return true;
  }

  ConvertedFilterList result_;
  std::vector<std::string> blocks_, exceptions_, important_, document_blocks_, whole_page_, generichide_;
  std::vector<HidingRule> generic_hiding_, site_hiding_;
  std::map<std::string, std::size_t> generic_index_;
  std::vector<HidingException> hiding_exceptions_;
};

}  // namespace

// Walks the pattern once, tracking the open groups, whether it is inside a character class, and
// whether a quantifier may come next. Alternation, counts in braces, lookarounds, escapes such as
// \d and anchors in the middle are all refused. It does not prove that the expression is valid;
// UrlFilter compiles it as well for that.
bool IsEngineUrlFilter(std::string_view pattern) {
  if (pattern.empty()) return false;
  int groups = 0;
  bool in_class = false;
  bool atom = false;  // something a quantifier may follow
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    const char c = pattern[i];
    const auto u = static_cast<unsigned char>(c);
    if (u >= 0x80 || u < 0x20) return false;
    if (c == '\\') {
      if (++i == pattern.size()) return false;
      const char e = pattern[i];
      // Only a character standing for itself may be escaped.
      if (g_ascii_isalnum(e)) return false;
      atom = true;
      continue;
    }
    if (in_class) {
      // This also refuses named classes such as "[[:alpha:]]".
      if (c == '[') return false;
      if (c == ']') {
        in_class = false;
        atom = true;
      }
      continue;
    }
    switch (c) {
      case '[':
        in_class = true;
        if (i + 1 < pattern.size() && pattern[i + 1] == '^') ++i;
        // A ] directly after "[" or "[^" is read as a member of the class, so it is stepped over:
        // "[]a]" closes at its second ], not its first.
        if (i + 1 < pattern.size() && pattern[i + 1] == ']') ++i;
        break;
      case '(':
        if (pattern.substr(i, 2) == "(?" && pattern.substr(i, 3) != "(?:") return false;
        // Steps over "?:", whose ? would otherwise be read as a quantifier with nothing before it.
        if (pattern.substr(i, 3) == "(?:") i += 2;
        ++groups;
        atom = false;
        break;
      case ')':
        // For a ) at the very start, the count drops to -1 and ends the test before pattern[i - 1]
        // is read. The other two conditions refuse the empty groups "()" and "(?:)".
        if (--groups < 0 || pattern[i - 1] == '(' || (i >= 3 && pattern.substr(i - 3, 3) == "(?:")) return false;
        atom = true;
        break;
      case '*':
      case '+':
      case '?':
        // A lazy quantifier ("*?") is read as one.
        if (!atom) {
          if (c == '?' && i > 0 && std::string_view("*+?").find(pattern[i - 1]) != std::string_view::npos) break;
          return false;
        }
        // A quantifier uses up its atom, so "a**" is refused at the second star, while "a*?"
        // passes by the exception for lazy quantifiers above.
        atom = false;
        break;
      case '|':
      case '{':
      case '}':
        return false;
      case '^':
        if (i != 0) return false;
        break;
      case '$':
        if (i + 1 != pattern.size()) return false;
        break;
      default:
        atom = true;
    }
  }
  // A group or class still open at the end makes the pattern unusable.
  return groups == 0 && !in_class;
}

// A last line without a line break is read like the others, and the \r of Windows line ends is
// left for Converter::Line to trim. Empty text gives two empty JSON arrays and counts of zero
// rules.
ConvertedFilterList ConvertFilterList(std::string_view list_text) {
  Converter converter;
  std::size_t start = 0;
  while (start < list_text.size()) {
    std::size_t end = list_text.find('\n', start);
    if (end == std::string_view::npos) end = list_text.size();
    converter.Line(list_text.substr(start, end - start));
    start = end + 1;
  }
  return converter.Finish();
}

}  // namespace tarnwick
