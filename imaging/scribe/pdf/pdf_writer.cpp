// The PDF writer: the page is gathered at one of three depths (BW 0 black,
// 8-bit grey levels, 24-bit colour) and placed at its last block.
#include "pdf_writer.h"

#include <scribe/paths.h>

#include <plat/imagekit.h>
#include <plat/pdf.h>
#include <scribe/memblk.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

namespace scribe {

namespace {

namespace ik = plat::imagekit;

// The document an entry is writing, and the page it is gathering.
struct PdfEntry {
  plat::pdf::Document doc;
  std::string name;  // the working name of the open that made the document
  // The page: a bitmap (JPEG pages) or unpadded rows, top line first, RGB.
  bool jpeg = false;
  ik::Bitmap bitmap;
  std::vector<uint8_t> rows;
  uint32_t type = 0;  // 0 BW, 2 grey, 6 colour
  uint32_t lineBytes = 0;
  uint32_t width = 0, height = 0;
};

PdfEntry* pdfState(Entry& e, bool make) {
  auto*& p = e.backendData[kFamilyPdf];
  if (!p && make) p = new PdfEntry;
  return static_cast<PdfEntry*>(p);
}

void pdfDrop(Entry& e) {
  delete static_cast<PdfEntry*>(e.backendData[kFamilyPdf]);
  e.backendData[kFamilyPdf] = nullptr;
  e.pdfName.clear();
}

void pdfFreePage(PdfEntry& s) {
  s.bitmap.clear();
  s.rows.clear();
  s.rows.shrink_to_fit();
}

bool pdfStart(Frame& f) {
  FormatConfig& c = f.config.formats[kSecPdf];
  if (c.support == 1 && plat::pdf::majorVersion() != 3) c.support = 0;
  for (Entry& e : f.entries) pdfDrop(e);
  return true;
}

// Unfinished documents are dropped; their targets stay as they were.
bool pdfStop(Frame& f) {
  for (Entry& e : f.entries) pdfDrop(e);
  return true;
}

uint32_t pdfPageType(uint32_t imgType) { return imgType == 0 ? 0 : imgType == 1 || imgType == 2 ? 2 : 6; }

int8_t pdfWriteOpen(Frame& f, int entry) {
  Entry& e = f.entries[entry];
  PdfEntry* s = pdfState(e, false);
  if (e.rec.dwPgNo == 1) {
    // A new document; one left open on the entry is dropped.
    if (s) pdfDrop(e);
    s = pdfState(e, true);
    if (s->doc.open(e.work.name) != plat::pdf::Status::Ok) {
      pdfDrop(e);
      return FIER_ERROR;
    }
    s->name = e.work.name;
    e.pdfName = plat::text::terminatedText(e.rec.szFileName);
  } else if (!s || !s->doc.isOpen() || s->name != e.work.name) {
    return FIER_PARAMETER;
  }
  const II_PGIMGINFO& p = e.pgImgInfo;
  pdfFreePage(*s);
  s->type = pdfPageType(p.dwImgType);
  s->width = p.dwNumHPxl;
  s->height = p.dwNumVPxl;
  s->jpeg = s->type != 0 && (e.work.compression >> 4) == 1;
  if (s->jpeg) {
    ik::Limits limits;
    limits.maxBitmapBytes = 0x7FF00000u;
    if (!s->bitmap.create(s->width, s->height, s->type == 2 ? 8 : 24, p.dwXRes, p.dwYRes, limits))
      return FIER_LOWMEMORY;
    if (s->type == 2) s->bitmap.setGreyPalette();
  } else {
    uint64_t line = s->type == 0 ? (uint64_t(s->width) + 7) / 8 : s->type == 2 ? s->width : 3ull * s->width;
    uint64_t bytes = line * s->height;
    if (bytes == 0 || bytes > 0x7FF00000u) return FIER_LOWMEMORY;
    try {
      s->rows.assign(static_cast<size_t>(bytes), 0);
    } catch (const std::bad_alloc&) {
      return FIER_LOWMEMORY;
    }
    s->lineBytes = static_cast<uint32_t>(line);
  }
  e.state = kOpenWrite;
  return static_cast<int8_t>(entry);
}

// Converts one caller line into the page's depth.  `bgr` says which order
// the destination's 24-bit pixels take.
void pdfConvertLine(const II_PGIMGINFO& img, const uint8_t* src, uint8_t* dst, uint32_t dstBytes, uint32_t width,
                    bool bgr) {
  uint32_t type = img.dwImgType;
  const uint8_t* pal = img.byPalette;
  uint32_t colours = img.wNumColors > 256 ? 256 : img.wNumColors;
  auto rgbOf = [&](uint32_t idx, uint8_t* out) {
    const uint8_t* c = idx < colours ? pal + 3 * idx : pal;
    out[bgr ? 2 : 0] = c[0];
    out[1] = c[1];
    out[bgr ? 0 : 2] = c[2];
  };
  auto nibble = [&](uint32_t x) { return (src[x / 2] >> (x & 1 ? 0 : 4)) & 15u; };
  switch (type) {
    case 6: {
      uint32_t n = std::min(dstBytes, img.dwLineBytes);
      bool swap = (img.dwChannelOrder == 1) != bgr;
      if (!swap) {
        std::memcpy(dst, src, n);
        break;
      }
      uint32_t whole = n / 3 * 3;
      for (uint32_t p = 0; p < whole; p += 3) dst[p] = src[p + 2], dst[p + 1] = src[p + 1], dst[p + 2] = src[p];
      break;
    }
    case 5:
      for (uint32_t x = 0; x < width; ++x) rgbOf(src[x], dst + 3 * x);
      break;
    case 3:
    case 4:
      for (uint32_t x = 0; x < width; ++x) rgbOf(nibble(x), dst + 3 * x);
      break;
    case 1:
      for (uint32_t x = 0; x < width; ++x) {
        uint32_t idx = nibble(x);
        dst[x] = idx < colours ? pal[3 * idx + 1] : 0;
      }
      break;
    case 2:
      // Grey levels through the page's palette (the identity when it has none).
      for (uint32_t x = 0; x < width; ++x) dst[x] = colours ? (src[x] < colours ? pal[3 * src[x] + 1] : 0) : src[x];
      break;
    default: {
      // BW: 0 black in the page; a palette with white first is turned round.
      uint32_t n = std::min(dstBytes, img.dwLineBytes);
      bool whiteFirst = colours >= 2 && (pal[0] + pal[1] + pal[2]) > (pal[3] + pal[4] + pal[5]);
      if (whiteFirst)
        fioInvertBytes(src, dst, n);
      else
        std::memcpy(dst, src, n);
      break;
    }
  }
}

// Output collector of the fax coder: each full chunk appended to the page's code.
void pdfCollect(PACK32CSTR* rec) {
  std::vector<uint8_t>* out;
  std::memcpy(&out, rec->UserData, sizeof out);
  try {
    out->insert(out->end(), rec->lpCBuff, rec->lpCBuff + rec->lenCBuff);
  } catch (const std::bad_alloc&) {
    out->clear();
    rec->Command = CODEC_END;
  }
}

// Codes a BW page (0 black) as MH, MR or MMR in one call.
bool pdfCodeFax(const Frame& f, PdfEntry& s, uint8_t method, std::vector<uint8_t>& out) {
  // The codec's line counts and pitch are 16-bit: a taller or wider page is
  // refused rather than cut.
  if (!f.bind.compress || s.height > 65535 || s.width > 65535 || uint64_t(s.lineBytes) * 8 > 65535) return false;
  std::vector<uint8_t> chunk(65536), work1(2 * s.width + 10), work2(2 * s.width + 10), context(2048);
  PACK32CSTR rec{};
  rec.Command = CODEC_START;
  rec.CodingMethod = method == 1 ? CODEC_MH_MSB : method == 2 ? CODEC_MR_MSB : CODEC_MMR_MSB;
  rec.EolCount = 6;
  rec.KFactor = method == 3 ? 2 : 0;
  rec.lpCBuff = chunk.data();
  rec.szCBuff = 65536;
  rec.lpIBuff = s.rows.data();
  rec.PitchIBuff = static_cast<uint16_t>(s.lineBytes * 8);
  rec.HeightIBuff = static_cast<uint16_t>(s.height);
  rec.ImageWidth = static_cast<uint16_t>(s.width);
  rec.ImageHeight = s.height;
  rec.lpWork1 = work1.data();
  rec.lpWork2 = work2.data();
  rec.lpContext = context.data();
  rec.CallBack = pdfCollect;
  std::vector<uint8_t>* sink = &out;
  std::memcpy(rec.UserData, &sink, sizeof sink);
  if (f.bind.compress(&rec) != CODEC_DONE) return false;
  pdfCollect(&rec);
  return rec.Command != CODEC_END && !out.empty();
}

void pdfSetInfo(PdfEntry& s, const Entry& e, const II_FILEINFO& given) {
  // The call's own texts, or those the entry has taken before.
  auto text = [&](const char(&mine)[256], const char(&before)[256]) {
    return std::string(mine[0] ? plat::text::terminatedText(mine) : plat::text::terminatedText(before));
  };
  s.doc.setInfo("Title", text(given.szTitle, e.fileInfo.szTitle));
  s.doc.setInfo("Creator", text(given.szCreator, e.fileInfo.szCreator));
  s.doc.setInfo("Author", text(given.szAuthor, e.fileInfo.szAuthor));
}

bool pdfPlace(PdfEntry& s, int image, const II_PGIMGINFO& img) {
  // A page without a resolution is taken at 72 dpi, as readers give it.
  float x = img.dwXRes ? static_cast<float>(img.dwXRes) : 72.0f;
  float y = img.dwYRes ? static_cast<float>(img.dwYRes) : 72.0f;
  float w = static_cast<float>(img.dwNumHPxl), h = static_cast<float>(img.dwNumVPxl);
  bool ok = s.doc.beginPage(w / x * 72.0f, h / y * 72.0f) == plat::pdf::Status::Ok &&
            s.doc.scale(72.0f / x, 72.0f / y) == plat::pdf::Status::Ok &&
            s.doc.placeImage(image, 0, 0, 1.0f) == plat::pdf::Status::Ok;
  s.doc.closeImage(image);
  return s.doc.endPage() == plat::pdf::Status::Ok && ok;
}

bool pdfLastBlock(Frame& f, int entry, ScribeAccessParam& param, PdfEntry& s, const II_PGIMGINFO& img) {
  Entry& e = f.entries[entry];
  bool burn = e.rec.byAnnoMode == 2;
  if (s.jpeg) {
    ik::Bitmap& b = s.bitmap;
    if (burn) {
      IC_IMAGE page{static_cast<uint16_t>(b.bits() == 8 ? 2 : 6), 1, 1, 0, 0, b.width(), b.height(), b.row(0),
                    b.stride(), b.height()};
      IC_PALETTE pal{};
      pal.wImgType = page.wImgType;
      if (b.bits() == 8) {
        pal.wColors = 256;
        for (int i = 0; i < 256; ++i) pal.aEntry[i] = {uint8_t(i), uint8_t(i), uint8_t(i)};
      }
      if (!fioDrawAnnoToPgImg(f, entry, page, pal, img.dwXRes, img.dwYRes, param)) return false;
    }
    b.setResolution(img.dwXRes, img.dwYRes);
    std::vector<uint8_t> coded;
    uint32_t quality = e.work.quality < 2 ? 65 : e.work.quality;
    bool ok = ik::encode(b, {ik::Coding::Jpeg444, quality, b.bits()}, coded) == ik::Status::Ok;
    int components = b.bits() == 8 ? 1 : 3;
    b.clear();
    if (!ok) return false;
    if (e.work.page == 1) pdfSetInfo(s, e, param.FileInfo);
    s.doc.setCompress(0);
    int image = s.doc.openImage({plat::pdf::ImageType::Jpeg, coded, s.width, s.height, components, 8});
    return image >= 0 && pdfPlace(s, image, img);
  }
  if (burn) {
    IC_IMAGE page{static_cast<uint16_t>(s.type), 0, 0, 0, 0, s.width, s.height, s.rows.data(), s.lineBytes, s.height};
    IC_PALETTE pal{};
    pal.wImgType = page.wImgType;
    if (s.type == 0) {
      pal.wColors = 2;
      pal.aEntry[1] = {255, 255, 255};
    } else if (s.type == 2) {
      pal.wColors = 256;
      for (int i = 0; i < 256; ++i) pal.aEntry[i] = {uint8_t(i), uint8_t(i), uint8_t(i)};
    }
    if (!fioDrawAnnoToPgImg(f, entry, page, pal, img.dwXRes, img.dwYRes, param)) return false;
  }
  if (e.work.page == 1) pdfSetInfo(s, e, param.FileInfo);
  uint8_t low = e.work.compression & 15, high = e.work.compression >> 4;
  int image;
  if (s.type != 0 || (low != 1 && low != 2 && low != 3)) {
    bool deflate = s.type == 0 ? low == 4 : high == 2;
    s.doc.setCompress(deflate ? 6 : 0);
    image = s.doc.openImage({plat::pdf::ImageType::Raw, s.rows, s.width, s.height, s.type == 6 ? 3 : 1,
                             s.type == 0 ? 1 : 8});
  } else {
    std::vector<uint8_t> coded;
    if (!pdfCodeFax(f, s, low, coded)) return false;
    s.doc.setCompress(0);
    // The page is 0 black and the coder takes 1 as black: the coded runs are
    // turned round, and BlackIs1 turns them back.
    image = s.doc.openImage({plat::pdf::ImageType::Ccitt, coded, s.width, s.height, 1, 1,
                             low == 1 ? 0 : low == 2 ? 1 : -1, true});
  }
  return image >= 0 && pdfPlace(s, image, img);
}

bool pdfWriteBlock(Frame& f, int entry, ScribeAccessParam& param) {
  Entry& e = f.entries[entry];
  PdfEntry* s = pdfState(e, false);
  auto* img = static_cast<II_PGIMGINFO*>(fioGetMemBlkData(&param.PgImg));
  uint64_t cap = fioMemBlkCapacity(&param.PgImg);
  if (!s || !s->doc.isOpen() || !img || cap < II_PGIMGINFO_BITS || (s->jpeg ? s->bitmap.empty() : s->rows.empty()))
    return false;
  uint64_t bitsCap = cap - II_PGIMGINFO_BITS;
  for (uint32_t k = param.dwStartLine; k <= param.dwEndLine && k < s->height; ++k) {
    uint64_t row = img->dwBottomUp ? uint64_t(img->dwNumLines) - 1 - k : k;
    if (k >= img->dwNumLines || (row + 1) * img->dwLineBytes > bitsCap) continue;
    const uint8_t* src = img->byBits + row * img->dwLineBytes;
    if (s->jpeg) {
      pdfConvertLine(*img, src, s->bitmap.line(k), s->bitmap.stride(), s->width, true);
    } else {
      pdfConvertLine(*img, src, s->rows.data() + uint64_t(k) * s->lineBytes, s->lineBytes, s->width, false);
    }
  }
  if (!(param.byAcsFlg & FIPA_PGIMGEBLK)) return true;
  bool ok = pdfLastBlock(f, entry, param, *s, *img);
  pdfFreePage(*s);
  return ok;
}

bool pdfClose(Frame& f, int entry) {
  Entry& e = f.entries[entry];
  PdfEntry* s = pdfState(e, false);
  if (!s) return true;
  pdfFreePage(*s);
  bool ok = true;
  if (s->doc.isOpen() && e.state == kOpenWrite && e.rec.dwPgNo == e.rec.dwNumPgs) {
    // The trailer and the sync come at the close: a full disk met there
    // leaves a file that is not whole.
    ok = s->doc.close() == plat::pdf::Status::Ok;
    if (!ok) f.log("fioCloseOfPdf()", "PDF_close() error.");
    pdfDrop(e);
  }
  return ok;
}

}  // namespace

const Backend& pdfWriterBackend() {
  static const Backend b = [] {
    Backend p;
    p.name = "PDF";
    p.start = pdfStart;
    p.stop = pdfStop;
    p.writeOpen = pdfWriteOpen;
    p.writeBlock = pdfWriteBlock;
    p.close = pdfClose;
    return p;
  }();
  return b;
}

}  // namespace scribe
