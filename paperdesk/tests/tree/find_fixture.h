#pragma once
// The Find sheet tests' fixture: a real main frame with the real folder
// tree and a document area over the store (the facts of any folder, the
// open folder's tiles with their selection, the scroll that centres a
// tile, the viewer started from the selected tile), folders made through
// the tree and documents written by the store, and the sheet made as the
// frame makes it, its destruction message answered as the frame answers it.
#include <paperdesk/fdr_doc_ctrl.h>
#include <paperdesk/image_information.h>
#include <paperdesk/page_buffers.h>
#include <paperdesk/paperdesk_view.h>
#include <plat/ui/script.h>
#include <plat/ui/script_controls.h>
#include <testkit/paperdesk_buffers.h>
#include <testkit/paperdesk_facts_area.h>
#include <testkit/wait.h>

#include <QApplication>
#include <QPushButton>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../store/pdk_writer.h"
#include "doc_find_dlg.h"
#include "find_pages.h"
#include "find_result_list.h"
#include "tree_fixture.h"

namespace pdtest {

using paperdesk::CDocFindDlg;
using paperdesk::DocumentDate;
using paperdesk::DocumentNo;

// The document area: the store's facts, and for the open folder its tiles.
class FindArea : public StoreFactsArea {
 public:
  explicit FindArea(QWidget* parent) : StoreFactsArea(parent) {
    store.areaWindow = widget();
    widget()->setMinimumSize(300, 200);
  }
  ~FindArea() override {
    store.StopViewerWaits();
    store.tiles.clear();
  }

  // Sees each name the search or the sheet asks for, before it is answered.
  std::function<void()> onName;
  DocumentNo centred = 0;  // the document the last scroll centred
  int opened = 0;          // viewers started

  int GetFolderDocumentName(FolderNo f, DocumentNo d, std::string* name) override {
    if (onName) onName();
    return StoreFactsArea::GetFolderDocumentName(f, d, name);
  }

  int OpenSelectFolder(int) override {
    const FolderNo f = paperdesk::CPaperdeskApp::current().GetCurrentFolderNo();
    store.tiles.clear();
    store.folderOpen = true;
    store.openFolder = f;
    paperdesk::FolderFacts facts;
    std::vector<DocumentNo> list;
    if (!store.folderFacts(f, facts) || !store.ReadFolderDocumentList(f, list)) return 1;
    for (DocumentNo d : list) {
      auto t = std::make_unique<paperdesk::CFdrDocCtrl>();
      t->SetFolder(f, facts.path, facts.kind, !facts.readOnly);
      t->SetDocumentNo(d);
      t->Create(widget(), true);
      t->SetFolderViewPosition(0, 0);
      store.tiles.push_back(std::move(t));
    }
    return 1;
  }
  int CloseSelectFolder() override {
    store.tiles.clear();
    store.folderOpen = false;
    return 1;
  }
  int AllUnselectionOfFolderDocument(int except) override {
    return store.AllUnselectionOfFolderDocument(DocumentNo(except));
  }
  int SelectFolderDocument(DocumentNo d) override {
    paperdesk::CFdrDocCtrl* t = store.FindTile(d);
    return t && t->Select(true, true, true, 0);
  }
  int NotifySelectedDocument(DocumentNo d) override { return store.NotifySelectedDocument(d); }
  int NotifyUnselectedDocument(DocumentNo d) override { return store.NotifyUnselectedDocument(d); }
  DocumentNo GetFirstSelectedDocumentNo() override {
    for (const auto& t : store.tiles)
      if (t && t->GetSelectStatus(false)) return t->GetDocumentNo();
    return 0;
  }
  // The origin that puts the tile's centre in the middle of the area.
  int ThumbnailViewFolderDocument(DocumentNo d) override {
    paperdesk::CFdrDocCtrl* t = store.FindTile(d);
    paperdesk::TileRect r;
    if (!t || !t->GetControlRect(r)) return 0;
    const int x = std::max(0, (r.left + r.right) / 2 - widget()->width() / 2);
    const int y = std::max(0, (r.top + r.bottom) / 2 - widget()->height() / 2);
    for (const auto& tile : store.tiles) tile->SetFolderViewPosition(x, y);
    centred = d;
    return 1;
  }
  int OpenSelectedFolderDocument() override {
    paperdesk::CFdrDocCtrl* t = store.FindTile(GetFirstSelectedDocumentNo());
    const int started = t ? t->DocumentOpenByViewer() : 0;
    opened += started;
    return started;
  }
  int StartingWaitForViewerEndThread(plat::process::Process* p, FolderNo f, DocumentNo d) override {
    return store.StartingWaitForViewerEndThread(p, f, d);
  }
  int CloseOfFolderDocumentViewer() override { return store.CloseOfFolderDocumentViewer(); }

 protected:
  paperdesk::CFdrDocCtrl* liveTile(FolderNo f, DocumentNo d) override {
    return store.isOpenFolder(f) ? store.FindTile(d) : nullptr;
  }
};

class FindTest : public TreeTest {
 protected:
  void SetUp() override {
    TreeTest::SetUp();
    useArea([this](QWidget* parent) {
      auto a = std::make_unique<FindArea>(parent);
      area_ = a.get();
      return a;
    });
  }
  void TearDown() override {
    sheet_.reset();
    closeFrame();
    TreeTest::TearDown();
  }

  // The settings with `majorVer`, and the frame; its answer to the sheet's
  // destruction deletes the sheet, as the main frame does.
  // `beforeFrame` writes what the tree reads when the frame makes it.
  void start(int majorVer = 2, const std::function<void()>& beforeFrame = {}) {
    if (majorVer != 2) replaceLine("MajorVer=2", "MajorVer=" + std::to_string(majorVer));
    load();
    if (beforeFrame) beforeFrame();
    // The frame starts the image file library the documents are written with.
    frame().onMessage(paperdesk::UM_FINDDLG_DESTROYED, [this](uint64_t, int64_t) -> int64_t {
      ++destroyedMessages;
      sheet_.reset();
      return 0;
    });
  }
  FindArea& area() { return *area_; }

  // A Desktop folder made by the tree, with a directory of its own.
  FolderNo folder(FolderNo parent, const std::string& name) {
    const FolderNo f = app().CreateFolder(parent, name, desk() + name);
    EXPECT_NE(f, 0u) << name;
    return f;
  }
  // A document written by the store, updated at `date`; `page0` and
  // `page1` the annotations of the document and of its first page.
  DocumentNo document(FolderNo f, const std::string& name, const DocumentDate& date = {2024, 5, 6, 7, 8, 9, 0},
                      uint32_t pages = 1, II_ANNOINFO* page0 = nullptr, II_ANNOINFO* page1 = nullptr) {
    paperdesk::CPaperdeskView store;
    paperdesk::FolderFacts facts;
    EXPECT_TRUE(store.folderFacts(f, facts)) << f;
    int mine = 0;
    store.SetDocumentHandlingInformation(f, &mine);
    const DocumentNo d = store.GetNewDocumentNo(f);
    paperdesk::CFdrDocCtrl tile;
    tile.SetFolder(f, facts.path, facts.kind, true);
    EXPECT_EQ(tile.SetDocumentNo(d), 1);
    std::vector<II_PGINFO*> list{nullptr};
    if (page0) {
      list[0] = paperdesk::newPageInformation(0);
      list[0]->Anno = paperdesk::globalBlock(page0);
    }
    for (uint32_t i = 1; i <= pages; ++i) list.push_back(pixelPage(i, PageSpec{}, i == 1 ? page1 : nullptr));
    uint8_t* info = imageInformation(name, list, date);
    EXPECT_EQ(tile.CreateNewDocument(info, 0, nullptr), 1) << name;
    paperdesk::FreeOfImageInformation(&info);
    store.ResetDocumentHandlingInformation(f, &mine);
    return d;
  }

  // A document of attached files only: no pages, the file `path` attached.
  DocumentNo attachedOnly(FolderNo f, const std::string& name, const std::string& path) {
    paperdesk::CPaperdeskView store;
    paperdesk::FolderFacts facts;
    EXPECT_TRUE(store.folderFacts(f, facts));
    const DocumentNo d = store.GetNewDocumentNo(f);
    paperdesk::CFdrDocCtrl tile;
    tile.SetFolder(f, facts.path, facts.kind, true);
    tile.SetDocumentNo(d);
    auto* list = static_cast<paperdesk::OriginalDataInformation*>(iiGlobalAlloc(paperdesk::originalDataBytes(1)));
    list->documentNo = d;
    list->count = 1;
    std::strncpy(list->entries()[0].name, path.c_str(), sizeof list->entries()[0].name - 1);
    uint8_t* info = imageInformation(name, {});
    EXPECT_EQ(tile.CreateNewDocument(info, 1, list), 1) << name;
    paperdesk::FreeOfImageInformation(&info);
    iiGlobalFree(list);
    return d;
  }

  // The sheet as the main frame makes it, over the frame.
  CDocFindDlg& open(std::unique_ptr<CDocFindDlg> made = nullptr) {
    sheet_ = made ? std::move(made) : std::make_unique<CDocFindDlg>("Find", &frame());
    EXPECT_EQ(sheet_->CreateSheet(), 1);
    QApplication::processEvents();
    return *sheet_;
  }
  CDocFindDlg* sheet() const { return sheet_.get(); }
  plat::ui::script::DialogDriver driver() { return plat::ui::script::DialogDriver(sheet_.get(), sheet_.get()); }
  // A click on the page's tab.
  void tab(int index) {
    plat::ui::script::ControlDriver(sheet_.get(), CDocFindDlg::IdTabs).clickItem(index);
    QApplication::processEvents();
  }
  // Until the search has ended and the sheet has listed its results.
  bool listed() {
    return testkit::waitUntil(
        [&] {
          QApplication::processEvents();
          return !sheet_ || (!sheet_->searching() && driver().enabled(CDocFindDlg::IdFind));
        },
        std::chrono::seconds(60));
  }
  // Find clicked, and the search waited for.
  void find() {
    driver().click(CDocFindDlg::IdFind);
    EXPECT_TRUE(listed());
  }
  std::string status() { return driver().text(CDocFindDlg::IdStatus); }
  // The rows' texts of column `c`.
  std::vector<std::string> column(int c = 0) {
    plat::ui::script::ControlDriver list(sheet_.get(), CDocFindDlg::IdResultList);
    std::vector<std::string> out;
    for (int i = 0; i < list.itemCount(); ++i) out.push_back(list.itemText(i, c));
    return out;
  }
  plat::ui::script::ControlDriver list() { return {sheet_.get(), CDocFindDlg::IdResultList}; }

  int destroyedMessages = 0;

 private:
  FindArea* area_ = nullptr;
  std::unique_ptr<CDocFindDlg> sheet_;
};

}  // namespace pdtest
