// What every desktop browser offers on top of the page: the web inspector,
// spell checking in the user's languages, and a sensible file to print to.
#include "platform/engine/webkit_control.h"

#include "platform/engine/spelling.h"
#include "platform/files/app_folder.h"
#include "platform/files/download_target.h"

#include "platform/engine/webkit_session.h"

#include <glib.h>
#include <glib/gstdio.h>
#include <glibmm/main.h>
#include <webkit2/webkit2.h>

namespace tarnwick {
namespace {

// Where a private run's spell checker keeps the words added: a passing
// folder, removed with what is in it when the program ends, so the run
// leaves nothing behind.
struct PrivateWords {
  std::string folder;
  ~PrivateWords() {
    if (folder.empty()) return;
    if (GDir* dir = g_dir_open(folder.c_str(), 0, nullptr)) {
      while (const gchar* name = g_dir_read_name(dir)) {
        gchar* path = g_build_filename(folder.c_str(), name, nullptr);
        g_remove(path);
        g_free(path);
      }
      g_dir_close(dir);
    }
    g_rmdir(folder.c_str());
  }
};

std::string PrivateWordsFolder() {
  static const PrivateWords words{[] {
    // In the session's runtime folder, which goes when the session does,
    // should the program end without its clean-up.
    gchar* path = g_build_filename(g_get_user_runtime_dir(), "tarnwick-words-XXXXXX", nullptr);
    std::string folder = g_mkdtemp_full(path, 0700) ? path : "";
    g_free(path);
    return folder;
  }()};
  return words.folder;
}

}  // namespace

void WebKitControl::KeepSpellingWordsWithTheEngine() {
  // The checker keeps the words the user adds in its own folder, which would
  // be in the home folder: it goes in the engine's folder with the rest (a
  // passing one for a private run), unless the user chose one.
  if (g_getenv("ENCHANT_CONFIG_DIR")) return;
  const std::string words = webkit::Session().ephemeral ? PrivateWordsFolder() : AppPath("Engine/Spelling");
  if (words.empty()) return;
  g_mkdir_with_parents(words.c_str(), 0700);
  g_setenv("ENCHANT_CONFIG_DIR", words.c_str(), FALSE);
}

void WebKitControl::UseSpellChecking(WebKitWebContext* context) {
  KeepSpellingWordsWithTheEngine();
  std::vector<std::string> names;
  for (const gchar* const* name = g_get_language_names(); name && *name; ++name) names.emplace_back(*name);
  const std::vector<std::string> languages = SpellingLanguages(names);
  // No language of the user's: nothing to check. Told of no languages at
  // all, the engine would load its default one's dictionary anyway (some
  // 5 MB, en_US's) for a checker that stays off.
  if (languages.empty()) return;
  std::vector<const gchar*> list;
  for (const std::string& language : languages) list.push_back(language.c_str());
  list.push_back(nullptr);
  // A language without a dictionary installed is left out by the engine:
  // with none at all nothing is underlined, and nothing fails.
  webkit_web_context_set_spell_checking_languages(context, list.data());
  webkit_web_context_set_spell_checking_enabled(context, TRUE);
}

void WebKitControl::UseSpellCheckingSoon() {
  // Loading the dictionaries takes some 40 ms of this thread: not while the
  // first page is on its way. A text field typed in before then is checked
  // from then on.
  Glib::signal_timeout().connect_once([] {
    if (WebKitWebContext* context = webkit::Session().context.get()) UseSpellChecking(context);
  }, kSpellingDelayMs);
}

void WebKitControl::EnableInspector() {
  // The inspector needs the engine's developer extras, which also put
  // "Inspect Element" in the page's context menu.
  webkit_settings_set_enable_developer_extras(webkit_web_view_get_settings(view_), TRUE);
}

void WebKitControl::ShowInspector() {
  if (WebKitWebInspector* inspector = webkit_web_view_get_inspector(view_)) webkit_web_inspector_show(inspector);
}

void WebKitControl::ProposePrintFile(WebKitPrintOperation* operation) {
  GtkPrintSettings* settings = webkit_print_operation_get_print_settings(operation);
  GtkPrintSettings* proposed = settings ? gtk_print_settings_copy(settings) : gtk_print_settings_new();
  gchar* folder = g_filename_to_uri(DocumentsFolder().c_str(), nullptr, nullptr);
  if (folder) gtk_print_settings_set(proposed, GTK_PRINT_SETTINGS_OUTPUT_DIR, folder);
  g_free(folder);
  gtk_print_settings_set(proposed, GTK_PRINT_SETTINGS_OUTPUT_BASENAME, PrintFileName(LocationName()).c_str());
  webkit_print_operation_set_print_settings(operation, proposed);
  g_object_unref(proposed);
}

}  // namespace tarnwick
