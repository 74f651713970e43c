// The settings file and the exchange log, byte for byte.
#include "prefs_fixture.h"

#include <prefs/exchange_log.h>
#include <prefs/setting_store.h>
#include <prefs/settings_file.h>

#include <gtest/gtest.h>
#include <plat/text.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>

namespace {

using prefs::CSettingValueStore;
using prefs::SettingsFileError;
using Lines = std::vector<std::string>;
using prefs_test::slurp;
using prefs_test::spill;

class SettingsFile : public prefs_test::PrefsFixture {
 protected:
  // Each object as its name and its "KEY=VALUE" entries.
  static std::vector<Lines> contents(const CSettingValueStore& s) {
    std::vector<Lines> out;
    for (size_t o = 0; o < s.ObjectNames().size(); ++o) {
      Lines block{s.ObjectNames()[o]};
      const prefs::CSettingObjectRecord& r = s.Record(static_cast<int>(o));
      for (size_t e = 0; e < r.keys.size(); ++e) block.push_back("[" + r.keys[e] + "]=[" + r.values[e] + "]");
      out.push_back(block);
    }
    return out;
  }
  std::string path() const { return folder + "settings.dat"; }
  CSettingValueStore store{setting};
};

TEST_F(SettingsFile, SavedBlocksReadBackAsTheyWere) {
  // A device value may hold control bytes (an escape, a form feed): the file
  // keeps them and reads back all the same.
  store.StoreDeviceText("FAX", {"STATION_ID=NORVALENT", "RING_COUNT=2", "URL=a=b",
                                "INIT=\x1b"
                                "E\x0c\x1b(s0P"});
  store.StoreDeviceText("CLOCK", {"NAME=" + plat::text::toShiftJis("表示"), "EMPTY="});  // the device's code page
  ASSERT_EQ(prefs::SaveSettingsFile(store, path()), 0);
  EXPECT_EQ(slurp(path()),
            "FAX\r\nSTATION_ID=NORVALENT\r\nRING_COUNT=2\r\nURL=a=b\r\nINIT=\x1b"
            "E\x0c\x1b(s0P\r\n\r\n"
            "CLOCK\r\nNAME=表示\r\nEMPTY=\r\n\r\n");
  CSettingValueStore again(setting);
  SettingsFileError error;
  EXPECT_EQ(prefs::ReadSettingsFile(again, path(), error), 6);
  EXPECT_EQ(error, SettingsFileError::None);
  EXPECT_EQ(contents(again), contents(store));
  ASSERT_EQ(prefs::SaveSettingsFile(again, folder + "copy.dat"), 0);
  EXPECT_EQ(slurp(folder + "copy.dat"), slurp(path()));

  CSettingValueStore empty(setting);
  ASSERT_EQ(prefs::SaveSettingsFile(empty, path()), 0);
  EXPECT_EQ(slurp(path()), "") << "an empty store writes an empty file, over the old one";
}

TEST_F(SettingsFile, TheFilesLinesAsTheyStand) {
  const std::string longValue(5000, 'x');
  struct Case {
    std::string file;
    int count;
    std::vector<Lines> store;
  };
  const Case cases[] = {
      // A first line of the KEY=VALUE form names an object all the same.
      {"A=1\r\nB=2\r\n\r\n", 1, {{"A=1", "[B]=[2]"}}},
      // Blanks around "=" are kept on both sides; a value keeps its own "=".
      {"FAX\r\nA = 1\r\nURL=x=y\r\n\r\n", 2, {{"FAX", "[A ]=[ 1]", "[URL]=[x=y]"}}},
      // A last line without a line end is read whole; a line without "=" is ignored.
      {"FAX\r\nNOTE\r\nA=1", 1, {{"FAX", "[A]=[1]"}}},
      // LF line ends, an object named twice collects both blocks.
      {"FAX\nA=1\n\nCLOCK\nT=2\n\nFAX\nB=3\n", 3, {{"FAX", "[A]=[1]", "[B]=[3]"}, {"CLOCK", "[T]=[2]"}}},
      // A line past the old read size is one line, never split into false ones.
      {"FAX\r\nLONG=" + longValue + "=B\r\n", 1, {{"FAX", "[LONG]=[" + longValue + "=B]"}}},
      // Shift_JIS text is read in the Japanese code page.
      {"FAX\r\nNAME=\x95\x5c\x8e\xa6\r\n", 1, {{"FAX", "[NAME]=[表示]"}}},
      // Control bytes in values, short of a binary file's share, are values.
      {"FAX\r\nESC=\x1b\x1b\x1b\r\nFF=\x0c\r\n", 2, {{"FAX", "[ESC]=[\x1b\x1b\x1b]", "[FF]=[\x0c]"}}},
  };
  for (const Case& c : cases) {
    spill(path(), c.file);
    CSettingValueStore read(setting);
    SettingsFileError error;
    EXPECT_EQ(prefs::ReadSettingsFile(read, path(), error), c.count) << c.file.substr(0, 40);
    EXPECT_EQ(contents(read), c.store) << c.file.substr(0, 40);
    EXPECT_EQ(read.IsModified(), 0);
  }
}

TEST_F(SettingsFile, AFileWithoutKeyLinesOrThatCannotBeReadKeepsTheStore) {
  setting.ReadLines({"[ItemConfigurationPriority]", "FAX", "\tRINGS"});
  store.StoreDeviceText("FAX", {"RINGS=2"});
  ASSERT_EQ(store.SetValue("FAX", "RINGS", "5"), 1);
  ASSERT_EQ(store.IsModified(), 1);
  const std::vector<Lines> before = contents(store);
  SettingsFileError error;
  // An empty file, one of names without keys, and binary files whose bytes
  // happen to hold line ends and "=" (a picture's header, a program's, and
  // one without a NUL byte but mostly control bytes).
  const std::string files[] = {std::string(), std::string("FAX\r\n\r\nCLOCK\r\nNOTE\r\n"),
                               std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR=\x01\r\nFAX\r\nA=1\r\n", 30),
                               std::string("\x7f"
                                           "ELF\x02\x01\x01\r\nFAX\r\nRINGS=9\r\n\x03\x00=\n",
                                           27),
                               std::string("\x01\x02\x03\x04\x05\r\nFAX\r\nA=\x06\x07\x08\x0b\x0c\x0e\x1b\r\n")};
  for (const std::string& file : files) {
    spill(path(), file);
    EXPECT_EQ(prefs::ReadSettingsFile(store, path(), error), 0);
    EXPECT_EQ(error, SettingsFileError::None);
    EXPECT_EQ(contents(store), before) << "unsent edits stay";
    EXPECT_EQ(store.IsModified(), 1);
  }
  EXPECT_EQ(prefs::ReadSettingsFile(store, folder + "missing.dat", error), -1);
  EXPECT_EQ(error, SettingsFileError::Open);
  EXPECT_EQ(prefs::ReadSettingsFile(store, folder, error), -1) << "a folder";
  EXPECT_EQ(error, SettingsFileError::Read);
  EXPECT_EQ(contents(store), before);

  spill(path(), "FAX\r\nRINGS=7\r\n");
  EXPECT_EQ(prefs::ReadSettingsFile(store, path(), error), 1);
  EXPECT_EQ(contents(store), (std::vector<Lines>{{"FAX", "[RINGS]=[7]"}}));
  EXPECT_EQ(store.IsModified(), 0);
}

TEST_F(SettingsFile, AFailedSaveLeavesTheOldFile) {
  store.StoreDeviceText("FAX", {"A=1"});
  spill(path(), "OLD\r\n");
  EXPECT_EQ(prefs::SaveSettingsFile(store, folder + "no/such/folder/x.dat"), -1);
  EXPECT_EQ(prefs::SaveSettingsFile(store, folder), -1) << "a folder is not replaced";
  EXPECT_EQ(slurp(path()), "OLD\r\n");
}

// The user's settings are the user's alone: a new file, or one written
// over a file others could read, is 0600; a stricter file stays so.
TEST_F(SettingsFile, ASavedFileIsTheUsersAloneOrAsStrictAsTheFileItReplaces) {
  store.StoreDeviceText("FAX", {"A=1"});
  const struct {
    int before;  // -1: no file there
    mode_t after;
  } cases[] = {{-1, 0600}, {0644, 0600}, {0666, 0600}, {0400, 0400}};
  for (const auto& c : cases) {
    ::unlink(path().c_str());
    if (c.before >= 0) {
      spill(path(), "OLD\r\n");
      ASSERT_EQ(::chmod(path().c_str(), static_cast<mode_t>(c.before)), 0);
    }
    ASSERT_EQ(prefs::SaveSettingsFile(store, path()), 0) << c.before;
    struct stat st {};
    ASSERT_EQ(::stat(path().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, c.after) << std::oct << c.before;
    EXPECT_EQ(slurp(path()), "FAX\r\nA=1\r\n\r\n");
  }
}

class ExchangeLog : public prefs_test::PrefsFixture {
 protected:
  void SetUp() override {
    PrefsFixture::SetUp();
    ::setenv("TZ", "UTC", 1);
    ::tzset();
    log.SetPath(folder + "SETNG_EN.LOG");
  }
  static constexpr std::time_t kWhen = 1781658123;  // 2026/06/17 01:02:03 UTC
  prefs::CExchangeLog log;
};

TEST_F(ExchangeLog, RecordsByteForByteWithPasswordsMasked) {
  setting.ReadLines({"[ItemConfiguration]", "Job {", "\tPage {", "\t\tCONTROL",
                     "\t\tNET,PASS,EDIT,\"Password\",\"\",TRUE,8,0,PASSWORD,0",
                     "\t\tNET,NAME,EDIT,\"Name\",\"\",TRUE,8,0,0,0", "\t}", "}"});
  log.MaskPasswords(setting);
  ASSERT_TRUE(log.Write(prefs::ExchangeKind::Send, "NET", {"NAME=x", "PASS=secret", "PASS"}, kWhen));
  ASSERT_TRUE(log.Write(prefs::ExchangeKind::Receive, "OTHER", {"PASS=shown"}, kWhen + 1));
  ASSERT_TRUE(log.Write(prefs::ExchangeKind::Receive, "EMPTY", {}, kWhen + 2));
  EXPECT_EQ(slurp(log.Path()),
            "Send Data 2026/06/17 01:02:03\r\nNET\r\n\tNAME=x\r\n\tPASS=********\r\n\tPASS\r\n\r\n"
            "Recv Data 2026/06/17 01:02:04\r\nOTHER\r\n\tPASS=shown\r\n\r\n"
            "Recv Data 2026/06/17 01:02:05\r\nEMPTY\r\n\r\n");
}

TEST_F(ExchangeLog, AFullLogIsCutToItsLastFourFifthsAfterTheirFirstLineEnd) {
  // 12 KB of lines "0000 ...\r\n" (16 bytes each) against a 10 KB limit.
  std::string old;
  for (int i = 0; old.size() < 12 * 1024; ++i) {
    char line[32];
    std::snprintf(line, sizeof line, "%04d abcdefghi\r\n", i);
    old += line;
  }
  ASSERT_EQ(old.size(), 12u * 1024);
  const std::string record = log.RecordText(prefs::ExchangeKind::Receive, "FAX", {"A=1"}, kWhen);
  struct Case {
    long long limit;
    std::string expected;
  };
  auto after = [&](size_t tail) {
    const std::string kept = old.substr(old.size() - tail);
    return kept.substr(kept.find("\r\n") + 2);
  };
  const Case cases[] = {
      {10 * 1024, after(8192) + record},
      {0, old + record},            // never trimmed
      {16 * 1024, old + record},    // below the limit
      {12 * 1024, after(9830) + record},  // at the limit: ⌊4 × 12288 / 5⌋ bytes
  };
  for (const Case& c : cases) {
    spill(log.Path(), old);
    log.SetLimit(c.limit);
    ASSERT_TRUE(log.Write(prefs::ExchangeKind::Receive, "FAX", {"A=1"}, kWhen));
    EXPECT_EQ(slurp(log.Path()), c.expected) << c.limit;
  }
  // No line end in the tail: all of it is kept.
  spill(log.Path(), std::string(2000, 'x'));
  prefs::TrimExchangeLog(log.Path(), 1000);
  EXPECT_EQ(slurp(log.Path()), std::string(800, 'x'));
}

}  // namespace
