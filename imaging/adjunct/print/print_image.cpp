// The print page image: the page rendered at square pixels in a type the
// printer takes, with its annotations burnt in, in a temporary file laid
// out as the bits of a bottom-up device-independent bitmap.
#include <adjunct/adjunct.h>
#include <plat/folders.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "../src/memblk_ops.h"
#include "../src/state.h"
#include "print_state.h"

namespace adjunct::print {

namespace {

// Rounds halves up, so 1.5 gives 2. Adding 0.5 and cutting is right only for values from 0 up, as
// the pixel counts passed here are.
int32_t rndImage(double v) { return static_cast<int32_t>(v + 0.5); }

void imageLog(const char* fn, const std::string& text) { trace(std::string("\t\t\t") + fn + "() : " + text); }

// An unknown type gives 0 bits.
uint32_t bitsOfType(uint32_t type) {
  switch (type) {
    case 0: return 1;
    case 1: case 3: case 4: return 4;
    case 2: case 5: return 8;
    case 6: return 24;
    default: return 0;
  }
}

// Rounds a line up to whole groups of 4 bytes, as device-independent bitmaps need: 10 bytes become
// 12. Gives 0 if the kernel is not loaded, which callers take as failure.
uint32_t alignedLine(uint32_t type, uint32_t width) {
  const CommSubState& st = commSubState();
  const uint32_t n = st.rt.bytesOf1Line ? st.rt.bytesOf1Line(type, width) : 0;
  return (n + 3) / 4 * 4;
}

// Describes the page's own bits without copying them. The const is cast away only to fit the
// structure, so the result may serve as a source and not as a target.
IC_MEMINFO pageArea(const II_PGIMGINFO* page) {
  return IC_MEMINFO{uint16_t(page->dwImgType), int16_t(page->dwChannelOrder), int16_t(page->dwBottomUp), 0, 0,
                    page->dwNumHPxl, page->dwNumVPxl, const_cast<uint8_t*>(page->byBits), page->dwLineBytes,
                    page->dwNumLines};
}

// pImgBits points at the mapped file, so this may be called only between PrintRtnMapPrintPageImage
// and PrintRtnUnmapPrintPageImage.
IC_MEMINFO printArea() {
  const PrnJobInfo& p = prPgPrnInfo();
  return IC_MEMINFO{uint16_t(p.dwImgType), 1, 1, 0, 0, p.dwPrnPgW, p.dwPrnPgH, p.pImgBits, p.dwLineBytes, p.dwLines};
}

// Forgets the file's name without deleting the file, so any removal has to come first.
void clearPrintImage() {
  PrnJobInfo& p = prPgPrnInfo();
  p.strImgFile.clear();
  p.dwPrnPgW = p.dwPrnPgH = p.dwLineBytes = p.dwLines = 0;
}

}  // namespace

// Finds the byte that paints white across all the pixels it holds. If several palette entries are
// white, the last one is used for 4 and 8 bits; without a white entry the answer is 0xFF.
uint8_t whiteFillByte(uint32_t bpp, uint16_t count, const uint8_t* palette) {
  int white = -1;
  for (int i = 0; i < std::min<int>(count, 256); ++i)
    if (palette[3 * i] == 255 && palette[3 * i + 1] == 255 && palette[3 * i + 2] == 255) white = i;
  if (white < 0) return 0xFF;
  switch (bpp) {
    // At 1 bit only entry 0 is asked: if it is white, cleared bits are white, otherwise set bits
    // are taken as white.
    case 1: return palette[0] == 255 && palette[1] == 255 && palette[2] == 255 ? 0x00 : 0xFF;
    // Two pixels share a byte, so the index goes into both halves: white at entry 7 gives 0x77.
    case 4: return uint8_t((white & 0x0F) | ((white & 0x0F) << 4));
    case 8: return uint8_t(white);
    default: return 0xFF;
  }
}

// Returns the block's page record only if its sizes agree with one another, otherwise null. Code
// that divides by the resolutions or walks the lines relies on these limits.
const II_PGIMGINFO* checkedPageImage(II_MEMBLK* block) {
  const II_PGIMGINFO* img = blockRecord<II_PGIMGINFO>(block, II_PGIMGINFO_BITS);
  if (!img) return nullptr;
  if (img->dwImgType > 6 || img->dwBpp != bitsOfType(img->dwImgType)) return nullptr;
  if (img->dwXRes == 0 || img->dwYRes == 0 || img->dwXRes > 10000 || img->dwYRes > 10000) return nullptr;
  if (img->dwNumHPxl == 0 || img->dwNumVPxl == 0 || img->dwNumHPxl > 100000 || img->dwNumVPxl > 100000) return nullptr;
  // Whole bytes for one line of pixels: 1001 pixels at 1 bit need (1001 + 7) / 8 = 126. The line
  // may be longer than this but not shorter.
  const uint64_t need = (uint64_t(img->dwNumHPxl) * img->dwBpp + 7) / 8;
  if (img->dwLineBytes < need || img->dwNumLines < img->dwNumVPxl) return nullptr;
  // Worked out in 64 bits, since line bytes times lines can pass 32 bits and would then seem to
  // fit the block.
  if (II_PGIMGINFO_BITS + uint64_t(img->dwLineBytes) * img->dwNumLines > img->dwSize) return nullptr;
  if (img->wNumColors > 256) return nullptr;
  return img;
}

// Opens a sheet for entry i if the page is the first to go on it; for a page that joins an open
// sheet it returns 1 and does nothing. PrintRtnPageImagePrintEnd closes the sheet by the matching
// rule.
int32_t PrintRtnPageImagePrintStart(uint32_t i) {
  constexpr const char* fn = "PrintRtnPageImagePrintStart";
  PrnJobInfo& p = prPgPrnInfo();
  imageLog(fn, "Start.");
  if (!p.hPrnDC || i >= p.dwNumReqPgs.load(std::memory_order_acquire)) return 0;
  const uint32_t s = pagesPerSheet(p.JobSet.bNUp);
  const PrnPageEntry& e = p.pEntries[i];
  // Sheets are counted within a document. With 4 pages a sheet, indexes 0, 4 and 8 open one, and a
  // document's first page does so in any case.
  if (!(e.bDocFlags & kPageFirst) && e.dwDocPgIndex % s != 0) {
    imageLog(fn, "End.");
    return 1;
  }
  // After an abort request the icon is left alone, so printing does not cover up the aborted
  // state.
  if (p.bRequest.load(std::memory_order_acquire) != kRequestAbort) setPrintIcon(1);
  plat::spool::DevSettings mode;
  if (currentDevMode(mode)) {
    uint16_t paper = mode.paperId;
    int16_t orientation = mode.orientation;
    if (!PrintRtnGetPaperOfPage(i, paper, orientation)) return 0;
    // Starts from the settings the device has now and changes only paper and orientation. This has
    // to happen before startPage, as the sheet is opened with them.
    plat::spool::DevSettings sheet = spooler::settings(*p.hPrnDC);
    sheet.paperId = paper;
    // A user-defined paper has no size of its own in its number, so width and length must go
    // along.
    if (paper == plat::spool::kPaperUser) {
      sheet.paperWidth = mode.paperWidth;
      sheet.paperLength = mode.paperLength;
    }
    sheet.orientation = orientation;
    spooler::reset(*p.hPrnDC, sheet);
  }
  imageLog(fn, s == 1 ? "1 up print." : s == 2 ? "2 up print." : "4 up print.");
  imageLog(fn, "Start page.");
  if (spooler::startPage(*p.hPrnDC) != plat::spool::error::Ok) return 0;
  imageLog(fn, "End.");
  return 1;
}

int32_t PrintRtnPageImagePrintEnd(uint32_t i) {
  constexpr const char* fn = "PrintRtnPageImagePrintEnd";
  PrnJobInfo& p = prPgPrnInfo();
  imageLog(fn, "Start.");
  if (!p.hPrnDC || i >= p.dwNumReqPgs.load(std::memory_order_acquire)) return 0;
  const uint32_t s = pagesPerSheet(p.JobSet.bNUp);
  const PrnPageEntry& e = p.pEntries[i];
  // The sheet ends when it is full or the document is over. Five pages at 4 a sheet close after
  // index 3, as (3 + 1) % 4 is 0, and after index 4, the last page.
  if (!(e.bDocFlags & kPageLast) && (e.dwDocPgIndex + 1) % s != 0) {
    imageLog(fn, "End.");
    return 1;
  }
  if (p.bRequest.load(std::memory_order_acquire) != kRequestAbort) setPrintIcon(3);
  imageLog(fn, "End page.");
  if (spooler::endPage(*p.hPrnDC) != plat::spool::error::Ok) {
    imageLog(fn, "Failure end page.");
    return 0;
  }
  imageLog(fn, "End.");
  return 1;
}

// Chooses the type and size of the print image and makes its file at full length. No pixels are
// written yet; the two drawing functions map the file and fill it afterwards.
int32_t PrintRtnCreatePrintPageImage(const II_PGIMGINFO* page) {
  constexpr const char* fn = "PrintRtnCreatePrintPageImage";
  PrnJobInfo& p = prPgPrnInfo();
  imageLog(fn, "Start.");
  if (!page) return 0;
  const CommSubState& st = commSubState();
  // A black and white page stays as it is only when no annotations will be drawn, since they may
  // need colors the type lacks.
  if (page->dwImgType == IC_BW && !p.bAnnDraw) {
    p.dwImgType = page->dwImgType;
    p.dwBitCount = page->dwBpp;
    p.wPalCount = page->wNumColors;
    std::memcpy(p.byPalette, page->byPalette, sizeof p.byPalette);
    imageLog(fn, "Print page image is original color.");
  } else {
    plat::spool::DevSettings mode;
    // Gray is used when the printer is set to monochrome and bColorToMono is off. If the gray
    // palette cannot be had, the image falls back to 24-bit color.
    const bool mono = !p.bColorToMono && currentDevMode(mode) && mode.color == plat::spool::kMonochrome;
    IC_PALINFO grey{IC_GRAY256, 256, {}};
    if (mono && st.rt.getColorPalette && st.rt.getColorPalette(&grey) == 0) {
      p.dwImgType = IC_GRAY256;
      p.dwBitCount = 8;
      p.wPalCount = 256;
      for (int k = 0; k < 256; ++k) {
        p.byPalette[3 * k] = grey.aEntry[k].red;
        p.byPalette[3 * k + 1] = grey.aEntry[k].green;
        p.byPalette[3 * k + 2] = grey.aEntry[k].blue;
      }
      imageLog(fn, "Print page image is 256levels grayscale.");
    } else {
      p.dwImgType = IC_RGB16M;
      p.dwBitCount = 24;
      p.wPalCount = 0;
      std::memset(p.byPalette, 0, sizeof p.byPalette);
      imageLog(fn, "Print page image is 16million RGB color.");
    }
  }
  // Pixels become square by stretching the axis with the lower resolution, so no detail is lost. A
  // page of 1600 x 1100 at 200 x 100 becomes 1600 x 2200 at 200 both ways. Both resolutions must
  // be nonzero.
  if (page->dwXRes > page->dwYRes) {
    p.dwPrnPgW = page->dwNumHPxl;
    p.dwPrnPgH = uint32_t(rndImage(double(page->dwNumVPxl) * page->dwXRes / page->dwYRes));
    p.dwXRes = p.dwYRes = page->dwXRes;
  } else {
    p.dwPrnPgW = uint32_t(rndImage(double(page->dwNumHPxl) * page->dwYRes / page->dwXRes));
    p.dwPrnPgH = page->dwNumVPxl;
    p.dwXRes = p.dwYRes = page->dwYRes;
  }
  p.dwLineBytes = alignedLine(p.dwImgType, p.dwPrnPgW);
  p.dwLines = p.dwPrnPgH;
  imageLog(fn, "pPImgInfo->dwNumHPxl:" + std::to_string(page->dwNumHPxl) +
                   ",pPImgInfo->dwNumVPxl:" + std::to_string(page->dwNumVPxl) +
                   ",prPgPrnInfo.dwPrnPgW:" + std::to_string(p.dwPrnPgW) +
                   ",prPgPrnInfo.dwPrnPgH:" + std::to_string(p.dwPrnPgH));
  imageLog(fn, "Print document name [" + p.strDocName + "]");
  const uint64_t bytes = uint64_t(p.dwLineBytes) * p.dwLines;
  // A length of exactly 2 GB still passes. The product is taken in 64 bits, so 90000 bytes by
  // 30000 lines is seen as 2.7 billion and refused, not wrapped to a small number.
  if (p.dwLineBytes == 0 || p.dwLines == 0 || bytes > (uint64_t(1) << 31)) {
    imageLog(fn, "Failure create page image file.");
    clearPrintImage();
    return 0;
  }
  const std::string folder = plat::folders::tempFolder();
  if (folder.empty()) {
    imageLog(fn, "Failure get temporary directory.");
    clearPrintImage();
    return 0;
  }
  plat::file::File file;
  std::string path;
  if (plat::file::createTemp(folder, "Doc", path, file) != plat::file::Status::Ok) {
    imageLog(fn, "Failure get temporary file name.");
    clearPrintImage();
    return 0;
  }
  p.strImgFile = path;
  // The file gets its whole length now, so that a full disk can show up here and the mapping finds
  // every line present.
  if (file.resize(bytes) != plat::file::Status::Ok || file.close() != plat::file::Status::Ok) {
    imageLog(fn, "Failure create page image file.");
    // Removed through the local path, and before clearPrintImage drops the stored name.
    plat::file::remove(path);
    clearPrintImage();
    return 0;
  }
  imageLog(fn, "Create page image file. [" + path + "]");
  imageLog(fn, "End.");
  return 1;
}

// May be called with no image present or twice in a row: the empty name makes it do nothing, and
// it returns 1 either way.
int32_t PrintRtnDeletePrintPageImage() {
  PrnJobInfo& p = prPgPrnInfo();
  if (!p.strImgFile.empty()) {
    plat::file::remove(p.strImgFile);
    clearPrintImage();
  }
  return 1;
}

// Scales and converts the page into the mapped print image. Needs the file made by
// PrintRtnCreatePrintPageImage for this same page, whose type and size it relies on.
int32_t PrintRtnDrawPageImageToPrintPageImage(const II_PGIMGINFO* page) {
  constexpr const char* fn = "PrintRtnDrawPageImageToPrintPageImage";
  PrnJobInfo& p = prPgPrnInfo();
  const CommSubState& st = commSubState();
  imageLog(fn, "Start.");
  if (!page || !st.rt.resolutionConvert || !PrintRtnMapPrintPageImage()) return 0;
  const size_t printBytes = size_t(p.dwLineBytes) * p.dwLines;
  const uint8_t pageWhite = whiteFillByte(page->dwBpp, page->wNumColors, page->byPalette);
  const IC_MEMINFO src = pageArea(page);
  IC_MEMINFO dst = printArea();
  int32_t result = 0;
  if (page->dwImgType == p.dwImgType) {
    // Filled with the page's own white first, so whatever the conversion does not cover prints as
    // blank paper.
    std::memset(p.pImgBits, pageWhite, printBytes);
    imageLog(fn, "Set print page image.");
    result = st.rt.resolutionConvert(1, &src, &dst, nullptr) == IC_REFUSED ? 0 : 1;
  } else if (p.dwImgType == IC_GRAY256 || p.dwImgType == IC_RGB16M) {
    std::vector<uint8_t> buffer;
    IC_MEMINFO source = src;
    bool ok = true;
    // The two changes are made one after the other: first the page is scaled in its own type into
    // a buffer, then the type is converted at equal size. At equal resolutions the page itself is
    // the source and no buffer is needed.
    if (page->dwXRes != p.dwXRes || page->dwYRes != p.dwYRes) {
      const uint32_t bpl = alignedLine(page->dwImgType, p.dwPrnPgW);
      buffer.assign(size_t(bpl) * p.dwPrnPgH, pageWhite);
      source = IC_MEMINFO{uint16_t(page->dwImgType), int16_t(page->dwChannelOrder), int16_t(page->dwBottomUp),
                          0, 0, p.dwPrnPgW, p.dwPrnPgH, buffer.data(), bpl, p.dwPrnPgH};
      // A line length of 0 leaves the buffer empty, so it is tested before the kernel is called.
      ok = bpl != 0 && st.rt.resolutionConvert(1, &src, &source, nullptr) == 0;
    }
    if (ok) {
      std::memset(p.pImgBits, 0xFF, printBytes);
      // The page's palette goes along, as the converters have to look up the colors behind the
      // source's indexes.
      IC_PALINFO pal{uint16_t(page->dwImgType), page->wNumColors, {}};
      std::memcpy(pal.aEntry, page->byPalette, sizeof pal.aEntry);
      imageLog(fn, "Convert print page image.");
      if (p.dwImgType == IC_GRAY256) {
        result = st.rt.toGrayscale && st.rt.toGrayscale(&pal, &source, &dst, nullptr) != IC_REFUSED ? 1 : 0;
        if (!result) imageLog(fn, "Failure convert print page image [icImageTypeConvertTo256Gray()].");
      } else {
        result = st.rt.to16MRGB && st.rt.to16MRGB(&pal, &source, &dst, nullptr) != IC_REFUSED ? 1 : 0;
        if (!result) imageLog(fn, "Failure convert print page image [icImageTypeConvertTo16MRGB()].");
      }
    }
  }
  // Reached on success and failure alike, so each mapping made above is undone once.
  PrintRtnUnmapPrintPageImage();
  imageLog(fn, "End.");
  return result;
}

int32_t PrintRtnDrawAnnotationToPrintPageImage(uint32_t pageNo, const II_ANNOINFO* annotations) {
  constexpr const char* fn = "PrintRtnDrawAnnotationToPrintPageImage";
  PrnJobInfo& p = prPgPrnInfo();
  const CommSubState& st = commSubState();
  imageLog(fn, "Start.");
  // A page without annotations counts as done, not as failed.
  if (!annotations) return 1;
  if (!PrintRtnMapPrintPageImage()) return 0;
  // A copy is drawn, its page-number items showing this page's number; the
  // caller's annotation stays as it is.
  II_MEMBLK copy{};
  copy.dwSize = II_MEMBLK_SIZE;
  copy.dwKind = II_MEMBLK_GLOBAL;
  const FioImageKernels kernels{st.rt.bytesOf1Line, st.rt.resolutionConvert};
  // The scale of 1.0 leaves sizes alone; the call is there for the copy and its page number.
  if (!fioScaleAnnoInfo(&copy, annotations, 1.0f, pageNo, &kernels)) {
    PrintRtnUnmapPrintPageImage();
    return 0;
  }
  II_ANNOINFO* info = annoInfoOf(&copy);
  int32_t result = 0;
  if (info) {
    // Taken after the mapping, so the image points at the file's bits and the drawing goes
    // straight into it, over the page drawn before.
    IC_IMAGE image = printArea();
    IC_PALINFO pal{uint16_t(p.dwImgType), p.wPalCount, {}};
    std::memcpy(pal.aEntry, p.byPalette, sizeof pal.aEntry);
    AnnotationDraw(1, nullptr, 0, 0, &image, &pal, info, p.JobSet.bTagAnnotation == 1 ? 1 : 0);
    result = 1;
  }
  // What the annotation copy holds is freed first and the block around it second, as the first
  // call still needs the block.
  fioFreeAnnoInfo(&copy, 0);
  MemBlkFree(&copy);
  PrintRtnUnmapPrintPageImage();
  imageLog(fn, "End.");
  return result;
}

}  // namespace adjunct::print
