#pragma once
// The exported entries of Adjunct, the common sub-routine library, as its
// callers bind them by name.  One start per process: CommSubRoutinesInit
// returns 0 while the library is started, and a caller ends the library
// with CommSubRoutinesExit only when its own start returned 1.
#include <plat/export.h>
#include <plat/rect.h>
#include <retouch/ic_types.h>
#include <scribe/records.h>

#include <cstdint>

namespace plat::gfx {
class DeviceContext;
}

// Starts the library from its configuration file: reads Adjunct.cfg, loads
// and binds the image correction and image file libraries.  1 when this
// call started the library; 0 when it was started already or a step failed.
NV_ENTRY int32_t CommSubRoutinesInit(const char* configPath);
// Ends a started library; 0 when it was not started.
NV_ENTRY int32_t CommSubRoutinesExit();

// Draws every annotation item of a page, highest layer first, into a page
// image (toImage nonzero: image and palette; width and height unused) or
// onto a drawing context of width x height pixels.  Tag items only with
// drawTags.  Returns 1.
NV_ENTRY int32_t AnnotationDraw(uint8_t toImage, plat::gfx::DeviceContext* dc, uint32_t width, uint32_t height,
                                IC_IMAGE* image, IC_PALETTE* palette, II_ANNOINFO* annotation, uint8_t drawTags);

// Draws one item placed at (x, y) of `area` in the item's own frame,
// limited to the area.  1 when drawn, 0 when a step failed or the library
// is not started.
NV_ENTRY int32_t AnnotationItemDraw(uint8_t toImage, plat::gfx::DeviceContext* dc, uint32_t width, uint32_t height,
                                    IC_IMAGE* image, IC_PALETTE* palette, const RECT* area, int32_t x, int32_t y,
                                    II_ANNOITEM* item);

// How far a drawn line reaches beyond its start and end points, as x and
// y offsets from each.  Returns 1.
NV_ENTRY int32_t AnnotationCalculateDrawSizeOfLineItem(const II_ANNOFIG* figure, int32_t startExtent[2],
                                                       int32_t endExtent[2]);
