#pragma once
// What the drawing and the recorded edits take of the annotation API.
#include <zelcmn/annotation_records.h>
#include <zelcmn/win32.h>

#include <cstdint>

namespace zel::antapi {

// The record's area on the page rectangle in view pixels (a null page is
// the empty one): the page itself for a page record, the band of a header
// or footer.
int32_t areaRect(ZelAntInfo* info, const RECT* page, RECT& out, uint32_t xres, uint32_t yres, uint32_t zoom);

}  // namespace zel::antapi
