// Stand-in for the outside colour libraries of the older-system driver
// half, over Retouch: ordered dither (ordinal 3), gamma correction (9) and
// gamma tables made from one brightness (21), contrast (22) or gamma (23)
// value, each an IC_FRACTION.  Results are Retouch's (0 done).
#include <plat/export.h>
#include <retouch/ic_functions.h>

namespace {

const IC_FRACTION kPxcmNeutral{0, 1};

uint8_t pxcmTable(const IC_FRACTION* b, const IC_FRACTION* c, const IC_FRACTION* g, uint8_t* table) {
  if (table == nullptr || b == nullptr || c == nullptr || g == nullptr) return IC_REFUSED;
  if (b->lDenominator == 0 || c->lDenominator == 0 || g->lDenominator == 0) return IC_REFUSED;
  const int32_t noInvert = 0;
  return icCreateGammaCorrectionTable(b, c, g, &kPxcmNeutral, &kPxcmNeutral, &noInvert, table);
}

}  // namespace

NV_ENTRY uint8_t pxcmDitherHalftone(int16_t* columnPhase, int16_t* rowPhase, const IC_DITHER* matrix,
                                    const IC_MEMINFO* source, IC_MEMINFO* destination) {
  return icImageTypeConvertToBWDitherHalftone(columnPhase, rowPhase, matrix, source, destination, nullptr);
}

NV_ENTRY uint8_t pxcmGammaCorrection(const uint8_t* table, IC_MEMINFO* area) {
  return icGammaCorrection(table, area, nullptr);
}

NV_ENTRY uint8_t pxcmBrightnessTable(const IC_FRACTION* value, uint8_t* table) {
  return pxcmTable(value, &kPxcmNeutral, &kPxcmNeutral, table);
}
NV_ENTRY uint8_t pxcmContrastTable(const IC_FRACTION* value, uint8_t* table) {
  return pxcmTable(&kPxcmNeutral, value, &kPxcmNeutral, table);
}
NV_ENTRY uint8_t pxcmGammaTable(const IC_FRACTION* value, uint8_t* table) {
  return pxcmTable(&kPxcmNeutral, &kPxcmNeutral, value, table);
}
