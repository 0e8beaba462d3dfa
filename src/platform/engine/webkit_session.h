#pragma once
// What the files of the WebKitGTK control share: the engine session of this
// run and small text helpers. Not for use outside the engine adapter.
#include "platform/engine/site_permissions.h"
#include "platform/files/glib_ptr.h"

#include <gio/gio.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

typedef struct _WebKitWebContext WebKitWebContext;

namespace tarnwick::webkit {

// The engine's strings may be null; ours never are.
inline std::string Str(const char* s) { return s ? s : ""; }

// `text` made safe to place in the HTML of a page of our own.
inline std::string Escape(const std::string& text) {
  GCharPtr escaped(g_markup_escape_text(text.c_str(), -1));
  return escaped ? std::string(escaped.get()) : std::string();
}

// The address of the certificate error page's button that goes on to a site
// despite its certificate; a random token after it names the one failure it
// answers.
inline constexpr std::string_view kContinueScheme = "tarnwick-continue:";

// What every control of this run shares: the engine context, the answers
// to sites' requests and the certificates the user chose to trust, with
// their hosts. WebKitControl::EndSession drops it all.
struct EngineSession {
  GObjectPtr<WebKitWebContext> context;
  unsigned memory_limit_mib = 0;  // 0: in proportion to the machine's memory
  bool ephemeral = false;         // nothing of the sites' kept on disk
  SitePermissions answers;
  std::vector<std::pair<std::string, GObjectPtr<GTlsCertificate>>> trusted;
};

EngineSession& Session();

}  // namespace tarnwick::webkit
