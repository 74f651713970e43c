// Pages brought into the open document from files, the scanner programs
// and TWAIN acquisitions; every command builds one undo list, reverted
// whole when it fails part-way, so the document is left as it was.
#include <plat/date_format.h>
#include <plat/imagekit.h>
#include <plat/ui/cursors.h>
#include <plat/ui/window_handle.h>
#include <zelcmn/convert.h>
#include <zelcmn/document.h>
#include <zelcmn/page_edit.h>
#include <zelcmn/settings.h>
#include <zelmain/app.h>
#include <zelmain/page_scroll.h>
#include <zelmain/thumb_ctrl.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <utility>

#include "cfg_texts.h"
#include "class_cursor.h"
#include "main_frame.h"
#include "page_commands.h"
#include "page_input.h"
#include "undo_lists.h"

namespace zelmain {

namespace {

// A multi-image handle deleted on every way out.
struct HeldSource {
  ZelMultiImgHandle* handle = nullptr;
  ~HeldSource() {
    if (handle) ZelILDeleteMultiImageHandle(handle);
  }
};

// The thumbnails' selection made of page numbers, the first of them (or
// `top`) brought into view.
void setSelection(QWidget* thumbs, const std::vector<uint32_t>& pages, uint32_t top) {
  if (!thumbs) return;
  ZelIdxInfo* list = nullptr;
  if (ZelILCreateIdxInfo(&list) != 0) return;
  for (auto it = pages.rbegin(); it != pages.rend(); ++it)
    ZelILAddIdxItemToTop(list, reinterpret_cast<void*>(uintptr_t(*it)));
  ZelThumbInfo ti{};
  ti.selection = list;
  ti.topIndex = int32_t(top);
  ti.flags = zelthumb::Selection | (top ? zelthumb::TopIndex : 0);
  if (!ZelThumbCtrlSetInfo(thumbs, &ti)) ZelILDeleteIdxInfo(list);
}

// The source range the dialog chose, inside 1 to `count`.
bool chosenRange(const ZelPageEditInfo& info, uint32_t count, uint32_t& first, uint32_t& last) {
  if (info.allPages) {
    first = 1, last = count;
    return count > 0;
  }
  const int32_t a = std::min(info.rangeStart, info.rangeEnd), b = std::max(info.rangeStart, info.rangeEnd);
  if (a < 1 || uint32_t(b) > count) return false;
  first = uint32_t(a), last = uint32_t(b);
  return true;
}

// Pages `first` to `last` of `source` put into the document one by one by
// `place` (page, its index from 0, out: its undo item), each undo item on
// `undo`; the progress moves three steps a page from `step` of `total`.
// False when a page could not be taken or placed.
template <class Progress, class Place>
bool placeSourcePages(ZelMultiImgHandle* source, uint32_t first, uint32_t last, ZelImgHandle* document,
                      PendingUndo& undo, uint32_t& step, uint32_t total, Progress progress, Place place) {
  for (uint32_t i = first; i <= last; ++i) {
    progress(++step, total);
    ZelPageImg* page = nullptr;
    const bool got = ZelILGetPageImgFromMImgByPageNo(source, i, &page) == 0 && page;
    progress(++step, total);
    ZelUndoItem* item = nullptr;
    if (!got || !place(page, i - first, &item) || !undo.addItem(document, item)) return false;
    progress(++step, total);
  }
  return true;
}

}  // namespace

void PageInput::RegisterPageCommands() {
  // Add, insert and replace, each from a file (source 3) and the three
  // scanner programs (0 standard, 1 wide format, 2 TWAIN program).
  static constexpr int kSources[4] = {3, 0, 1, 2};
  struct Group {
    int first;
    int (PageInput::*run)(int);
    const char* error;
    bool needsPage;
  };
  const Group groups[] = {{32912, &PageInput::AddPages, "AddPage", false},
                          {32916, &PageInput::InsertPages, "InsertPage", true},
                          {32920, &PageInput::ReplacePages, "SwitchPage", true}};
  for (const Group& g : groups)
    for (int k = 0; k < 4; ++k) {
      const int id = g.first + k;
      frame_.onCommand(id, [this, g, k] {
        frame_.StopAutoPaging();
        unopened_.clear();
        if ((this->*g.run)(kSources[k]) != 0) return;
        if (unopened_.empty()) frame_.ErrorBox(g.error);
        else frame_.OpenErrorBox(g.error, unopened_);
      });
      frame_.onUpdate(id, [this, g](plat::ui::CommandUi& ui) {
        frame_.SetCommandState(ui, g.needsPage ? frame_.PageShown() : frame_.DocumentOpen(), false, false);
      });
    }
}

int PageInput::TakeSourcePages(int kind, ZelIdxInfo** out, uint32_t* count) {
  *out = nullptr;
  *count = 0;
  HeldSource source;
  if (kind >= 0 && kind <= 2) {
    // The scanner program gets the user identification as its argument
    // and is waited for.
    if (ZelILScanImageByLuScan(plat::ui::handleOf(&frame_), "ZEL_USER_SID", kind, &source.handle) != 0) return 0;
  } else {
    ZelImgHandle* image = nullptr;
    const int32_t option = frame_.RunMode() == kRunDefault || frame_.RunMode() == kRunReadOnly ? 16 : 0;
    const std::string title = frame_.FileDialogTitle("Open");
    plat::imagekit::clearPageRefusal();
    std::string chosen;
    const int32_t r =
        ZelILCreateImgHandleWithCmnDialogNamed(title.c_str(), &image, option, plat::ui::handleOf(&frame_), &chosen);
    if (r == 1311) return 1;
    if (r != 0 || !image) {
      unopened_ = chosen;
      return 0;
    }
    if (ZelILCreateMultiImageHandle(&source.handle, image) != 0) {
      ZelILDeleteImgHandle(image);
      source.handle = nullptr;
      return 0;
    }
  }
  // Nothing scanned ends the command as done.
  if (!source.handle) return 1;
  if (ZelILGetPageCountOFMImg(source.handle, count) != 0 || *count == 0) return 0;
  *out = std::exchange(source.handle, nullptr);
  return 1;
}

int PageInput::AddPages(int kind) {
  if (!frame_.Document()) return 0;
  HeldSource source;
  uint32_t count = 0;
  if (TakeSourcePages(kind, &source.handle, &count) == 0) return 0;
  if (!source.handle) return 1;
  ZelPageEditInfo info{};
  info.owner = plat::ui::handleOf(&frame_);
  info.mode = zelpageedit::Add;
  info.source = source.handle;
  info.document = frame_.Document();
  info.rangeStart = 1;
  info.rangeEnd = int32_t(count);
  frame_.Dialogs().pageEdit(info);
  if (info.result != 1) return 1;
  uint32_t first = 0, last = 0;
  if (!chosenRange(info, count, first, last)) return 0;
  CZelWaitCursor wait(&frame_, plat::ui::systemCursor(plat::ui::idc::Wait));
  PendingUndo undo;
  if (!undo.ok()) return 0;
  const uint32_t before = frame_.PageCount();
  const bool shown = frame_.PageShown();
  const uint32_t total = 3 * (last - first + 1);
  uint32_t step = 0;
  const bool placed = placeSourcePages(
      source.handle, first, last, frame_.Document(), undo, step, total,
      [this](uint32_t at, uint32_t of) { frame_.ShowProgress(at, of); },
      [this](ZelPageImg* page, uint32_t, ZelUndoItem** item) {
        return ZelILAddPageImg(frame_.Document(), page, item, nullptr) == 0;
      });
  if (!placed) {
    undo.revert(frame_.Document());
    frame_.ShowProgress(0, 0);
    frame_.RefreshThumbnails();
    return 0;
  }
  frame_.ShowProgress(0, 0);
  frame_.PushUndo(undo.release());
  frame_.RefreshStatus();
  const uint32_t added = last - first + 1;
  if (!shown) {
    // Pages of a document that showed none are where it starts: nothing to undo.
    frame_.ClearUndo();
    frame_.GoToPage(1, 0);
  }
  frame_.RefreshThumbnails();
  std::vector<uint32_t> pages;
  for (uint32_t n = before + 1; n <= before + added; ++n) pages.push_back(n);
  setSelection(frame_.Thumbnails(), pages, before + 1);
  ZelPageScrollRedraw(frame_.PageView());
  return 1;
}

int PageInput::InsertPages(int kind) {
  if (!frame_.PageShown()) return 0;
  HeldSource source;
  uint32_t count = 0;
  if (TakeSourcePages(kind, &source.handle, &count) == 0) return 0;
  if (!source.handle) return 1;
  ZelPageEditInfo info{};
  info.owner = plat::ui::handleOf(&frame_);
  info.mode = zelpageedit::Insert;
  info.source = source.handle;
  info.document = frame_.Document();
  info.firstPage = info.lastPage = int32_t(frame_.CurrentPage());
  info.rangeStart = 1;
  info.rangeEnd = int32_t(count);
  frame_.Dialogs().pageEdit(info);
  if (info.result != 1) return 1;
  uint32_t first = 0, last = 0;
  if (!chosenRange(info, count, first, last)) return 0;
  const uint32_t pagesNow = frame_.PageCount();
  const int32_t before = info.insertBefore ? 1 : 0;
  // The dialog's target: the first page for "before", the last for "after".
  const uint32_t target = uint32_t(before ? info.firstPage : info.lastPage);
  if (target < 1 || target > pagesNow) return 0;
  CZelWaitCursor wait(&frame_, plat::ui::systemCursor(plat::ui::idc::Wait));
  PendingUndo undo;
  if (!undo.ok()) return 0;
  const uint32_t shownBefore = frame_.CurrentPage();
  const uint32_t total = 3 * (last - first + 1);
  uint32_t step = 0;
  // Each page goes after the one inserted before it.
  const bool placed = placeSourcePages(
      source.handle, first, last, frame_.Document(), undo, step, total,
      [this](uint32_t at, uint32_t of) { frame_.ShowProgress(at, of); },
      [&](ZelPageImg* page, uint32_t index, ZelUndoItem** item) {
        return ZelILInsertPageImg(frame_.Document(), page, int32_t(target + index), before, item) == 0;
      });
  if (!placed) {
    undo.revert(frame_.Document());
    frame_.ShowProgress(0, 0);
    frame_.RefreshThumbnails();
    return 0;
  }
  frame_.ShowProgress(total, total);
  frame_.PushUndo(undo.release());
  const uint32_t inserted = last - first + 1;
  frame_.RefreshThumbnails();
  uint32_t start = 0;
  if (before) {
    frame_.GoToPage(shownBefore >= target ? shownBefore + inserted : shownBefore, 1);
    start = target;
  } else {
    frame_.GoToPage(shownBefore > target ? shownBefore + inserted : shownBefore, 1);
    start = target + 1;
  }
  std::vector<uint32_t> pages;
  for (uint32_t n = start; n < start + inserted; ++n) pages.push_back(n);
  setSelection(frame_.Thumbnails(), pages, 0);
  frame_.RefreshStatus();
  frame_.ShowProgress(0, 0);
  return 1;
}

int PageInput::ReplacePages(int kind) {
  if (!frame_.PageShown()) return 0;
  const PageRange targets = DeleteRange(frame_.SelectedPageNumbers(), frame_.CurrentPage());
  HeldSource source;
  uint32_t count = 0;
  if (TakeSourcePages(kind, &source.handle, &count) == 0) return 0;
  if (!source.handle) return 1;
  ZelPageEditInfo info{};
  info.owner = plat::ui::handleOf(&frame_);
  info.mode = zelpageedit::Switch;
  info.source = source.handle;
  info.document = frame_.Document();
  info.firstPage = int32_t(targets.first);
  info.lastPage = int32_t(targets.last);
  info.rangeStart = 1;
  info.rangeEnd = int32_t(count);
  frame_.Dialogs().pageEdit(info);
  if (info.result != 1) return 1;
  uint32_t first = 0, last = 0;
  if (!chosenRange(info, count, first, last)) return 0;
  if (targets.first < 1 || targets.last > frame_.PageCount() || targets.first > targets.last) return 0;
  CZelWaitCursor wait(&frame_, plat::ui::systemCursor(plat::ui::idc::Wait));
  PendingUndo undo;
  if (!undo.ok()) return 0;
  const uint32_t sources = last - first + 1, replaced = targets.last - targets.first + 1;
  const uint32_t total = 3 * sources + replaced;
  uint32_t step = 0;
  const auto fail = [&] {
    undo.revert(frame_.Document());
    frame_.ShowProgress(0, 0);
    frame_.RefreshThumbnails();
    frame_.GoToPage(std::min(frame_.CurrentPage(), frame_.PageCount()), 1);
    return 0;
  };
  for (uint32_t n = targets.last; n >= targets.first; --n) {
    frame_.ShowProgress(++step, total);
    ZelIdxInfo* trashed = nullptr;
    if (ZelILTrashPageImage(frame_.Document(), int32_t(n), &trashed, nullptr) != 0) {
      if (trashed) undo.add(frame_.Document(), trashed);
      return fail();
    }
    if (!undo.add(frame_.Document(), trashed)) return fail();
  }
  const bool placed = placeSourcePages(
      source.handle, first, last, frame_.Document(), undo, step, total,
      [this](uint32_t at, uint32_t of) { frame_.ShowProgress(at, of); },
      [&](ZelPageImg* page, uint32_t index, ZelUndoItem** item) {
        return ZelILInsertPageImg(frame_.Document(), page, int32_t(targets.first + index), 1, item) == 0;
      });
  if (!placed) return fail();
  frame_.ShowProgress(total, total);
  frame_.PushUndo(undo.release());
  frame_.MarkPageInfoStale();
  frame_.RefreshThumbnails();
  frame_.GoToPage(targets.first, 1);
  std::vector<uint32_t> pages;
  for (uint32_t n = targets.first; n < targets.first + sources; ++n) pages.push_back(n);
  setSelection(frame_.Thumbnails(), pages, targets.first);
  ZelPageScrollRedraw(frame_.PageView());
  frame_.RefreshPan();
  frame_.RefreshStatus();
  frame_.ShowProgress(0, 0);
  return 1;
}

// --- TWAIN images, one at a time ------------------------------------------

void PageInput::CloseAcquisition() {
  uint32_t items = 0;
  if (undo_ && ZelILGetUndoListCount(undo_, &items) == 0 && items > 0) frame_.PushUndo(undo_);
  else if (undo_) ZelILCancelUndoList(undo_);
  undo_ = nullptr;
  first_ = 1;
}

void PageInput::ShowAcquired(uint32_t page, int more) {
  showAfter_ = page;
  // The views follow once the last image of the acquisition is in: each
  // image rebuilding them would cost more than taking it.
  if (!more) ShowAcquiredNow();
}

void PageInput::ShowAcquiredNow() {
  if (std::exchange(held_, false)) {
    frame_.EnableViewDrawing(1);
    if (QWidget* view = frame_.PageView()) view->update();
  }
  if (!showAfter_) return;
  const uint32_t page = std::min(std::exchange(showAfter_, 0u), frame_.PageCount());
  frame_.MarkPageInfoStale();
  frame_.RefreshThumbnails();
  // Another page shown is built anew by the move to it; the page shown
  // still is rebuilt here, as its image may have changed.
  if (page == frame_.CurrentPage()) ZelPageScrollRedraw(frame_.PageView());
  frame_.GoToPage(page, 1);
  frame_.RefreshStatus();
}

void PageInput::SelectAcquired(uint32_t page, uint32_t shiftFrom) {
  std::vector<uint32_t> pages;
  for (uint32_t n : frame_.SelectedPageNumbers()) pages.push_back(shiftFrom && n >= shiftFrom ? n + 1 : n);
  if (page && std::find(pages.begin(), pages.end(), page) == pages.end()) pages.push_back(page);
  std::sort(pages.begin(), pages.end());
  setSelection(frame_.Thumbnails(), pages, page);
}

namespace {

// The title of a document an acquisition starts, by the cfg's [Option]
// name and type: 2 the name and a five-digit counter, 1 the date in the
// name's picture, any other the name itself.
std::string acquiredTitle(const ZelOptSec& option, uint32_t& counter) {
  const std::string name = option.DefaultDocumentName;
  if (option.DefaultDocumentNameType == 2) {
    char text[300];
    std::snprintf(text, sizeof text, "%s%05lu", name.c_str(), static_cast<unsigned long>(counter++));
    return text;
  }
  if (option.DefaultDocumentNameType == 1) {
    const std::time_t now = std::time(nullptr);
    std::tm t{};
    localtime_r(&now, &t);
    plat::datetime::LocalTime lt{};
    lt.year = t.tm_year + 1900, lt.month = t.tm_mon + 1, lt.day = t.tm_mday;
    lt.hour = t.tm_hour, lt.minute = t.tm_min, lt.second = t.tm_sec;
    std::string text = plat::datetime::formatDate(name, lt);
    if (text.size() > 260) text.resize(260);
    return text;
  }
  return name;
}

}  // namespace

int PageInput::AddAcquiredPage(const void* dib, int first, int more) {
  return TakeAcquiredPage(dib, first, more, false);
}

int PageInput::InsertAcquiredPage(const void* dib, int first, int more) {
  return TakeAcquiredPage(dib, first, more, true);
}

int PageInput::TakeAcquiredPage(const void* dib, int first, int more, bool insert) {
  if (first) {
    undo_ = nullptr;
    first_ = 0;
    setSelection(frame_.Thumbnails(), {}, 0);
  }
  ZelImgHandle* doc = frame_.Document();
  const bool created = doc == nullptr;
  if (created) {
    if (ZelILCreateImgHandle(&doc) != 0 || !doc) return 0;
    // An added page names its new document by the cfg, an inserted one plainly.
    ZelILSetImgTitle(doc, insert ? "Image" : acquiredTitle(frame_.Settings().Cfg.Option, scanTitleNo_).c_str());
  }
  const auto failed = [&](bool close) {
    if (created) ZelILDeleteImgHandle(doc);
    if (close && !more) CloseAcquisition();
    return 0;
  };
  if (!undo_ && ZelILCreateUndoList(&undo_) != 0) {
    undo_ = nullptr;
    return failed(false);
  }
  // Inserted before the page shown, which keeps its number; added at the end.
  const uint32_t at = created ? 1 : std::max<uint32_t>(frame_.CurrentPage(), 1);
  ZelUndoItem* item = nullptr;
  const int32_t r =
      insert ? ZelILInsertPageImgFormDib(doc, int32_t(at), 1, dib, &item) : ZelILAddPageImgFormDib(doc, dib, &item);
  if (r != 0) return failed(true);
  if (ZelILAddUndoItemToTop(undo_, item) != 0) {
    // A page that cannot be undone is not kept.
    ZelILUndoEx(doc, item);
    return failed(true);
  }
  if (created) {
    // The document's first page is where it starts: nothing to undo.
    ZelILCancelUndoList(undo_);
    undo_ = nullptr;
    frame_.SwitchDocument(doc, 1);
    if (!insert) frame_.RequireSaveAs();
  }
  frame_.MarkPageInfoStale();
  const uint32_t page = insert ? at : frame_.PageCount();
  if (created) setSelection(frame_.Thumbnails(), {}, page);
  // After an insertion the selected pages from it on moved up by one.
  else SelectAcquired(page, insert ? at : 0);
  ShowAcquired(page, more);
  if (!more) CloseAcquisition();
  return 1;
}

int PageInput::ReplaceAcquiredPage(const void* dib, int first, int more) {
  if (replaced_.empty() || !frame_.Document()) return 0;
  if (first) {
    undo_ = nullptr;
    first_ = 0;
    setSelection(frame_.Thumbnails(), {}, 0);
  }
  if (!undo_ && ZelILCreateUndoList(&undo_) != 0) {
    undo_ = nullptr;
    return 0;
  }
  if (replacedDone_ == 0) {
    for (auto it = replaced_.rbegin(); it != replaced_.rend(); ++it) {
      ZelIdxInfo* trashed = nullptr;
      const int32_t r = ZelILTrashPageImage(frame_.Document(), int32_t(*it), &trashed, nullptr);
      bool kept = true;
      if (trashed && ZelILAddUndoListToTop(undo_, trashed) != 0) {
        ZelILUndoList(frame_.Document(), trashed);
        kept = false;
      }
      if (r != 0 || !kept) {
        ZelILUndoList(frame_.Document(), undo_);
        undo_ = nullptr;
        first_ = 1;
        frame_.RefreshThumbnails();
        return 0;
      }
    }
  }
  const uint32_t at = replaced_.front() + replacedDone_;
  ++replacedDone_;
  ZelUndoItem* item = nullptr;
  if (ZelILInsertPageImgFormDib(frame_.Document(), int32_t(at), 1, dib, &item) != 0) {
    if (!more) CloseAcquisition();
    return 0;
  }
  if (ZelILAddUndoItemToTop(undo_, item) != 0) {
    ZelILUndoEx(frame_.Document(), item);
    if (!more) CloseAcquisition();
    return 0;
  }
  frame_.MarkPageInfoStale();
  SelectAcquired(at, 0);
  ShowAcquired(at, more);
  if (!more) CloseAcquisition();
  return 1;
}

}  // namespace zelmain
