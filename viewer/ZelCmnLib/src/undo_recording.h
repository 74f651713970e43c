#pragma once
// An undo list being filled by an edit of several steps: rolled back
// (undone newest record first) unless handed on.
#include <zelcmn/document.h>

#include <cstdint>

#include "idx_list.h"
#include "undo.h"

namespace zel {

class Recording {
 public:
  Recording(ZelImgHandle* image) : image_(image) { result_ = idx::create(&list_); }
  ~Recording() {
    if (list_) ZelILUndoList(image_, list_);
  }
  int32_t result() const { return result_; }
  ZelIdxInfo* list() { return list_; }
  // Puts the record at the head; a record that cannot be kept is undone.
  int32_t atHead(ZelUndoItem* record) {
    if (!record) return 0;
    if (int32_t r = idx::addToTop(list_, record)) {
      undo::undo(image_, record);
      return r;
    }
    return 0;
  }
  // Hands the list to the caller, or releases it without undoing.
  int32_t finish(ZelIdxInfo** out) {
    if (out) *out = list_;
    else ZelILCancelUndoList(list_);
    list_ = nullptr;
    return 0;
  }

 private:
  ZelImgHandle* image_;
  ZelIdxInfo* list_ = nullptr;
  int32_t result_ = 0;
};

}  // namespace zel
