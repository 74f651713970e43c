#pragma once
// What the page drawing, corrections and previews share: the block a
// request chooses, blocks released with their holder, and the rectangles
// of the exports as the page-block operations take them.
#include <scribe/records.h>
#include <zelcmn/document.h>
#include <zelcmn/win32.h>

#include <cstdint>

#include "document/page_store.h"
#include "document/pgmem.h"

namespace zel::pageview {

// Loads the requested image of the page (which 1 for full, 2 otherwise)
// and gives the display block of a high-resolution page when the display
// image was asked for, else the full-resolution block.
int32_t chosen(ZelPageImg* page, bool full, II_MEMBLK*& block, ZelProgressProc progress);

// Page n of the image with its chosen block loaded.
int32_t chosen(ZelImgHandle* image, int32_t pageNo, bool full, II_MEMBLK*& block, ZelProgressProc progress);

// A copy of the whole page block in square pixels at the higher of its two
// resolutions: a plain copy at equal ones, else resampled (mode as the
// correction library takes it) with the axis of the lower one stretched.
int32_t squareCopy(II_MEMBLK& full, const II_PGIMGINFO& head, int32_t mode, II_MEMBLK& out);

// A block released with the object unless handed out.
struct OwnedBlock {
  II_MEMBLK b{};
  OwnedBlock() = default;
  OwnedBlock(const OwnedBlock&) = delete;
  OwnedBlock& operator=(const OwnedBlock&) = delete;
  ~OwnedBlock() { pgmem::release(b); }
  II_MEMBLK* get() { return &b; }
  void handOut(II_MEMBLK& out) {
    out = b;
    b = II_MEMBLK{};
  }
};

// A RECT as four i32, or null.
class Rect {
 public:
  explicit Rect(const RECT* r) {
    if (r) v_[0] = r->left, v_[1] = r->top, v_[2] = r->right, v_[3] = r->bottom;
    set_ = r != nullptr;
  }
  const int32_t* get() const { return set_ ? v_ : nullptr; }

 private:
  int32_t v_[4] = {};
  bool set_ = false;
};

}  // namespace zel::pageview

struct ZelBWMethodInfo;

namespace zel::correct {

// A 256-grey block of the rectangle of any other type (16M colour by the
// colour mix).
int32_t toGrey(II_MEMBLK& block, const II_PGIMGINFO& head, II_MEMBLK& out, const int32_t* rect,
               ZelProgressProc progress);
// Black and white of a 256-grey block by the method of the record.
int32_t bwOfGrey(II_MEMBLK& grey, II_MEMBLK& out, const int32_t* rect, const ZelBWMethodInfo& m,
                 ZelProgressProc progress);
// Black and white of any block but a black-and-white one (1005): 256 greys
// directly, other types through a 256-grey block of the rectangle made
// without progress.
int32_t toBW(II_MEMBLK& block, const II_PGIMGINFO& head, II_MEMBLK& out, const int32_t* rect, const ZelBWMethodInfo& m,
             ZelProgressProc progress);

}  // namespace zel::correct
