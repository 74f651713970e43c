/*
 * Draws one page of a fixed letter in memory and returns it as rows of one-bit pixels.
 * samplePage() makes the surface, has drawPage() fill it and then copies the rows out, so the
 * result does not depend on the surface afterwards. A vertical position runs down through the
 * drawing, each paragraph returning where the next one starts. A bad page number or a surface that
 * cannot be made gives a page without bits, which the caller has to check for.
 */
#include "sample_pages.h"

#include <plat/gfx.h>

#include <cstring>
#include <string>

namespace {

namespace gfx = plat::gfx;

constexpr int kWidth = 1728;
// 2287 lines at 196 per inch are about 296 mm. The third page's text quotes both sizes, so they
// have to change together.
constexpr int kHeight = 2287;
// Margins of about 20 mm at 204 x 196 dpi.
constexpr int kLeft = 160;
constexpr int kRight = kWidth - 160;
constexpr int kTop = 150;

const char* const kParagraphs[kSamplePages][3] = {
    {"Thank you for choosing a multifunction office device. This document was written by the suite's "
     "own programs: the text was drawn on a fine fax page, coded by the fax codec library and stored in "
     "a TIFF file by the TIFF library, one page in each of the three fax codings.",
     "The first page is coded one-dimensionally (MH), the way every fax machine can receive it. Each line "
     "stands on its own, so a damaged line never spoils the lines below it.",
     "Please keep this sample. Open it in the viewer to check that the codecs, the TIFF file and the page "
     "display work together on this computer."},
    {"The second page is coded two-dimensionally (MR). Most lines are described by how they differ from "
     "the line above, which makes text pages much smaller than with MH.",
     "A line coded on its own follows at regular intervals, so that an error on the telephone line is "
     "limited to a few lines of the page.",
     "Fax machines agree on the coding when the call starts; the suite picks the best one both sides know."},
    {"The third page is coded with MMR, the two-dimensional coding without line ends that error correction "
     "makes possible. It gives the smallest files and the fastest transmissions.",
     "Every page of this document is 1728 pixels wide and 2287 lines long, an A4 sheet at fine resolution: "
     "204 pixels per inch across and 196 lines per inch down.",
     "End of the sample document."}};

// Draws `text` word-broken between the margins from `y`; the y below it.
int paragraph(gfx::DeviceContext& dc, const char* text, int y) {
  gfx::Rect box{kLeft, y, kRight, kHeight - kTop};
  int height = dc.drawText(text, box, gfx::text::WordBreak | gfx::text::NoPrefix);
  return y + height + 40;
}

void drawPage(gfx::DeviceContext& dc, int number) {
  const gfx::Font heading{"Arial", 72, 700};
  const gfx::Font label{"Arial", 40, 700};
  const gfx::Font body{"Times New Roman", 40};
  dc.setFont(heading);
  dc.textOut(kLeft, kTop, "Sample fax document");
  // The rule lies at 150 + 110 = 260 and the text below it starts at 300, or at 300 + 4 * 60 + 60
  // = 600 on the first page, after the address lines.
  int y = kTop + 110;
  dc.setPen(gfx::Pen{gfx::PenStyle::Solid, 4, gfx::kBlack});
  dc.moveTo(kLeft, y);
  dc.lineTo(kRight, y);
  y += 40;
  if (number == 1) {
    const char* const fields[][2] = {{"To:", "New device owner"},
                                     {"From:", "The fax tools of the office suite"},
                                     {"Subject:", "Your first fax document"},
                                     {"Pages:", "3, this one included"}};
    for (const auto& f : fields) {
      dc.setFont(label);
      dc.textOut(kLeft, y, f[0]);
      dc.setFont(body);
      dc.textOut(kLeft + 260, y, f[1]);
      y += 60;
    }
    y += 60;
  }
  // Needed on the pages without address lines, where the heading font is still selected.
  dc.setFont(body);
  for (const char* text : kParagraphs[number - 1]) y = paragraph(dc, text, y);
  dc.setFont(label);
  const std::string footer = "Page " + std::to_string(number) + " of " + std::to_string(kSamplePages);
  // The footer takes the last 50 lines above the bottom margin, 2087 to 2137.
  gfx::Rect foot{kLeft, kHeight - kTop - 50, kRight, kHeight - kTop};
  dc.drawText(footer, foot, gfx::text::Right | gfx::text::SingleLine | gfx::text::NoPrefix);
}

}  // namespace

FaxPage samplePage(int number) {
  FaxPage page;
  // drawPage() uses number - 1 as an index without a check of its own, so the range is kept here.
  if (number < 1 || number > kSamplePages) return page;
  gfx::Surface surface = gfx::Surface::create(kWidth, kHeight, gfx::PixelFormat::Mono1, gfx::RowOrder::TopDown, 1);
  if (!surface) return page;
  {
    // The block ends the device context before the surface's rows are read.
    gfx::DeviceContext dc(surface);
    drawPage(dc, number);
  }
  page.width = kWidth;
  page.height = kHeight;
  // The surface's own row length is kept; 1728 pixels need at least 216 bytes. The coder derives
  // its pitch from it, so padding at the end of a row does no harm.
  page.stride = surface.stride();
  page.bits.resize(page.stride * size_t(kHeight));
  for (int y = 0; y < kHeight; ++y)
    std::memcpy(page.bits.data() + size_t(y) * page.stride, surface.row(y), page.stride);
  return page;
}
