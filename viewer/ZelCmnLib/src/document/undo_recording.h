#pragma once
// An undo list being filled by an edit of several steps: rolled back
// (undone newest record first) unless handed on.
#include <zelcmn/document.h>

#include <cstdint>

#include "document/idx_list.h"
#include "document/undo.h"

namespace zel {

class Recording {
 public:
  // With `undone` a failure undoes what was recorded (an edit that stands
  // or falls whole); without it the records are released and the changes
  // made stay.
  explicit Recording(ZelImgHandle* image, bool undone = true) : image_(image), undone_(undone) {
    result_ = idx::create(&list_);
  }
  ~Recording() {
    if (!list_) return;
    if (undone_) ZelILUndoList(image_, list_);
    else ZelILCancelUndoList(list_);
  }
  Recording(const Recording&) = delete;
  Recording& operator=(const Recording&) = delete;
  int32_t result() const { return result_; }
  ZelIdxInfo* list() { return list_; }
  // Puts the record at the head; a record that cannot be kept is undone
  // (or released).
  int32_t atHead(ZelUndoItem* record) {
    if (!record) return 0;
    if (int32_t r = idx::addToTop(list_, record)) {
      if (undone_) undo::undo(image_, record);
      else undo::release(record);
      return r;
    }
    return 0;
  }
  // A record, or a whole list whose records move in on top in their order.
  int32_t take(void* got) {
    if (!got) return 0;
    if (ZelILIsValidUndoItem(got)) return atHead(static_cast<ZelUndoItem*>(got));
    if (int32_t r = ZelILAddUndoListToTop(list_, static_cast<ZelIdxInfo*>(got))) {
      if (undone_) ZelILUndoList(image_, static_cast<ZelIdxInfo*>(got));
      else ZelILCancelUndoList(static_cast<ZelIdxInfo*>(got));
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
  bool undone_;
  ZelIdxInfo* list_ = nullptr;
  int32_t result_ = 0;
};

// The undo list an edit puts its records into: the caller's (*slot), or
// one of its own handed back through the slot (or freed with its records,
// the edit standing, when there is no slot).  Before finish() a list of
// its own is freed with its records.
class UndoList {
 public:
  explicit UndoList(ZelIdxInfo** slot) : slot_(slot) {}
  UndoList(const UndoList&) = delete;
  UndoList& operator=(const UndoList&) = delete;
  ~UndoList() {
    if (own_ && !handed_) ZelILDeleteUndoIdx(list_);
  }
  int32_t prepare() {
    if (slot_ && *slot_) {
      list_ = *slot_;
      return 0;
    }
    own_ = true;
    return ZelILCreateUndoList(&list_);
  }
  ZelIdxInfo* list() const { return list_; }
  // Puts the record at the head; one that cannot be kept is released.
  int32_t atHead(ZelUndoItem* record) {
    if (!record) return 0;
    if (int32_t r = idx::addToTop(list_, record)) {
      undo::release(record);
      return r;
    }
    return 0;
  }
  // After success: the list goes to the caller, or is freed with its
  // records when there is nowhere to put it.
  void finish() {
    if (!slot_) return;
    *slot_ = list_;
    handed_ = true;
  }

 private:
  ZelIdxInfo** slot_;
  ZelIdxInfo* list_ = nullptr;
  bool own_ = false, handed_ = false;
};

}  // namespace zel
