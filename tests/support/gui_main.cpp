// Entry of the window and end-to-end tests: the toolkit is started once, as
// the program starts it; each test pumps the main loop itself. Listing the
// tests needs no display.
#include "platform/toolkit/vanished_windows.h"
#include "support/gui.h"

#include <glib.h>
#include <gtest/gtest.h>
#include <gtkmm/application.h>

#include <filesystem>

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  tarnwick::test::CollectToolkitWarnings();
  // The toolkit's dialogs keep their settings in memory, and the desktop's
  // configuration (its folders among it) and data are the tests' own, not
  // the user's.
  g_setenv("GSETTINGS_BACKEND", "memory", TRUE);
  char* config = g_dir_make_tmp("tarnwick-config-XXXXXX", nullptr);
  if (config) g_setenv("XDG_CONFIG_HOME", config, TRUE);
  char* data = g_dir_make_tmp("tarnwick-data-XXXXXX", nullptr);
  if (data) g_setenv("XDG_DATA_HOME", data, TRUE);
  Glib::RefPtr<Gtk::Application> toolkit;
  if (!::testing::GTEST_FLAG(list_tests))
    toolkit = Gtk::Application::create("org.tarnwick.Tarnwick.Tests", Gio::APPLICATION_NON_UNIQUE);
  tarnwick::PassErrorsOfVanishedWindows();
  const int result = RUN_ALL_TESTS();
  toolkit.reset();
  for (char* folder : {config, data}) {
    if (!folder) continue;
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    g_free(folder);
  }
  return result;
}
