// CPaperdeskView: the open folder's tiles as the store half sees them.
// The area's list holds one item per document in the order of the tile
// array; a tile's selection goes through the area so that the list and the
// tile stay in step.
#include <paperdesk/fdr_doc_ctrl.h>
#include <paperdesk/paperdesk_view.h>

#include <algorithm>

#include "store_app.h"
#include "tile_places.h"
#include "view_trace.h"

namespace paperdesk {

CPaperdeskView::CPaperdeskView() {
  folderFacts = [](FolderNo folder, FolderFacts& out) {
    CPaperdeskApp& a = theApp();
    uint8_t kind = 0;
    int readOnly = 0, usable = 1;
    if (!a.GetFolderKind(folder, &kind, &readOnly, &usable)) return false;
    out.kind = kind == 1 ? SharedFolder : DesktopFolder;
    out.readOnly = readOnly != 0;
    out.usable = usable != 0;
    out.path.clear();
    return a.GetFolderPath(folder, &out.path) != 0 && !out.path.empty();
  };
}

CPaperdeskView::~CPaperdeskView() {
  StopViewerWaits();
  tiles.clear();
}

int CPaperdeskView::FindListItemOfDocumentNo(DocumentNo document) const {
  // A slot remembered still holds the document unless the tiles moved.
  if (auto kept = tileSlots.find(document); kept != tileSlots.end()) {
    const size_t i = kept->second;
    if (i < tiles.size() && tiles[i] && tiles[i]->GetDocumentNo() == document) return int(i);
  }
  // From the end: a folder's numbers are unique, and the document looked
  // for most (the one just made or imported) is the last, so that adding
  // documents one by one does not cost more as the folder grows.
  for (size_t i = tiles.size(); i-- > 0;) {
    if (tiles[i] && tiles[i]->GetDocumentNo() == document) {
      // Slots of documents gone from the array go once they outnumber it.
      if (tileSlots.size() > 2 * tiles.size() + 64) tileSlots.clear();
      tileSlots[document] = i;
      return int(i);
    }
  }
  return -1;
}

CFdrDocCtrl* CPaperdeskView::FindTile(DocumentNo document) const {
  const int i = FindListItemOfDocumentNo(document);
  return i < 0 ? nullptr : tiles[size_t(i)].get();
}

// The tile of a document of the open folder, when its record is usable,
// once no other user handles the folder; none otherwise.
CFdrDocCtrl* CPaperdeskView::notifiedTile(DocumentNo document) {
  if (!folderOpen || !WaitForDocumentHandling(openFolder, 1)) return nullptr;
  CFdrDocCtrl* t = FindTile(document);
  int valid = 0;
  if (!t || (t->GetSelectStatus(true, &valid), !valid)) return nullptr;
  return t;
}

int CPaperdeskView::NotifySelectedDocument(DocumentNo document) {
  viewTrace("NotifySelectedDocument");
  CFdrDocCtrl* t = notifiedTile(document);
  if (t && !t->GetSelectStatus(false)) t->Select(true, false, true, 0);
  return 1;
}

int CPaperdeskView::NotifyUnselectedDocument(DocumentNo document) {
  viewTrace("NotifyUnselectedDocument");
  CFdrDocCtrl* t = notifiedTile(document);
  if (t && t->GetSelectStatus(false)) t->Unselect(true, true, false);
  return 1;
}

int CPaperdeskView::AllUnselectionOfFolderDocument(DocumentNo except) {
  for (const auto& t : tiles) {
    if (!t || t->GetDocumentNo() == except) continue;
    const uint32_t number = t->GetSelectedNumber(false);
    if (number == 0) continue;
    if (t->Unselect(true, true, false))
      for (const auto& other : tiles)
        if (other) other->DecrementSelectedNumber(number, false);
  }
  return 1;
}

int CPaperdeskView::ReoderSelectNumberOfSelectedFolderDocument() {
  // The selected tiles numbered 1, 2, ... in the order of their numbers.
  // The numbers as the area keeps them (tile_places.h): a tile's record is
  // visited only when it changed since.
  if (!places_) places_ = std::make_shared<TilePlaces>();
  const std::vector<uint32_t>& numbers = places_->selectionNumbers(tiles);
  // Numbers already 1, 2, ... in slot order (a selection each import
  // added to) are left as they are: only the count is set.
  uint32_t count = 0;
  bool inPlace = true;
  for (const uint32_t n : numbers)
    if (n && n != ++count) inPlace = false;
  if (inPlace) {
    theApp().SetNumberOfSelectedDocuments(count);
    return 1;
  }
  std::vector<std::pair<uint32_t, CFdrDocCtrl*>> selected;
  selected.reserve(count);
  bool ascending = true;  // strictly: the sort could only leave them so
  for (size_t i = 0; i < tiles.size(); ++i)
    if (const uint32_t n = numbers[i]) {
      if (!selected.empty() && selected.back().first >= n) ascending = false;
      selected.emplace_back(n, tiles[i].get());
    }
  if (!ascending)
    std::sort(selected.begin(), selected.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (size_t i = 0; i < selected.size(); ++i)
    if (selected[i].first != i + 1) selected[i].second->SetSelectedNumber(uint32_t(i + 1), false);
  theApp().SetNumberOfSelectedDocuments(uint32_t(selected.size()));
  return 1;
}

void CPaperdeskView::addTotalsOf(const std::vector<CFdrDocCtrl*>& chosen, uint64_t& pages, uint64_t& bytes) {
  if (!places_) places_ = std::make_shared<TilePlaces>();
  places_->addTotals(tiles, chosen, pages, bytes);
}

int CPaperdeskView::SetFolderDocumentOpenStatus(DocumentNo document) {
  if (!folderOpen) return 1;
  WaitForDocumentHandling(openFolder, 1);
  CFdrDocCtrl* t = FindTile(document);
  if (!t) return 1;
  return t->SetOpenStatus(true, false);
}

int CPaperdeskView::MarkOpenViewerDocuments() {
  if (folderOpen) waits_.forEachWaited(openFolder, [this](DocumentNo d) { SetFolderDocumentOpenStatus(d); });
  return 1;
}

int CPaperdeskView::CloseOfFolderDocumentViewer(FolderNo folder, DocumentNo document) {
  if (theApp().settings().debugMode == 2) theApp().WriteLog("CPaperdeskView::CloseOfFolderDocumentViewer()", "");
  // A viewer that died in a save left the document's journal: the document
  // is put back as it was before that save, then re-read.
  const FolderDocumentLists::Recovered recovered = RecoverDocuments(folder);
  tellRecoveredLater(areaWindow, {recovered.newDocumentsTakenAway, recovered.changesUndone, recovered.deletionsEnded, 0});
  if (isOpenFolder(folder)) {
    CFdrDocCtrl* t = FindTile(document);
    return t ? t->DocumentCloseOfViewer() : 0;
  }
  FolderFacts facts;
  if (!folderFacts || !folderFacts(folder, facts)) return 0;
  CFdrDocCtrl t;
  t.SetFolder(folder, facts.path, facts.kind, !facts.readOnly);
  if (!t.SetDocumentNo(document) || !t.Create(areaWindow, false)) return 0;
  // A fresh tile knows nothing of the viewer: it takes the open state
  // (its own record) so that the end is applied to it.
  t.openStatus = t.GetNumberOfPages() > 0;
  const int done = t.DocumentCloseOfViewer();
  if (t.window()) t.CloseDocument(false);
  return done;
}

}  // namespace paperdesk
