#include "support/engine.h"

#include "support/gui.h"

#include <webkit2/webkit2.h>

#include <memory>

namespace tarnwick::test {

bool EngineCaughtUp(WebKitWebView* view, unsigned timeout_ms) {
  // The answer may come after a test that gave up on it has gone.
  auto answered = std::make_shared<bool>(false);
  webkit_web_view_evaluate_javascript(
      view, "0", -1, nullptr, nullptr, nullptr,
      [](GObject* source, GAsyncResult* result, gpointer data) {
        std::unique_ptr<std::shared_ptr<bool>> flag(static_cast<std::shared_ptr<bool>*>(data));
        GError* error = nullptr;
        if (JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, &error))
          g_object_unref(value);
        g_clear_error(&error);
        **flag = true;
      },
      new std::shared_ptr<bool>(answered));
  const auto idle = [view] { return !webkit_web_view_is_loading(view); };
  if (!PumpUntil([&] { return *answered && idle(); }, timeout_ms)) return false;
  // What the answers set going on this side (a load asked for from an idle
  // handler) starts now, and is waited for too.
  PumpPending();
  return PumpUntil(idle, timeout_ms);
}

}  // namespace tarnwick::test
