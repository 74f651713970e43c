#pragma once
// The renderers of annotation parts: each paints one part into the item's
// work image (24 bits, bottom-up, blue-green-red) and returns 1, or 0 when
// a step failed.  b is the tag frame width (nonzero for tag items only).
#include <scribe/records.h>

#include <cstdint>

#include "draw_images.h"
#include "state.h"

namespace adjunct {

// What the renderers take from the library's start: the bound image
// correction entries and the debug switch.
struct RenderContext {
  const RetouchEntries& rt;
  bool debug;
};

uint32_t AnnotationFigureFillDraw(const RenderContext& cx, uint32_t itemKind, const II_ANNOFIG* part, Image24& work,
                                  uint32_t b);
uint32_t AnnotationStampDraw(const RenderContext& cx, uint32_t itemKind, const II_ANNOSTAMP* part, Image24& work,
                             uint32_t b);
uint32_t AnnotationTextDraw(const RenderContext& cx, uint32_t itemKind, const II_ANNOTEXT* part, Image24& work,
                            uint32_t b);
uint32_t AnnotationFigureOutlineDraw(const RenderContext& cx, uint32_t itemKind, const II_ANNOFIG* part, Image24& work,
                                     uint32_t b);

// A figure without an outline: style 6 or no line width.
inline bool hasNoOutline(const II_ANNOFIG* f) { return f->lStyle == 6 || f->lLineWidth <= 0; }

}  // namespace adjunct
