/*
 * Turns the entries of a bound library table into calls that return 0 or an operation's own code.
 * The conversion and filter makers only capture their arguments; the library is first called when
 * the returned step runs with a table, source, destination, palette and progress callback. The
 * tone and colour builders call the library at once and hand back a closure that owns the finished
 * table or matrix. The skew and thumbnail functions run to the end in one call: they ask for work
 * sizes, allocate just the areas named, then do the work. Their pixel and work memory goes through
 * one allocator that reports failure as a return value.
 */
#include "corrections/ic_ops.h"

#include <zelcmn/correction.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <new>

namespace zel::ic {
namespace {

// No work area of a page comes near this; a size beyond it is a damaged
// descriptor, refused as memory that cannot be had.
constexpr uint64_t kMostWorkBytes = uint64_t(1) << 31;

// The two error-diffusion kernels, used in turn or at random.
constexpr IC_EDWEIGHT kKernels[2] = {{0.25, 0.5, 0.125, 0.125}, {0.25, 0.125, 0.5, 0.125}};

// The matrix is fetched as one type and needed as the other, so its bytes are copied across with
// memcpy, which avoids reading an object through a pointer to an unrelated type. The assert
// compares sizes only: a change of field order in either struct would still build.
IC_DITHER ditherOf(int32_t kind) {
  static_assert(sizeof(IC_DITHER) == sizeof(ZelDitherMatrix), "dither matrix layout");
  ZelDitherMatrix m;
  ZelILibGetDitherMtrix(kind, &m);
  IC_DITHER d;
  std::memcpy(&d, &m, sizeof d);
  return d;
}

using EdEntry = uint8_t (*)(uint32_t, uint32_t, const IC_EDWEIGHT*, IC_ERRBUF*, const IC_MEMINFO*, IC_MEMINFO*,
                            IcProgressProc);

// Error diffusion: a cleared buffer of the size the library names for the
// destination, freed after the call whatever its result.
int32_t diffuse(const ZelRetouchProcs& p, EdEntry entry, int16_t random, const IC_MEMINFO& s, IC_MEMINFO& d,
                IcProgressProc progress, int32_t code) {
  // The size follows from the destination's type and width, so both must be set in the descriptor
  // before a diffusion step runs. A size of 0 is taken as a refusal and ends the call before
  // anything is allocated.
  uint32_t size = p.icCalculateErrorBufferSize(d.wImgType, d.dwWidth);
  if (size == 0) return ZEL_ILIB_NO_ERROR_BUFFER;
  std::vector<uint8_t> buffer;
  if (!workBlock(buffer, size)) return ZEL_ILIB_NO_MEMORY;
  // This descriptor only points into the vector, which therefore has to stay alive and unresized
  // until the entry has returned.
  IC_ERRBUF errors{buffer.data(), size};
  p.icClearErrorBuffer(&errors);
  // The detour through int32_t keeps the sign: a random of -1 arrives as 4294967295, not 65535.
  // The 2 is the length of kKernels and has to change with it.
  return result(entry(uint32_t(int32_t(random)), 2, kKernels, &errors, &s, &d, progress), code);
}

}  // namespace

// An inversion is the tone table of five zero levels with the invert flag.
constexpr IC_FRACTION kZeroOfTen{0, 10};
// Every slot may share one fraction because the table builder takes its levels as pointers to
// const. The header's extern declaration gives this const array external linkage, so it can be
// used from other sources.
const IC_FRACTION* const kInvertLevels[5] = {&kZeroOfTen, &kZeroOfTen, &kZeroOfTen, &kZeroOfTen, &kZeroOfTen};

// The code is written on both paths, 0 when a table is there, so a caller can return it directly
// once the pointer turns out null.
const ZelRetouchProcs* bound(int32_t& code) {
  const ZelRetouchProcs* p = retouch::procs();
  code = p ? 0 : ZEL_ILIB_NOT_LOADED;
  return p;
}

bool workBlock(std::vector<uint8_t>& block, uint64_t bytes) {
  // Compared in 64 bits before the cast to size_t, so that a huge product of line length and line
  // count cannot wrap to a small allocation where size_t has 32 bits.
  if (bytes > kMostWorkBytes) return false;
  try {
    // Whatever the block held is replaced, not appended to. A request for 0 bytes succeeds and
    // leaves the block empty.
    block.assign(size_t(bytes), 0);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

// Edges are pulled in first and compared afterwards. On a width of 10, left -5 and right 20 become
// 0 and 10, while left 12 and right 20 become 12 and 10 and are refused. The comparison must come
// before the subtraction, which would otherwise go negative and turn into a huge unsigned width.
// On false the output area is untouched.
bool clip(int64_t left, int64_t top, int64_t right, int64_t bottom, uint32_t width, uint32_t height, Area& out) {
  left = std::max<int64_t>(left, 0);
  top = std::max<int64_t>(top, 0);
  right = std::min<int64_t>(right, width);
  bottom = std::min<int64_t>(bottom, height);
  if (right <= left || bottom <= top) return false;
  out = {uint32_t(left), uint32_t(top), uint32_t(right - left), uint32_t(bottom - top)};
  return true;
}

// A null rectangle means the whole image; an image with no width or height is refused even then.
bool clip(const int32_t* rect, uint32_t width, uint32_t height, Area& out) {
  if (!rect) return clip(0, 0, width, height, width, height, out);
  return clip(rect[0], rect[1], rect[2], rect[3], width, height, out);
}

// Captures are by value because the returned step outlives the maker's parameters. The bodies rely
// on the parameter names p, s, d, pal and progress given here.
#define ZEL_STEP [=](const ZelRetouchProcs& p, const IC_MEMINFO& s, IC_MEMINFO& d, const IC_PALINFO& pal, \
                     IcProgressProc progress) -> int32_t

namespace {

using ThresholdEntry = decltype(ZelRetouchProcs::icImageTypeConvertToBWNonHalftone);
using DitherEntry = decltype(ZelRetouchProcs::icImageTypeConvertToBWDitherHalftone);

// A conversion to `target` by one threshold, level/scale, through the
// table's `entry` (read from the table bound when the step runs).
Conversion thresholdConversion(int32_t target, ThresholdEntry ZelRetouchProcs::*entry, int32_t level, int32_t scale,
                               int32_t code) {
  return {target, ZEL_STEP {
            (void)pal;
            IC_FRACTION threshold{level, scale};
            return result((p.*entry)(&threshold, &s, &d, progress), code);
          }};
}

// A conversion to `target` by the dither matrix of `matrixKind`, its
// phase starting at the top left.
Conversion ditherConversion(int32_t target, DitherEntry ZelRetouchProcs::*entry, int32_t matrixKind, int32_t code) {
  // The phase is passed by address, and x and y are new locals on each run, so a step run twice
  // starts from 0 both times.
  return {target, ZEL_STEP {
            (void)pal;
            IC_DITHER matrix = ditherOf(matrixKind);
            int16_t x = 0, y = 0;
            return result((p.*entry)(&x, &y, &matrix, &s, &d, progress), code);
          }};
}

}  // namespace

// The pair goes on as one fraction: level 50 with scale 100 is a threshold of 50/100.
Conversion toBW(int32_t level, int32_t scale) {
  return thresholdConversion(IC_BW, &ZelRetouchProcs::icImageTypeConvertToBWNonHalftone, level, scale,
                             ZEL_ILIB_TO_BW);
}

Conversion toBWDither(int32_t matrixKind) {
  return ditherConversion(IC_BW, &ZelRetouchProcs::icImageTypeConvertToBWDitherHalftone, matrixKind,
                          ZEL_ILIB_TO_BW_DITHER);
}

Conversion toBWDiffusion(int16_t random) {
  return {IC_BW, ZEL_STEP {
            (void)pal;
            return diffuse(p, p.icImageTypeConvertToBWEDHalftone, random, s, d, progress, ZEL_ILIB_TO_BW_DIFFUSION);
          }};
}

Conversion to16Gray() {
  return {IC_GRAY16, ZEL_STEP {
            (void)pal;
            return result(p.icImageTypeConvertTo16Gray(&s, &d, progress), ZEL_ILIB_TO_GRAY16);
          }};
}

Conversion to256Gray(uint32_t channel) {
  return {IC_GRAY256, ZEL_STEP {
            (void)pal;
            return result(p.icImageTypeConvertTo256Gray(channel, &s, &d, progress), ZEL_ILIB_TO_GRAY256);
          }};
}

// Shares its target and its failure code with to256Gray and toGray, so the code alone does not
// tell which of the three failed.
Conversion to256GrayFromBW(uint32_t window) {
  return {IC_GRAY256, ZEL_STEP {
            (void)pal;
            return result(p.icImageTypeConvertToGrayscaleFromBW(window, &s, &d, progress), ZEL_ILIB_TO_GRAY256);
          }};
}

// Of all the conversions, only this one and to16MRGB pass the source's palette on to the library.
Conversion toGray() {
  return {IC_GRAY256, ZEL_STEP {
            return result(p.icImageTypeConvertToGrayscale(&pal, &s, &d, progress), ZEL_ILIB_TO_GRAY256);
          }};
}

Conversion to8RGB(int32_t level, int32_t scale) {
  return thresholdConversion(IC_RGB8, &ZelRetouchProcs::icImageTypeConvertTo8RGBNonHalftone, level, scale,
                             ZEL_ILIB_TO_RGB8);
}

Conversion to8RGBDither(int32_t matrixKind) {
  return ditherConversion(IC_RGB8, &ZelRetouchProcs::icImageTypeConvertTo8RGBDitherHalftone, matrixKind,
                          ZEL_ILIB_TO_RGB8_DITHER);
}

Conversion to8RGBDiffusion(int16_t random) {
  return {IC_RGB8, ZEL_STEP {
            (void)pal;
            return diffuse(p, p.icImageTypeConvertTo8RGBEDHalftone, random, s, d, progress,
                           ZEL_ILIB_TO_RGB8_DIFFUSION);
          }};
}

Conversion to16RGB() {
  return {IC_RGB16, ZEL_STEP {
            (void)pal;
            return result(p.icImageTypeConvertTo16RGB(&s, &d, progress), ZEL_ILIB_TO_RGB16);
          }};
}

Conversion to256RGB() {
  return {IC_RGB256, ZEL_STEP {
            (void)pal;
            return result(p.icImageTypeConvertTo256RGB(&s, &d, progress), ZEL_ILIB_TO_RGB256);
          }};
}

Conversion to16MRGB() {
  return {IC_RGB16M, ZEL_STEP {
            return result(p.icImageTypeConvertTo16MRGB(&pal, &s, &d, progress), ZEL_ILIB_TO_RGB16M);
          }};
}

// One strength fills the first three coefficients, and the fourth as well in mode 0. Strength 3
// gives 3, 3, 3, 3 in mode 0 and 3, 3, 3, 0 in any other mode.
Step mtf(int16_t mode, uint32_t strength) {
  return ZEL_STEP {
    (void)pal;
    IC_MTFPARAM parameters{};
    parameters.wFilter = mode;
    double v = double(strength);
    parameters.dCoef1 = parameters.dCoef2 = parameters.dCoef3 = v;
    parameters.dCoef4 = mode == 0 ? v : 0.0;
    return result(p.icMTFCorrection(&parameters, &s, &d, progress), ZEL_ILIB_MTF);
  };
}

Step median(uint32_t parameter) {
  return ZEL_STEP {
    (void)pal;
    return result(p.icMedianFiltering(parameter, &s, &d, progress), ZEL_ILIB_MEDIAN);
  };
}

// Neither this step nor rotate sets the destination's size; the descriptor reaches the library as
// the caller prepared it.
Step quarterTurn(uint32_t turn) {
  return ZEL_STEP {
    (void)pal;
    return result(p.icRotationBySimpleAngle(turn, &s, &d, progress), ZEL_ILIB_QUARTER_TURN);
  };
}

Step rotate(double angle) {
  return ZEL_STEP {
    (void)pal;
    return result(p.icRotationBySpecificationAngle(angle, &s, &d, progress), ZEL_ILIB_ROTATE);
  };
}

// The failure code is a parameter here, so different operations can resample and still report
// their own code.
Step resample(int32_t mode, int32_t code) {
  return ZEL_STEP {
    (void)pal;
    return result(p.icResolutionConvert(mode, &s, &d, progress), code);
  };
}

#undef ZEL_STEP

// The table sits behind a shared pointer because std::function copies its target: all copies of
// the closure then use the same 256 bytes, freed with the last copy. If the build fails, the
// caller's closure is left as it was.
int32_t tone(const ZelRetouchProcs& p, const IC_FRACTION* const levels[5], bool invert, InPlace& out) {
  auto table = std::make_shared<std::array<uint8_t, 256>>();
  table->fill(0);
  const int32_t invertFlag = invert ? 1 : 0;
  if (p.icCreateGammaCorrectionTable(levels[0], levels[1], levels[2], levels[3], levels[4], &invertFlag,
                                     table->data()) != IC_OK)
    return ZEL_ILIB_TONE_TABLE;
  out = [table](const ZelRetouchProcs& q, IC_MEMINFO& area, IcProgressProc progress) {
    return result(q.icGammaCorrection(table->data(), &area, progress), ZEL_ILIB_TONE);
  };
  return 0;
}

// Built like the tone table, from three level pairs into nine doubles shared by the closure's
// copies.
int32_t colour(const ZelRetouchProcs& p, const IC_FRACTION* const levels[3], InPlace& out) {
  auto matrix = std::make_shared<std::array<double, 9>>();
  matrix->fill(0.0);
  if (p.icCreateColorCorrectionMatrix(levels[0], levels[1], levels[2], matrix->data()) != IC_OK)
    return ZEL_ILIB_COLOUR_MATRIX;
  out = [matrix](const ZelRetouchProcs& q, IC_MEMINFO& area, IcProgressProc progress) {
    return result(q.icColorCorrection(matrix->data(), &area, progress), ZEL_ILIB_COLOUR);
  };
  return 0;
}

int32_t skew(const ZelRetouchProcs& p, const IC_MEMINFO& image, const IC_PALINFO& palette, double& angle,
             IcProgressProc progress) {
  angle = 0;
  IC_MEMINFO work[3] = {};
  // The type, colour order and line direction are set before the size query; line lengths and line
  // counts are read from the descriptors after it.
  for (IC_MEMINFO& w : work) {
    w.wImgType = image.wImgType;
    w.wBGROrder = image.wBGROrder;
    w.wBottomUp = image.wBottomUp;
  }
  // Read as a signed byte, so a result of 0xFF counts as -1 and is a failure.
  int8_t needs = int8_t(p.icCalculateMemorySizeForDetectionSlantAngle(&image, &work[0], &work[1], &work[2]));
  if (needs < 0) return ZEL_ILIB_SKEW_SIZE;
  // Which work areas each code names (1 to 7; 0 none).
  static constexpr uint8_t kNamed[8] = {0, 1, 2, 4, 1 | 2, 1 | 4, 2 | 4, 1 | 2 | 4};
  // The code is a number to look up, not a bit mask: 3 names the third area alone, 4 names the
  // first and second. Codes above 7 allocate nothing.
  uint8_t named = needs <= 7 ? kNamed[needs] : 0;
  std::vector<uint8_t> blocks[3];
  for (int i = 0; i < 3; ++i) {
    if (!(named & (1 << i))) continue;
    // Must precede the allocation, so that the block matches the line length the library will see:
    // 13 bytes become 16. The other two areas keep their lengths.
    if (i == 0) work[0].dwBytesPerLine = roundUp4(work[0].dwBytesPerLine);
    if (!workBlock(blocks[i], uint64_t(work[i].dwBytesPerLine) * work[i].dwLines)) return ZEL_ILIB_NO_MEMORY;
    work[i].lpBits = blocks[i].data();
  }
  // Measured into a local, so a value written by a failing call never reaches the caller's angle.
  double measured = 0;
  if (p.icDetectionSlantAngle(&measured, &image, &palette, &work[0], &work[1], &work[2], progress) != IC_OK)
    return ZEL_ILIB_SKEW;
  angle = measured;
  return 0;
}

int32_t thumb(const ZelRetouchProcs& p, const IC_MEMINFO& source, uint32_t width, uint32_t height, Thumb& out,
              IcProgressProc progress) {
  out = Thumb{};
  IC_MEMINFO& t = out.area;
  t.wImgType = source.wImgType;
  t.dwWidth = width;
  t.dwHeight = t.dwLines = height;
  IC_MEMINFO work[2] = {};
  uint8_t needs = p.icCalculateThumbnailMemorySize(&source, &t, &work[0], &work[1]);
  // The top bit marks a refusal. Unlike the skew codes, the low bits are a real mask: 2 asks for
  // the second work area only, 3 for both.
  if (needs & 0x80) return ZEL_ILIB_THUMB_SIZE;
  std::vector<uint8_t> blocks[2];
  for (int i = 0; i < 2; ++i) {
    if (!(needs & (1 << i))) continue;
    if (!workBlock(blocks[i], uint64_t(work[i].dwBytesPerLine) * work[i].dwLines)) return ZEL_ILIB_NO_MEMORY;
    work[i].lpBits = blocks[i].data();
  }
  // Rounded after the size call and before the allocation, so descriptor and block agree: 75 bytes
  // a line become 76.
  t.dwBytesPerLine = roundUp4(t.dwBytesPerLine);
  if (!workBlock(out.bits, uint64_t(t.dwBytesPerLine) * height)) return ZEL_ILIB_NO_MEMORY;
  // The descriptor points into the vector beside it. Moving a Thumb keeps that pointer good, but a
  // copy's descriptor would still point at the original's bits.
  t.lpBits = out.bits.data();
  if (p.icCreateThubmnailImage(&source, &t, &work[0], &work[1], progress) != IC_OK) {
    out.bits.clear();
    return ZEL_ILIB_THUMB;
  }
  return 0;
}

}  // namespace zel::ic
