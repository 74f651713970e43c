// The general functions: sizes and papers as tables, and the file, folder,
// mapping, log and process functions on real files of a fresh suite root.
#include <gtest/gtest.h>
#include <plat/file.h>
#include <plat/folders.h>
#include <plat/process.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <testkit/fixture.h>
#include <unistd.h>
#include <zelcmn/bitmap.h>
#include <zelcmn/gen.h>

#include <csignal>
#include <filesystem>
#include <regex>
#include <string>

#include "base/gen.h"
#include "base/handles.h"
#include "zel_test_support.h"

namespace fs = std::filesystem;

namespace {

class Gen : public testkit::SuiteRootTest {
 protected:
  std::string tempFolder() const { return plat::folders::tempFolder() + "/"; }
};

}  // namespace

TEST(GenSizes, RowsBitmapsAndHeadersFollowTheTable) {
  struct Row {
    int32_t bits, width, bytes;
  } rows[] = {
      {1, 1, 4},   {1, 33, 8},  {4, 10, 8},  {8, 5, 8},  {24, 3, 12}, {12, 3, 8},      {32, 2, 8},
      {8, 3, 4},   {4, 7, 4},   {2, 5, 4},   {9, 2, 4},  {10, 1, 4},  {0, 5, 16},      {17, 1, 4},
      {16, 3, 8},  // true 16-bit rows: 2 bytes a pixel, not 3
      {32, 3, 12}, {16, 0, 0},  {1, -1, 0},  {24, 1 << 30, 0},  // too large for 32 bits
  };
  for (const Row& r : rows) {
    EXPECT_EQ(GenCalcBmpLineSize(r.bits, r.width), r.bytes) << r.bits << " x " << r.width;
    EXPECT_EQ(ZelBmpGetOneLineSize(r.bits, r.width), r.bytes) << r.bits << " x " << r.width;
  }
  EXPECT_EQ(GenCalcBmpMemSize(1, 16, 2), 8);
  EXPECT_EQ(ZelBmpGetAllLineSize(24, 3, 5), 60);
  EXPECT_EQ(GenCalcBmpMemSize(24, 30000, 30000), 0);  // 2.7 GB does not fit
  EXPECT_EQ(GenCalcBmpMemSize(8, 4, -1), 0);

  struct Header {
    int32_t bits, header;
  } headers[] = {{1, 48}, {4, 104}, {8, 1064}, {15, 40 + 4 * 32768}, {16, 44}, {24, 44}, {32, 44}};
  for (const Header& h : headers) {
    int32_t header = 0, bits = 0;
    EXPECT_EQ(GenCalcBitmapSize(h.bits, 10, 3, &header, &bits), bits);
    EXPECT_EQ(header, h.header) << h.bits;
    EXPECT_EQ(bits, GenCalcBmpMemSize(h.bits, 10, 3));
  }
  EXPECT_EQ(GenCalcBitmapSize(8, 4, 4, nullptr, nullptr), 16);
}

TEST(GenSizes, PapersWithinFiveMillimetresInEitherOrientation) {
  struct Case {
    int32_t xDpi, yDpi, width, height, code, outWidth, outHeight;
  } cases[] = {
      {200, 200, 1654, 2339, 19, 1654, 2339},  // A4 portrait
      {200, 200, 2339, 1654, 20, 2339, 1654},  // A4 landscape
      {200, 200, 1000, 1000, 0, 1000, 1000},
      {300, 300, 2450, 3490, 19, 2480, 3508},  // 3 mm short of A4: the paper's own size
      {204, 196, 1728, 2287, 0, 1728, 2287},   // a fax page is 215 mm wide: neither A4 nor Letter
      {200, 100, 1700, 1100, 29, 1701, 1098},  // Letter at fax standard resolution
      {400, 400, 5732, 8110, 13, 5732, 8110},  // B4 (364 x 515), the first row
      {200, 200, 827, 1165, 27, 827, 1165},    // 105 x 148: A6 after the postcard row
      {0, 200, 1654, 2339, 0, 1654, 2339},
  };
  for (const Case& c : cases) {
    int32_t w = -1, h = -1;
    EXPECT_EQ(GenCheckPaperSize(c.xDpi, c.yDpi, c.width, c.height, &w, &h), c.code) << c.width << " x " << c.height;
    EXPECT_EQ(w, c.outWidth) << c.width << " x " << c.height;
    EXPECT_EQ(h, c.outHeight) << c.width << " x " << c.height;
  }
  EXPECT_EQ(GenCheckPaperSize(200, 200, 1654, 2339, nullptr, nullptr), 19);
}

TEST(GenText, FieldsAndSeparatorCounts) {
  struct Case {
    const char* text;
    int32_t n;
    int32_t result;
    const char* field;
  } cases[] = {
      {"A-B-C", 1, 0, "A"}, {"A-B-C", 3, 0, "C"}, {"A-B-C", 4, -1, ""}, {"A-B-C", 5, -1, ""},
      {"A--C", 2, 0, ""},   {"", 1, 0, ""},       {"-", 2, 0, ""},      {"A-B", 0, -1, ""},
  };
  for (const Case& c : cases) {
    char out[32] = "untouched";
    EXPECT_EQ(GenGetOneFieldFromStr(c.text, c.n, out, '-'), c.result) << c.text << " " << c.n;
    EXPECT_STREQ(out, c.field) << c.text << " " << c.n;
  }
  int32_t count = -1;
  EXPECT_EQ(GenGetFieldCountFromStr("no separators", &count, '-'), 0);
  EXPECT_EQ(count, 0);
  GenGetFieldCountFromStr("001-002-003\x16" "0004", &count, '-');
  EXPECT_EQ(count, 2);
  char title[GEN_PATH_SIZE];
  GenGetFileTitle("/a/b.dir/page.tmb", title);
  EXPECT_STREQ(title, "page");
  GenGetFileTitle("C:\\Stamps\\Approved.bmp", title);
  EXPECT_STREQ(title, "Approved");
  GenGetFileTitle("noext", title);
  EXPECT_STREQ(title, "noext");
}

TEST_F(Gen, NumberedFoldersAreMadeOwnerOnlyPastEveryTakenName) {
  const std::string base = rootPath("tmp") + "/";
  ASSERT_TRUE(fs::create_directories(base + "~Zel00"));
  ASSERT_TRUE(fs::create_directory(base + "~Zel01"));
  ASSERT_TRUE(testkit::writeFile(base + "~Zel02", "a file, not a folder"));
  fs::create_directory_symlink(rootPath("elsewhere"), base + "~Zel03");  // a link to nothing yet
  char out[GEN_PATH_SIZE];
  ASSERT_EQ(GenGetTempDir(base.c_str(), "~Zel", out), 0);
  EXPECT_EQ(std::string(out), base + "~Zel04");
  struct stat st;
  ASSERT_EQ(::lstat(out, &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_FALSE(fs::exists(rootPath("elsewhere")));  // the link was not followed
  ASSERT_EQ(GenGetTempDir(base.c_str(), "~Sc", out), 0);
  EXPECT_EQ(std::string(out), base + "~Sc00");

  EXPECT_EQ(GenGetTempDir((rootPath("missing") + "/").c_str(), "~Zel", out), -1);
  EXPECT_STREQ(out, "");
}

TEST_F(Gen, CopiesAndMovesReplaceTheTargetInOneStep) {
  const std::string source = rootPath("source.bin"), target = rootPath("target.bin");
  const std::string content(100000, 'x');  // more than one block
  ASSERT_TRUE(testkit::writeFile(source, content));
  ASSERT_EQ(::chmod(source.c_str(), 0640), 0);
  ASSERT_TRUE(testkit::writeFile(target, "old target"));
  ASSERT_EQ(GenCopyFile(source.c_str(), target.c_str()), 0);
  EXPECT_EQ(testkit::readFile(target), content);
  struct stat st;
  ASSERT_EQ(::stat(target.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);

  // Failures leave the old target as it was and no temporary beside it.
  ASSERT_TRUE(testkit::writeFile(target, "old target"));
  EXPECT_EQ(GenCopyFile(rootPath("missing").c_str(), target.c_str()), -1);
  EXPECT_EQ(GenCopyFile(source.c_str(), rootPath("no/folder/target").c_str()), -2);
  {
    zeltest::FileSizeLimit limit(20000);  // stands in for a full disk
    EXPECT_EQ(GenCopyFile(source.c_str(), target.c_str()), -4);
    EXPECT_EQ(GenMoveFile(source.c_str(), target.c_str()), -4);
  }
  EXPECT_EQ(testkit::readFile(target), "old target");
  EXPECT_TRUE(fs::exists(source));
  EXPECT_EQ(zeltest::entries(root()), (std::vector<std::string>{"source.bin", "target.bin"}));

  ASSERT_EQ(GenMoveFile(source.c_str(), target.c_str()), 0);
  EXPECT_EQ(testkit::readFile(target), content);
  EXPECT_FALSE(fs::exists(source));
}

TEST_F(Gen, DeletingAFolderRemovesEverythingAndFollowsNoLink) {
  const std::string folder = rootPath("img");
  const std::string outside = rootPath("outside");
  ASSERT_TRUE(fs::create_directories(folder + "/sub/deeper"));
  ASSERT_TRUE(fs::create_directory(outside));
  ASSERT_TRUE(testkit::writeFile(outside + "/keep.txt", "keep"));
  ASSERT_TRUE(testkit::writeFile(folder + "/page.prn", "page"));
  ASSERT_TRUE(testkit::writeFile(folder + "/sub/deeper/ro.txt", "read-only"));
  ASSERT_EQ(::chmod((folder + "/sub/deeper/ro.txt").c_str(), 0444), 0);
  ASSERT_EQ(::chmod((folder + "/sub/deeper").c_str(), 0555), 0);
  fs::create_directory_symlink(outside, folder + "/sub/link");
  fs::create_symlink(outside + "/keep.txt", folder + "/filelink");

  // A link given as the folder is no folder: nothing goes.
  fs::create_directory_symlink(folder, rootPath("img-link"));
  EXPECT_EQ(GenDeleteDir(rootPath("img-link").c_str()), -1);
  EXPECT_TRUE(fs::exists(folder + "/page.prn"));

  EXPECT_EQ(GenDeleteDir((folder + "/").c_str()), 0);
  EXPECT_FALSE(fs::exists(fs::symlink_status(folder)));
  EXPECT_EQ(testkit::readFile(outside + "/keep.txt"), "keep");
  EXPECT_EQ(GenDeleteDir(folder.c_str()), -1);  // gone already
}

TEST_F(Gen, MappedTemporaryFilesAreOwnerOnlyAndAllocatedForReal) {
  HANDLE file = 0, mapping = 0;
  char path[GEN_PATH_SIZE] = "";
  ASSERT_EQ(GenCreateMapFile(&file, &mapping, path, 5000), 0);
  const std::string made = path;
  EXPECT_EQ(made.rfind(tempFolder(), 0), 0u) << made;
  EXPECT_TRUE(std::regex_match(fs::path(made).filename().string(), std::regex("~Ze[0-9A-F]{8}\\.tmp"))) << made;
  struct stat st;
  ASSERT_EQ(::stat(made.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(st.st_size, 5000);
  EXPECT_GE(st.st_blocks * 512, 5000);  // allocated, not a hole

  // The mapping writes through to the file, and outlives a closed file handle.
  plat::file::Mapping view;
  ASSERT_TRUE(zel::gen::mapView(mapping, view));
  ASSERT_EQ(view.size(), 5000u);
  view.data()[4999] = 'z';
  view.unmap();
  EXPECT_EQ(testkit::readFile(made).back(), 'z');

  HANDLE file2 = 0, mapping2 = 0;
  char path2[GEN_PATH_SIZE] = "";
  ASSERT_EQ(GenCreateMapFile(&file2, &mapping2, path2, 10), 0);
  EXPECT_STRNE(path, path2);
  EXPECT_EQ(GenCloseMapFile(file2, mapping2, path2, 1), 0);
  EXPECT_FALSE(fs::exists(path2));

  // Another open of the same file (shared for reading and writing).
  HANDLE file3 = 0, mapping3 = 0;
  ASSERT_EQ(GenOpenMapFile(&file3, &mapping3, path), 0);
  ASSERT_TRUE(zel::gen::mapView(mapping3, view));
  EXPECT_EQ(view.data()[4999], 'z');
  view.unmap();
  EXPECT_EQ(GenCloseMapFile(file3, mapping3, path, 0), 0);
  EXPECT_EQ(GenCloseMapFile(file, mapping, path, 1), 0);
  EXPECT_FALSE(fs::exists(made));
  EXPECT_EQ(GenCloseMapFile(0, 0, path, 1), -1);  // nothing to delete any more

  // A given path is made anew; size 0 and a full disk give -3 and no file.
  const std::string given = rootPath("page.dsp");
  ASSERT_TRUE(testkit::writeFile(given, "old content"));
  std::snprintf(path, sizeof path, "%s", given.c_str());
  ASSERT_EQ(GenCreateMapFile(&file, &mapping, path, 64), 0);
  EXPECT_EQ(fs::file_size(given), 64u);
  GenCloseMapFile(file, mapping, path, 0);
  EXPECT_EQ(GenCreateMapFile(&file, &mapping, path, 0), -3);
  EXPECT_FALSE(fs::exists(given));
  path[0] = '\0';
  {
    zeltest::FileSizeLimit limit(1 << 16);
    EXPECT_EQ(GenCreateMapFile(&file, &mapping, path, 1 << 20), -3);
  }
  EXPECT_EQ(file, 0u);
  EXPECT_EQ(mapping, 0u);
  EXPECT_TRUE(zeltest::entries(tempFolder()).empty());

  ASSERT_TRUE(testkit::writeFile(given, ""));
  EXPECT_EQ(GenOpenMapFile(&file, &mapping, given.c_str()), -3);  // an empty file cannot be mapped
  EXPECT_EQ(GenOpenMapFile(&file, &mapping, rootPath("no/folder/x").c_str()), -2);
}

TEST_F(Gen, LogsAreWrittenInTheUsersFolderWithoutFollowingLinks) {
  GenLogFile log{};
  ASSERT_EQ(GenOpenLogFile(&log, "viewer"), 0);
  ASSERT_NE(log.stream, nullptr);
  EXPECT_EQ(GenWriteLog(log.stream, "page 1 loaded"), 0);
  EXPECT_EQ(GenCloseLogFile(log.stream), 0);
  const std::string text = testkit::readFile(tempFolder() + "viewer.log");
  EXPECT_TRUE(std::regex_match(text, std::regex("ﾛｸﾞﾀｲﾄﾙ\t： viewer\n"
                                                "\\d{4}/[ \\d]\\d/[ \\d]\\d [ \\d]\\d:[ \\d]\\d:[ \\d]\\d\t: page 1 loaded\n")))
      << text;
  struct stat st;
  ASSERT_EQ(::stat((tempFolder() + "viewer.log").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  // A link planted under the log's name is not followed, and a title that
  // would leave the folder opens nothing.
  const std::string victim = rootPath("victim.txt");
  ASSERT_TRUE(testkit::writeFile(victim, "precious"));
  fs::create_symlink(victim, tempFolder() + "planted.log");
  EXPECT_EQ(GenOpenLogFile(&log, "planted"), -1);
  EXPECT_EQ(log.stream, nullptr);
  EXPECT_EQ(testkit::readFile(victim), "precious");
  EXPECT_EQ(GenOpenLogFile(&log, "../escape"), -1);
  EXPECT_FALSE(fs::exists(rootPath("c/Windows/escape.log")));

  // The global log: the default name, and timing lines.
  EXPECT_EQ(GenCloseGlobalLogFile(), 0);
  int32_t clock = 0;
  EXPECT_EQ(GenWriteGlobalLogEx("Load", "a", "b", "c", 0, &clock), 0);
  EXPECT_EQ(GenWriteGlobalLogEx("Load", "a", "b", "c", 1, &clock), 0);
  EXPECT_EQ(GenWriteGlobalLog("done"), 0);
  EXPECT_EQ(GenCloseGlobalLogFile(), 0);
  const std::string global = testkit::readFile(tempFolder() + "ZelLog.log");
  EXPECT_NE(global.find("[Load" + std::string(46, ' ') + "]:START :所要時間             "), std::string::npos) << global;
  EXPECT_TRUE(std::regex_search(global, std::regex(":END   :所要時間  \\d+\\.\\d{3} sec"))) << global;
  EXPECT_NE(global.find("\t: done\n"), std::string::npos);
  EXPECT_EQ(GenWriteGlobalLog("nowhere"), 0);  // no log open: nothing happens
}

TEST_F(Gen, ShellExecOpensWithTheDesktopProgramOrSaysWhyNot) {
  zeltest::Desktop desktop;
  const std::string file = rootPath("notes.txt");
  ASSERT_TRUE(testkit::writeFile(file, "text\n"));
  HANDLE process = 77;
  ASSERT_EQ(ShellExec_Local(0, "open", file.c_str(), nullptr, &process), 0);
  ASSERT_NE(process, 0u);
  auto* p = zel::handles::get<plat::process::Process>(process);
  ASSERT_NE(p, nullptr);
  ASSERT_TRUE(p->wait(10000).signalled());
  EXPECT_EQ(testkit::readFile(desktop.record()), file + "\n");
  EXPECT_TRUE(zel::handles::close(process));

  // No verb is "open".  The reader is waited for, so that its record does not
  // land in a later test's desktop.
  std::filesystem::remove(desktop.record());
  EXPECT_EQ(ShellExec_Local(0, nullptr, file.c_str(), nullptr, &process), 0);
  auto* again = zel::handles::get<plat::process::Process>(process);
  ASSERT_NE(again, nullptr);
  ASSERT_TRUE(again->wait(10000).signalled());
  EXPECT_EQ(testkit::readFile(desktop.record()), file + "\n");
  zel::handles::close(process);
  EXPECT_EQ(ShellExec_Local(0, "print", file.c_str(), nullptr, &process), 1155);
  EXPECT_EQ(process, 0u);
  EXPECT_EQ(ShellExec_Local(0, "open", rootPath("missing.txt").c_str(), nullptr, &process), 2);
  ASSERT_TRUE(testkit::writeFile(rootPath("data.nvzz"), std::string("\x01\x02\x00\xff", 4)));
  EXPECT_EQ(ShellExec_Local(0, "open", rootPath("data.nvzz").c_str(), nullptr, &process), 1155);
  EXPECT_EQ(process, 0u);
}

TEST(GenProcesses, RunningProgramsAreFoundByName) {
  std::string self;
  for (const plat::process::ProcessEntry& p : plat::process::enumerate()) {
    if (p.processId == plat::process::currentProcessId()) self = p.programName;
  }
  ASSERT_FALSE(self.empty());
  std::string upper = self;
  for (char& c : upper) c = char(std::toupper(static_cast<unsigned char>(c)));
  EXPECT_EQ(GenIsProcLoaded(self.c_str()), 1);
  EXPECT_EQ(GenIsProcLoaded((upper + ".EXE").c_str()), 1);
  EXPECT_EQ(GenIsProcLoaded("no-such-program.exe"), 0);
  EXPECT_EQ(GenIsProcLoaded(""), 0);
}
