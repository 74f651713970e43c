#include "dialbook_fixture.h"

#include <plat/text.h>
#include <plat/ui/message_box.h>

#include <iconv.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>

#include <algorithm>
#include <filesystem>

namespace sc = plat::ui::script;
using dialbook_test::DialbookFixture;
using dialbook_test::slurp;
using dialbook_test::spill;
using Lines = std::vector<std::string>;

namespace {

const char* const kFileBook =
    "[Default]\n"
    "AD\n\tNAME=\n\tNAME_LEN=0\n\tNAME_TYPE=0\n\tTEL=\n\tKIND=1\n"
    "[FigureAndType]\nAD\n\tNAME=NAME_LEN,NAME_TYPE,3\n"
    "[ErrorMessage]\n";

const char* const kFileCommon =
    "[MainWindow]\nTitle=\"Book\"\n"
    "[ErrorMessage]\n"
    "MfpAddsvFileOpen=\"cannot open\"\nMfpAddsvFileRead=\"cannot read\"\nMfpAddsvFileSave=\"not saved\"\n";

class AddressFile : public DialbookFixture {
 protected:
  void SetUp() override {
    DialbookFixture::SetUp();
    readBook(kFileBook);
    readCommon(kFileCommon);
    path = folder + "book.dat";
  }
  Lines lines(const char* table) const {
    Lines out;
    data.MakeLines(table, out);
    return out;
  }
  std::string path;
};

// The JIS X 0208 codes of a UTF-8 text as glibc's EUC-JP converter gives them.
std::string jisByIconv(const std::string& utf8) {
  iconv_t cd = iconv_open("EUC-JP", "UTF-8");
  char out[256];
  char* src = const_cast<char*>(utf8.data());
  char* dst = out;
  size_t srcLeft = utf8.size(), dstLeft = sizeof out;
  EXPECT_NE(iconv(cd, &src, &srcLeft, &dst, &dstLeft), static_cast<size_t>(-1));
  iconv_close(cd);
  std::string jis(out, dst);
  for (char& c : jis) c = static_cast<char>(c & 0x7F);
  return jis;
}

TEST_F(AddressFile, DeviceLinesLeaveOutEmptyItemsAndSendDoubleByteNamesInJis) {
  const std::string name = "\xE5\xB1\xB1\xE7\x94\xB0\xE3\x81\x95\xE3\x82\x93";  // a name in kanji and kana
  data.ReplaceTable("AD", {"NAME=\tTEL=12", "", "NAME=x\tTEL=3", "NAME=Ann\tKIND="});
  data.SetValue("AD", 2, "NAME", name, 0);
  // A type item that claims double-byte for a single-byte name (read from
  // the device, such a claim makes the name JIS codes).
  data.SetValue("AD", 3, "NAME_TYPE", "8", 0);
  EXPECT_EQ(data.GetEntryCount("AD"), 4);
  EXPECT_EQ(data.IsModified(), 0);
  EXPECT_EQ(lines("AD"), (Lines{"NAME_LEN=0\tNAME_TYPE=0\tTEL=12\tKIND=1", "NAME_LEN=0\tNAME_TYPE=0\tKIND=1",
                                "NAME=" + jisByIconv(name) + "\tNAME_LEN=8\tNAME_TYPE=8\tTEL=3\tKIND=1",
                                "NAME=Ann\tNAME_LEN=3\tNAME_TYPE=8"}))
      << "a type item that claims double-byte for a single-byte name sends the name as it stands";
  Lines out = {"stale"};
  EXPECT_EQ(data.MakeLines("NONE", out), 0);
  EXPECT_TRUE(out.empty());
}

// Names as the device holds them come back as they were written: JIS
// codes where the type item says all double-byte, the device's code page
// elsewhere; half a character the device cut at the end gives nothing, and
// bytes that are no JIS codes under a JIS type are kept as text.
TEST_F(AddressFile, NamesFromTheDeviceReadBackAsTheyWereWritten) {
  struct Case {
    const char* what;
    std::string name;  // as the editor shows it
    bool ascii;        // sent in 7-bit bytes: plain letters or JIS codes
  };
  const std::string fullMixed =
      "\xE6\x97\xA5\xE6\x9C\xAC"
      "\xEF\xBD\xB1\xEF\xBD\xB2\xEF\xBD\xB3\xEF\xBD\xB4\xEF\xBD\xB5\xEF\xBD\xB6\xEF\xBD\xB7\xEF\xBD\xB8"
      "\xEF\xBD\xB9\xEF\xBD\xBA\xEF\xBD\xBB\xEF\xBD\xBC\xEF\xBD\xBD\xEF\xBD\xBE";  // 4 + 16 bytes
  const Case roundTrips[] = {
      {"ASCII", "Oak Tree", true},
      {"kana", "\xE3\x82\xAB\xE3\x83\x8A", true},              // katakana
      {"kanji", "\xE6\x97\xA5\xE6\x9C\xAC", true},             // two kanji
      {"mixed", "\xE6\x97\xA5\xE6\x9C\xAC Office", false},     // kanji and letters
      {"half-width kana", "\xEF\xBD\xB1\xEF\xBD\xB2", false},  // single-byte
      {"half-width kana whose bytes are also UTF-8", "\xEF\xBE\x83\xEF\xBD\xB1", false},
      {"full field, kanji and kana", fullMixed, false},
      {"full field",
       "\xE5\xB1\xB1\xE7\x94\xB0\xE3\x81\x95\xE3\x82\x93\xE6\x97\xA5\xE6\x9C\xAC"
       "\xE6\x9D\xB1\xE4\xBA\xAC\xE5\xB1\xB1\xE7\x94\xB0",
       true},  // ten double-byte characters
  };
  for (const Case& c : roundTrips) {
    SCOPED_TRACE(c.what);
    data.ReplaceTable("AD", {"NAME=x"});
    data.SetValue("AD", 0, "NAME", c.name, 1);
    const Lines sent = lines("AD");
    ASSERT_EQ(sent.size(), 1u);
    const bool ascii = std::all_of(sent[0].begin(), sent[0].end(), [](char b) { return (b & 0x80) == 0; });
    EXPECT_EQ(ascii, c.ascii) << "all double-byte names travel as JIS codes: " << sent[0];
    if (!c.ascii) {
      EXPECT_NE(sent[0].find("NAME=" + plat::text::toShiftJis(c.name) + "\t"), std::string::npos)
          << "other names travel in the device's code page: " << sent[0];
    }
    data.ReplaceTable("AD", {sent[0]});
    std::string back;
    data.GetValue("AD", 0, "NAME", back);
    EXPECT_EQ(back, c.name);
    EXPECT_EQ(lines("AD"), sent) << "read and sent again unchanged";
  }
  // What the device may send that the editor never wrote.
  const std::string kanji = jisByIconv("\xE6\x97\xA5\xE6\x9C\xAC");
  const struct {
    const char* what;
    std::string line, name;
  } sent[] = {
      {"half a character cut at the end", "NAME=" + kanji.substr(0, 3) + "\tNAME_TYPE=8", "\xE6\x97\xA5"},
      {"code-page kanji under a JIS type", "NAME=\x93\xFA\x96\x7B\tNAME_TYPE=8", "\xE6\x97\xA5\xE6\x9C\xAC"},
      {"JIS codes under a single-byte type", "NAME=" + kanji + "\tNAME_TYPE=0", kanji},
  };
  for (const auto& c : sent) {
    SCOPED_TRACE(c.what);
    data.ReplaceTable("AD", {c.line});
    std::string back;
    data.GetValue("AD", 0, "NAME", back);
    EXPECT_EQ(back, c.name);
  }
}

TEST_F(AddressFile, ATableWithoutDefaultsKeepsWhatTheDeviceSent) {
  const Lines device = {"NO=001\tNAME=Ann\tTEL=111", "NO=002\tNAME=Bob"};
  data.ReplaceTable("ABBR", device);
  EXPECT_EQ(lines("ABBR"), device);
  data.SetValue("ABBR", 1, "NAME", "Bea", 1);
  data.WriteFile(path, "ABBR");
  data.RemoveAll();
  EXPECT_EQ(data.ReadFile(path, "ABBR"), 2);
  EXPECT_EQ(lines("ABBR"), (Lines{"NO=001\tNAME=Ann\tTEL=111", "NO=002\tNAME=Bea"}));
}

TEST_F(AddressFile, SavingMovesTheTablesBlockToTheEndAndKeepsTheOthersLineForLine) {
  spill(path, "A\r\nK=1\r\n\r\nAD\r\nNAME=old\r\n\r\nC\nK=\xE6\x9D\xB1\tL=2\n");
  data.ReplaceTable("AD", {"NAME=Ann\tTEL=1", "TEL=2"});
  EXPECT_EQ(data.WriteFile(path, "AD"), 2);
  EXPECT_EQ(slurp(path),
            "A\r\nK=1\r\n\r\nC\r\nK=\xE6\x9D\xB1\tL=2\r\n\r\n"
            "AD\r\nNAME=Ann\tNAME_LEN=3\tNAME_TYPE=0\tTEL=1\tKIND=1\r\nNAME=\tNAME_LEN=0\tNAME_TYPE=0\tTEL=2\tKIND=1\r\n\r\n");
  // A table the data does not hold leaves no block of its name.
  EXPECT_EQ(data.WriteFile(path, "A"), 0);
  EXPECT_EQ(slurp(path).rfind("A\r\n", 0), std::string::npos);
  EXPECT_EQ(slurp(path).substr(0, 3), "C\r\n");
}

// The phone book is the user's alone: a new file, or one written over a
// file others could read, is 0600; a stricter file stays so.
TEST_F(AddressFile, ASavedFileIsTheUsersAloneOrAsStrictAsTheFileItReplaces) {
  data.ReplaceTable("AD", {"NAME=Ann\tTEL=1"});
  const struct {
    int before;  // -1: no file there
    mode_t after;
  } cases[] = {{-1, 0600}, {0644, 0600}, {0400, 0400}};
  for (const auto& c : cases) {
    ::unlink(path.c_str());
    if (c.before >= 0) {
      spill(path, "A\r\nK=1\r\n\r\n");
      ASSERT_EQ(::chmod(path.c_str(), static_cast<mode_t>(c.before)), 0);
    }
    ASSERT_EQ(data.WriteFile(path, "AD"), 1) << c.before;
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, c.after) << std::oct << c.before;
  }
}

TEST_F(AddressFile, ReadingTakesTheTablesBlockOnly) {
  spill(path, "X\r\nNAME=x\r\n\r\nAD\r\nNAME=Ann\t TEL = 1 \r\nTEL=2\r\n\r\nNAME=after\r\nAD\r\nNAME=second\n");
  data.ReplaceTable("X", {});
  data.ReplaceTable("AD", {"NAME=before"});
  data.SetModified();
  EXPECT_EQ(data.ReadFile(path, "AD"), 2);
  EXPECT_EQ(data.IsModified(), 0);
  std::string v;
  data.GetValue("AD", 0, "TEL", v);
  EXPECT_EQ(v, "1");
  EXPECT_EQ(data.Tables().back().name, "AD");
  EXPECT_EQ(data.GetEntryCount("X"), 0) << "other tables stay as they were";

  // A last block without an empty line and without a line end reads whole.
  spill(path, "B\r\nK=1\r\nAD\r\nNAME=a\r\nNAME=b");
  EXPECT_EQ(data.ReadFile(path, "AD"), 2);
  // No block: the table stays, the modified flag is cleared.
  data.SetModified();
  EXPECT_EQ(data.ReadFile(path, "Z"), 0);
  EXPECT_EQ(data.GetEntryCount("AD"), 2);
  EXPECT_EQ(data.IsModified(), 0);
  EXPECT_EQ(data.WriteFile(path, "X"), 0);
  EXPECT_EQ(slurp(path), "B\r\nK=1\r\nAD\r\nNAME=a\r\nNAME=b\r\n\r\nX\r\n\r\n");
}

TEST_F(AddressFile, LongLinesAreOneEntry) {
  const std::string longName(9000, 'n');
  spill(path, "AD\r\nNAME=" + longName + "\tTEL=5\r\n\r\n");
  EXPECT_EQ(data.ReadFile(path, "AD"), 1);
  std::string v;
  data.GetValue("AD", 0, "TEL", v);
  EXPECT_EQ(v, "5");
  data.GetValue("AD", 0, "NAME", v);
  EXPECT_EQ(v, longName);
}

TEST_F(AddressFile, FailuresShowTheirTextAndLoseNothing) {
  sc::Script script;
  EXPECT_EQ(data.ReadFile("", "AD"), -1);
  script.messageBox(plat::ui::id::Ok, "cannot open");
  EXPECT_EQ(data.ReadFile(folder + "missing.dat", "AD"), -1);
  EXPECT_EQ(script.asked().back().caption, "Book");
  EXPECT_EQ(script.asked().back().style, plat::ui::mb::IconInformation);

  // A file that cannot be read is not overwritten: its other blocks would be lost.
  const std::string before = "A\r\nK=1\r\n\r\n";
  spill(path, before);
  data.ReplaceTable("AD", {"NAME=Ann"});
  ASSERT_EQ(chmod(path.c_str(), 0200), 0);
  if (geteuid() != 0) {
    script.messageBox(plat::ui::id::Ok, "not saved");
    EXPECT_EQ(data.WriteFile(path, "AD"), -1);
  }
  ASSERT_EQ(chmod(path.c_str(), 0600), 0);
  EXPECT_EQ(slurp(path), before);
  const std::string dir = folder + "folder.dat";
  std::filesystem::create_directory(dir);
  script.messageBox(plat::ui::id::Ok, "not saved");
  EXPECT_EQ(data.WriteFile(dir, "AD"), -1);
  script.messageBox(plat::ui::id::Ok, "cannot read");
  EXPECT_EQ(data.ReadFile(dir, "AD"), -1);

  // A write that fails half way (here at the process's file size limit)
  // leaves the old file as it was.
  data.ReplaceTable("AD", Lines(50, "NAME=a long enough name to pass the limit"));
  struct rlimit saved {};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  signal(SIGXFSZ, SIG_IGN);
  const struct rlimit small = {256, saved.rlim_max};
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  script.messageBox(plat::ui::id::Ok, "not saved");
  const int written = data.WriteFile(path, "AD");
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &saved), 0);
  EXPECT_EQ(written, -1);
  EXPECT_EQ(slurp(path), before);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 4) << "no temporary file stays";

  // A folder that takes no file at all.
  script.messageBox(plat::ui::id::Ok, "cannot open");
  EXPECT_EQ(data.WriteFile(path + "/inside.dat", "AD"), -1);
  EXPECT_EQ(script.unanswered(), 0u);
}

}  // namespace
