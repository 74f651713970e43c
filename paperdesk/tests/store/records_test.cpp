// A document's files and records: the names in both folder kinds, the
// DocumentInformation record mapped in a Desktop folder and kept as a
// private copy in a shared one (golden bytes, the length toggled by each
// write-back, per-computer fields never in the file), bad records refused
// and kept, the records of a folder's opening read on threads ahead of it,
// and the open records of two users.
#include <paperdesk/document_record_access.h>
#include <paperdesk/fdr_doc_ctrl.h>
#include <plat/file.h>
#include <plat/ui/message_box.h>
#include <plat/ui/script.h>
#include <testkit/qt_app.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>

#include "../shell/shell_fixture.h"
#include "store_files.h"
#include "tile_screen.h"

namespace {

using paperdesk::CFdrDocCtrl;
using paperdesk::DesktopFolder;
using paperdesk::DocumentInformation;
using paperdesk::SharedFolder;
namespace script = plat::ui::script;

using pdtest::bytesOf;
using pdtest::wordAt;

// Another user on another computer, while the object lives.
struct OtherUser {
  OtherUser() {
    ::setenv("NORVALENT_USER_NAME", "carol", 1);
    ::setenv("NORVALENT_COMPUTER_NAME", "DESK-B", 1);
  }
  ~OtherUser() {
    ::unsetenv("NORVALENT_USER_NAME");
    ::unsetenv("NORVALENT_COMPUTER_NAME");
  }
};

class Records : public pdtest::ShellTest {
 protected:
  void SetUp() override {
    testkit::qtApp();
    ShellTest::SetUp();
    ASSERT_EQ(app().LoadSettings(), 1);  // the image file library names the extension
    folder_ = std::make_unique<testkit::TempFolder>();
  }
  void TearDown() override {
    folder_.reset();
    ShellTest::TearDown();
  }
  std::string dir() const { return folder_->path(); }
  void bind(CFdrDocCtrl& t, paperdesk::FolderKind kind, paperdesk::DocumentNo d = 12) {
    t.SetFolder(3, dir(), kind, true);
    t.SetDocumentNo(d);
  }
  std::string recordOf(CFdrDocCtrl& t) {
    std::string p;
    t.GetDocumentInformationFileName(p, true, true);
    return p;
  }
  // A new record with pages, a name and per-computer values set.
  void create(CFdrDocCtrl& t) {
    DocumentInformation* r = t.CreateDocumentInformation();
    ASSERT_NE(r, nullptr);
    r->status = 1;
    r->documentNo = t.documentNo();
    std::strcpy(r->name, "Letter");
    r->selectionNo = 2;
    r->left = 40;
    r->top = 50;
    r->pageCount = 5;
    r->currentPage = 4;
    r->thumbnailWidth = 96;
    ASSERT_EQ(t.UnlockDocumentInformation(r, true), 1);
  }

 private:
  std::unique_ptr<testkit::TempFolder> folder_;
};

TEST_F(Records, FileNamesInBothFolderKinds) {
  CFdrDocCtrl t;
  const struct {
    paperdesk::FolderKind kind;
    const char* info;
    const char* image;
    const char* open;
    const char* list;
    const char* listOpen;
  } rows[] = {
      {DesktopFolder, "doc3's12.cfg", "doc3's12.pdk", "docopen3's12.cfg", "org3's12.cfg", "orglst3's12.cfg"},
      {SharedFolder, "doc12.cfg", "doc12.pdk", "docopen12.cfg", "org12.cfg", "orglst12.cfg"},
  };
  std::string n;
  for (const auto& r : rows) {
    bind(t, r.kind);
    t.GetDocumentInformationFileName(n, false, true);
    EXPECT_EQ(n, r.info);
    t.GetDocumentFileName(n, false, true);
    EXPECT_EQ(n, r.image);
    t.GetDocumentOpenInformationFileName(n, false, true);
    EXPECT_EQ(n, r.open);
    t.GetOriginalDataInformationFileName(n, false, true);
    EXPECT_EQ(n, r.list);
    t.GetOriginalDataListOpenInformationFileName(n, false, true);
    EXPECT_EQ(n, r.listOpen);
  }
  bind(t, DesktopFolder);
  t.GetDocumentInformationFileName(n, false, true, paperdesk::kOldNaming);
  EXPECT_EQ(n, "doc312.cfg");
  t.GetOriginalDataInformationFileName(n, false, false);
  EXPECT_EQ(n, "org3's12");  // the stem of the stored attachments
  for (const std::string& folder : {dir(), dir() + "/"}) {
    t.SetFolder(3, folder, DesktopFolder, true);
    t.GetDocumentFileName(n, true, true);
    EXPECT_EQ(n, dir() + "/doc3's12.pdk");
  }
}

TEST_F(Records, ADesktopRecordIsChangedInPlaceThroughCountedLocks) {
  CFdrDocCtrl t;
  bind(t, DesktopFolder);
  create(t);
  const std::vector<uint8_t> b = bytesOf(recordOf(t));
  ASSERT_EQ(b.size(), 460u);
  EXPECT_EQ(wordAt(b, 8), 2u);  // one computer: its selection is in the file
  EXPECT_EQ(wordAt(b, 28), 12u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(b.data() + 32)), "Letter");
  EXPECT_EQ(wordAt(b, 288), 4u);
  EXPECT_EQ(wordAt(b, 452), 96u);
  // A nested lock shares the outer one; the last unlock closes.
  DocumentInformation* outer = t.LockDocumentInformation(false);
  DocumentInformation* inner = t.LockDocumentInformation(true);
  ASSERT_NE(outer, nullptr);
  EXPECT_EQ(inner, outer);
  inner->pageCount = 6;
  EXPECT_EQ(t.UnlockDocumentInformation(inner, false), 1);
  EXPECT_EQ(t.accessCount(), 1);
  EXPECT_EQ(t.UnlockDocumentInformation(outer, true), 1);
  EXPECT_EQ(t.UnlockDocumentInformation(outer, false), 0);
  EXPECT_EQ(wordAt(bytesOf(recordOf(t)), 292), 6u);
  EXPECT_EQ(t.DeleteDocumentInformation(), 1);
  EXPECT_FALSE(std::filesystem::exists(recordOf(t)));
  EXPECT_EQ(t.LockDocumentInformation(false), nullptr);
  CFdrDocCtrl none;  // a tile without a document makes no record
  none.SetFolder(3, dir(), DesktopFolder, true);
  EXPECT_EQ(none.SetDocumentNo(0), 0);
  EXPECT_EQ(none.LockDocumentInformation(false), nullptr);
  EXPECT_EQ(none.CreateDocumentInformation(), nullptr);
}

TEST_F(Records, ASharedRecordKeepsEachComputersFieldsInItsCopy) {
  CFdrDocCtrl a;
  bind(a, SharedFolder);
  create(a);
  const std::string file = recordOf(a);
  std::vector<uint8_t> b = bytesOf(file);
  ASSERT_EQ(b.size(), 464u);  // created at 460, written back once
  EXPECT_EQ(wordAt(b, 0), 1u);
  EXPECT_EQ(wordAt(b, 8), 0u);   // selection
  EXPECT_EQ(wordAt(b, 12), 0u);  // position
  EXPECT_EQ(wordAt(b, 16), 0u);
  EXPECT_EQ(wordAt(b, 288), 1u);  // the current page is always 1 in the file
  EXPECT_EQ(wordAt(b, 292), 5u);
  EXPECT_EQ(wordAt(b, 452), 96u);
  EXPECT_NE(b[436] | b[437], 0);  // the update date of the creation
  for (const size_t length : {460u, 464u}) {
    DocumentInformation* r = a.LockDocumentInformation(false);
    ASSERT_NE(r, nullptr);
    a.UnlockDocumentInformation(r, true);
    EXPECT_EQ(bytesOf(file).size(), length);
  }
  // Another computer reads the shared fields and keeps its own.
  CFdrDocCtrl other;
  bind(other, SharedFolder);
  DocumentInformation* r = other.LockDocumentInformation(true);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->status, 1u);
  EXPECT_EQ(r->selectionNo, 0u);
  EXPECT_EQ(std::string(r->name), "Letter");
  EXPECT_EQ(r->currentPage, 1u);
  other.UnlockDocumentInformation(r, false);
  r = a.LockDocumentInformation(false);
  EXPECT_EQ(r->selectionNo, 2u);
  EXPECT_EQ(r->left, 40);
  EXPECT_EQ(r->currentPage, 4u);
  a.UnlockDocumentInformation(r, false);
}

TEST_F(Records, EachComputerKeepsItsCurrentPageWithinThePages) {
  const struct {
    uint32_t local, pages, expected;
  } rows[] = {{4, 3, 3}, {0, 5, 1}, {1, 5, 1}, {2, 5, 2}, {4, 1, 1}, {5, 5, 5}};
  CFdrDocCtrl writer, reader;
  bind(writer, SharedFolder);
  bind(reader, SharedFolder);
  create(writer);
  for (const auto& row : rows) {
    DocumentInformation* w = writer.LockDocumentInformation(false);
    w->pageCount = row.pages;
    writer.UnlockDocumentInformation(w, true);
    DocumentInformation* r = reader.LockDocumentInformation(false);
    r->currentPage = row.local;
    reader.UnlockDocumentInformation(r, false);
    r = reader.LockDocumentInformation(true);
    EXPECT_EQ(r->currentPage, row.expected) << row.local << " of " << row.pages;
    reader.UnlockDocumentInformation(r, false);
  }
}

TEST_F(Records, ADeletedOrBusySharedRecordGivesStatusZeroAndARepaint) {
  CFdrDocCtrl a, b;
  bind(a, SharedFolder);
  bind(b, SharedFolder);
  create(a);
  DocumentInformation* r = b.LockDocumentInformation(true);
  ASSERT_NE(r, nullptr);
  b.UnlockDocumentInformation(r, false);
  pdtest::TileOnScreen screen(b);
  ASSERT_TRUE(screen.created);
  const int& repaints = screen.paints;
  {
    // While another computer reads the file, a write-back fails.
    plat::file::File reading;
    ASSERT_EQ(reading.open(recordOf(a), plat::file::kRead, plat::file::kShareRead, plat::file::Create::OpenExisting),
              plat::file::Status::Ok);
    const size_t before = bytesOf(recordOf(a)).size();
    r = b.LockDocumentInformation(false);
    r->pageCount = 9;
    b.UnlockDocumentInformation(r, true);
    EXPECT_EQ(bytesOf(recordOf(a)).size(), before);
    EXPECT_EQ(wordAt(bytesOf(recordOf(a)), 292), 5u);
    EXPECT_EQ(repaints, 1);
  }
  r = b.LockDocumentInformation(true);  // readable again
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->status, 1u);
  b.UnlockDocumentInformation(r, false);
  EXPECT_EQ(repaints, 2);
  // Deleted on A: B's next re-reading lock gives status 0 and keeps the values.
  EXPECT_EQ(a.DeleteDocumentInformation(), 1);
  r = b.LockDocumentInformation(true);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->status, 0u);
  EXPECT_EQ(std::string(r->name), "Letter");
  b.UnlockDocumentInformation(r, false);
  EXPECT_EQ(repaints, 3);
}

TEST_F(Records, BadRecordsAreRefusedAndKept) {
  std::vector<uint8_t> foreign(460, 0);
  foreign[28] = 13;  // another document's record copied over this one
  const std::vector<std::vector<uint8_t>> bad = {{}, std::vector<uint8_t>(100, 1), foreign};
  for (const paperdesk::FolderKind kind : {DesktopFolder, SharedFolder}) {
    for (const auto& content : bad) {
      CFdrDocCtrl t;
      bind(t, kind);
      const std::string file = recordOf(t);
      ASSERT_TRUE(testkit::writeFile(file, std::string(content.begin(), content.end())));
      DocumentInformation* r = t.LockDocumentInformation(true);
      if (kind == DesktopFolder) {
        EXPECT_EQ(r, nullptr) << content.size();
      } else {
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->status, 0u);
        r->pageCount = 3;
        t.UnlockDocumentInformation(r, true);  // the write-back refuses it too
      }
      EXPECT_EQ(bytesOf(file), content) << int(kind) << " " << content.size();
    }
  }
}

// A whole record of `document` named `name`, as the file holds it.
std::string recordBytes(paperdesk::DocumentNo document, const char* name) {
  DocumentInformation r{};
  r.status = 1;
  r.documentNo = document;
  std::strncpy(r.name, name, sizeof r.name - 1);
  r.pageCount = 1;
  return std::string(reinterpret_cast<const char*>(&r), sizeof r);
}

// The records of an opening read on threads ahead of it are what its own
// reads give: a missing, short, foreign or exclusively held record is
// refused, a number listed twice is read twice, and a record not among
// those read ahead (or refused then) is read by name when asked.
TEST_F(Records, RecordsReadAheadOfAnOpeningAreItsOwnReads) {
  namespace fs = plat::file;
  const auto file = [&](paperdesk::DocumentNo d) { return dir() + "/doc3's" + std::to_string(d) + ".cfg"; };
  std::vector<paperdesk::DocumentNo> listed;
  for (paperdesk::DocumentNo d = 1; d <= 150; ++d) {
    listed.push_back(d);
    if (d != 7) {
      ASSERT_TRUE(testkit::writeFile(file(d), recordBytes(d, ("Letter " + std::to_string(d)).c_str())));
    }
  }
  ASSERT_TRUE(testkit::writeFile(file(20), std::string(100, '\1')));  // short
  ASSERT_TRUE(testkit::writeFile(file(33), recordBytes(34, "copied")));  // another document's
  fs::File holder;  // another open's exclusive hold of record 50
  ASSERT_EQ(holder.open(file(50), fs::kReadWrite, fs::kShareNone, fs::Create::OpenExisting), fs::Status::Ok);
  const std::set<paperdesk::DocumentNo> refused = {7, 20, 33, 50};
  listed.push_back(200);  // listed, no record
  listed.push_back(5);    // listed twice
  const auto readOnce = [&](paperdesk::DocumentNo d, DocumentInformation& r) {
    CFdrDocCtrl t;
    bind(t, DesktopFolder, d);
    return paperdesk::DocumentRecordAccess(t).readOnce(r);
  };
  {
    const paperdesk::RecordFolderReads reads(3, dir(), listed);
    for (const paperdesk::DocumentNo d : listed) {
      DocumentInformation r{};
      const bool read = readOnce(d, r);
      EXPECT_EQ(read, d != 200 && !refused.contains(d)) << d;
      if (read) {
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(&r), sizeof r), testkit::readFile(file(d))) << d;
      }
    }
    // Once the opening has passed them: read by name, the hold now gone.
    holder.close();
    DocumentInformation r{};
    EXPECT_TRUE(readOnce(50, r));
    EXPECT_EQ(r.documentNo, 50u);
    EXPECT_TRUE(readOnce(60, r));
    EXPECT_EQ(std::string(r.name), "Letter 60");
    EXPECT_FALSE(readOnce(33, r));
  }
}

// A record changed after the opening began is given whole, as it was or
// as it is, by the opening's read, and as it is by the tile's first access.
TEST_F(Records, ARecordChangedDuringTheReadAheadIsReadAfreshAtItsFirstAccess) {
  std::vector<paperdesk::DocumentNo> listed;
  for (paperdesk::DocumentNo d = 1; d <= 100; ++d) {
    listed.push_back(d);
    ASSERT_TRUE(testkit::writeFile(dir() + "/doc3's" + std::to_string(d) + ".cfg", recordBytes(d, "Before")));
  }
  const paperdesk::RecordFolderReads reads(3, dir(), listed);
  for (const paperdesk::DocumentNo d : {40, 90}) {
    // Replaced whole, as a save replaces it.
    const std::string name = dir() + "/doc3's" + std::to_string(d) + ".cfg";
    ASSERT_TRUE(testkit::writeFile(name + ".new", recordBytes(d, "After")));
    std::filesystem::rename(name + ".new", name);
  }
  for (const paperdesk::DocumentNo d : listed) {
    CFdrDocCtrl t;
    bind(t, DesktopFolder, d);
    paperdesk::DocumentRecordAccess opening(t);
    const DocumentInformation* snapshot = opening.readSnapshot();
    ASSERT_NE(snapshot, nullptr) << d;
    const std::string was(snapshot->name);
    EXPECT_TRUE(was == "Before" || ((d == 40 || d == 90) && was == "After")) << d << " " << was;
    DocumentInformation* r = t.LockDocumentInformation(false);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(std::string(r->name), d == 40 || d == 90 ? "After" : "Before") << d;
    t.UnlockDocumentInformation(r, false);
  }
}

// A tile's snapshot taken from the opening's read-ahead stays whole after
// the read-ahead ends, as the opening ends it before the tiles are used
// (enough records that their storage is given back to the system at its end).
TEST_F(Records, SnapshotsFromTheReadAheadOutliveIt) {
  std::vector<paperdesk::DocumentNo> listed;
  for (paperdesk::DocumentNo d = 1; d <= 400; ++d) {
    listed.push_back(d);
    ASSERT_TRUE(testkit::writeFile(dir() + "/doc3's" + std::to_string(d) + ".cfg",
                                   recordBytes(d, ("Letter " + std::to_string(d)).c_str())));
  }
  std::vector<std::unique_ptr<CFdrDocCtrl>> tiles;
  std::vector<std::unique_ptr<paperdesk::DocumentRecordAccess>> records;
  {
    const paperdesk::RecordFolderReads reads(3, dir(), listed);
    for (const paperdesk::DocumentNo d : listed) {
      tiles.push_back(std::make_unique<CFdrDocCtrl>());
      bind(*tiles.back(), DesktopFolder, d);
      records.push_back(std::make_unique<paperdesk::DocumentRecordAccess>(*tiles.back()));
      ASSERT_NE(records.back()->readSnapshot(), nullptr) << d;
    }
  }
  for (size_t i = 0; i < records.size(); ++i) {
    const DocumentInformation* kept = records[i]->asLastRead();
    ASSERT_NE(kept, nullptr) << i;
    EXPECT_EQ(kept->documentNo, listed[i]);
    EXPECT_EQ(std::string(kept->name), "Letter " + std::to_string(listed[i]));
  }
}

TEST_F(Records, OpenRecordsOfTwoUsers) {
  CFdrDocCtrl desk;
  bind(desk, DesktopFolder);
  std::string path;
  desk.GetDocumentOpenInformationFileName(path, true, true);
  EXPECT_EQ(desk.CreateDocumentOpenInformation(), 1);  // one computer: nothing written
  EXPECT_FALSE(std::filesystem::exists(path));
  desk.openStatus = true;
  EXPECT_EQ(desk.CheckOpenInformation(nullptr, {}), 0);

  CFdrDocCtrl t;
  bind(t, SharedFolder);
  t.GetDocumentOpenInformationFileName(path, true, true);
  {
    OtherUser carol;
    ASSERT_EQ(t.CreateDocumentOpenInformation(), 1);
    EXPECT_EQ(t.CreateDocumentOpenInformation(), 0);  // one record at a time
  }
  const std::vector<uint8_t> b = bytesOf(path);
  ASSERT_EQ(b.size(), 273u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(b.data())), "DESK-B");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(b.data() + 16)), "carol");
  // Another user's record is neither this user's nor deleted by this user.
  EXPECT_EQ(t.IsOwnDocumentOpenInformation(), 0);
  EXPECT_EQ(t.DeleteDocumentOpenInformation(), 0);
  // The check asks whether to open it read-only, naming who has it.
  int readOnly = -1;
  EXPECT_EQ(t.CheckOpenInformation(&readOnly, {}), 0);  // no caption: no question
  {
    script::Script s;
    s.messageBox(plat::ui::id::Yes, "Computer Name : DESK-B\nUser Name : carol");
    EXPECT_EQ(t.CheckOpenInformation(&readOnly, "Document Open"), 1);
    EXPECT_EQ(readOnly, 1);
    s.messageBox(plat::ui::id::No);
    EXPECT_EQ(t.CheckOpenInformation(&readOnly, "Document Open"), 0);
    EXPECT_EQ(s.unanswered(), 0u);
  }
  {
    OtherUser carol;
    EXPECT_EQ(t.DeleteDocumentOpenInformation(), 1);
  }
  // This user's own left-over record goes without a question.
  ASSERT_EQ(t.CreateOriginalDataListOpenInformation(), 1);
  readOnly = -1;
  EXPECT_EQ(t.CheckOpenInformation(&readOnly, "Document Open"), 1);
  EXPECT_EQ(readOnly, 0);
  EXPECT_EQ(t.ExistOriginalDataListOpenInformation(), 0);
}

TEST_F(Records, LongComputerNamesAreCutAlike) {
  ::setenv("NORVALENT_COMPUTER_NAME", "a-very-long-host-name.example", 1);
  paperdesk::OpenInformation a{}, b{};
  ASSERT_TRUE(paperdesk::SetOpenInformation(a));
  ASSERT_TRUE(paperdesk::SetOpenInformation(b));
  ::unsetenv("NORVALENT_COMPUTER_NAME");
  EXPECT_EQ(std::string(a.computer), "a-very-long-hos");  // 15 characters, as every computer cuts them
  EXPECT_TRUE(paperdesk::SameOpenInformation(a, b));
}

}  // namespace
