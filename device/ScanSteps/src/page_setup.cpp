#include "page_setup.h"

#include <plat/bytes.h>

namespace scansteps {

namespace {

uint16_t setupWord(const uint8_t* p, size_t length, size_t i) {
  return 2 * i + 1 < length ? plat::bytes::le16(p + 2 * i) : 0;
}

struct DpiPair {
  uint32_t x, y;
};
struct DpmPair {
  float x, y;
};

constexpr DpiPair kFaxDpi[4] = {{200, 100}, {200, 200}, {300, 300}, {400, 400}};
constexpr DpmPair kFaxDpm[4] = {{8.0f, 3.85f}, {8.0f, 7.7f}, {8.0f, 15.4f}, {16.0f, 15.4f}};
constexpr DpiPair kStandardDpi[14] = {{50, 50},   {60, 60},   {75, 75},   {100, 100}, {120, 120},
                                      {150, 150}, {180, 180}, {200, 400}, {240, 240}, {250, 250},
                                      {300, 100}, {300, 200}, {360, 360}, {480, 480}};
constexpr DpiPair kHighDpi[3] = {{500, 500}, {600, 600}, {720, 720}};

// Rows: paper-width bit 0, 1, 2; columns: R bits 0/1, bit 2, bit 3.
constexpr uint32_t kPaperWidths[3][3] = {{1728, 2592, 3456}, {2048, 3072, 4096}, {2432, 4096, 4864}};

}  // namespace

void DecodePageSetup(const uint8_t* params, size_t length, mfp::PageSetupInfo& page, bool& widthKnown) {
  const uint16_t R = setupWord(params, length, 0);
  const uint16_t L = setupWord(params, length, 1);
  const uint16_t W = setupWord(params, length, 2);

  widthKnown = true;
  if (W & 0x8000) {
    page.Width = W & 0x7FFF;
  } else {
    int row = -1;
    for (int b = 0; b < 3 && row < 0; ++b)
      if (W & (1u << b)) row = b;
    if (row < 0) {
      page.Width = 0;
    } else {
      int column = -1;
      if (R & 0x0003) column = 0;
      else if (R & 0x0004) column = 1;
      else if (R & 0x0008) column = 2;
      if (column < 0) widthKnown = false;
      else page.Width = kPaperWidths[row][column];
    }
  }
  page.Length = (L & 0x8000) ? (L & 0x7FFFu) : 0;

  page.Unit = 0;
  page.XDpi = page.YDpi = 0;
  page.XDpm = page.YDpm = 0.0f;
  switch (R & 0xC000) {
    case 0x0000:
    case 0x4000:
      for (int b = 0; b < 4; ++b)
        if (R & (1u << b)) {
          page.XDpi = kFaxDpi[b].x;
          page.YDpi = kFaxDpi[b].y;
          page.Unit = 0;
        }
      for (int b = 0; b < 4; ++b)
        if (R & (1u << (4 + b))) {
          page.XDpm = kFaxDpm[b].x;
          page.YDpm = kFaxDpm[b].y;
          page.Unit = 1;
        }
      break;
    case 0x8000:
      for (int b = 0; b < 14; ++b)
        if (R & (1u << b)) {
          page.XDpi = kStandardDpi[b].x;
          page.YDpi = kStandardDpi[b].y;
        }
      break;
    default:
      for (int b = 0; b < 3; ++b)
        if (R & (1u << b)) {
          page.XDpi = kHighDpi[b].x;
          page.YDpi = kHighDpi[b].y;
        }
      break;
  }

  page.Rotation = 0;
  if (length >= 16) {
    const uint8_t turn = params[14];
    const bool b0 = turn & 1, b1 = turn & 2;
    page.Rotation = b0 && b1 ? 3 : b1 ? 2 : b0 ? 1 : 0;
  }
}

}  // namespace scansteps
