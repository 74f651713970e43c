// The annotation burn-in: the annotations of a page drawn into its pixels
// before the page is coded, on a square-pixel grid at the page's larger
// resolution.
#include <scribe/frame.h>

#include <scribe/memblk.h>

#include <cstring>

namespace scribe {

namespace {

uint32_t burnScaled(uint32_t v, double ratio) {
  double s = static_cast<double>(v) * ratio + 0.5;
  return s >= 4294967295.0 ? UINT32_MAX : static_cast<uint32_t>(s);
}

// Draws a scaled copy of `annotation` into `target`; the copy is freed
// whatever happens.
bool burnOne(Frame& f, const II_ANNOINFO* annotation, float factor, uint32_t pageNo, IC_IMAGE& target,
             IC_PALETTE& palette) {
  const ScribeBindings& b = f.bind;
  FioImageKernels kernels{b.icCalculateBytesOf1Line, b.icResolutionConvert};
  II_MEMBLK scaled{};
  scaled.dwSize = II_MEMBLK_SIZE;
  scaled.dwKind = II_MEMBLK_GLOBAL;
  bool ok = fioScaleAnnoInfo(&scaled, annotation, factor, pageNo, &kernels) != 0;
  auto* data = ok ? static_cast<II_ANNOINFO*>(fioGetMemBlkData(&scaled)) : nullptr;
  ok = data && b.AnnotationDraw && b.AnnotationDraw(1, nullptr, 0, 0, &target, &palette, data, 1) != 0;
  fioFreeAnnoInfo(&scaled, 0);
  if (scaled.dwKind == II_MEMBLK_GLOBAL && scaled.hGlobal) fioFreeMemBlk(&scaled);
  return ok;
}

}  // namespace

bool fioDrawAnnoToPgImg(Frame& f, int entry, IC_IMAGE& page, const IC_PALETTE& palette, uint32_t xRes, uint32_t yRes,
                        ScribeAccessParam& call) {
  Entry& e = f.entries[entry];
  const ScribeBindings& b = f.bind;
  auto* held =
      e.heldAnno.dwKind == II_MEMBLK_GLOBAL ? static_cast<II_ANNOINFO*>(fioGetMemBlkData(&e.heldAnno)) : nullptr;
  II_ANNOINFO* own = fioAnnoOfBlock(&call.Anno);
  if (!held && !own) return true;

  // 1. A square-pixel copy when the resolutions differ.
  IC_IMAGE square{};
  void* squareBits = nullptr;
  if (xRes && yRes && xRes != yRes && b.icCalculateBytesOf1Line && b.icResolutionConvert) {
    uint32_t width = page.dwWidth, height = page.dwHeight;
    if (yRes < xRes) {
      height = burnScaled(page.dwHeight, static_cast<double>(xRes) / yRes);
    } else {
      width = burnScaled(page.dwWidth, static_cast<double>(yRes) / xRes);
    }
    uint64_t lineBytes = b.icCalculateBytesOf1Line(page.wImgType, width);
    uint64_t bytes = lineBytes * height;
    // A page image never exceeds 32-bit sizes; neither does its copy.
    squareBits = lineBytes && bytes <= UINT32_MAX ? iiGlobalAlloc(bytes) : nullptr;
    if (squareBits) {
      std::memset(squareBits, 0xFF, bytes);
      square = page;
      square.dwX = square.dwY = 0;
      square.dwWidth = width;
      square.dwHeight = height;
      square.lpBits = static_cast<uint8_t*>(squareBits);
      square.dwBytesPerLine = static_cast<uint32_t>(lineBytes);
      square.dwLines = height;
      if (b.icResolutionConvert(0, &page, &square, nullptr) & 0x80u) {
        iiGlobalFree(squareBits);
        squareBits = nullptr;
      }
    }
  }
  IC_IMAGE& target = squareBits ? square : page;
  // 2. The page's palette is the drawing palette.
  IC_PALETTE drawPalette = palette;

  // 3. The common sub-routine library, ended again only when this call started it.
  bool started = b.CommSubRoutinesInit && b.CommSubRoutinesInit(f.config.adjunctConfig.c_str()) != 0;

  // 4. The held annotation, measured at the reference resolution.
  bool ok = true;
  if (held) {
    float factor = 1.0f;
    auto* given = static_cast<II_PGIMGINFO*>(fioGetMemBlkData(&call.PgImg));
    uint32_t r = given ? (given->dwXRes > given->dwYRes ? given->dwXRes : given->dwYRes) : 0;
    if (e.refResolution && r && r != e.refResolution)
      factor = static_cast<float>(static_cast<double>(r) / e.refResolution);
    ok = burnOne(f, held, factor, e.rec.dwPgNo, target, drawPalette);
  }
  // 5. The call's own annotation, unscaled.
  if (ok && own) ok = burnOne(f, own, 1.0f, e.rec.dwPgNo, target, drawPalette);
  // 6.
  if (started && b.CommSubRoutinesExit) b.CommSubRoutinesExit();
  // 7. Back to the page's own grid.
  if (ok && squareBits) ok = (b.icResolutionConvert(0, &square, &page, nullptr) & 0x80u) == 0;
  iiGlobalFree(squareBits);
  return ok;
}

}  // namespace scribe
