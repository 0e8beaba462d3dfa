// What the program logs, under its own log domain.
#include "platform/files/attempt.h"
#include "platform/files/log.h"
#include "platform/toolkit/message_box.h"

#include <gtest/gtest.h>
#include <glib.h>
#include <glibmm/fileutils.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace tarnwick {
namespace {

struct Record {
  GLogLevelFlags level;
  std::string domain, message;
};

// Every record logged since the test began (the writer is the process's,
// set once; each test runs in a process of its own).
std::vector<Record>& Records() {
  static std::vector<Record> records;
  static const bool writer = [] {
    g_log_set_writer_func(
        [](GLogLevelFlags level, const GLogField* fields, gsize n, gpointer) {
          Record record{level, {}, {}};
          for (gsize i = 0; i < n; ++i) {
            const std::string value = fields[i].length < 0
                                          ? static_cast<const char*>(fields[i].value)
                                          : std::string(static_cast<const char*>(fields[i].value), fields[i].length);
            if (g_strcmp0(fields[i].key, "GLIB_DOMAIN") == 0) record.domain = value;
            if (g_strcmp0(fields[i].key, "MESSAGE") == 0) record.message = value;
          }
          Records().push_back(record);
          return G_LOG_WRITER_HANDLED;
        },
        nullptr, nullptr);
    return true;
  }();
  static_cast<void>(writer);
  return records;
}

bool Logged(GLogLevelFlags level, const std::string& part) {
  for (const Record& r : Records())
    if (r.domain == "Tarnwick" && (r.level & level) && r.message.find(part) != std::string::npos) return true;
  return false;
}

TEST(Log, AttemptLogsWhatItSwallowsAsADebugLine) {
  Records().clear();
  bool next_step_ran = false;
  Attempt([] { throw std::runtime_error("the disk is gone"); });
  Attempt([] { throw Glib::FileError(Glib::FileError::NO_SUCH_ENTITY, "no file HomePage.ini"); });
  Attempt([] { throw 42; });
  Attempt([&] { next_step_ran = true; });
  EXPECT_TRUE(next_step_ran);
  EXPECT_TRUE(Logged(G_LOG_LEVEL_DEBUG, "the disk is gone"));
  EXPECT_TRUE(Logged(G_LOG_LEVEL_DEBUG, "no file HomePage.ini"));
  EXPECT_TRUE(Logged(G_LOG_LEVEL_DEBUG, "unknown type"));
  EXPECT_EQ(Records().size(), 3u);  // a step that succeeds logs nothing
}

class AnsweringBoxes : public MessageBoxes {
 protected:
  MsgAnswer Ask(Gtk::Widget*, const std::string&, MsgIcon, MsgButtons, const std::string&) override {
    return MsgAnswer::OK;
  }
};

// A warning tells of a failure: it is logged where the journal or the
// terminal keeps it. Other boxes are debug lines.
TEST(Log, AFailureToldInABoxIsLoggedAndOtherBoxesAreDebugLines) {
  Records().clear();
  AnsweringBoxes boxes;
  boxes.Show("An error has occurred while calling the API function", MsgIcon::Warning, MsgButtons::OK);
  boxes.Show("Please enter at least 1 word to search for", MsgIcon::Information, MsgButtons::OK, "Enter Word");
  EXPECT_TRUE(Logged(G_LOG_LEVEL_MESSAGE, "An error has occurred while calling the API function"));
  EXPECT_FALSE(Logged(G_LOG_LEVEL_DEBUG, "An error has occurred"));
  EXPECT_TRUE(Logged(G_LOG_LEVEL_DEBUG, "Please enter at least 1 word to search for"));
  EXPECT_FALSE(Logged(G_LOG_LEVEL_MESSAGE, "Please enter"));
}

// The debug lines show when G_MESSAGES_DEBUG names the program's domain.
TEST(Log, DebugLinesShowWhenGMessagesDebugNamesTarnwick) {
  const char* old = g_getenv("G_MESSAGES_DEBUG");
  const std::string kept = old ? old : "";
  g_setenv("G_MESSAGES_DEBUG", "Tarnwick", TRUE);
  EXPECT_FALSE(g_log_writer_default_would_drop(G_LOG_LEVEL_DEBUG, kLogDomain));
  g_setenv("G_MESSAGES_DEBUG", "Gtk", TRUE);
  EXPECT_TRUE(g_log_writer_default_would_drop(G_LOG_LEVEL_DEBUG, kLogDomain));
  EXPECT_FALSE(g_log_writer_default_would_drop(G_LOG_LEVEL_MESSAGE, kLogDomain));
  if (old) g_setenv("G_MESSAGES_DEBUG", kept.c_str(), TRUE);
  else g_unsetenv("G_MESSAGES_DEBUG");
}

}  // namespace
}  // namespace tarnwick
