// A stand-in for the common sub-routine library with the three entries the
// image file library binds.  It appends each call to the file named by
// SCRIBE_DOUBLE_LOG and fills each area's rectangle of the target image
// with black, so that the burn-in's scaling and placement show in pixels.
// DOUBLE_NO_INIT, DOUBLE_NO_EXIT and DOUBLE_NO_DRAW leave one entry out.
#include <plat/export.h>
#include <retouch/ic_types.h>
#include <scribe/memblk.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// Shared by the init and exit entries below. A build that leaves entries out may not refer to it,
// hence the attribute.
[[maybe_unused]] bool doubleStarted = false;

// Opens, appends and closes for each line, so a test can read or delete the log between two calls.
// Without the variable nothing is written.
void doubleLog(const std::string& line) {
  const char* path = std::getenv("SCRIBE_DOUBLE_LOG");
  if (!path) return;
  if (FILE* f = std::fopen(path, "a")) {
    std::fputs((line + "\n").c_str(), f);
    std::fclose(f);
  }
}

// Clips the rectangle to the image before writing. The sums are 64-bit, so a large offset plus
// width cannot wrap, and an area wholly outside leaves the loops empty.
[[maybe_unused]] void doubleBlacken(IC_IMAGE* image, int64_t x0, int64_t y0, int64_t w, int64_t h) {
  int64_t x1 = x0 + w, y1 = y0 + h;
  if (x0 < 0) x0 = 0;
  if (y0 < 0) y0 = 0;
  if (x1 > image->dwWidth) x1 = image->dwWidth;
  if (y1 > image->dwHeight) y1 = image->dwHeight;
  for (int64_t y = y0; y < y1; ++y) {
    // Rows of a bottom-up image are stored last first: with 32 lines, y 0 is stored row 31.
    int64_t row = image->wBottomUp ? static_cast<int64_t>(image->dwLines) - 1 - y : y;
    uint8_t* line = image->lpBits + row * image->dwBytesPerLine;
    for (int64_t x = x0; x < x1; ++x) {
      switch (image->wImgType) {
        // The leftmost pixel is the top bit: x 10 clears mask 0x20 in byte 1.
        case 0: line[x >> 3] = static_cast<uint8_t>(line[x >> 3] & ~(0x80 >> (x & 7))); break;
        case 1:
        case 3:
        // Two pixels share a byte: an even x clears the high nibble, an odd x the low one.
        case 4: line[x >> 1] = static_cast<uint8_t>(line[x >> 1] & ((x & 1) ? 0xF0 : 0x0F)); break;
        case 6: line[3 * x] = line[3 * x + 1] = line[3 * x + 2] = 0; break;
        default: line[x] = 0; break;
      }
    }
  }
}

}  // namespace

#ifndef DOUBLE_NO_INIT
NV_ENTRY int32_t CommSubRoutinesInit(const char* configPath) {
  doubleLog(std::string("Init ") + (configPath ? configPath : ""));
  // Only the call that really starts the library returns 1, so a caller can tell whether the
  // matching exit is its own to make.
  if (doubleStarted) return 0;
  doubleStarted = true;
  return 1;
}
#endif

#ifndef DOUBLE_NO_EXIT
NV_ENTRY int32_t CommSubRoutinesExit() {
  doubleLog("Exit");
  if (!doubleStarted) return 0;
  doubleStarted = false;
  return 1;
}
#endif

#ifndef DOUBLE_NO_DRAW
NV_ENTRY int32_t AnnotationDraw(uint8_t toImage, void* /*dc*/, uint32_t /*width*/, uint32_t /*height*/, IC_IMAGE* image,
                                IC_PALETTE* /*palette*/, II_ANNOINFO* annotation, uint8_t drawTags) {
  // Logged before the null check, so a call without an image still leaves a line, with size 0x0.
  doubleLog("Draw " + std::to_string(image ? image->dwWidth : 0) + "x" + std::to_string(image ? image->dwHeight : 0) +
            " image=" + std::to_string(toImage) + " tags=" + std::to_string(drawTags));
  if (!annotation || !image) return 0;
  for (uint32_t a = 0; a < annotation->dwNumAreas; ++a) {
    auto* area = static_cast<II_ANNOAREA*>(fioGetMemBlkData(&annotation->Area[a]));
    if (!area) continue;
    // For this kind lY counts up from the bottom edge: height 2200, lY 0 and lHeight 200 give top
    // 2000. The log shows the converted value.
    int64_t top = area->dwAreaKind == II_AREA_FROM_BOTTOM
                      ? static_cast<int64_t>(image->dwHeight) - area->lY - area->lHeight
                      : area->lY;
    doubleLog("Area " + std::to_string(area->dwAreaKind) + " " + std::to_string(area->lX) + " " + std::to_string(top) +
              " " + std::to_string(area->lWidth) + " " + std::to_string(area->lHeight));
    doubleBlacken(image, area->lX, top, area->lWidth, area->lHeight);
    for (uint32_t i = 0; i < area->dwNumItems; ++i) {
      auto* item = static_cast<II_ANNOITEM*>(fioGetMemBlkData(&area->Item[i]));
      if (!item) continue;
      for (uint32_t p = 0; p < item->dwNumParts; ++p) {
        auto* text = static_cast<II_ANNOTEXT*>(fioGetMemBlkData(&item->Part[p]));
        if (text && iiIsTextPart(text->dwPartKind)) doubleLog(std::string("Text ") + text->szText);
      }
    }
  }
  // Read after drawing, so a forced result of 0 reports failure although the areas are already
  // black.
  const char* result = std::getenv("SCRIBE_DOUBLE_DRAW_RESULT");
  return result ? std::atoi(result) : 1;
}
#endif
