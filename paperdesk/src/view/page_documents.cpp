// The pieces the grouping, trump grouping and splitting operations share.
#include "page_documents.h"

#include <paperdesk/app.h>
#include <paperdesk/image_information.h>
#include <paperdesk/page_buffers.h>
#include <paperdesk/paperdesk_view.h>
#include <paperdesk/thumbnails.h>
#include <plat/text.h>
#include <scribe/records.h>

#include <cstring>
#include <optional>
#include <vector>

#include "document_area.h"
#include "document_journal.h"
#include "list_control.h"
#include "store_app.h"

namespace paperdesk {

std::string pageDocumentName(const std::string& name, uint32_t page) { return name + "-" + std::to_string(page); }

std::string rangeDocumentName(const std::string& name, uint32_t first, uint32_t last) {
  return name + " " + std::to_string(first) + "-" + std::to_string(last);
}

TileRect cascadePlace(const TileRect& source, uint32_t step) {
  const int32_t dx = source.width() / 4 * int32_t(step), dy = source.height() / 4 * int32_t(step);
  return {source.left + dx, source.top + dy, source.right + dx, source.bottom + dy};
}

uint32_t pageResolution(CFdrDocCtrl& t, uint32_t page) {
  std::vector<uint8_t> info(imageInformationBytes(0));
  II_PGIMGINFO head{};
  if (!t.GetDocumentInformation(info.data(), page, &head)) return 0;
  return std::max(head.dwXRes, head.dwYRes);
}

II_PGINFO* readPage(CFdrDocCtrl& t, uint32_t page, bool withImage) {
  II_PGINFO* p = nullptr;
  if (!t.GetPageInformation(&p, page, false, withImage)) FreeOfPageInformation(&p);
  return p;
}

int copyPageAttachments(CFdrDocCtrl& from, uint32_t fromPage, CFdrDocCtrl& to, uint32_t toPage, bool undoOnFailure) {
  const int n = from.GetNumberOfOriginalData(fromPage);
  const int before = to.GetNumberOfOriginalData(toPage);
  int copied = 0;
  for (int k = 0; k < n; ++k) {
    std::string display, stored;
    const bool ok = from.GetNameOfOriginalData(display, fromPage, uint32_t(k)) &&
                    from.GetFileNameOfOriginalData(stored, fromPage, uint32_t(k)) &&
                    to.AttachOriginalData(toPage, display.c_str(), stored, true);
    if (!ok) {
      if (undoOnFailure)
        for (int i = before + copied - 1; i >= before; --i) to.DeleteOriginalData(toPage, uint32_t(i));
      return -1;
    }
    ++copied;
  }
  return copied;
}

namespace {

II_ANNOINFO* listOf(II_PGINFO* page) {
  if (!page || page->Anno.dwKind == II_MEMBLK_EMPTY) return nullptr;
  return static_cast<II_ANNOINFO*>(GetMemoryBlockPointer(&page->Anno));
}

}  // namespace

bool mergeDocumentAnnotations(CFdrDocCtrl& base, CFdrDocCtrl& source, bool handOver) {
  II_PGINFO* into = readPage(base, 0);
  II_PGINFO* from = readPage(source, 0);
  bool ok = true;
  II_ANNOINFO* theirs = listOf(from);
  if (into && theirs && listOf(into)) {
    const uint32_t mine = pageResolution(base, 1), other = pageResolution(source, 1);
    if (mine && other && mine != other && ScaleAnnotation(theirs, float(mine) / float(other)))
      from->Anno = globalBlock(theirs);
    ok = AddAnotation(&into->Anno, theirs) && base.UpdatePage(into, true);
  } else if (into && theirs && handOver) {
    moveMemoryBlock(into->Anno, from->Anno);
    ok = base.UpdatePage(into, true) != 0;
  }
  FreeOfPageInformation(&into);
  FreeOfPageInformation(&from);
  return ok;
}

bool appendPages(CFdrDocCtrl& base, CFdrDocCtrl& source, const std::function<void()>& perPage) {
  // All of them or none: a crash midway leaves the base as it was (and the
  // source whole), not with some of the source's pages.
  const DocumentJournal journal(base, DocumentJournal::Kind::Append);
  if (!journal.kept()) return false;
  const uint32_t pages = source.GetNumberOfPages(), start = base.GetNumberOfPages();
  bool ok = true;
  uint32_t appended = 0;
  for (uint32_t p = 1; p <= pages && ok; ++p) {
    II_PGINFO* page = readPage(source, p);
    ok = page != nullptr;
    if (ok) {
      page->dwPgNo = start + appended + 1;
      ok = base.AddPage(page, true, true) != 0;
    }
    if (ok) {
      ++appended;  // a page whose attachments fail is taken away too
      ok = copyPageAttachments(source, p, base, start + appended, false) >= 0;
    }
    FreeOfPageInformation(&page);
    if (perPage) perPage();
  }
  if (!ok)
    while (appended > 0 && base.DeletePage(start + appended, true)) --appended;
  return ok;
}

bool giveAndDelete(CPaperdeskViewPane& area, CFdrDocCtrl& base, CFdrDocCtrl& source,
                   const std::function<bool()>& give, const std::function<void()>& given) {
  std::optional<plat::DocumentMove> move;
  {
    const DocumentJournal journal(base, DocumentJournal::Kind::Append);
    if (!journal.kept() || !give()) return false;
    // Made whole before the base's journal ends, which makes the move done.
    move.emplace(moveEnd(base), moveEnd(source), movedFolderDocument(area.store.openFolder, source.GetDocumentNo()));
  }
  if (given) given();
  return area.deleteDocument(source.GetDocumentNo());
}

bool mergeAttachments(CFdrDocCtrl& base, CFdrDocCtrl& source, uint32_t& attached, uint32_t& before) {
  const uint32_t onto = base.GetNumberOfPages() > 0 ? 1 : 0;
  before = uint32_t(std::max(0, base.GetNumberOfOriginalData(onto)));
  const int n = copyPageAttachments(source, 0, base, onto, true);
  attached = n > 0 ? uint32_t(n) : 0;
  return n >= 0;
}

// --- tiles and rows ------------------------------------------------------------------------

void refreshRows(CPaperdeskViewPane& area) {
  if (ListControl* list = area.list()) list->viewport()->update();
}

CFdrDocCtrl* newPageDocument(CPaperdeskViewPane& area, uint8_t* information, bool withAttachments, int32_t left,
                             int32_t top, std::optional<DocumentJournal>* journal) {
  CPaperdeskView& store = area.store;
  FolderFacts facts;
  if (!store.folderFacts || !store.folderFacts(store.openFolder, facts)) return nullptr;
  std::unique_ptr<CFdrDocCtrl> made;
  if (!store.createDocument(store.openFolder, facts, information, withAttachments ? 1 : 0, made, journal))
    return nullptr;
  CFdrDocCtrl* t = made.get();
  t->SetControlIndex(uint32_t(store.tiles.size()));
  store.tiles.push_back(std::move(made));
  t->MoveControl(left, top);
  area.appendRow(*t);
  if (QWidget* w = t->window()) w->setVisible(area.viewMode() == 0);
  return t;
}

CFdrDocCtrl* documentOfPage(CPaperdeskViewPane& area, CFdrDocCtrl& source, uint32_t page, const std::string& wanted,
                            bool copyWords, bool scale, const TileRect& place, bool attachmentsFollow,
                            std::optional<DocumentJournal>* journal) {
  II_PGINFO* page0 = readPage(source, 0);
  if (scale && page != 1 && page0 && page0->Anno.dwKind != II_MEMBLK_EMPTY) {
    const uint32_t own = pageResolution(source, page), first = pageResolution(source, 1);
    auto* list = static_cast<II_ANNOINFO*>(GetMemoryBlockPointer(&page0->Anno));
    if (list && own && first && own != first && ScaleAnnotation(list, float(own) / float(first)))
      page0->Anno = globalBlock(list);
  }
  II_PGINFO* one = readPage(source, page);
  CFdrDocCtrl* made = nullptr;
  if (one) {
    std::string name = wanted;
    if (std::string chosen; area.store.GetNewFolderDocumentName(area.store.openFolder, wanted, &chosen, copyWords))
      name = chosen;
    uint8_t* information = onePageInformation(source, name, page0, one);
    if (information) made = newPageDocument(area, information, attachmentsFollow, place.left, place.top, journal);
    FreeOfImageInformation(&information);
  }
  FreeOfPageInformation(&page0);
  FreeOfPageInformation(&one);
  if (made) copyPageAttachments(source, page, *made, 1, false);
  return made;
}

CFdrDocCtrl* documentOutOf(CPaperdeskViewPane& area, PagesOutOf& out, CFdrDocCtrl& source, uint32_t first,
                           uint32_t last, const std::string& wanted, bool scale, const TileRect& place) {
  if (!out.kept()) return nullptr;
  return documentOfPage(area, source, first, wanted, false, scale, place, pagesHaveAttachments(source, first, last),
                        &out.into);
}

uint8_t* onePageInformation(CFdrDocCtrl& source, const std::string& name, II_PGINFO*& page0, II_PGINFO*& page1) {
  auto* block = static_cast<uint8_t*>(iiGlobalAlloc(imageInformationBytes(1)));
  if (!block) return nullptr;
  std::memset(block, 0, imageInformationBytes(1));
  if (!source.GetDocumentInformation(block, 0, nullptr)) {
    iiGlobalFree(block);
    return nullptr;
  }
  ImageInformationHead* head = imageInformationHead(block);
  head->totalSize = uint32_t(imageInformationBytes(1));
  head->pageCount = 1;
  std::memset(head->fileInfo.szTitle, 0, sizeof head->fileInfo.szTitle);
  std::memcpy(head->fileInfo.szTitle, name.data(), std::min<size_t>(name.size(), 255));
  putDate(head->fileInfo, localNow());
  setImageInformationPage(block, 0, page0 ? globalBlock(page0) : emptyBlock());
  if (page1) page1->dwPgNo = 1;
  setImageInformationPage(block, 1, page1 ? globalBlock(page1) : emptyBlock());
  page0 = page1 = nullptr;
  return block;
}

bool pagesHaveAttachments(CFdrDocCtrl& t, uint32_t first, uint32_t last) {
  for (uint32_t p = first; p <= last; ++p)
    if (t.GetNumberOfOriginalData(p) > 0) return true;
  return false;
}

}  // namespace paperdesk
