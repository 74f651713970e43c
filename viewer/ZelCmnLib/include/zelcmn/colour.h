#pragma once
// The colour translation bridge: the outside colour translation library
// (hueShift) bound by name, its engine and transform, and full-colour
// bitmaps converted through it for display.  Results are 0 or a ZEL_CMM_
// code of zelcmn/errors.h.
#include <plat/export.h>
#include <zelcmn/win32.h>

#include <cstddef>
#include <cstdint>

// The viewer's colour-management settings.  Profile paths come from the
// registry and are handed to the library as they stand.
struct ZelCmmInfo {
  uint32_t transform;  // the library's transform, 0 for none
  char sourceProfile[261];
  char destinationProfile[261];
  char targetProfile[261];  // not used by the bridge
  uint32_t engine;          // its low byte is passed
  uint32_t gamut;           // its low byte is passed
  uint32_t intent;
  uint32_t enabled;  // the viewer's switch, not read here
};
static_assert(sizeof(ZelCmmInfo) == 804 && offsetof(ZelCmmInfo, destinationProfile) == 265 &&
                  offsetof(ZelCmmInfo, engine) == 788 && offsetof(ZelCmmInfo, enabled) == 800,
              "ZelCmmInfo layout");

// Lets a library loaded before go, then loads and binds the one at the path
// (2101, 2102, 2103: nothing stays loaded).
NV_ENTRY int32_t ZelCmmLibInit(const char* path);
NV_ENTRY void ZelCmmLibExit(void);
NV_ENTRY int32_t ZelCmmLibLoaded(void);
// Every operation below answers 2104 while no library is loaded.
NV_ENTRY int32_t ZelCmmLibSelectCmmEngine(const ZelCmmInfo* info);
// Replaces the info's transform with one of its profiles and intent.
NV_ENTRY int32_t ZelCmmLibCreateTranform(ZelCmmInfo* info);
// Deletes the transform in the field (when there is one) and clears it.
NV_ENTRY int32_t ZelCmmLibDeleteTranform(uint32_t* transform);
// A new header (the source's first 44 bytes) and new bits of a 24-bit
// bitmap converted through the info's transform: two zeroed global blocks
// the caller frees; the source is left as it was.
NV_ENTRY int32_t ZelCmmLibColorTransfer(const ZelCmmInfo* info, const BITMAPINFOHEADER* header,
                                        BITMAPINFOHEADER** newHeader, const void* bits, void** newBits, uint32_t flag);
