#pragma once
// The image correction functions of Retouch: gamma and colour correction,
// type conversions with threshold, dither and error diffusion, masking,
// sharpening, median filtering, skew detection, rotations, composition and
// thumbnails.  Every function returns 0 when done and 255 (IC_REFUSED) when
// it refuses its arguments, in which case it has written nothing.
#include <retouch/ic_types.h>

#include <cstdint>

// An ordered-dither matrix of ranks; only the first wColumns entries of the
// first wRows rows are read (row j, column k is awMatrix[16 * j + k]).
struct IC_DITHER {
  uint16_t wColumns;  // 1 to 16
  uint16_t wRows;     // 1 to 16
  uint16_t awMatrix[16 * 16];
};

// One error-diffusion weight set: the shares of a pixel's error given to the
// next pixel and to the three neighbours on the next line.
struct IC_EDWEIGHT {
  double dRight;
  double dBelowLeft;
  double dBelow;
  double dBelowRight;
};

// Sharpening filter: wFilter 1 is the cross-and-diagonal filter, any other
// value the axis filter.  Axis filter: gains for a positive horizontal, a
// positive vertical, a negative horizontal and a negative vertical
// difference.  Cross-and-diagonal filter: gain of the cross term, gains for
// a positive and a negative diagonal difference.
struct IC_MTFPARAM {
  int16_t wFilter;
  double dCoef1;
  double dCoef2;
  double dCoef3;
  double dCoef4;
};

// Gamma correction.
NV_ENTRY uint8_t icCreateGammaCorrectionTable(const IC_FRACTION* brightness, const IC_FRACTION* contrast,
                                              const IC_FRACTION* gamma, const IC_FRACTION* highlight,
                                              const IC_FRACTION* shadow, const int32_t* invert, uint8_t* table);
NV_ENTRY uint8_t icGammaCorrection(const uint8_t* table, IC_MEMINFO* area, IcProgressProc progress);

// Colour-correction matrix (nine doubles, row by row).
NV_ENTRY uint8_t icCreateColorCorrectionMatrix(const IC_FRACTION* hue, const IC_FRACTION* chroma,
                                               const IC_FRACTION* brightness, double* matrix);
NV_ENTRY uint8_t icColorCorrection(const double* matrix, IC_MEMINFO* area, IcProgressProc progress);

// Thumbnails: the sizing call fills the destination's type and line sizes and
// the two work areas, and tells which work areas need memory (bit 0, bit 1).
NV_ENTRY uint8_t icCalculateThumbnailMemorySize(const IC_MEMINFO* source, IC_MEMINFO* destination, IC_MEMINFO* work1,
                                                IC_MEMINFO* work2);
NV_ENTRY uint8_t icCreateThubmnailImage(const IC_MEMINFO* source, IC_MEMINFO* destination, IC_MEMINFO* work1,
                                        IC_MEMINFO* work2, IcProgressProc progress);

// Grey and palette conversions.
NV_ENTRY uint8_t icImageTypeConvertTo16Gray(const IC_MEMINFO* source, IC_MEMINFO* destination, IcProgressProc progress);
NV_ENTRY uint8_t icImageTypeConvertTo256Gray(uint32_t mode, const IC_MEMINFO* source, IC_MEMINFO* destination,
                                             IcProgressProc progress);
NV_ENTRY uint8_t icImageTypeConvertTo16RGB(const IC_MEMINFO* source, IC_MEMINFO* destination, IcProgressProc progress);
NV_ENTRY uint8_t icImageTypeConvertTo256RGB(const IC_MEMINFO* source, IC_MEMINFO* destination, IcProgressProc progress);
NV_ENTRY uint8_t icImageTypeConvertToGrayscaleFromBW(uint32_t window, const IC_MEMINFO* source, IC_MEMINFO* destination,
                                                     IcProgressProc progress);
NV_ENTRY uint8_t icImageTypeConvertTo16MRGBFrom8RGB(uint32_t window, const IC_MEMINFO* source, IC_MEMINFO* destination,
                                                    IcProgressProc progress);

// Any type to 256 grey levels and to full colour, through the source's palette.
NV_ENTRY uint8_t icImageTypeConvertToGrayscale(const IC_PALINFO* palette, const IC_MEMINFO* source,
                                               IC_MEMINFO* destination, IcProgressProc progress);
NV_ENTRY uint8_t icImageTypeConvertTo16MRGB(const IC_PALINFO* palette, const IC_MEMINFO* source,
                                            IC_MEMINFO* destination, IcProgressProc progress);

// Black and white from 256 grey levels (threshold, ordered dither, error
// diffusion) and from any type by lightness.
NV_ENTRY uint8_t icImageTypeConvertToBWNonHalftone(const IC_FRACTION* threshold, const IC_MEMINFO* source,
                                                   IC_MEMINFO* destination, IcProgressProc progress);
NV_ENTRY uint8_t icImageTypeConvertToBWDitherHalftone(int16_t* columnPhase, int16_t* rowPhase, const IC_DITHER* matrix,
                                                      const IC_MEMINFO* source, IC_MEMINFO* destination,
                                                      IcProgressProc progress);
NV_ENTRY uint8_t icImageTypeConvertToBWEDHalftone(uint32_t random, uint32_t count, const IC_EDWEIGHT* weights,
                                                  IC_ERRBUF* buffer, const IC_MEMINFO* source, IC_MEMINFO* destination,
                                                  IcProgressProc progress);
NV_ENTRY uint8_t icImageTypeConvertToBW(const IC_PALINFO* palette, const IC_MEMINFO* source, IC_MEMINFO* destination,
                                        IcProgressProc progress);

// Eight colours from full colour.
NV_ENTRY uint8_t icImageTypeConvertTo8RGBNonHalftone(const IC_FRACTION* threshold, const IC_MEMINFO* source,
                                                     IC_MEMINFO* destination, IcProgressProc progress);
NV_ENTRY uint8_t icImageTypeConvertTo8RGBDitherHalftone(int16_t* columnPhase, int16_t* rowPhase,
                                                        const IC_DITHER* matrix, const IC_MEMINFO* source,
                                                        IC_MEMINFO* destination, IcProgressProc progress);
NV_ENTRY uint8_t icImageTypeConvertTo8RGBEDHalftone(uint32_t random, uint32_t count, const IC_EDWEIGHT* weights,
                                                    IC_ERRBUF* buffer, const IC_MEMINFO* source,
                                                    IC_MEMINFO* destination, IcProgressProc progress);

// Painting an area with a colour (red, green, blue), opaquely (flag 0) or as a marker.
NV_ENTRY uint8_t icMaskingBySpecificationColor(int16_t marker, const uint8_t* colour, IC_MEMINFO* area,
                                               IcProgressProc progress);

// Filters from a source area into a destination area of the same type.
NV_ENTRY uint8_t icMTFCorrection(const IC_MTFPARAM* parameters, const IC_MEMINFO* source, IC_MEMINFO* destination,
                                 IcProgressProc progress);
NV_ENTRY uint8_t icMedianFiltering(uint32_t interval, const IC_MEMINFO* source, IC_MEMINFO* destination,
                                   IcProgressProc progress);

// Skew detection: the sizing call fills the three work areas and returns a
// code naming those that need memory; the angle is in degrees, positive when
// the page must be turned clockwise.
NV_ENTRY uint8_t icCalculateMemorySizeForDetectionSlantAngle(const IC_MEMINFO* page, IC_MEMINFO* first,
                                                             IC_MEMINFO* second, IC_MEMINFO* third);
NV_ENTRY uint8_t icDetectionSlantAngle(double* angle, const IC_MEMINFO* page, const IC_PALINFO* palette,
                                       IC_MEMINFO* first, IC_MEMINFO* second, IC_MEMINFO* third,
                                       IcProgressProc progress);

// Rotations: by quarter turns (kind 1 clockwise, 2 half turn, 3
// counter-clockwise) and by any angle in degrees (positive clockwise).
NV_ENTRY uint8_t icRotationBySimpleAngle(uint32_t kind, const IC_MEMINFO* source, IC_MEMINFO* destination,
                                         IcProgressProc progress);
NV_ENTRY uint8_t icRotationBySpecificationAngle(double angle, const IC_MEMINFO* source, IC_MEMINFO* destination,
                                                IcProgressProc progress);

// Lays the source onto the destination, converting each pixel to the
// destination's type; mode other than 0 leaves key-coloured pixels out.
NV_ENTRY uint8_t icSynthesizeToSpecificationArea(uint32_t mode, const IC_MEMINFO* source, const IC_PALINFO* palette,
                                                 const uint8_t* keyColour, uint32_t tolerance, IC_MEMINFO* destination,
                                                 IcProgressProc progress);
