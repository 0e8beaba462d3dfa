// Entry of the window and end-to-end tests: GTK is initialised once; each
// test pumps the main loop itself. Listing the tests needs no display.
#include <gtest/gtest.h>
#include <gtkmm/main.h>

#include <memory>

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  std::unique_ptr<Gtk::Main> kit;
  if (!::testing::GTEST_FLAG(list_tests)) kit = std::make_unique<Gtk::Main>();
  return RUN_ALL_TESTS();
}
