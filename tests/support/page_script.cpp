#include "support/page_script.h"

#include "platform/glib_ptr.h"
#include "support/gui.h"

#include <gtest/gtest.h>
#include <webkit2/webkit2.h>

#include <optional>

namespace tarnwick::test {

void RunInPage(WebKitWebView* view, const std::string& script) {
  webkit_web_view_evaluate_javascript(view, script.c_str(), -1, nullptr, nullptr, nullptr, nullptr, nullptr);
}

std::string PageAnswer(WebKitWebView* view, const std::string& script) {
  std::optional<std::string> result;
  webkit_web_view_evaluate_javascript(
      view, script.c_str(), -1, nullptr, nullptr, nullptr,
      [](GObject* source, GAsyncResult* done, gpointer out) {
        GError* error = nullptr;
        GObjectPtr<JSCValue> value(webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), done, &error));
        g_clear_error(&error);
        GCharPtr text(value ? jsc_value_to_string(value.get()) : nullptr);
        *static_cast<std::optional<std::string>*>(out) = text ? text.get() : "";
      },
      &result);
  EXPECT_TRUE(PumpUntil([&] { return result.has_value(); }));
  return result.value_or("");
}

}  // namespace tarnwick::test
