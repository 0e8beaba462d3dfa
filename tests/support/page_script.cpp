#include "support/page_script.h"

#include "platform/files/glib_ptr.h"
#include "support/gui.h"

#include <gtest/gtest.h>
#include <webkit2/webkit2.h>

#include <memory>
#include <optional>

namespace tarnwick::test {

void RunInPage(WebKitWebView* view, const std::string& script) {
  webkit_web_view_evaluate_javascript(view, script.c_str(), -1, nullptr, nullptr, nullptr, nullptr, nullptr);
}

std::string PageAnswer(WebKitWebView* view, const std::string& script) {
  // The answer may come after a caller that gave up on it has returned.
  using Answer = std::shared_ptr<std::optional<std::string>>;
  const Answer result = std::make_shared<std::optional<std::string>>();
  webkit_web_view_evaluate_javascript(
      view, script.c_str(), -1, nullptr, nullptr, nullptr,
      [](GObject* source, GAsyncResult* done, gpointer out) {
        const std::unique_ptr<Answer> answer(static_cast<Answer*>(out));
        GError* error = nullptr;
        GObjectPtr<JSCValue> value(webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), done, &error));
        g_clear_error(&error);
        GCharPtr text(value ? jsc_value_to_string(value.get()) : nullptr);
        **answer = text ? text.get() : "";
      },
      new Answer(result));
  EXPECT_TRUE(PumpUntil([&] { return result->has_value(); }));
  return result->value_or("");
}

bool EngineCaughtUp(WebKitWebView* view) {
  if (PageAnswer(view, "'here'") != "here") return false;
  const auto idle = [view] { return !webkit_web_view_is_loading(view); };
  if (!PumpUntil(idle)) return false;
  // What the answers set going on this side (a load asked for from an idle
  // handler) starts now, and is waited for too.
  PumpPending();
  return PumpUntil(idle);
}

}  // namespace tarnwick::test
