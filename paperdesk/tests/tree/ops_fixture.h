#pragma once
// The folder operation tests' fixture: a small Desktop tree whose folders
// have directories of their own, a share on disk, and documents that the
// tests count and hold by hand (a FolderDocuments of the test's own) where
// a test is about the folder tree's side of an operation.
#include <paperdesk/app.h>
#include <paperdesk/fdr_doc_ctrl.h>
#include <paperdesk/paperdesk_view.h>
#include <plat/ui/script.h>

#include <filesystem>
#include <map>
#include <set>

#include "../store/pdk_writer.h"
#include "folder_documents.h"
#include "tree_fixture.h"

namespace pdtest {

namespace fs = std::filesystem;

// Documents counted per folder; a held folder keeps its documents when
// they are deleted (another user has one open).  Exports and copies are
// recorded.
class CountedDocuments : public paperdesk::tree::FolderDocuments {
 public:
  std::map<FolderNo, uint32_t> count;
  std::set<FolderNo> held;
  std::vector<std::string> exported;  // directory/name of each export
  std::vector<int> pagesRequired;
  std::function<bool(FolderNo)> onExport;  // false fails the export

  uint32_t GetNumberOfFolderDocument(FolderNo f, int* ok) override {
    if (ok) *ok = 1;
    return count.count(f) ? count[f] : 0;
  }
  paperdesk::DocumentNo GetFolderDocumentNo(FolderNo f, uint32_t i) override {
    return i < GetNumberOfFolderDocument(f, nullptr) ? i + 1 : 0;
  }
  int DeleteAllFolderDocumentInSpecificFolder(FolderNo f, int, uint32_t, uint32_t) override {
    if (!held.count(f)) count.erase(f);
    return 1;
  }
  int DuplicatingAllFolderDocumentToSpecificFolder(FolderNo s, FolderNo d, uint32_t, uint32_t) override {
    if (GetNumberOfFolderDocument(s, nullptr)) count[d] += count[s];
    return 1;
  }
  int ExportDocumentToFile(FolderNo f, paperdesk::DocumentNo d, const std::string& dir, const std::string&, int,
                           uint32_t, uint32_t, int pages) override {
    exported.push_back(dir + "#" + std::to_string(d));
    pagesRequired.push_back(pages);
    return onExport ? onExport(f) : 1;
  }
  std::string DocumentName(FolderNo, paperdesk::DocumentNo) override { return ""; }
  bool HasDustBox() const override { return true; }
};

class OpsTest : public TreeTest {
 protected:
  void SetUp() override {
    TreeTest::SetUp();
    share_ = std::make_unique<testkit::TempFolder>();
  }
  void TearDown() override {
    TreeTest::TearDown();
    share_.reset();
  }
  // The settings with the name check on or off and shared folders on.
  void start(bool nameCheck = true) {
    if (nameCheck) replaceLine("FolderNameCheck=0", "FolderNameCheck=1");
    load(true);
  }
  // Letters (1, its directory L) with 2001 (2, in L too: a Desktop folder
  // shares its parent's directory) and Bills (3, B below 2001); Archive (5, A).
  void writeDesk() {
    for (const char* d : {"L", "B", "A"}) fs::create_directories(desk() + d);
    writeRecord(1, 0, 0, "Letters", desk() + "L", 1, true);
    writeRecord(2, 1, 1, "2001", desk() + "L", 1, true);
    writeRecord(3, 2, 2, "Bills", desk() + "B");
    writeRecord(5, 0, 0, "Archive", desk() + "A");
    writeDesktop({1, 2, 3, 5}, 5);
  }
  // A one-page document named `title` in a folder, through the store.
  void addDocument(FolderNo folder, const std::string& dir, const std::string& title,
                   paperdesk::FolderKind kind = paperdesk::DesktopFolder) {
    pdtest::PdkWriter start(app(), "");
    paperdesk::CPaperdeskView store;
    int mine = 0;
    ASSERT_EQ(store.SetDocumentHandlingInformation(folder, &mine), 1);
    const paperdesk::DocumentNo d = store.GetNewDocumentNo(folder);
    ASSERT_NE(d, 0u);
    paperdesk::CFdrDocCtrl tile;
    tile.SetFolder(folder, dir, kind, true);
    ASSERT_EQ(tile.SetDocumentNo(d), 1);
    pdtest::PageSpec spec;
    uint8_t* info = pdtest::imageInformation(title, {nullptr, pdtest::pixelPage(1, spec)});
    EXPECT_EQ(tile.CreateNewDocument(info, 0, nullptr), 1);
    paperdesk::FreeOfImageInformation(&info);
    store.ResetDocumentHandlingInformation(folder, &mine);
  }
  std::string share() const { return share_->path(); }
  // What another computer's creation of `rel` leaves in the share, the
  // share's own list made first when it has none.
  void sharedFolder(const std::string& rel) {
    paperdesk::tree::SubFolderList root;
    if (!fs::exists(share() + "/subfdr.cfg")) {
      ASSERT_EQ(root.create(share()), plat::file::Status::Ok);
    }
    root.close();
    if (rel.find('/') == std::string::npos) {
      makeSharedFolder(share(), rel);
      ASSERT_EQ(root.open(share(), false), plat::file::Status::Ok);
      ASSERT_EQ(root.append(rel), plat::file::Status::Ok);
    } else {
      makeSharedFolder(share(), rel);
    }
  }
  // Counted documents in place of the store's.
  CountedDocuments& counted() {
    auto docs = std::make_unique<CountedDocuments>();
    CountedDocuments& c = *docs;
    view().setFolderDocuments(std::move(docs));
    return c;
  }
  // The folder named `name` (0 for none).
  FolderNo folderNamed(const std::string& name) {
    for (int list : {0, 1})
      for (uint32_t i = 0; i < view().GetNumberOfFolders(list); ++i) {
        const FolderNo f = view().GetFolderNoByIndex(i, list);
        std::string n;
        if (f && view().GetFolderName(f, &n, 0) && n == name) return f;
      }
    return 0;
  }
  size_t recordFiles() const {
    size_t n = 0;
    for (const auto& e : fs::directory_iterator(desk()))
      if (e.path().filename().string().starts_with("dskfdr") || e.path().filename().string().starts_with("shrfdr")) ++n;
    return n;
  }
  std::vector<std::string> subFolderList(const std::string& dir) {
    paperdesk::tree::SubFolderList l;
    if (l.open(dir, true) != plat::file::Status::Ok) return {"(none)"};
    return l.names();
  }

 private:
  std::unique_ptr<testkit::TempFolder> share_;
};

}  // namespace pdtest
