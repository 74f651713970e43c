/*
 * Checks the plat::profile reader and writer of INI files against real files: values with their
 * defaults and cuts, numbers, NUL separated lists, and writes that must leave the rest of the text
 * as it was. The tests of one fixture start from the same sample text, written to a file below the
 * suite root before each test, and compare returned counts, buffers and the file's bytes with
 * exact expectations. The last two tests fork writer processes on that file, to show that
 * concurrent writes are all kept and that a killed writer leaves a whole file.
 */
#include <plat/path.h>
#include <plat/folder_lock.h>
#include <plat/profile.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <testkit/fixture.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <thread>

namespace {

// Holds the awkward forms on purpose: Key1 twice in one section, two sections that differ only in
// case, blanks inside brackets, an unbalanced quote and a line without "=". Expected lengths, list
// sizes and neighbouring lines below are counted from these bytes, so a change here changes those
// too.
const char* kIni =
    "; a comment line\r\n"
    "[Section1]\r\n"
    "Key1 = value one  \r\n"
    "key2=\"quoted value\"\r\n"
    "Key3='single'\r\n"
    "key4=\"unbalanced\r\n"
    "Empty=\r\n"
    "Num=206.5\r\n"
    "Neg=-42\r\n"
    "Junk=abc\r\n"
    "Plus=+17\r\n"
    "Spaced =   12 apples\r\n"
    "NoEquals\r\n"
    "Key1=second\r\n"
    "\r\n"
    "[section1]\r\n"
    "OnlyInSecond=x\r\n"
    "[ Other ]\r\n"
    "A=1\r\n";

class ProfileTest : public testkit::SuiteRootTest {
 protected:
  void SetUp() override {
    // The base goes first, since rootPath and the file written below need the suite root.
    SuiteRootTest::SetUp();
    file = rootPath("test.ini");
    ASSERT_TRUE(testkit::writeFile(file, kIni));
  }
  // Full path of this test's own copy of the sample; tests may rewrite it freely.
  std::string file;
};

// One lookup: size is the room the call is told of, at most the 64 bytes the test's buffer really
// has, and result is the returned length without the closing NUL.
struct StringCase {
  const char* section;
  const char* key;
  const char* def;
  uint32_t size;
  std::string expected;
  uint32_t result;
};

TEST_F(ProfileTest, GetStringFollowsTheProfileRules) {
  const StringCase cases[] = {
      {"section1", "KEY1", "def", 64, "value one", 9},      // case, trimming, first match
      {"Section1", "key2", "def", 64, "quoted value", 12},  // one pair of quotes removed
      {"Section1", "Key3", "def", 64, "single", 6},
      {"Section1", "key4", "def", 64, "\"unbalanced", 11},  // unbalanced quote stays
      {"Section1", "Empty", "def", 64, "", 0},              // present but empty: no default
      {"Section1", "Missing", "def  ", 64, "def", 3},       // default, trailing blanks dropped
      {"Section1", "Missing", nullptr, 64, "", 0},          // null default is ""
      {"Section1", "OnlyInSecond", "d", 64, "d", 1},        // only the first section counts
      {"other", "a", "d", 64, "1", 1},                      // blanks inside the brackets
      {"NoSection", "A", "fallback", 64, "fallback", 8},
      {"Section1", "Key1", "def", 4, "val", 3},  // truncated: size - 1
      {"Section1", "Key1", "def", 1, "", 0},
      {"Section1", "Missing", "longdefault", 5, "long", 4},  // a truncated default too
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.section) + "/" + c.key);
    char buf[64];
    // The filler makes a missing closing NUL show, as the text read back would run on into the X
    // bytes; with a size of 1 the first byte must already be the NUL.
    std::memset(buf, 'X', sizeof buf);
    uint32_t n = plat::profile::getString(c.section, c.key, c.def, buf, c.size, file);
    EXPECT_EQ(n, c.result);
    EXPECT_EQ(std::string(buf), c.expected);
    // The string form takes the same size as the buffer form, NUL included, so a size of 4 gives
    // "val" in both.
    EXPECT_EQ(plat::profile::getTextWithin(c.section, c.key, c.def ? c.def : "", c.size, file), c.expected);
  }
}

// A value cut inside a character ends before it: getString pads the room
// with zero bytes and counts them, the string form holds none.
TEST_F(ProfileTest, ACutValueEndsAtAWholeCharacter) {
  // Three letters of two bytes each, 6 bytes in all. A buffer of 5 has room for 4, which is two
  // whole letters; a size of 4 leaves 3, where the second letter would be split, so only the first
  // remains.
  ASSERT_TRUE(testkit::writeFile(file, "[S]\r\nGreek=\xCE\x95\xCE\xBB\xCE\xBB\r\n"));
  char buf[5];
  EXPECT_EQ(plat::profile::getString("S", "Greek", "", buf, sizeof buf, file), 4u);
  EXPECT_EQ(std::string(buf), "\xCE\x95\xCE\xBB");
  EXPECT_EQ(plat::profile::getTextWithin("S", "Greek", "", 4, file), "\xCE\x95");
  EXPECT_EQ(plat::profile::getTextWithin("S", "Greek", "", 0, file), "");
}

TEST_F(ProfileTest, GetIntTakesLeadingDigits) {
  // Digits end at the first other character, so "206.5" gives 206. A value without digits gives 0,
  // while an empty one gives the default, unlike getString, which returns the empty value itself.
  const std::pair<const char*, int32_t> cases[] = {
      {"Num", 206}, {"Neg", -42}, {"Junk", 0}, {"Plus", 17}, {"Spaced", 12}, {"Empty", -10}, {"Missing", -10},
  };
  for (const auto& [key, expected] : cases) {
    SCOPED_TRACE(key);
    EXPECT_EQ(plat::profile::getInt("Section1", key, -10, file), expected);
  }
  EXPECT_EQ(plat::profile::getInt("Section1", "Num", 5, rootPath("absent.ini")), 5);
}

TEST_F(ProfileTest, ListsAreNulSeparatedAndTruncatedBySizeMinusTwo) {
  char buf[256];
  uint32_t n = plat::profile::getString(nullptr, nullptr, "", buf, sizeof buf, file);
  // The names with their NULs take 9 + 9 + 6 = 24 bytes, and the list's final NUL makes 25. The
  // literals need an explicit length because they hold NULs.
  EXPECT_EQ(std::string(buf, n + 1), std::string("Section1\0section1\0Other\0\0", 25));
  EXPECT_EQ(n, 24u);  // every character but the list's final NUL

  // A list that is cut keeps two bytes for its closing NULs: of 12, 10 are left, which are
  // "Section1", its NUL and the "s" of the next name.
  n = plat::profile::getSectionNames(buf, 12, file);
  EXPECT_EQ(n, 10u);
  EXPECT_EQ(std::string(buf, 12), std::string("Section1\0s\0\0", 12));  // last name cut, two NULs

  n = plat::profile::getSectionNames(buf, 10, file);  // the first name fills the buffer exactly
  EXPECT_EQ(n, 8u);
  EXPECT_EQ(std::string(buf, 10), std::string("Section1\0\0", 10));

  // A section with a null key lists the key names of that section.
  n = plat::profile::getString("other", nullptr, "", buf, sizeof buf, file);
  EXPECT_EQ(std::string(buf, n + 1), std::string("A\0\0", 3));

  n = plat::profile::getSection("Section1", buf, sizeof buf, file);
  std::string section(buf, n);
  // Blanks around "=" and at the line's end are gone, but the quotes stay, which getString would
  // remove. The first entry takes 14 characters and a NUL, the second 19, together 34.
  EXPECT_EQ(section.substr(0, 34), std::string("Key1=value one\0key2=\"quoted value\"", 34));
  EXPECT_NE(section.find(std::string("\0NoEquals\0", 10)), std::string::npos);
  EXPECT_EQ(buf[n], '\0');

  // The buffer still holds the section read before, so the empty first byte shows that the call
  // cleared it.
  n = plat::profile::getSection("Absent", buf, sizeof buf, file);
  EXPECT_EQ(n, 0u);
  EXPECT_EQ(buf[0], '\0');
}

TEST_F(ProfileTest, WritesCreateReplaceAndDelete) {
  std::string fresh = rootPath("sub/new.ini");
  ASSERT_TRUE(plat::profile::writeString("New", "K", "V", fresh));
  EXPECT_EQ(testkit::readFile(fresh), "[New]\r\nK=V\r\n");

  // The file's own spelling "Key1" is kept and just the first of the two Key1 lines changes. An
  // added key goes behind the section's last line with text, before the blank line that parts it
  // from the next section.
  ASSERT_TRUE(plat::profile::writeString("section1", "key1", "changed", file));
  ASSERT_TRUE(plat::profile::writeString("Section1", "Added", "yes", file));
  ASSERT_TRUE(plat::profile::writeString("Other", "B", "2", file));
  EXPECT_EQ(plat::profile::getText("Section1", "Key1", "", file), "changed");
  EXPECT_EQ(plat::profile::getText("Section1", "Added", "", file), "yes");
  std::string content = testkit::readFile(file);
  EXPECT_NE(content.find("; a comment line\r\n[Section1]\r\nKey1=changed\r\n"), std::string::npos);
  EXPECT_NE(content.find("Key1=second\r\nAdded=yes\r\n\r\n[section1]"), std::string::npos);
  EXPECT_NE(content.find("A=1\r\nB=2\r\n"), std::string::npos);

  // A null value removes the key, a null key the whole section; removing what is not there
  // succeeds as well.
  ASSERT_TRUE(plat::profile::writeString("Section1", "key2", nullptr, file));
  EXPECT_FALSE(plat::profile::value("Section1", "key2", file).has_value());
  ASSERT_TRUE(plat::profile::writeString("Other", nullptr, nullptr, file));
  EXPECT_EQ(plat::profile::sectionNames(file), (std::vector<std::string>{"Section1", "section1"}));
  EXPECT_TRUE(plat::profile::writeString("Absent", "x", nullptr, file));
}

// Writes made as one give the bytes of the same writes one at a time: keys
// replaced and added in sections before others (which move those after),
// in a section named twice, in new sections, and again in those, and keys
// removed (one there, one added before, one never there).  A writer that
// holds the folder's lock itself writes the same without taking it again.
TEST_F(ProfileTest, WritesMadeAsOneGiveTheBytesOfOneAtATime) {
  const std::vector<plat::profile::Write> writes = {{"Section1", "Key1", "changed"},
                                                    {"SECTION1", "Added", "yes"},
                                                    {"Other", "B", "2"},
                                                    {"Fresh", "k1", "v1"},
                                                    {"section1", "More", "after"},
                                                    {"fresh", "k2", "v2"},
                                                    {"Other", "a", "one"},
                                                    {"Last", "z", "26"},
                                                    {"Fresh", "K1", "again"},
                                                    {"Other", "C", "3"},
                                                    {"Section1", "Num", "", true},
                                                    {"fresh", "K2", "", true},
                                                    {"Nowhere", "x", "", true}};
  // The sample, an empty file, and an LF text with blank lines between sections and no line end at
  // its close.
  for (const char* start : {kIni, "", "[A]\nx=1\n\n\n[B]\ny=2"}) {
    SCOPED_TRACE(start);
    const std::string oneByOne = rootPath("one.ini"), together = rootPath("together.ini"),
                      locked = rootPath("locked.ini");
    for (const std::string& f : {oneByOne, together, locked}) ASSERT_TRUE(testkit::writeFile(f, start));
    for (const auto& w : writes)
      ASSERT_TRUE(
          plat::profile::writeString(w.section.c_str(), w.key.c_str(), w.remove ? nullptr : w.value.c_str(), oneByOne));
    ASSERT_TRUE(plat::profile::writeStrings(writes, together));
    EXPECT_EQ(testkit::readFile(together), testkit::readFile(oneByOne));
    EXPECT_EQ(plat::profile::getText("fresh", "k1", "", together), "again");
    EXPECT_FALSE(plat::profile::value("fresh", "k2", together).has_value());
    {
      // The lock is on the folder that holds the file, and lasts to the end of this block.
      const plat::file::FolderLock lock(root());
      ASSERT_TRUE(plat::profile::writeStringsLocked(writes, locked));
    }
    EXPECT_EQ(testkit::readFile(locked), testkit::readFile(oneByOne));
  }
  // No writes touch nothing, not even to make the file.
  EXPECT_TRUE(plat::profile::writeStrings({}, rootPath("none.ini")));
  EXPECT_FALSE(plat::path::exists(rootPath("none.ini")));
}

TEST_F(ProfileTest, LfFilesAreReadAndStayLf) {
  std::string lf = rootPath("lf.ini");
  ASSERT_TRUE(testkit::writeFile(lf, "[A]\nx=1\ny = \"two\"\n"));
  EXPECT_EQ(plat::profile::getText("a", "Y", "", lf), "two");
  ASSERT_TRUE(plat::profile::writeString("A", "z", "3", lf));
  // The untouched line keeps its blanks and quotes byte for byte, and the new line ends in LF like
  // the others.
  EXPECT_EQ(testkit::readFile(lf), "[A]\nx=1\ny = \"two\"\nz=3\n");
}

TEST_F(ProfileTest, BareNamesAndWindowsPathsMapIntoTheRoot) {
  // A bare file name lands in the Windows folder below the root, not in the current folder.
  ASSERT_TRUE(plat::profile::writeString("S", "k", "v", "win.ini"));
  EXPECT_TRUE(plat::path::exists(rootPath("c/WINDOWS/win.ini")));
  ASSERT_TRUE(plat::profile::writeString("S", "k", "w", "C:\\Data\\x.ini"));
  EXPECT_EQ(plat::profile::getText("S", "k", "", rootPath("c/Data/x.ini")), "w");
}

TEST_F(ProfileTest, ReadsSeeWritesAtOnceAndConcurrentWritersLoseNothing) {
  // Read once before the children write, so that the reads at the end must show what other
  // processes changed since.
  EXPECT_EQ(plat::profile::getText("Section1", "Num", "", file), "206.5");
  constexpr int kWriters = 3, kKeys = 40;
  pid_t pids[kWriters];
  for (int w = 0; w < kWriters; ++w) {
    pids[w] = ::fork();
    ASSERT_GE(pids[w], 0);
    if (pids[w] == 0) {
      bool ok = true;
      for (int k = 0; k < kKeys; ++k) {
        std::string key = "w" + std::to_string(w) + "k" + std::to_string(k);
        // Every key is tried even after a failed write; the exit code tells of any failure.
        ok &= plat::profile::writeString("Concurrent", key.c_str(), key.c_str(), file);
      }
      ::_exit(ok ? 0 : 1);
    }
  }
  for (pid_t pid : pids) {
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  // The names differ by writer and number, such as "w2k39", so an update overwritten by another
  // process would leave fewer than 120 entries.
  EXPECT_EQ(plat::profile::sectionEntries("Concurrent", file).size(), size_t(kWriters * kKeys));
  EXPECT_EQ(plat::profile::getText("Section1", "Num", "", file), "206.5");
}

// A writer killed while it rewrites the file leaves it whole, with its
// permissions, and nothing beside it once the next write is done; of writes
// made as one, all or none are in.
TEST_F(ProfileTest, AWriterKilledMidWriteLeavesTheFileWholeAndNothingBesideIt) {
  // A file made anew under the common umask 022 would get 0644, so 0664 shows that a rewrite
  // carries the mode over.
  ASSERT_EQ(::chmod(file.c_str(), 0664), 0);
  const auto othersThere = [this] {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(root()))
      if (e.path() != file) names.push_back(e.path().filename());
    return names;
  };
  for (int round = 0; round < 12; ++round) {
    const pid_t writer = ::fork();
    ASSERT_GE(writer, 0);
    // The child never leaves this loop by itself; the kill below ends it.
    if (writer == 0) {
      // Single writes and writes made as one, whose keys change together.
      for (int n = 0;; ++n) {
        const std::string count = std::to_string(n);
        if (n % 2 == 0) {
          plat::profile::writeString("Section1", "Count", count.c_str(), file);
          plat::profile::writeString("Section1", "Twin", count.c_str(), file);
        } else {
          const plat::profile::Write both[] = {{"Section1", "Count", count}, {"Fresh", "Twin", count}};
          plat::profile::writeStrings(both, file);
        }
      }
    }
    // The delay grows from 2 to 13 milliseconds, so that the kill falls at different points of the
    // writing.
    std::this_thread::sleep_for(std::chrono::milliseconds(2 + round));
    ::kill(writer, SIGKILL);
    // Waiting first makes sure the writer is gone before the file is looked at.
    ASSERT_EQ(::waitpid(writer, nullptr, 0), writer);
    EXPECT_EQ(plat::profile::getText("Other", "A", "", file), "1") << "round " << round;
    const int count = plat::profile::getInt("Section1", "Count", -1, file);
    // Odd counts come from the writes made as one: with Count 7, Twin in "Fresh" must be 7 too.
    // Even counts are two separate writes, which a kill may part, so they are not compared. The
    // "done" of the round before reads as 0, and a missing Count as -1, whose remainder is -1, so
    // both are passed over.
    if (count % 2 == 1) {
      EXPECT_EQ(plat::profile::getInt("Fresh", "Twin", -1, file), count) << "round " << round;
    }
    struct stat st;
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0664u);
    // What a killed writer left in the folder may stay until this write, so the folder is listed
    // after it.
    ASSERT_TRUE(plat::profile::writeString("Section1", "Count", "done", file));
    EXPECT_EQ(othersThere(), std::vector<std::string>{}) << "round " << round;
  }
}

}  // namespace
