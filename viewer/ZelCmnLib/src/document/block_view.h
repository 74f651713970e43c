#pragma once
// A page memory block mapped for the time of an operation when it has no
// view: only a file-backed block can be mapped; the view made here is
// dropped again when the object goes.
#include <scribe/records.h>
#include <zelcmn/errors.h>

#include "document/pgmem.h"

namespace zel::pgmem {

class BlockView {
 public:
  explicit BlockView(II_MEMBLK& b) : b_(b) {}
  BlockView(const BlockView&) = delete;
  BlockView& operator=(const BlockView&) = delete;
  ~BlockView() {
    if (here_) unmapView(b_);
  }
  // 0, or 1433 when the block has no view and none can be made.
  int32_t map() {
    if (b_.lpData) return 0;
    if (b_.dwKind != II_MEMBLK_FILE || reopen(b_) != 0) return ZEL_ILIB_NOT_MAPPED;
    here_ = true;
    return 0;
  }

 private:
  II_MEMBLK& b_;
  bool here_ = false;
};

}  // namespace zel::pgmem
