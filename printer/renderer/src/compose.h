#pragma once
// Page composition: pages reduced two or four on a sheet, duplex sides
// paired (and turned back side first when the printer asks), blank sides
// where a job or a section of it ends on a front side.
#include <cstddef>
#include <cstdint>

#include "device.h"

namespace renderer {

// The settings a composition runs under; taken at the first page and again
// after each change (the duplex pair only at the first page).
struct ComposeSettings {
  int16_t orientation = 1;
  int16_t paperSize = 0;
  int32_t paperWidth = 0, paperHeight = 0;  // the paper as settled, renderer units
  uint32_t resolution = 0;
  bool nupFlag = false;
  uint16_t nupValue = 0;  // 0 none, 1 two on one, 2 four on one
  bool duplexRequested = false;
  int16_t duplexMode = 1;  // 2 long edge, 3 short edge, else simplex

  bool nup() const { return nupFlag && nupValue != 0; }
  bool duplex() const { return duplexRequested && (duplexMode == 2 || duplexMode == 3); }
  // Only the settings whose change ends a sheet or a side.  The colour
  // build keeps no N-up, resolution or duplex of its own (it takes them from
  // each page's DEVMODE), so only the orientation and paper count there;
  // as it also takes paper by size, a paper of another size counts too.
  bool sameLayout(const ComposeSettings& o) const {
    if (kColourBuild)
      return orientation == o.orientation && paperSize == o.paperSize && paperWidth == o.paperWidth &&
             paperHeight == o.paperHeight;
    return orientation == o.orientation && paperSize == o.paperSize && resolution == o.resolution &&
           nupFlag == o.nupFlag && nupValue == o.nupValue;
  }
};

inline constexpr uint16_t kKeepSideOrder = 0x8000;

// 1 front complete, 2 back complete, 3 front sheet being filled, 4 back
// sheet being filled, 0 nothing to pair; kKeepSideOrder added when the
// printer takes the sides in order (no DuplexTurn).
uint16_t positionCode(const ComposeSettings& s, uint16_t counter, bool duplexTurn);
// A shared sheet still has room after the page with this counter.
bool sheetIncomplete(const ComposeSettings& s, uint16_t counter);
uint16_t closeRule(const ComposeSettings& s, uint16_t counter);
uint16_t nextSheetRule(const ComposeSettings& s, uint16_t counter);
uint16_t startRule(const ComposeSettings& s, uint16_t counter);

// Bytes of a reduced row (a multiple of 16 pixels) and reduced rows (a
// multiple of 8) of a w x h surface drawn at `percent`.
inline uint32_t reducedRowBytes(uint32_t percent, uint32_t w) { return 2 * (percent * (w + 15) / 1600); }
inline uint32_t reducedRows(uint32_t percent, uint32_t h) { return (percent * h / 100 + 7) / 8 * 8; }

// A page image held by the composition (the engine's pool memory).
struct HeldImage {
  uint8_t* bits = nullptr;
  uint32_t width = 0, height = 0, stride = 0;
};

struct Composition {
  ComposeSettings inForce;
  bool duplexTurn = false;
  uint16_t counter = 0;
  bool started = false;
  bool reallocate = true;
  // Slot buffers A to D, each rows x rowBytes, and the page each was filled from.
  uint8_t* slot[4] = {};
  uint32_t rows = 0, rowBytes = 0;
  HeldImage slotPage[4];
  int lastFilled = -1;
  // The N-up value and resolution the slots were filled under.
  uint16_t slotNup = 0;
  uint32_t slotResolution = 0;
  uint32_t savedPercent = 100;
  PaperRecord savedPaper{};  // the area in force when the slots were filled
  HeldImage stored;
  PaperRecord storedPaper{};  // the area in force when the page was stored

  Composition();
  ~Composition();
  Composition(const Composition&) = delete;
  Composition& operator=(const Composition&) = delete;
  void freeSlots();
  void clearSlots();
  void freeStored();
};

}  // namespace renderer
