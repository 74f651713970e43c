#pragma once
// The lists the frame's page operations hold while they run: the undo list
// a multi-step change builds (reverted whole unless handed on) and the
// pages selected in the thumbnails.
#include <zelcmn/document.h>
#include <zelcmn/page_edit.h>
#include <zelmain/thumb_ctrl.h>

#include <cstdint>
#include <utility>

namespace zelmain {

// An undo list that reverts itself unless it was handed on.
class PendingUndo {
 public:
  PendingUndo() {
    if (ZelILCreateUndoList(&list_) != 0) list_ = nullptr;
  }
  ~PendingUndo() {
    if (list_) ZelILDeleteUndoIdx(list_);
  }
  PendingUndo(const PendingUndo&) = delete;
  PendingUndo& operator=(const PendingUndo&) = delete;
  bool ok() const { return list_ != nullptr; }
  // Takes over a sub-list; false (the sub-list reverted) when it cannot.
  bool add(ZelImgHandle* image, ZelIdxInfo* part) {
    if (!part) return true;
    if (ZelILAddUndoListToTop(list_, part) == 0) return true;
    ZelILUndoList(image, part);
    return false;
  }
  bool addItem(ZelImgHandle* image, ZelUndoItem* item) {
    if (!item) return true;
    if (ZelILAddUndoItemToTop(list_, item) == 0) return true;
    ZelILUndoEx(image, item);
    return false;
  }
  // Reverts every change made so far.
  void revert(ZelImgHandle* image) {
    if (list_) ZelILUndoList(image, list_);
    list_ = nullptr;
  }
  ZelIdxInfo* release() { return std::exchange(list_, nullptr); }

 private:
  ZelIdxInfo* list_ = nullptr;
};

// The selected pages' list, freed with its owner.
struct SelectedPages {
  explicit SelectedPages(QWidget* thumbs) : list(thumbs ? ZelThumbCtrlGetSelectedPage(thumbs) : nullptr) {}
  ~SelectedPages() {
    if (list) ZelILDeletePageImgIdx(list);
  }
  SelectedPages(const SelectedPages&) = delete;
  SelectedPages& operator=(const SelectedPages&) = delete;
  uint32_t count() const {
    uint32_t n = 0;
    return list && ZelILGetPageImgIdxItemCount(list, &n) == 0 ? n : 0;
  }
  ZelPageImg* page(uint32_t position) const {
    ZelPageImg* p = nullptr;
    return ZelILGetPageImgFromIdx(list, int32_t(position), &p) == 0 ? p : nullptr;
  }
  ZelIdxInfo* list;
};

inline uint32_t pageNumberOf(ZelPageImg* page) {
  uint32_t n = 0;
  return page && ZelILGetPageNoFromPageImg(page, &n) == 0 ? n : 0;
}

}  // namespace zelmain
