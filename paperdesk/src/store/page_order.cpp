// DocumentPageWrites: a new order of a document's pages.  It reads every
// page that moves before writing any of them, so any permutation is
// possible, and writes back what it already wrote when a write fails, so
// that no page is lost or doubled.  A page is moved as its stored bytes:
// its page file, kept aside first, is copied into its new place with its
// stored thumbnail and annotations, and no pixel is decoded or coded
// again.  Attached files follow their pages.
#include <paperdesk/document_page_writes.h>
#include <paperdesk/fdr_doc_ctrl.h>
#include <paperdesk/page_buffers.h>
#include <plat/ui/cursors.h>

#include <algorithm>
#include <scribe/records.h>

#include "document_journal.h"
#include "kept_page_files.h"
#include "store_app.h"

namespace paperdesk {

namespace {

// Page `t` of the tile to be written elsewhere: a reference to its page
// file as `kept` keeps it, with the page's stored thumbnail and its own
// annotations; with its pixels when it has no page file (a page stored
// inline) or the file cannot be kept.  None when it cannot be read.
II_PGINFO* movingPage(CFdrDocCtrl& tile, uint32_t t, KeptPageFiles& kept) {
  II_PGINFO* page = nullptr;
  PageFileReference own;
  if (tile.GetPageInformation(&page, t, false, false) && page && readPageFileReference(page->PgImg, own)) {
    const std::string path = kept.keep(own.path);
    if (!path.empty()) {
      freeMemoryBlock(page->PgImg);
      page->PgImg = makePageFileReference({own.pageFileFlag, own.page, path});
      if (GetMemoryBlockPointer(&page->PgImg)) return page;
    }
  }
  FreeOfPageInformation(&page);
  if (tile.GetPageInformation(&page, t, false, true) && page) return page;
  FreeOfPageInformation(&page);
  return nullptr;
}

}  // namespace

int DocumentPageWrites::RearrangePages(const std::vector<uint32_t>& newNumbers) {
  tile_.trace("RearrangePages");
  if (tile_.openStatus) return 0;
  // A crash before the end leaves the document as it was.
  const DocumentJournal journal(tile_, DocumentJournal::Kind::Change);
  if (!journal.kept()) return 0;
  DocumentInformation* r = tile_.LockDocumentInformation(false);
  if (!r) return 0;
  const uint32_t pages = r->pageCount;
  // The new numbers must be a permutation of 1 to the page count.
  std::vector<uint32_t> target(pages);
  for (uint32_t t = 1; t <= pages; ++t) target[t - 1] = t <= newNumbers.size() ? newNumbers[t - 1] : t;
  std::vector<uint32_t> sorted = target;
  std::sort(sorted.begin(), sorted.end());
  for (uint32_t t = 1; t <= pages; ++t)
    if (sorted[t - 1] != t) {
      tile_.UnlockDocumentInformation(r, false);
      return 0;
    }

  plat::ui::CursorOverride wait(Qt::WaitCursor);
  theApp().SetProgressStatus(1, 0, 0);
  float progress = 0;
  // Collect: every page that moves, its stored bytes kept before anything
  // is written (the kept files go when the order is written or put back).
  KeptPageFiles kept;
  std::vector<II_PGINFO*> moving(pages, nullptr);  // by old number
  std::vector<uint32_t> oldNumbers;
  for (uint32_t t = 1; t <= pages; ++t) {
    if (target[t - 1] != t) {
      if (II_PGINFO* page = movingPage(tile_, t, kept)) {
        page->dwPgNo = target[t - 1];
        moving[t - 1] = page;
        oldNumbers.push_back(t);
      }
    }
    progress += 50.0f / float(pages);
    theApp().SetProgressStatus(1, uint32_t(progress + 0.5f), 0);
  }
  // A page that could not be read keeps its place, and so must the page
  // that would have gone there: only a closed set of moves is written.
  bool changed = true;
  while (changed) {
    changed = false;
    for (uint32_t t : oldNumbers) {
      II_PGINFO*& page = moving[t - 1];
      if (page && !moving[page->dwPgNo - 1]) {
        FreeOfPageInformation(&page);
        changed = true;
      }
    }
  }
  std::erase_if(oldNumbers, [&](uint32_t t) { return moving[t - 1] == nullptr; });

  OriginalDataInformation* list = nullptr;
  if (r->type == 1 && (list = tile_.LockOriginalDataInformation(true))) {
    for (uint32_t i = 0; i < list->count; ++i) list->entries()[i].mark = 0;
    tile_.UnlockOriginalDataInformation(list, true);
  }
  bool ok = true;
  std::vector<std::pair<uint32_t, uint32_t>> written;
  for (uint32_t t : oldNumbers) {
    II_PGINFO* page = moving[t - 1];
    const uint32_t to = page->dwPgNo;
    written.emplace_back(t, to);  // a write that fails may have touched its page too
    if (!UpdatePage(page, true)) {
      ok = false;
      break;
    }
    progress += 50.0f / float(oldNumbers.size());
    theApp().SetProgressStatus(1, uint32_t(std::min(progress, 100.0f) + 0.5f), 0);
  }
  if (!ok) {
    // Each page written goes back to its old place from the copy read
    // before the writes: the pages written over were all read first.
    for (auto& [from, to] : written) {
      II_PGINFO* original = moving[to - 1];
      if (!original) continue;
      original->dwPgNo = to;
      UpdatePage(original, true);
    }
    written.clear();
  }
  if (ok && r->type == 1 && (list = tile_.LockOriginalDataInformation(true))) {
    for (const auto& [from, to] : written)
      for (uint32_t i = 0; i < list->count; ++i) {
        OriginalDataEntry& e = list->entries()[i];
        if (!e.mark && e.page == from) {
          e.page = to;
          e.mark = 1;
        }
      }
    tile_.UnlockOriginalDataInformation(list, true);
  }
  for (II_PGINFO*& page : moving)
    if (page) FreeOfPageInformation(&page);

  theApp().CancelUndo();
  if (!tile_.UpdateThumbnailCache()) {
    if (!(r->type == 1 && r->pageCount == 0)) r->status = 0;
  } else if (tile_.cache_) {
    tile_.UpdateControlSize(true, false);
    tile_.MovePageControls();
  }
  tile_.repaint();
  theApp().SetProgressStatus(0, 0, 0);
  tile_.UnlockDocumentInformation(r, false);
  return ok;
}

}  // namespace paperdesk
