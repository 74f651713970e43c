#pragma once
// The document area's tests: a real main frame, shown offscreen, whose
// document area is the view half over the store half, beside a folder
// tree that knows the test's folders (their directories, kinds, stored
// origins and extents).  Documents are made through the real image file
// library before the folder is opened, as another session would have left
// them.
#include <paperdesk/dust_box.h>
#include <paperdesk/fdr_doc_ctrl.h>
#include <paperdesk/paperdesk_view.h>
#include <plat/ui/metrics.h>
#include <plat/ui/script.h>
#include <testkit/paperdesk_buffers.h>

#include <QApplication>
#include <QTest>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <sstream>

#include "../shell/frame_fixture.h"
#include "../store/store_files.h"
#include "document_area.h"
#include "list_control.h"

namespace pdtest {

using paperdesk::CFdrDocCtrl;
using paperdesk::CPaperdeskViewPane;
using paperdesk::TileRect;

// The gaps between tiles: the scroll bars' sizes.
inline const int cx = plat::ui::metrics::systemMetric(plat::ui::metrics::SM_CXVSCROLL);
inline const int cy = plat::ui::metrics::systemMetric(plat::ui::metrics::SM_CYHSCROLL);

// A folder as the tree knows it.
struct TestFolder {
  std::string path;
  bool shared = false;
  int originX = 0, originY = 0, extentX = 0, extentY = 0;
  bool extentSet = false;
};

class FactsTree : public RecordingTree {
 public:
  FactsTree(PaneLog& log, std::map<FolderNo, TestFolder>& folders) : RecordingTree(log), folders_(folders) {}
  int GetFolderKind(FolderNo f, uint8_t* kind, int* readOnly, int* usable) override {
    const auto it = folders_.find(f);
    if (it == folders_.end()) return 0;
    if (kind) *kind = it->second.shared ? 1 : 0;
    if (readOnly) *readOnly = 0;
    if (usable) *usable = 1;
    return 1;
  }
  int GetFolderPath(FolderNo f, std::string* path) override {
    const auto it = folders_.find(f);
    if (it == folders_.end()) return 0;
    *path = it->second.path;
    return 1;
  }
  int GetFolderName(FolderNo f, std::string* name, int) override {
    *name = "Folder " + std::to_string(f);
    return 1;
  }
  int GetFolderViewOrigin(FolderNo f, int* x, int* y) override {
    const auto it = folders_.find(f);
    if (it == folders_.end()) return 0;
    *x = it->second.originX;
    *y = it->second.originY;
    return 1;
  }
  int SetFolderViewOrigin(FolderNo f, int x, int y) override {
    folders_[f].originX = x;
    folders_[f].originY = y;
    return 1;
  }
  int GetFolderViewExtent(FolderNo f, int* cx, int* cy) override {
    const auto it = folders_.find(f);
    if (it == folders_.end() || !it->second.extentSet) return 0;
    *cx = it->second.extentX;
    *cy = it->second.extentY;
    return 1;
  }
  int SetFolderViewExtent(FolderNo f, int cx, int cy) override {
    TestFolder& t = folders_[f];
    t.extentX = cx;
    t.extentY = cy;
    t.extentSet = true;
    return 1;
  }
  // A drag over the tree: `dropFolder` lies under the top half of its
  // window and takes documents (highlighted while the pointer is on it).
  FolderNo dropFolder = 0;
  bool highlighted = false;
  int GetDropTargetFolder(FolderNo* folder, int x, int y) override {
    highlighted = dropFolder && overDropFolder(x, y);
    if (highlighted && folder) *folder = dropFolder;
    return highlighted ? 1 : 0;
  }
  int GetFolderAtPoint(FolderNo* folder, int x, int y) override {
    highlighted = false;
    if (!dropFolder || !overDropFolder(x, y)) return 0;
    if (folder) *folder = dropFolder;
    return 1;
  }
  bool overDropFolder(int x, int y) {
    const QPoint at = widget()->mapFromGlobal(QPoint(x, y));
    return at.x() >= 0 && at.x() < widget()->width() && at.y() >= 0 && at.y() < widget()->height() / 2;
  }

 private:
  std::map<FolderNo, TestFolder>& folders_;
};

class ViewPanes : public paperdesk::PaneFactory {
 public:
  ViewPanes(PaneLog& log, std::map<FolderNo, TestFolder>& folders) : log_(log), folders_(folders) {}
  std::unique_ptr<paperdesk::FolderTreePane> makeTree(QWidget*) override {
    auto t = std::make_unique<FactsTree>(log_, folders_);
    tree = t.get();
    return t;
  }
  FactsTree* tree = nullptr;
  std::unique_ptr<paperdesk::DocumentAreaPane> makeArea(QWidget* parent) override {
    auto a = std::make_unique<CPaperdeskViewPane>(parent);
    area = a.get();
    return a;
  }
  CPaperdeskViewPane* area = nullptr;

 private:
  PaneLog& log_;
  std::map<FolderNo, TestFolder>& folders_;
};

class ViewTest : public StoreTest {
 protected:
  static constexpr FolderNo kDesk = 3;
  static constexpr FolderNo kShared = 0x10005;
  void SetUp() override {
    StoreTest::SetUp();
    folders[kDesk] = {dir() + "/desk/"};
    folders[kShared] = {dir() + "/share/", true};
    std::filesystem::create_directories(folders[kDesk].path);
    std::filesystem::create_directories(folders[kShared].path);
    pump_ = std::make_unique<plat::qt::MessagePump>();
    frame_ = std::make_unique<paperdesk::CMainFrame>(&panes_);
    ASSERT_TRUE(frame_->OnCreate());
    frame_->resize(900, 700);
    frame_->show();
    QApplication::processEvents();
  }
  void TearDown() override {
    // A deletion into the dust box leaves its undo step with the
    // application; the real frame frees it when it closes, and the panes
    // free only their own steps, so a test that ends without closing
    // frees it here.
    paperdesk::CDustBoxWnd().CancelUndo();
    frame_.reset();
    pump_.reset();
    StoreTest::TearDown();
  }
  CPaperdeskViewPane& area() { return *panes_.area; }
  FactsTree& tree() { return *panes_.tree; }
  QWidget* areaWindow() { return area().widget(); }
  paperdesk::ListControl& list() { return *area().list(); }
  paperdesk::CMainFrame& frame() { return *frame_; }

  // A document of `folder` with its record, made through a window-less
  // tile (at `left`, `top` on the plane, selected as number `selection`).
  paperdesk::DocumentNo makeDocument(FolderNo folder, const std::string& name, uint32_t pages = 1, int left = 0,
                                     int top = 0, uint32_t selection = 0,
                                     PageSpec spec = {0, 200, 280, 200, 80, 112}) {
    std::vector<II_PGINFO*> list;
    for (uint32_t i = 1; i <= pages; ++i) list.push_back(pixelPage(i, spec));
    return makeDocumentOf(folder, name, list, left, top, selection);
  }
  // A new document number of the folder, taken under its lock.
  paperdesk::DocumentNo newNumber(FolderNo folder) {
    paperdesk::CPaperdeskView& store = area().store;
    int mine = 0;
    EXPECT_TRUE(store.SetDocumentHandlingInformation(folder, &mine));
    const paperdesk::DocumentNo no = store.GetNewDocumentNo(folder);
    store.ResetDocumentHandlingInformation(folder, &mine);
    return no;
  }
  // The same of the given pages (the document takes them).
  paperdesk::DocumentNo makeDocumentOf(FolderNo folder, const std::string& name, std::vector<II_PGINFO*> pages,
                                       int left = 0, int top = 0, uint32_t selection = 0) {
    const paperdesk::DocumentNo no = newNumber(folder);
    CFdrDocCtrl t;
    const TestFolder& f = folders[folder];
    t.SetFolder(folder, f.path, f.shared ? paperdesk::SharedFolder : paperdesk::DesktopFolder, true);
    EXPECT_EQ(t.SetDocumentNo(no), 1);
    pages.insert(pages.begin(), nullptr);
    uint8_t* info = imageInformation(name, pages);
    EXPECT_EQ(t.CreateNewDocument(info, 0, nullptr), 1) << name;
    paperdesk::FreeOfImageInformation(&info);
    if (left || top) t.MoveControl(left, top);
    if (selection) t.SetSelectedNumber(selection, false);
    t.SetDocumentNo(0);
    return no;
  }
  void open(FolderNo folder) {
    ASSERT_EQ(app().SetCurrentSelection(1, folder, 0), 1);
    QApplication::processEvents();
  }
  // A second Desktop folder, the one the tree offers to drags over the top
  // half of its window; a screen point over that half or the other.
  static constexpr FolderNo kDropFolder = 4;
  void addDropFolder() {
    folders[kDropFolder] = {dir() + "/other/"};
    std::filesystem::create_directories(folders[kDropFolder].path);
    tree().dropFolder = kDropFolder;
  }
  QPoint treePoint(bool onFolder) {
    QWidget* t = tree().widget();
    return t->mapToGlobal(QPoint(t->width() / 2, onFolder ? t->height() / 4 : t->height() * 3 / 4));
  }
  CFdrDocCtrl* tile(paperdesk::DocumentNo d) { return area().store.FindTile(d); }
  TileRect rectOf(paperdesk::DocumentNo d) {
    TileRect r;
    tile(d)->GetControlRect(r);
    return r;
  }
  std::vector<std::string> rowNames() {
    std::vector<std::string> out;
    for (int r = 0; r < area().rowCount(); ++r) {
      std::string name;
      area().tileOfRow(r)->GetDocumentName(name);
      out.push_back(name);
    }
    return out;
  }
  std::vector<paperdesk::DocumentNo> selectedDocuments() {
    std::vector<paperdesk::DocumentNo> out;
    for (int r : area().selectedRows()) out.push_back(area().tileOfRow(r)->GetDocumentNo());
    return out;
  }
  // The middle of a row's name in the list's viewport.
  QPoint rowCentre(int row) {
    const QRect r = list().visualItemRect(list().topLevelItem(row));
    return {list().columnViewportPosition(0) + list().columnWidth(0) / 2, r.center().y()};
  }

  // A folder's directory kept aside for a walk of crashes: each step
  // starts from it again, and the end puts it back.
  class KeptDirectory {
   public:
    explicit KeptDirectory(std::string path) : path_(std::move(path)) {
      while (path_.size() > 1 && path_.back() == '/') path_.pop_back();
      copy(path_, path_ + ".kept");
    }
    ~KeptDirectory() {
      putBack();
      std::filesystem::remove_all(path_ + ".kept");
    }
    void putBack() const { copy(path_ + ".kept", path_); }
    const std::string& path() const { return path_; }

   private:
    static void copy(const std::string& from, const std::string& to) {
      std::filesystem::remove_all(to);
      std::filesystem::copy(from, to, std::filesystem::copy_options::recursive);
    }
    std::string path_;
  };
  // What the folder's next open finds after its recovery: a line a listed
  // document, as `describe` writes it.
  std::string recoveredDocuments(FolderNo folder, const std::function<void(CFdrDocCtrl&, std::ostream&)>& describe) {
    paperdesk::CPaperdeskView store;
    store.RecoverDocuments(folder);
    std::vector<paperdesk::DocumentNo> listed;
    store.ReadFolderDocumentList(folder, listed);
    const TestFolder& f = folders[folder];
    std::ostringstream out;
    for (const paperdesk::DocumentNo n : listed) {
      CFdrDocCtrl t;
      t.SetFolder(folder, f.path, f.shared ? paperdesk::SharedFolder : paperdesk::DesktopFolder, true);
      t.SetDocumentNo(n);
      describe(t, out);
      out << "\n";
      t.SetDocumentNo(0);
    }
    return out.str();
  }
  // The names of the document and move journals left in a directory, a line each.
  static std::string journalsIn(const std::string& directory) {
    std::string out;
    for (const auto& e : std::filesystem::directory_iterator(directory))
      for (const char* kind : {".journal-", ".move-", ".moving-"})
        if (e.path().filename().string().starts_with(kind)) out += e.path().filename().string() + "\n";
    return out;
  }

  std::map<FolderNo, TestFolder> folders;
  PaneLog log;

 private:
  std::unique_ptr<plat::qt::MessagePump> pump_;
  ViewPanes panes_{log, folders};
  std::unique_ptr<paperdesk::CMainFrame> frame_;
};

// Three documents of the Desktop folder, open: C (three pages, the widest)
// at (400, 300), A (one page, the narrowest) at (40, 300) selected second,
// B (two pages) at (220, 40) selected first.
class ThreeDocumentsTest : public ViewTest {
 protected:
  void SetUp() override {
    ViewTest::SetUp();
    c_ = makeDocument(kDesk, "C", 3, 400, 300, 0, {0, 800, 280, 200, 80, 112});
    a_ = makeDocument(kDesk, "A", 1, 40, 300, 2, {0, 80, 280, 200, 80, 112});
    b_ = makeDocument(kDesk, "B", 2, 220, 40, 1, {0, 400, 280, 200, 80, 112});
    open(kDesk);
  }
  paperdesk::DocumentNo a_ = 0, b_ = 0, c_ = 0;
};

}  // namespace pdtest
