// The attachment list and the stored copies of attached files: golden list
// bytes and stored names in both folder kinds, removal renaming the later
// copies down, the extension rule, programs refused, bad lists refused and
// kept, and the shared type name of a page.
#include <paperdesk/fdr_doc_ctrl.h>
#include <testkit/qt_app.h>

#include <plat/crash_point.h>
#include <plat/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <vector>

#include "whole_copy.h"
#include "store_files.h"
#include "tile_screen.h"

namespace {

using paperdesk::CFdrDocCtrl;
using paperdesk::DesktopFolder;
using paperdesk::DocumentInformation;
using paperdesk::SharedFolder;

using pdtest::bytesOf;
using pdtest::wordAt;
using pdtest::textAt;

class OriginalData : public pdtest::StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    sources_ = std::make_unique<testkit::TempFolder>();
  }
  void TearDown() override {
    sources_.reset();
    StoreTest::TearDown();
  }
  // A source file outside the folder.
  std::string source(const std::string& name, const std::string& content) {
    EXPECT_TRUE(testkit::writeFile(sources_->at(name), content));
    return sources_->at(name);
  }
  // A document of three pages without attachments.
  void create(CFdrDocCtrl& t, paperdesk::FolderKind kind) {
    t.SetFolder(3, dir(), kind, true);
    t.SetDocumentNo(12);
    DocumentInformation* r = t.CreateDocumentInformation();
    ASSERT_NE(r, nullptr);
    r->status = 1;
    r->documentNo = 12;
    r->pageCount = 3;
    ASSERT_EQ(t.UnlockDocumentInformation(r, true), 1);
  }
  uint32_t typeOf(CFdrDocCtrl& t) {
    DocumentInformation* r = t.LockDocumentInformation(true);
    const uint32_t type = r ? r->type : 99;
    t.UnlockDocumentInformation(r, false);
    return type;
  }

 private:
  std::unique_ptr<testkit::TempFolder> sources_;
};

TEST_F(OriginalData, TheFirstAttachmentMakesAListOfOneAndStoresTheCopy) {
  const struct {
    paperdesk::FolderKind kind;
    const char* list;
    const char* stored;
  } rows[] = {{DesktopFolder, "org3's12.cfg", "org3's12_00001.doc"}, {SharedFolder, "org12.cfg", "org12_00001.doc"}};
  for (const auto& row : rows) {
    CFdrDocCtrl t;
    create(t, row.kind);
    pdtest::TileOnScreen screen(t);
    ASSERT_TRUE(screen.created);
    const int& repaints = screen.paints;
    EXPECT_EQ(t.AttachOriginalData(2, nullptr, source("Report.doc", "words"), true), 1) << row.list;
    EXPECT_EQ(testkit::readFile(at(row.stored)), "words");
    const std::vector<uint8_t> b = bytesOf(at(row.list));
    ASSERT_EQ(b.size(), 8u + 308u);
    EXPECT_EQ(wordAt(b, 0), 12u);
    EXPECT_EQ(wordAt(b, 4), 1u);
    EXPECT_EQ(b[8], 0);
    EXPECT_EQ(wordAt(b, 12), 2u);
    EXPECT_EQ(textAt(b, 16), "Report.doc");
    EXPECT_EQ(typeOf(t), 1u);
    EXPECT_EQ(repaints, 1);
    EXPECT_EQ(t.originalDataAccessCount(), 0);
    uint32_t total = 0;
    EXPECT_EQ(t.GetNumberOfOriginalData(2, &total), 1);
    EXPECT_EQ(total, 1u);
    EXPECT_EQ(t.GetNumberOfOriginalData(1), 0);
    std::string path;
    EXPECT_EQ(t.GetFileNameOfOriginalData(path, 2, 0), 1);
    EXPECT_EQ(path, at(row.stored));
    EXPECT_EQ(t.GetFileNameOfOriginalData(path, 2, 1), 0);
  }
}

// A copy killed (SIGKILL) at each of its steps leaves the old target or the
// new one whole, and what it left beside it goes at the next sweep of the
// folder (here without the age an import's sweep waits for).  (An empty one
// made in the last two seconds may be a running copy's about to be taken:
// it stays until it is older, and is cleared here by hand before the next
// step.)  One that a running copy holds stays.
TEST_F(OriginalData, ACopyKilledAtAnyStepLeavesNothingPastTheNextSweep) {
  const std::string content(200000, 'n');
  const std::string from = source("Report.doc", content), to = at("org3's12_00001.doc");
  const auto leftCopies = [&](bool emptyToo) {
    std::vector<std::string> left;
    for (const auto& e : std::filesystem::directory_iterator(dir()))
      if (e.path().filename().string().starts_with(paperdesk::kCopyPrefix) && (emptyToo || e.file_size() > 0))
        left.push_back(e.path().string());
    return left;
  };
  bool ended = false, sawLeft = false;
  for (int step = 1; !ended && step < 100; ++step) {
    ASSERT_TRUE(testkit::writeFile(to, "old"));
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
      ::setenv("NORVALENT_CRASH_AT", std::to_string(step).c_str(), 1);
      plat::crashCountFromHere();
      ::_exit(paperdesk::copyWholeFile(from, to) ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ended = WIFEXITED(status);
    if (ended) {
      EXPECT_EQ(WEXITSTATUS(status), 0) << "step " << step;
    }
    const std::string now = testkit::readFile(to);
    EXPECT_TRUE(now == "old" || now == content) << "step " << step << ": " << now.size() << " bytes";
    sawLeft = sawLeft || !leftCopies(false).empty();
    if (!ended) {
      paperdesk::removeLeftCopies(dir(), std::chrono::seconds(0));
      EXPECT_TRUE(paperdesk::copyWholeFile(from, to)) << "step " << step;
      EXPECT_EQ(testkit::readFile(to), content) << "step " << step;
    }
    EXPECT_EQ(leftCopies(false), std::vector<std::string>{}) << "step " << step;
    for (const std::string& young : leftCopies(true)) std::filesystem::remove(young);
  }
  EXPECT_TRUE(ended);
  EXPECT_TRUE(sawLeft) << "no step left a copy behind";
  // One a running copy holds, sharing nothing, is not taken from it.
  plat::file::File running;
  ASSERT_EQ(
      running.open(at(".copy.0000ABCD.tmp"), plat::file::kReadWrite, plat::file::kShareNone, plat::file::Create::New),
      plat::file::Status::Ok);
  ASSERT_EQ(running.writeAt(0, "part", 4), plat::file::Status::Ok);
  paperdesk::removeLeftCopies(dir(), std::chrono::seconds(0));
  EXPECT_TRUE(std::filesystem::exists(at(".copy.0000ABCD.tmp")));
}

// Only the store's own folders lose what looks like a copy's leftover, and
// there an import takes only one unchanged for minutes: a folder the user
// saves an attachment into may hold another program's file of that name,
// and a copy of another build takes no share mode while it writes.
TEST_F(OriginalData, OnlyTheStoresOwnFoldersLoseLeftCopies) {
  const std::string elsewhere = source(".copy.0A1B2C3D.tmp", "another program's");
  const timespec hourAgo{::time(nullptr) - 3600, 0};
  ASSERT_EQ(plat::file::setTimes(elsewhere, hourAgo, hourAgo), plat::file::Status::Ok);
  EXPECT_TRUE(paperdesk::copyWholeFile(source("Report.doc", "R"), elsewhere + ".saved"));
  EXPECT_EQ(testkit::readFile(elsewhere), "another program's");

  CFdrDocCtrl t;
  create(t, DesktopFolder);
  const std::string writing = at(".copy.0000BEEF.tmp");
  ASSERT_TRUE(testkit::writeFile(writing, "another build's copy"));
  ASSERT_EQ(t.AttachOriginalData(1, "first.doc", source("a", "A"), true), 1);
  EXPECT_EQ(testkit::readFile(writing), "another build's copy");
}

TEST_F(OriginalData, RemovingAnEntryRenamesTheLaterCopiesDown) {
  for (const auto kind : {DesktopFolder, SharedFolder}) {
    CFdrDocCtrl t;
    create(t, kind);
    const std::string stem = kind == DesktopFolder ? "org3's12" : "org12";
    ASSERT_EQ(t.AttachOriginalData(1, "first.doc", source("a", "A"), true), 1);
    ASSERT_EQ(t.AttachOriginalData(0, "sheet.xls", source("b", "B"), true), 1);
    ASSERT_EQ(t.AttachOriginalData(1, "notes", source("c", "C"), true), 1);
    EXPECT_EQ(bytesOf(at(stem + ".cfg")).size(), 8u + 3 * 308u);
    EXPECT_EQ(t.GetNumberOfOriginalData(1), 2);
    std::string name;
    EXPECT_EQ(t.GetNameOfOriginalData(name, 1, 1), 1);
    EXPECT_EQ(name, "notes");

    EXPECT_EQ(t.DeleteOriginalData(1, 0), 1);
    EXPECT_FALSE(std::filesystem::exists(at(stem + "_00001.doc")));
    EXPECT_EQ(testkit::readFile(at(stem + "_00001.xls")), "B");
    EXPECT_EQ(testkit::readFile(at(stem + "_00002")), "C");  // a name without an extension
    EXPECT_FALSE(std::filesystem::exists(at(stem + "_00003")));
    const std::vector<uint8_t> b = bytesOf(at(stem + ".cfg"));
    EXPECT_EQ(wordAt(b, 4), 2u);
    EXPECT_EQ(textAt(b, 16), "sheet.xls");
    EXPECT_EQ(wordAt(b, 8 + 308 + 4), 1u);
    EXPECT_EQ(textAt(b, 8 + 308 + 8), "notes");
    EXPECT_EQ(t.DeleteOriginalData(1, 1), 0);  // page 1 has one entry left

    // Removing the whole page; the document stays of type 1.
    EXPECT_EQ(t.AttachOriginalData(1, true), 1);
    EXPECT_EQ(t.AttachOriginalData(1, true), 0);
    EXPECT_EQ(t.AttachOriginalData(4, true), 0);  // beyond the pages
    EXPECT_EQ(t.GetNumberOfOriginalData(0), 1);
    EXPECT_EQ(typeOf(t), 1u);
    EXPECT_EQ(t.DeleteOriginalDataInformation(), 1);
    EXPECT_FALSE(std::filesystem::exists(at(stem + ".cfg")));
  }
}

TEST_F(OriginalData, StoredExtensionsAreOnlyPlainText) {
  const struct {
    const char* name;
    const char* ext;
  } rows[] = {{"Report.doc", "doc"},           {"archive.tar.gz", "gz"}, {"noext", ""},
              {"trailing.", ""},               {"a.b/../../x", ""},      {"x.d-o_c9", "d-o_c9"},
              {"x.abcdefghijklmnopq", ""},     {"x.abcdefghijklmnop", "abcdefghijklmnop"},
              {"x.d\xc3\xa9", ""},             {"x.do c", ""}};
  for (const auto& r : rows) EXPECT_EQ(paperdesk::storedExtension(r.name), r.ext) << r.name;

  // A long display name is cut; another user's unsafe name never leaves the folder.
  CFdrDocCtrl t;
  create(t, DesktopFolder);
  const std::string longName(350, 'n');
  ASSERT_EQ(t.AttachOriginalData(1, longName.c_str(), source("a", "A"), true), 1);
  std::string name;
  t.GetNameOfOriginalData(name, 1, 0);
  EXPECT_EQ(name, longName.substr(0, 299));
  ASSERT_EQ(t.SetNameOfOriginalData("../../evil./x", 1, 0), 1);
  std::string path;
  ASSERT_EQ(t.GetFileNameOfOriginalData(path, 1, 0), 1);
  EXPECT_EQ(path, at("org3's12_00001"));
  EXPECT_EQ(testkit::readFile(path), "A");
}

TEST_F(OriginalData, ProgramsAndMissingSourcesAreRefusedAndTheListStays) {
  CFdrDocCtrl t;
  create(t, DesktopFolder);
  EXPECT_EQ(t.AttachOriginalData(1, nullptr, source("run.sh", "#!/bin/sh\necho hi\n"), true), 0);
  EXPECT_FALSE(std::filesystem::exists(at("org3's12.cfg")));
  EXPECT_EQ(typeOf(t), 0u);
  ASSERT_EQ(t.AttachOriginalData(1, nullptr, source("a.txt", "A"), true), 1);
  const std::vector<uint8_t> before = bytesOf(at("org3's12.cfg"));
  EXPECT_EQ(t.AttachOriginalData(1, nullptr, source("run.sh", "#!/bin/sh\n"), true), 0);
  EXPECT_EQ(t.AttachOriginalData(1, nullptr, dir() + "/missing.txt", true), 0);
  EXPECT_EQ(t.GetNumberOfOriginalData(1), 1);
  EXPECT_FALSE(std::filesystem::exists(at("org3's12_00002.sh")));
  std::string name;
  EXPECT_EQ(t.GetNameOfOriginalData(name, 1, 0), 1);
  EXPECT_EQ(name, "a.txt");
  EXPECT_EQ(bytesOf(at("org3's12.cfg")), before);
}

TEST_F(OriginalData, BadListsAreRefusedAndKept) {
  const auto header = [](uint32_t document, uint32_t count, size_t bytes) {
    std::string b(bytes, '\0');
    std::memcpy(b.data(), &document, 4);
    std::memcpy(b.data() + 4, &count, 4);
    return b;
  };
  const struct {
    const char* what;
    std::string bytes;
  } rows[] = {{"empty", ""},
              {"short header", std::string(6, '\0')},
              {"count beyond the length", header(12, 2, 8 + 308 + 100)},
              {"another document", header(13, 1, 8 + 308)}};
  for (const auto kind : {DesktopFolder, SharedFolder}) {
    CFdrDocCtrl t;
    create(t, kind);
    ASSERT_EQ(t.AttachOriginalData(1, nullptr, source("a.txt", "A"), true), 1);
    const std::string list = at(kind == DesktopFolder ? "org3's12.cfg" : "org12.cfg");
    for (const auto& r : rows) {
      ASSERT_TRUE(testkit::writeFile(list, r.bytes));
      uint32_t total = 7;
      EXPECT_EQ(t.GetNumberOfOriginalData(1, &total), 0) << r.what;
      EXPECT_EQ(total, 0u);
      std::string name;
      EXPECT_EQ(t.GetNameOfOriginalData(name, 1, 0), 0) << r.what;
      EXPECT_EQ(t.DeleteOriginalData(1, 0), 0) << r.what;
      EXPECT_EQ(t.AttachOriginalData(1, nullptr, source("b.txt", "B"), true), 0) << r.what;
      EXPECT_EQ(testkit::readFile(list), r.bytes) << r.what;
      EXPECT_EQ(t.originalDataAccessCount(), 0);
    }
  }
}

TEST_F(OriginalData, APageHasACommonTypeNameOnlyWhenAllItsFilesShareIt) {
  CFdrDocCtrl t;
  create(t, DesktopFolder);
  ASSERT_EQ(t.AttachOriginalData(1, nullptr, source("one.pdf", "%PDF-1.4\n"), true), 1);
  ASSERT_EQ(t.AttachOriginalData(1, nullptr, source("two.pdf", "%PDF-1.4\n"), true), 1);
  ASSERT_EQ(t.AttachOriginalData(2, nullptr, source("a.pdf", "%PDF-1.4\n"), true), 1);
  ASSERT_EQ(t.AttachOriginalData(2, nullptr, source("b.txt", "plain words\n"), true), 1);
  std::string pdf, other;
  ASSERT_EQ(t.GetTypeNameOfOriginalData(pdf, 1, true, 0), 1);
  EXPECT_FALSE(pdf.empty());
  EXPECT_EQ(t.GetTypeNameOfOriginalData(other, 2, false, 1), 1);
  EXPECT_NE(other, pdf);
  EXPECT_EQ(t.GetTypeNameOfOriginalData(other, 2, true, 0), 0);
  EXPECT_EQ(t.GetTypeNameOfOriginalData(other, 3, false, 0), 0);
}

}  // namespace
