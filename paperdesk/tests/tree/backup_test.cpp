// Backing a folder up: real documents of the store written as ".pdk" files
// that the image file library reads back, one directory per folder named
// as one path component, the overwrite question (No ends the backup), the
// progress window's Cancel, and a failed export reported at every level.
#include <paperdesk/fdr_doc_ctrl.h>
#include <paperdesk/paperdesk_view.h>
#include <plat/ui/message_box.h>
#include <plat/ui/script.h>

#include <cstring>

#include "ops_fixture.h"
#include <paperdesk/progress_dlg.h>

namespace {

namespace script = plat::ui::script;
using paperdesk::FolderNo;
using pdtest::fs::exists;

class FolderBackup : public pdtest::OpsTest {
 protected:
  // Whether the image file library opens page 1 of a file.
  bool readsBack(const std::string& path) {
    auto p = std::make_unique<ScribeOpenParam>();
    p->byAType = FIAT_READ;
    std::strncpy(p->szFileName, path.c_str(), sizeof p->szFileName - 1);
    p->byPgFileForm = CFILEFRM_RQTN;
    p->dwPgNo = 1;
    p->dwNumPgs = 1;
    p->PgImgInfo.dwSize = II_PGIMGINFO_SIZE;
    p->TmbInfo.dwSize = II_TMBINFO_SIZE;
    auto& lib = app().scribe;
    const int8_t e = lib.entry<int8_t (*)(ScribeOpenParam*)>(paperdesk::ScribeEntry::ScribeOpenFile)(p.get());
    if (e < 0) return false;
    lib.entry<uint32_t (*)(int8_t)>(paperdesk::ScribeEntry::ScribeCloseFile)(e);
    return true;
  }
};

TEST_F(FolderBackup, WritesOnePdkPerDocumentIntoADirectoryPerFolder) {
  start();
  writeDesk();
  frame();
  addDocument(1, desk() + "L", "Invoice");
  addDocument(1, desk() + "L", "../Memo");  // another user's name: it stays one file name
  addDocument(1, desk() + "L", "Invoice");  // a second of that name: a file of its own
  addDocument(3, desk() + "B", "Receipt");
  const std::string target = share() + "/Save";
  pdtest::fs::create_directory(target);
  script::Script s;
  s.messageBox(plat::ui::id::Yes, "Is the documents of sub folder also backed up together?");
  s.folder(target);
  EXPECT_EQ(view().BackupFolder(1), 1);
  EXPECT_EQ(s.unanswered(), 0u);
  EXPECT_TRUE(readsBack(target + "/Letters/Invoice.pdk"));
  EXPECT_TRUE(readsBack(target + "/Letters/.._Memo.pdk"));
  EXPECT_TRUE(readsBack(target + "/Letters/Invoice (2).pdk"));
  EXPECT_TRUE(readsBack(target + "/Letters/2001/Bills/Receipt.pdk"));
  EXPECT_FALSE(readsBack(target + "/Letters/Other.pdk"));
  EXPECT_EQ(std::distance(pdtest::fs::directory_iterator(target), {}), 1);  // nothing beside Letters
  EXPECT_EQ(frame().progressWindow(), nullptr);
  EXPECT_TRUE(frame().isEnabled());
  // Again: the overwrite question; No copies nothing.
  pdtest::fs::remove(target + "/Letters/Invoice.pdk");
  s.messageBox(plat::ui::id::No, "Is the documents of sub folder");
  s.folder(target);
  s.messageBox(plat::ui::id::No, "The folder of the same name exists in a preservation place. May I overwrite?");
  EXPECT_EQ(view().BackupFolder(1), 1);
  EXPECT_EQ(s.unanswered(), 0u);
  EXPECT_FALSE(exists(target + "/Letters/Invoice.pdk"));
  // Yes writes it again; a cancelled browser does nothing.
  s.messageBox(plat::ui::id::No, "sub folder");
  s.folder(target);
  s.messageBox(plat::ui::id::Yes, "May I overwrite?");
  EXPECT_EQ(view().BackupFolder(1), 1);
  EXPECT_TRUE(readsBack(target + "/Letters/Invoice.pdk"));
  s.messageBox(plat::ui::id::No, "sub folder");
  s.folder(std::nullopt);
  EXPECT_EQ(view().BackupFolder(1), 1);
  EXPECT_EQ(s.unanswered(), 0u);
}

TEST_F(FolderBackup, CancelAndFailuresAreReported) {
  start();
  writeDesk();
  writeRecord(2, 1, 1, "..", desk() + "L", 1, true);  // a name that is no directory name
  auto& docs = counted();
  docs.count = {{1, 3}, {2, 1}, {3, 1}};
  const std::string target = share() + "/Save";
  pdtest::fs::create_directory(target);
  // Cancel in the progress window, by a click, while the first document is written.
  docs.onExport = [&](FolderNo) {
    if (auto* progress = frame().progressWindow()) script::DialogDriver(progress).click(1002);
    return true;
  };
  script::Script s;
  s.messageBox(plat::ui::id::Yes, "sub folder");
  s.folder(target);
  s.messageBox(plat::ui::id::Ok, "Backup of documents was interrupted.");
  EXPECT_EQ(view().BackupFolder(1), 1);
  EXPECT_EQ(s.unanswered(), 0u);
  EXPECT_EQ(docs.exported.size(), 1u);
  // An export that fails below the top folder ends the backup with a message.
  docs.exported.clear();
  docs.onExport = [](FolderNo f) { return f != 3; };
  s.messageBox(plat::ui::id::Yes, "sub folder");
  s.folder(target);
  s.messageBox(plat::ui::id::Yes, "overwrite");
  s.messageBox(plat::ui::id::Ok, "It failed in backup of documents");
  EXPECT_EQ(view().BackupFolder(1), 1);
  EXPECT_EQ(s.unanswered(), 0u);
  ASSERT_EQ(docs.exported.size(), 5u);
  EXPECT_EQ(docs.exported[3], target + "/Letters/_#1");
  EXPECT_EQ(docs.exported[4], target + "/Letters/_/Bills#1");
  for (int pages : docs.pagesRequired) EXPECT_EQ(pages, 0);  // both levels alike
  EXPECT_TRUE(frame().isEnabled());
}

}  // namespace
