#pragma once
// The tile tests' fixture: a real main frame, shown offscreen, whose
// document area is a bare widget with the store half of the area behind
// it (the tiles of the open folder, their selection and the viewer waits);
// the other pane calls are recorded.  Documents are made through the real
// image file library in a Desktop folder of the suite root.
#include <paperdesk/fdr_doc_ctrl.h>
#include <paperdesk/paperdesk_view.h>
#include <plat/process.h>

#include <QApplication>

#include <filesystem>

#include <memory>

#include "../shell/frame_fixture.h"
#include "buffers.h"
#include "store_files.h"

namespace pdtest {

// The area pane over the store half of the area.
class StoreArea : public RecordingArea {
 public:
  explicit StoreArea(PaneLog& log) : RecordingArea(log) {}
  // As in the real area, the pending document undo step goes with the area.
  ~StoreArea() override {
    if (paperdesk::CPaperdeskApp::live()) view.CancelUndo();
  }
  paperdesk::CPaperdeskView view;

  // Recorded, and the pending document undo step is freed as the real area does.
  int CancelUndo() override {
    RecordingArea::CancelUndo();
    return view.CancelUndo();
  }

  int StartingWaitForViewerEndThread(plat::process::Process* p, FolderNo f, DocumentNo d) override {
    return view.StartingWaitForViewerEndThread(p, f, d);
  }
  int CloseOfFolderDocumentViewer() override { return view.CloseOfFolderDocumentViewer(); }
  int NotifySelectedDocument(DocumentNo d) override { return view.NotifySelectedDocument(d); }
  int NotifyUnselectedDocument(DocumentNo d) override { return view.NotifyUnselectedDocument(d); }
  int AllUnselectionOfFolderDocument(int except) override {
    return view.AllUnselectionOfFolderDocument(DocumentNo(except));
  }
  int ReoderSelectNumberOfSelectedFolderDocument() override {
    return view.ReoderSelectNumberOfSelectedFolderDocument();
  }
  // Free when no other tile of the open folder has the name.
  int CheckFolderDocumentName(const std::string& name, FolderNo, DocumentNo except) override {
    for (const auto& t : view.tiles) {
      std::string other;
      if (t && t->GetDocumentNo() != except && t->GetDocumentName(other) && other == name) return 0;
    }
    return 1;
  }
  int CheckDocumentHandlingOfFolder(FolderNo f, int othersOnly) override {
    return view.CheckDocumentHandlingInformation(f, othersOnly);
  }
};

class StorePanes : public paperdesk::PaneFactory {
 public:
  explicit StorePanes(PaneLog& log) : log_(log) {}
  std::unique_ptr<paperdesk::FolderTreePane> makeTree(QWidget*) override {
    return std::make_unique<RecordingTree>(log_);
  }
  std::unique_ptr<paperdesk::DocumentAreaPane> makeArea(QWidget*) override {
    auto a = std::make_unique<StoreArea>(log_);
    area = a.get();
    return a;
  }
  StoreArea* area = nullptr;

 private:
  PaneLog& log_;
};

class AreaTest : public StoreTest {
 protected:
  static constexpr FolderNo kFolder = 3;
  void SetUp() override {
    StoreTest::SetUp();
    pump_ = std::make_unique<plat::qt::MessagePump>();  // the viewer waits' messages reach the area
    frame_ = std::make_unique<paperdesk::CMainFrame>(&panes_);
    ASSERT_TRUE(frame_->OnCreate());
    frame_->resize(900, 700);
    frame_->show();
    QApplication::processEvents();
    paperdesk::CPaperdeskView& v = view();
    v.areaWindow = areaWidget();
    v.folderOpen = true;
    v.openFolder = kFolder;
    folderPath_ = dir();
    v.folderFacts = [this](FolderNo f, paperdesk::FolderFacts& out) {
      if (f != folder_) return false;
      out.path = folderPath_;
      out.kind = kind_;
      return true;
    };
    app().SetCurrentSelection(1, kFolder, 0);
  }
  // The open folder becomes the given one (before documents are added).
  void openFolder(FolderNo f, const std::string& path, paperdesk::FolderKind kind) {
    std::filesystem::create_directories(path);
    folder_ = f;
    folderPath_ = path;
    kind_ = kind;
    view().openFolder = f;
    app().SetCurrentSelection(1, f, 0);
  }
  void TearDown() override {
    if (frame_) view().StopViewerWaits();
    if (frame_) view().tiles.clear();
    frame_.reset();
    pump_.reset();
    StoreTest::TearDown();
  }
  paperdesk::CPaperdeskView& view() { return panes_.area->view; }
  QWidget* areaWidget() { return panes_.area->widget(); }
  paperdesk::CMainFrame& frame() { return *frame_; }

  // A document of the open folder with `pages` pages and its tile, created
  // in the area (the tile array holds it).
  CFdrDocCtrl& addDocument(paperdesk::DocumentNo no, const std::string& name, uint32_t pages,
                           PageSpec spec = {0, 200, 280, 200, 80, 112}) {
    auto t = std::make_unique<CFdrDocCtrl>();
    t->SetFolder(folder_, folderPath_, kind_, true);
    EXPECT_EQ(t->SetDocumentNo(no), 1);
    std::vector<II_PGINFO*> list{nullptr};
    for (uint32_t i = 1; i <= pages; ++i) list.push_back(pixelPage(i, spec));
    uint8_t* info = imageInformation(name, list);
    EXPECT_EQ(t->CreateNewDocument(info, 0, nullptr), 1) << name;
    paperdesk::FreeOfImageInformation(&info);
    EXPECT_EQ(t->Create(areaWidget(), false), 1) << name;
    t->SetFolderViewPosition(0, 0);
    view().tiles.push_back(std::move(t));
    return *view().tiles.back();
  }
  // Places a tile on the area's plane.
  void place(CFdrDocCtrl& t, int left, int top) { t.MoveControl(left, top); }

  FolderNo folder_ = kFolder;
  std::string folderPath_;
  paperdesk::FolderKind kind_ = paperdesk::DesktopFolder;
  PaneLog log;

 private:
  std::unique_ptr<plat::qt::MessagePump> pump_;
  StorePanes panes_{log};
  std::unique_ptr<paperdesk::CMainFrame> frame_;
};

}  // namespace pdtest
