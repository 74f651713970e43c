// The write option step: which four bytes every page record gets and when
// an option dialog asks the user.
#include "dialogs.h"

namespace scribe {

namespace {

// True when count is 0, since no page fails the test; the loop stops at the first page that does.
bool everyPage(const ScribeOpenParam* pages, uint32_t count, bool (*test)(uint32_t bpp)) {
  for (uint32_t i = 0; i < count; ++i) {
    if (!test(pages[i].PgImgInfo.dwBpp)) return false;
  }
  return true;
}

int countBits(uint32_t mask) { return __builtin_popcount(mask); }

}  // namespace

// Any result other than kOptionOk means the four outputs are not a complete choice: annoMode and
// pageFileMode are written before a dialog runs, compression only after it succeeds or when none
// is needed.
int fioSelectWriteOption(Frame& f, uint32_t count, const ScribeOpenParam* pages, uint8_t format, uint8_t& compression,
                         uint8_t& quality, uint8_t& annoMode, uint8_t& pageFileMode) {
  const ScribeConfig& c = f.config;
  annoMode = 2;
  pageFileMode = 0;
  switch (format) {
    case CFILEFRM_RQTN:
      compression = quality = 0;
      // The one format whose annotations go to the image information file; the others keep mode 2
      // and have them drawn into the pages.
      annoMode = 1;
      return kOptionOk;
    case CFILEFRM_BMP: {
      const FormatConfig& b = c.format(kSecBitmap);
      quality = 2;
      pageFileMode = count >= 2 ? 1 : 0;
      bool rleDepths = everyPage(pages, count, [](uint32_t bpp) { return bpp == 4 || bpp == 8; });
      uint8_t setting = b.defaultComp;
      if (rleDepths && (b.compMask & 0x01)) {
        int r = runBitmapOptions(f, setting);
        if (r != kOptionOk) return r;
        compression = setting;
        return kOptionOk;
      }
      // One page of another depth, say 24 bits among 8-bit pages, forces 0 for the whole set.
      compression = rleDepths ? b.defaultComp : 0;
      return kOptionOk;
    }
    case CFILEFRM_TIFF:
    case CFILEFRM_TIFFMLTPG: {
      const FormatConfig& t = c.format(kSecTiff);
      // Three pages give 1 for CFILEFRM_TIFF but 0 for CFILEFRM_TIFFMLTPG, which holds them in one
      // file.
      pageFileMode = format == CFILEFRM_TIFF && count > 1 ? 1 : 0;
      if (t.compMask == 0) {
        compression = t.defaultComp;
        quality = 2;
        return kOptionOk;
      }
      uint32_t allowed = t.compMask;
      // The two filters are independent. From a mask of 0xFF, all 1-bit pages leave 0x1F, all
      // 24-bit pages 0xE2, and a mix of both only 0x02.
      if (!everyPage(pages, count, [](uint32_t bpp) { return bpp == 1; })) allowed &= ~0x1Du;
      if (!everyPage(pages, count, [](uint32_t bpp) { return bpp == 8 || bpp == 24; })) allowed &= ~0xE0u;
      uint8_t setting = t.defaultComp;
      uint8_t q = 2;
      int r = runTiffOptions(f, setting, q, allowed);
      if (r != kOptionOk) return r;
      compression = setting;
      quality = q;
      return kOptionOk;
    }
    case CFILEFRM_FxPages:
    case CFILEFRM_FxPagesMLTPG: {
      const FormatConfig& x = c.format(kSecTiffFx);
      pageFileMode = format == CFILEFRM_FxPages && count > 1 ? 1 : 0;
      quality = 2;
      // Compression, paper and resolution share this one byte, so their codes must occupy
      // different bits.
      uint8_t setting = uint8_t(x.defaultComp | x.defaultPaper | x.defaultRes);
      // The user is asked only if at least one of the three masks offers two or more choices.
      if (countBits(x.compMask) > 1 || countBits(x.paperMask) > 1 || countBits(x.resMask) > 1) {
        int r = runTiffFxOptions(f, setting);
        if (r != kOptionOk) return r;
      }
      compression = setting;
      return kOptionOk;
    }
    case CFILEFRM_JPEG: {
      pageFileMode = count >= 2 ? 1 : 0;
      uint8_t q = 2;
      int r = runJpegOptions(f, q);
      if (r != kOptionOk) return r;
      compression = c.format(kSecJpeg).defaultComp;
      quality = q;
      return kOptionOk;
    }
    case CFILEFRM_PNG:
      compression = quality = 0;
      pageFileMode = count >= 2 ? 1 : 0;
      return kOptionOk;
    case CFILEFRM_PDF: {
      const FormatConfig& p = c.format(kSecPdf);
      compression = quality = 0;
      // Unlike TIFF, an empty mask gives compression 0 here, not the configured default.
      if (p.compMask == 0) return kOptionOk;
      uint8_t setting = p.defaultComp;
      uint8_t q = 2;
      int r = runPdfOptions(f, setting, q);
      if (r != kOptionOk) return r;
      compression = setting;
      quality = q;
      return kOptionOk;
    }
    default: return -1;
  }
}

}  // namespace scribe
