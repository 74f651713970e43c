#pragma once
// The sections of a cover-sheet template, each drawn by its own function.
#include <plat/gfx.h>

#include "cover_render.h"
#include "psf_template.h"

namespace sheetkit {

struct CoverCanvas {
  plat::gfx::DeviceContext& dc;
  const PsfTemplate& t;
  const CoverTexts& texts;
  plat::gfx::Size page;
};

struct TextFrame {
  plat::gfx::Rect rect;
  int32_t style = 0;
  plat::gfx::Font font;
};

// A text frame of item `index` whose keys may all be missing: TOP, LEFT,
// WIDTH, HEIGHT, STYLE and the font keys.
TextFrame optionalFrame(const PsfTemplate& t, const char* section, int index);
inline TextFrame commentFrame(const PsfTemplate& t, const char* section) { return optionalFrame(t, section, 0); }

RenderResult drawImages(CoverCanvas& c);     // [IMAGE]
RenderResult drawDates(CoverCanvas& c);      // [DATESEL]
RenderResult drawFreeTexts(CoverCanvas& c);  // [FREESEL]
RenderResult drawComment(CoverCanvas& c);    // [COMMENT]
RenderResult drawSubject(CoverCanvas& c);    // [SUBJECT]
RenderResult drawRecipient(CoverCanvas& c);  // [S_SEL]
RenderResult drawSender(CoverCanvas& c);     // [H_SEL]
RenderResult drawLines(CoverCanvas& c);      // [LINE]
RenderResult drawShapes(CoverCanvas& c);     // [SHAPE]

}  // namespace sheetkit
