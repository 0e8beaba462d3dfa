// Spell checking on the real engine: the dictionaries loaded are those of the
// user's languages, and none when the locale names no language.
#include "platform/engine/webkit_control.h"

#include <gtest/gtest.h>
#include <webkit2/webkit2.h>

namespace tarnwick {
namespace {

TEST(Spelling, ALocaleThatNamesNoLanguageLoadsNoDictionary) {
  // Asked for no languages, the engine would load its default one's
  // dictionary (en_US's where it is installed) for a checker left off.
  for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES"}) g_unsetenv(name);
  g_setenv("LANG", "C.UTF-8", TRUE);
  WebKitWebContext* context = webkit_web_context_new();
  WebKitControl::UseSpellChecking(context);
  EXPECT_FALSE(webkit_web_context_get_spell_checking_enabled(context));
  const gchar* const* loaded = webkit_web_context_get_spell_checking_languages(context);
  EXPECT_TRUE(!loaded || !*loaded) << "loaded: " << loaded[0];
  g_object_unref(context);
}

}  // namespace
}  // namespace tarnwick
