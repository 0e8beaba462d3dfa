#include "platform/toolkit/accessibility_bridge.h"

#include <atk-bridge.h>
#include <glib.h>

namespace tarnwick {
namespace {
bool held = false;  // the only state: the environment itself is process-wide
}  // namespace

void HoldAccessibilityBridge() {
  if (g_getenv("NO_AT_BRIDGE")) return;
  g_setenv("NO_AT_BRIDGE", "1", TRUE);
  held = true;
}

void StartAccessibilityBridge() {
  if (!held) return;
  held = false;
  // "0" starts the bridge as no value does. The value is replaced rather
  // than removed: other threads run by now, and a replaced entry is read
  // whole by them, old or new, while a removal moves the entries after it.
  // Programs started later get "0", which starts their bridges too.
  g_setenv("NO_AT_BRIDGE", "0", TRUE);
  atk_bridge_adaptor_init(nullptr, nullptr);
}

}  // namespace tarnwick
