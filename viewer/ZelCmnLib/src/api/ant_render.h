#pragma once
// The steps of the annotation drawing (the exports are zelcmn/cmnsub.h):
// an item's place in its area by its orientation, the clip cut to the
// area, the visibility test and the offsets inside the clip.
#include <retouch/ic_types.h>
#include <scribe/records.h>
#include <zelcmn/annotation_records.h>
#include <zelcmn/win32.h>

#include <cstdint>

namespace plat::gfx {
class DeviceContext;
}

namespace zel::antdraw {

// A drawing context (its descriptors stay zero) or an image.
struct Target {
  bool toImage = false;
  plat::gfx::DeviceContext* dc = nullptr;
  IC_IMAGE image{};
  IC_PALETTE palette{};
};

struct Placement {
  int32_t left, top, width, height;
  bool operator==(const Placement&) const = default;
};

// The item's frame (orientation 0 to 3, placement values a, b, c, d) in
// the area.
Placement place(uint32_t rotation, int32_t a, int32_t b, int32_t c, int32_t d, const RECT& area);
// The clip cut to the area; false when they do not overlap.
bool cutToArea(RECT& clip, const RECT& area);
// Whether the item touches the clip (edges count).
bool visible(const Placement& p, const RECT& clip);
// The item's offsets inside the clip, in its own frame.
void offsets(uint32_t rotation, const Placement& p, const RECT& clip, int32_t& x, int32_t& y);

// Draws the record (which it frees) into the target.
int32_t drawRecord(Target& target, II_ANNOITEM* record, const RECT* area, const RECT* surface, RECT* clip,
                   int32_t areaClip);

// Every item of the record into the whole block at scale 10000, with the
// area clipping on; the block is mapped for the call when it has no view.
int32_t drawInfoOnBlock(II_MEMBLK& block, ZelAntInfo* info, uint32_t xres, uint32_t yres, int32_t pageWidth,
                        int32_t pageHeight);

}  // namespace zel::antdraw
