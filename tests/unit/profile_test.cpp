/*
 * Runs GetPrivateProfileString and WritePrivateProfileString on real files in temporary
 * directories and compares returned counts, values and whole file contents. Reads are driven by
 * tables that pair file bytes with an expected count and value; writes pair the file before with
 * the file after. Each table row gets a directory of its own, so no row sees what another one
 * wrote. The last tests cover writes that must fail and leave things as they were, and the
 * replacement of the old file by a new one.
 */
#include "platform/files/profile.h"
#include "support/temp_app_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace tarnwick {
namespace {

using test::TempAppDir;

// Relative to the temporary directory: dir.write and dir.read take it as it is, while the profile
// functions need the full path from dir.file.
constexpr const char* kFile = "HomePage/HomePage.ini";

// One read: the file's bytes, what is asked for, and both results of the call.
struct ReadCase {
  const char* name;
  const char* content;  // nullptr: no file
  const char* section;
  const char* key;
  // Not the UTF-8 length: the Windows-1252 row expects 4 for a value that takes 5 bytes once it is
  // converted.
  std::size_t count;    // what the read returns (0 = failure)
  const char* value;    // the value afterwards
};

// A key that is absent and a key that is empty differ. Without the key, section or file the
// fallback is stored and its length, 8, returned. With the key there but nothing after trimming,
// the result is 0 and the caller's string keeps what it held.
TEST(ProfileRead, GivesTheResultsOfTheWindowsCall) {
  const ReadCase cases[] = {
      {"plain", "[DefaultPage]\r\nHomePage=http://a.example/\r\n", "DefaultPage", "HomePage", 17, "http://a.example/"},
      {"section and key in other capitals", "[defaultpage]\r\nHOMEPAGE=x\r\n", "DefaultPage", "HomePage", 1, "x"},
      {"spaces around everything", "  [ DefaultPage ]  \r\n  HomePage  =   spaced value   \r\n", "DefaultPage",
       "HomePage", 12, "spaced value"},
      {"tabs around the value", "[DefaultPage]\r\nHomePage=\tv\t\r\n", "DefaultPage", "HomePage", 1, "v"},
      {"enclosing quotes dropped", "[DefaultPage]\r\nHomePage=\"q v\"\r\n", "DefaultPage", "HomePage", 3, "q v"},
      {"LF line ends", "[DefaultPage]\nHomePage=lf\n", "DefaultPage", "HomePage", 2, "lf"},
      {"no final line end", "[DefaultPage]\r\nHomePage=end", "DefaultPage", "HomePage", 3, "end"},
      {"long value read whole",
       "[DefaultPage]\r\nHomePage=http://example.com/a/very/long/path/that/goes/on/and/on/x.html\r\n",
       "DefaultPage", "HomePage", 62, "http://example.com/a/very/long/path/that/goes/on/and/on/x.html"},
      {"key in another section only", "[Other]\r\nHomePage=no\r\n[DefaultPage]\r\nHomePage=yes\r\n", "DefaultPage",
       "HomePage", 3, "yes"},
      {"first of two keys", "[DefaultPage]\r\nHomePage=one\r\nHomePage=two\r\n", "DefaultPage", "HomePage", 3, "one"},
      {"comment line ignored", "[DefaultPage]\r\n;HomePage=commented\r\nHomePage=real\r\n", "DefaultPage",
       "HomePage", 4, "real"},
      {"Windows-1252 byte", "[DefaultPage]\r\nHomePage=caf\xE9\r\n", "DefaultPage", "HomePage", 4, "caf\u00e9"},
      {"empty value fails", "[DefaultPage]\r\nHomePage=\r\n", "DefaultPage", "HomePage", 0, "before"},
      {"spaces only fail", "[DefaultPage]\r\nHomePage=   \r\n", "DefaultPage", "HomePage", 0, "before"},
      {"missing key gives the fallback", "[DefaultPage]\r\nOther=1\r\n", "DefaultPage", "HomePage", 8, "fallback"},
      {"missing section gives the fallback", "[Other]\r\nHomePage=1\r\n", "DefaultPage", "HomePage", 8, "fallback"},
      {"empty file gives the fallback", "", "DefaultPage", "HomePage", 8, "fallback"},
      {"missing file gives the fallback", nullptr, "DefaultPage", "HomePage", 8, "fallback"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempAppDir dir;
    if (c.content) dir.write(kFile, c.content);
    // The starting text shows whether the call stored anything: a failed read must leave it in
    // place.
    std::string value = "before";
    EXPECT_EQ(GetPrivateProfileString(c.section, c.key, "fallback", value, dir.file(kFile)), c.count);
    EXPECT_EQ(value, c.value);
  }
}

// The value is cut at the NUL first and trimmed afterwards. From " ab \0 cd" the cut leaves " ab
// ", and trimming gives "ab" with count 2; trimming first would leave a space behind the b.
TEST(ProfileRead, AStoredValueEndsAtItsFirstNul) {
  using namespace std::string_literals;
  const struct {
    // A std::string, since a plain character pointer would lose everything from the NUL on before
    // it reached the file.
    std::string line;
    std::size_t count;
    const char* value;
  } cases[] = {
      {"HomePage=ab\0cd"s, 2, "ab"},
      {"HomePage= ab \0 cd"s, 2, "ab"},
      // Nothing before the NUL: an empty value, which fails and changes nothing.
      {"HomePage=\0cd"s, 0, "before"},
      {"HomePage= \0cd"s, 0, "before"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    TempAppDir dir;
    dir.write(kFile, "[DefaultPage]\r\n" + c.line + "\r\n");
    std::string value = "before";
    EXPECT_EQ(GetPrivateProfileString("DefaultPage", "HomePage", "fallback", value, dir.file(kFile)), c.count);
    EXPECT_EQ(value, c.value);
  }
}

// One write of HomePage in DefaultPage, with the complete file content before and after it.
struct WriteCase {
  const char* name;
  const char* before;  // nullptr: no file
  // Given in UTF-8; the file holds Windows-1252, so the euro sign is expected as the single byte
  // 0x80.
  const char* value;
  const char* after;
};

// A replaced line takes the caller's spelling of the key: homepage=old becomes HomePage=new. An
// added key goes after the section's last entry and before the blank line that parts it from the
// next section.
TEST(ProfileWrite, ReplacesOnlyTheKeyAndKeepsTheRest) {
  const WriteCase cases[] = {
      {"missing file is created", nullptr, "http://n/", "[DefaultPage]\r\nHomePage=http://n/\r\n"},
      {"value replaced, rest kept",
       "; my settings\r\n[Other]\r\nA=1\r\n\r\n[DefaultPage]\r\nX=2\r\nhomepage=old\r\nY=3\r\n",
       "new",
       "; my settings\r\n[Other]\r\nA=1\r\n\r\n[DefaultPage]\r\nX=2\r\nHomePage=new\r\nY=3\r\n"},
      {"key added at the end of its section", "[DefaultPage]\r\nX=2\r\n\r\n[Later]\r\nZ=9\r\n", "v",
       "[DefaultPage]\r\nX=2\r\nHomePage=v\r\n\r\n[Later]\r\nZ=9\r\n"},
      {"section added after the others", "[Other]\r\nA=1\r\n", "v", "[Other]\r\nA=1\r\n\r\n[DefaultPage]\r\nHomePage=v\r\n"},
      {"empty value stored", "[DefaultPage]\r\nHomePage=old\r\n", "", "[DefaultPage]\r\nHomePage=\r\n"},
      {"value stored exactly", nullptr, " padded ", "[DefaultPage]\r\nHomePage= padded \r\n"},
      {"UTF-8 stored as Windows-1252", nullptr, "caf\u00e9 \u20ac", "[DefaultPage]\r\nHomePage=caf\xE9 \x80\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempAppDir dir;
    if (c.before) dir.write(kFile, c.before);
    EXPECT_TRUE(WritePrivateProfileString("DefaultPage", "HomePage", c.value, dir.file(kFile)));
    // Comparing the whole file also catches lost comments, blank lines, line ends and other
    // sections.
    EXPECT_EQ(dir.read(kFile), c.after);
  }
}

TEST(ProfileWrite, RoundTripsWhatItStores) {
  TempAppDir dir;
  // All four values go to the same file, so from the second on each replaces the one before. None
  // has outer spaces or quotes around the whole value: those are stored as given but dropped by a
  // read, so they would not come back equal.
  for (const char* value : {"http://example.com/?a=1&b=2", "caf\u00e9", "x;y#z", "\"quoted\" tail"}) {
    ASSERT_TRUE(WritePrivateProfileString("DefaultPage", "HomePage", value, dir.file(kFile)));
    std::string read;
    EXPECT_GT(GetPrivateProfileString("DefaultPage", "HomePage", "", read, dir.file(kFile)), 0u);
    EXPECT_EQ(read, value);
  }
}

// Each block checks two things: the call reports failure, and what was on disk before is still
// there unchanged.
TEST(ProfileWrite, FailsWithoutTouchingAnything) {
  {
    SCOPED_TRACE("missing folder is never created");
    // With false the directory starts without the HomePage folder, which the other tests rely on
    // finding.
    TempAppDir dir(false);
    EXPECT_FALSE(WritePrivateProfileString("DefaultPage", "HomePage", "v", dir.file(kFile)));
    EXPECT_FALSE(std::filesystem::exists(dir.file("HomePage")));
  }
  {
    SCOPED_TRACE("a file that cannot be replaced (a folder in its place)");
    TempAppDir dir;
    std::filesystem::create_directory(dir.file(kFile));
    EXPECT_FALSE(WritePrivateProfileString("DefaultPage", "HomePage", "v", dir.file(kFile)));
    EXPECT_TRUE(std::filesystem::is_directory(dir.file(kFile)));
  }
  {
    SCOPED_TRACE("a value with a line break would corrupt the file");
    TempAppDir dir;
    dir.write(kFile, "[DefaultPage]\r\nHomePage=old\r\n");
    // Stored as it is, this value would put b on a line of its own, and a read of the key would
    // end at a.
    EXPECT_FALSE(WritePrivateProfileString("DefaultPage", "HomePage", "a\nb", dir.file(kFile)));
    EXPECT_EQ(dir.read(kFile), "[DefaultPage]\r\nHomePage=old\r\n");
  }
  {
    SCOPED_TRACE("a value with a NUL would read back cut short");
    TempAppDir dir;
    dir.write(kFile, "[DefaultPage]\r\nHomePage=old\r\n");
    // The length of 3 is needed: without it the string would stop at the NUL and be a plain "a",
    // which can be stored.
    EXPECT_FALSE(WritePrivateProfileString("DefaultPage", "HomePage", std::string("a\0b", 3), dir.file(kFile)));
    EXPECT_EQ(dir.read(kFile), "[DefaultPage]\r\nHomePage=old\r\n");
  }
}

TEST(ProfileWrite, ReplacesTheFileAtomically) {
  TempAppDir dir;
  dir.write(kFile, "[DefaultPage]\r\nHomePage=old\r\n");
  const auto before = std::filesystem::status(dir.file(kFile));
  // A second name for the old file keeps seeing the old bytes: the new
  // content went into a new file that was renamed over the old name.
  std::filesystem::create_hard_link(dir.file(kFile), dir.file("HomePage/old-link"));
  ASSERT_TRUE(WritePrivateProfileString("DefaultPage", "HomePage", "new", dir.file(kFile)));
  // Both names share one file until the write. Writing in place would show the new value here too.
  EXPECT_EQ(dir.read("HomePage/old-link"), "[DefaultPage]\r\nHomePage=old\r\n");
  EXPECT_EQ(dir.read(kFile), "[DefaultPage]\r\nHomePage=new\r\n");
  // Counts every entry in the folder, the two expected ones included: HomePage.ini and old-link. A
  // temporary copy or lock file left there would make it 3.
  int leftovers = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir.file("HomePage"))) {
    (void)entry;
    ++leftovers;
  }
  EXPECT_EQ(leftovers, 2) << "no temporary file stays behind";
  (void)before;
}

}  // namespace
}  // namespace tarnwick
