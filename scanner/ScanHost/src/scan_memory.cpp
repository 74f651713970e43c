/*
 * Maps device statuses to the panel's error boxes, blanks image memory and stretches narrow
 * samples to full bytes. Image types 0 to 22 index the name and top-value tables directly, so the
 * range tests on the type are what keep those lookups inside the arrays. The error path runs from
 * the status through its kind to the panel's box, with a trace line on either side. Nothing is
 * kept between calls: the library entries and the buffers come from the caller.
 */
#include "scan_memory.h"

#include "trace.h"

#include <scanner/operface.h>

#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>

namespace scanhost {

namespace {

using scanner::MMER_BUSY;
using scanner::MMER_CONNECT;
using scanner::MMER_DEVICECANCEL;
using scanner::MMER_DEVICEERROR;
using scanner::MMER_DOOROPEN;
using scanner::MMER_JAM;
using scanner::MMER_NODEVICE;
using scanner::MMER_NONPAPER;
using scanner::MMER_OTHER;
using scanner::MMER_PORTDENIED;
using scanner::MMER_PORTINUSE;
using scanner::MMER_STACKDOWN;

constexpr const char* kTypeNames[23] = {
    "DCIT_BW",           "DCIT_4GRAY",       "DCIT_8GRAY",          "DCIT_16GRAY",         "DCIT_32GRAY",
    "DCIT_64GRAY",       "DCIT_128GRAY",     "DCIT_256GRAY",        "DCIT_8RGBCOLOR",      "DCIT_16RGBCOLOR",
    "DCIT_64RGBCOLOR",   "DCIT_256RGBCOLOR", "DCIT_256RGBCOLOR",    "DCIT_256RGBCOLOR",    "DCIT_512RGBCOLOR",
    "DCIT_4TRGBCOLOR",   "DCIT_32TRGBCOLOR", "DCIT_65TRGB655COLOR", "DCIT_65TRGB565COLOR", "DCIT_65TRGB556COLOR",
    "DCIT_262TRGBCOLOR", "DCIT_2MRGBCOLOR",  "DCIT_16MRGBCOLOR"};

// The byte of the type's top value (types 0 to 16 and 20 to 22).
constexpr uint8_t kTopValue[23] = {0xFF, 0xFF, 0x77, 0xFF, 0x1F, 0x3F, 0x7F, 0xFF, 0x77, 0xFF, 0x3F, 0xFF,
                                   0xFF, 0xFF, 0x07, 0x0F, 0x1F, 0x00, 0x00, 0x00, 0x3F, 0x7F, 0xFF};
// Types 17 to 19: the three bytes of their top value.
constexpr uint8_t kTopTriple[3][3] = {{0x3F, 0x1F, 0x1F}, {0x1F, 0x3F, 0x1F}, {0x1F, 0x1F, 0x3F}};

// The traced name of a kind; MMER_OTHER for any kind without one of its own.
const char* kindName(int32_t kind) {
  // The index is the numeric value of the kind, so the order must follow the MMER_ constants.
  // Moving an entry would make the trace name a different box from the one shown.
  static const char* const names[] = {"MMER_NONPAPER",   "MMER_JAM",         "MMER_CANCEL",    "MMER_DOOROPEN",
                                      "MMER_BUSY",       "MMER_NOTCONECT",   "MMER_LOWMEMORY", "MMER_INITIAL",
                                      "MMER_NONSUPPORT", "MMER_OTHER",       "MMER_OTHER",     "MMER_STACKDOWN",
                                      "MMER_NODEVICE",   "MMER_DEVICEERROR", "MMER_PORTINUSE", "MMER_PORTDENIED"};
  return kind >= 0 && kind < int32_t(std::size(names)) ? names[kind] : names[MMER_OTHER];
}

}  // namespace

const char* ImageTypeName(uint8_t type) { return type <= 22 ? kTypeNames[type] : ""; }

int32_t ErrorKindOfStatus(int32_t status, int32_t other) {
  switch (status) {
    case -1: return MMER_NONPAPER;
    case -2: return MMER_JAM;
    case -3: return MMER_DEVICECANCEL;
    case -4: return MMER_DOOROPEN;
    case -5: return MMER_BUSY;
    case -6: return MMER_CONNECT;
    case kPtlStatusStackDown: return MMER_STACKDOWN;
    case kPtlStatusNoDevice: return MMER_NODEVICE;
    case kPtlStatusDeviceError: return MMER_DEVICEERROR;
    case kPtlStatusPortInUse: return MMER_PORTINUSE;
    case kPtlStatusPortDenied: return MMER_PORTDENIED;
    default: return other;
  }
}

void DevIfErrorMsg(const PartLibraries& libs) {
  // Both library entries are optional. Without GetDevStatus the status is taken as -7, and without
  // ErrorMsg the two trace lines are still written.
  const int32_t status = libs.protocol.GetDevStatus ? libs.protocol.GetDevStatus() : -7;
  const int32_t kind = ErrorKindOfStatus(status, MMER_OTHER);
  const std::string call = std::string("\t\t\t[Device I/F] OperfaceErrorMsg(") + kindName(kind) + ") function ";
  Trace(call + "start");
  if (libs.panel.ErrorMsg) libs.panel.ErrorMsg(kind);
  Trace(call + "end");
}

void DevIfMemWhClr(const ConversionEntries& conversion, uint8_t type, uint8_t black, uint8_t* data,
                   uint32_t bytesPerLine, uint32_t lines) {
  if (type > 22) return;
  char text[160];
  if (type == 0)
    std::snprintf(text, sizeof text, "\t\t[Device I/F] DevIfMemWhClr(DCIT_BW,0x%llx,%ubytes,%ulines);",
                  static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(data)), bytesPerLine, lines);
  else
    std::snprintf(text, sizeof text, "\t\t[Device I/F] DevIfMemWhClr(%s,%u,%u);", kTypeNames[type], bytesPerLine,
                  lines);
  Trace(text);
  // Types above 13 keep this pair. Up to type 13 the first palette entry decides: for type 7, red
  // 0 in that entry leaves blank 0xFF and dark 0, and red 255 swaps them. Without GetPalette the
  // zeroed palette leaves them unswapped as well.
  uint8_t blank = kTopValue[type], dark = 0;
  if (type <= 13) {
    ImgCvPalette palette{};
    if (conversion.GetPalette) conversion.GetPalette(type, &palette);
    if (palette.entries[0].red != 0) {  // the palette starts with white
      blank = 0;
      dark = kTopValue[type];
    }
  }
  if (data != nullptr) {
    if (type >= 17 && type <= 19) {
      const uint8_t* triple = kTopTriple[type - 17];
      const uint8_t value[3] = {black ? uint8_t(0) : triple[0], black ? uint8_t(0) : triple[1],
                                black ? uint8_t(0) : triple[2]};
      // x counts bytes: with 10 bytes per line the pixels start at 0, 3 and 6, and byte 9 is left
      // alone.
      for (uint32_t y = 0; y < lines; ++y) {
        uint8_t* line = data + size_t(y) * bytesPerLine;
        for (uint32_t x = 0; x + 3 <= bytesPerLine; x += 3) std::memcpy(line + x, value, 3);
      }
    } else {
      // One value serves the whole block here, so padding at the line ends is filled too.
      std::memset(data, black ? dark : blank, size_t(bytesPerLine) * lines);
    }
  }
  Trace("\t\t[Device I/F] DevIfMemWhClr() return");
}

void DevIfExpandSamples(uint8_t type, uint8_t* data, uint32_t bytesPerLine, uint32_t lines) {
  if (type < 14 || type > 21 || data == nullptr) return;
  const auto widen = [](uint8_t& s, unsigned bits, unsigned factor) {
    // The top value is a case of its own because a factor can stop short of 255: 7 * 36 is 252 and
    // 31 * 8 is 248. Other values just scale, a 5-bit 16 becoming 128. Run this once per buffer: a
    // second pass would take that 128 to 1024 and keep its low byte, 0.
    const unsigned top = (1u << bits) - 1;
    s = s == top ? 255 : static_cast<uint8_t>(s * factor);
  };
  // Bits and factor of the three samples of a pixel, by type 14 to 21.
  struct Sample {
    unsigned bits, factor;
  };
  static constexpr Sample kSamples[8][3] = {
      {{3, 36}, {3, 36}, {3, 36}}, {{4, 17}, {4, 17}, {4, 17}}, {{5, 8}, {5, 8}, {5, 8}}, {{6, 4}, {5, 8}, {5, 8}},
      {{5, 8}, {6, 4}, {5, 8}},    {{5, 8}, {5, 8}, {6, 4}},    {{6, 4}, {6, 4}, {6, 4}}, {{7, 2}, {7, 2}, {7, 2}}};
  const Sample* samples = kSamples[type - 14];
  const bool wholePixels = type >= 17 && type <= 19;
  for (uint32_t y = 0; y < lines; ++y) {
    uint8_t* line = data + size_t(y) * bytesPerLine;
    if (wholePixels) {
      for (uint32_t x = 0; x + 3 <= bytesPerLine; x += 3)
        for (int c = 0; c < 3; ++c) widen(line[x + c], samples[c].bits, samples[c].factor);
    } else {
      // The types that come here have the same width in their three samples, so the first entry
      // fits each byte and pixel borders need no tracking.
      for (uint32_t x = 0; x < bytesPerLine; ++x) widen(line[x], samples[0].bits, samples[0].factor);
    }
  }
}

}  // namespace scanhost
