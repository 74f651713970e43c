// The page coder and decoder of the TIFF back-end: one page between a
// TIFF file's raw strips and a page buffer in global memory.
#include "tiff_backend.h"
#include "tiff_state.h"

#include "lines.h"
#include <scribe/paths.h>

#include <plat/imagekit.h>
#include <scribe/memblk.h>

#include <algorithm>
#include <cstring>

namespace scribe::tiffio {

namespace {

constexpr uint32_t kCodedPiece = 65536;
constexpr uint32_t kContextBytes = 2048;

// What the read call-back needs, reached through the record's UserData.
struct ReadFeed {
  const ScribeBindings* bind;
  TIFHANDLE* handle;
  uint8_t* buffer;
  uint32_t size;
};

void putFeed(PACK32CSTR& r, void* feed) { std::memcpy(r.UserData, &feed, sizeof feed); }
template <typename T>
T* feedOf(PACK32CSTR* r) {
  T* p;
  std::memcpy(&p, r->UserData, sizeof p);
  return p;
}

// Called by the decoder when it has used up the coded bytes: the next piece
// of the current strip, or the end of the strip when none comes.
void tiffReadCallback(PACK32CSTR* r) {
  auto* feed = feedOf<ReadFeed>(r);
  uint32_t got = 0;
  if (feed->bind->TIFReadRawCont(feed->handle, TIF_PHASE_CONTINUE, feed->buffer, feed->size, &got) != TIF_OK ||
      got == 0) {
    r->Command = CODEC_END;
    return;
  }
  r->lpCBuff = feed->buffer;
  r->szCBuff = got;
}

// Buffers of one coding or decoding, freed together.
struct CoderBuffers {
  uint8_t* coded = nullptr;
  uint8_t* work1 = nullptr;
  uint8_t* work2 = nullptr;
  uint8_t* context = nullptr;
  bool make(uint32_t width) {
    coded = static_cast<uint8_t*>(iiGlobalAlloc(kCodedPiece));
    work1 = static_cast<uint8_t*>(iiGlobalAlloc(2ull * width + 10));
    work2 = static_cast<uint8_t*>(iiGlobalAlloc(2ull * width + 10));
    context = static_cast<uint8_t*>(iiGlobalAlloc(kContextBytes));
    return coded && work1 && work2 && context;
  }
  ~CoderBuffers() {
    iiGlobalFree(coded);
    iiGlobalFree(work1);
    iiGlobalFree(work2);
    iiGlobalFree(context);
  }
};

}  // namespace

bool faxCompression(uint16_t c) { return c == 3 || c == 4 || c == 9 || c == 34661; }

uint16_t currentFaxCompression(const ScribeBindings& b, TIFHANDLE* h, bool checkDepth) {
  uint16_t bps = 0, compression = 0;
  if (checkDepth && (b.TIFGetField(h, 258, &bps) != TIF_OK || bps != 1)) return 0;
  if (b.TIFGetField(h, 259, &compression) != TIF_OK || !faxCompression(compression)) return 0;
  return compression;
}

bool codecLimits(uint32_t width, uint32_t lines, uint32_t lineBytes) {
  return width > 0 && lines > 0 && width <= 0xFFFF && lines <= 0xFFFF && uint64_t(lineBytes) * 8 <= 0xFFFF;
}

uint32_t paddedLineBytes(uint32_t width) { return ((width + 7) / 8 + 3) & ~3u; }

void invertLines(void* buffer) {
  II_PGIMGINFO* h = pageBufferHead(buffer);
  fioInvertLines(pageBufferBits(buffer), h->dwLineBytes, h->dwNumLines, false);
}

void* newPageBuffer(uint32_t lineBytes, uint32_t lines) {
  uint64_t bytes = uint64_t(lineBytes) * lines;
  if (bytes + kPageBufferExtra > UINT32_MAX) return nullptr;
  void* buffer = iiGlobalAlloc(bytes + kPageBufferExtra);
  if (!buffer) return nullptr;
  auto* raw = static_cast<uint8_t*>(buffer);
  uint32_t size = uint32_t(bytes + kPageBufferExtra);
  std::memcpy(raw, &size, 4);
  II_PGIMGINFO* h = pageBufferHead(buffer);
  h->dwSize = 0;  // dwKind
  h->dwImgSize = uint32_t(bytes);
  h->dwLineBytes = lineBytes;
  h->dwNumLines = lines;
  return buffer;
}

void blackWhitePalette(II_PGIMGINFO& h) {
  h.wNumColors = 2;
  std::memset(h.byPalette, 0, sizeof h.byPalette);
  h.byPalette[3] = h.byPalette[4] = h.byPalette[5] = 255;
}

uint8_t decodePage(const ScribeBindings& b, TIFHANDLE* h, uint32_t page, void*& out) {
  out = nullptr;
  TIFPAGEATTR a{};
  if (page == 0 || b.TIFPageSeek(h, page - 1) != TIF_OK || b.TIFGetPageAttr(h, page - 1, &a) != TIF_OK)
    return kFierFile;
  return decodeCurrentPage(b, h, a, false, out);
}

namespace {

// Pages above this size are checked against their coded bytes before their
// buffer is made; smaller ones decode as they are (a cut page keeps its
// damaged lines).
constexpr uint64_t kCheckedPageBytes = 16u << 20;

// Whether the strips of the current page hold at least `bits` bits in all;
// true when their sizes cannot be told (the decode then finds out).
bool stripsHoldBits(const ScribeBindings& b, TIFHANDLE* h, uint32_t strips, uint64_t bits) {
  uint64_t bytes = 0;
  if (strips == 1) {
    uint32_t count = 0;  // a SHORT count fills the low half
    return b.TIFGetField(h, 279, &count) != TIF_OK || uint64_t(count) * 8 >= bits;
  }
  if (b.TIFStripSeek(h, 0) != TIF_OK) return true;
  for (uint32_t s = 0; s < strips; ++s) {
    uint32_t offset = 0, count = 0;
    if (b.TIFStripGet(h, s, &offset, &count) != TIF_OK) return true;
    bytes += count;
  }
  return bytes * 8 >= bits;
}

}  // namespace

uint8_t decodeCurrentPage(const ScribeBindings& b, TIFHANDLE* h, const TIFPAGEATTR& a, bool strict, void*& out) {
  out = nullptr;
  uint16_t compression = 3;
  uint32_t options = 0;
  if (b.TIFGetField(h, 259, &compression) != TIF_OK) compression = 3;
  if (b.TIFGetField(h, compression == 4 ? 293 : 292, &options) != TIF_OK) options = 0;
  uint32_t w = a.width, l = a.length;
  uint32_t lineBytes = paddedLineBytes(w);
  // The codec's record carries widths, line counts and the line pitch in
  // 16 bits: a page beyond them is not decoded here, nor one larger than a
  // fax page may be (the kit refuses it as too large).
  if (!codecLimits(w, l, lineBytes)) return kFierFile;
  if (!plat::imagekit::faxPageFits(w, l)) {
    plat::imagekit::noteTooLarge(w, l, 1, plat::imagekit::kMaxFaxPageBytes);
    return kFierFile;
  }
  // MH, MR and MMR code every line in one bit at least: a large page whose
  // strips hold fewer bits than it has lines claims more than its file
  // holds, and is refused before its buffer is made.
  const bool jbig = compression == 9 || compression == 34661;
  if (!jbig && uint64_t(lineBytes) * l > kCheckedPageBytes && !stripsHoldBits(b, h, a.strips ? a.strips : 1, l))
    return kFierFile;
  void* buffer = newPageBuffer(lineBytes, l);
  CoderBuffers bufs;
  if (!buffer || !bufs.make(w)) {
    iiGlobalFree(buffer);
    return kFierLowMemory;
  }
  II_PGIMGINFO* head = pageBufferHead(buffer);
  head->dwImgType = 0;
  head->dwBpp = 1;
  head->dwXRes = a.xResolution ? a.xResolution : 72;
  head->dwYRes = a.yResolution ? a.yResolution : 72;
  head->dwNumHPxl = w;
  head->dwNumVPxl = l;
  blackWhitePalette(*head);

  // TIFF's fill order is 1 (most significant bit first) unless the page
  // says 2.
  bool lsb = a.fillOrder == 2;
  uint8_t method;
  switch (compression) {
    case 4: method = lsb ? CODEC_MMR_LSB : CODEC_MMR_MSB; break;
    case 9:
    case 34661: method = lsb ? CODEC_JBIG_LSB : CODEC_JBIG_MSB; break;
    default:
      method = (options & 1) ? (lsb ? CODEC_MR_LSB : CODEC_MR_MSB) : (lsb ? CODEC_MH_LSB : CODEC_MH_MSB);
      if (options & 4) method |= CODEC_ALIGNED_EOL;
      break;
  }
  uint8_t* bits = pageBufferBits(buffer);
  uint32_t decoded = 0;
  uint8_t result = 0;
  uint32_t strips = a.strips ? a.strips : 1;
  // Strict: each strip holds RowsPerStrip lines (all of them when absent),
  // the last what is left.
  uint32_t stripLines = l;
  if (strict && b.TIFGetField(h, 278, &stripLines) != TIF_OK) stripLines = l;
  for (uint32_t s = 0; s < strips && !result && decoded < l; ++s) {
    const uint32_t stripFirst = decoded;
    if (strips > 1 && b.TIFStripSeek(h, s) != TIF_OK) {
      result = kFierError;
      break;
    }
    uint32_t got = 0;
    if (b.TIFReadRawCont(h, TIF_PHASE_START, bufs.coded, kCodedPiece, &got) != TIF_OK || got == 0) {
      result = kFierError;
      break;
    }
    ReadFeed feed{&b, h, bufs.coded, kCodedPiece};
    PACK32CSTR r{};
    r.Command = CODEC_START;
    r.CodingMethod = method;
    r.EolCount = 2;
    r.lpCBuff = bufs.coded;
    r.szCBuff = got;
    r.lpIBuff = bits + uint64_t(decoded) * lineBytes;
    r.PitchIBuff = uint16_t(lineBytes * 8);
    r.HeightIBuff = uint16_t(l - decoded);
    r.ImageWidth = uint16_t(w);
    r.ImageHeight = l - decoded;
    r.lpWork1 = bufs.work1;
    r.lpWork2 = bufs.work2;
    r.lpContext = bufs.context;
    r.CallBack = tiffReadCallback;
    putFeed(r, &feed);
    for (;;) {
      uint32_t status = b.decompress(&r);
      decoded += r.LineIBuff;
      if (status == CODEC_DONE) break;
      if (status != CODEC_OUTPUT_FULL) {
        result = kFierError;
        break;
      }
      // A strip that holds more lines than the page has left ends here:
      // the decoder is never asked to decode into no room.
      if (decoded >= l) break;
      r.lpIBuff = bits + uint64_t(decoded) * lineBytes;
      r.HeightIBuff = uint16_t(l - decoded);
      r.Command = CODEC_OUTPUT_FULL;
    }
    if (strict && !result && (r.Error || decoded - stripFirst != std::min(stripLines, l - stripFirst)))
      result = kFierError;
  }
  if (!result && strict && decoded != l) result = kFierError;
  if (result) {
    iiGlobalFree(buffer);
    return result;
  }
  // WhiteIsZero pages (and pages that do not say, as fax pages are) get
  // bit 1 white, as the palette says.
  if (a.photometric == 0 || a.photometric == 255) invertLines(buffer);
  out = buffer;
  return 0;
}

// --- Coding ----------------------------------------------------------------------

namespace {

struct CodedPage {
  std::vector<uint8_t> bytes;
  bool failed = false;
};

// Called by the encoder with each full output buffer, and once more for
// the last one: the bytes are appended to the page's coded data.
void collectCodedData(PACK32CSTR* r) {
  auto* page = feedOf<CodedPage>(r);
  try {
    page->bytes.insert(page->bytes.end(), r->lpCBuff, r->lpCBuff + r->lenCBuff);
  } catch (const std::bad_alloc&) {
    page->failed = true;
    r->Command = CODEC_END;
  }
}

}  // namespace

uint8_t encodePage(const ScribeBindings& b, TIFHANDLE* t, uint8_t coding, const std::string& software, void* buffer) {
  II_PGIMGINFO* h = pageBufferHead(buffer);
  uint32_t w = h->dwNumHPxl, l = h->dwNumVPxl;
  if (!codecLimits(w, l, h->dwLineBytes) || h->dwNumLines < l) return kFierError;
  CoderBuffers bufs;
  if (!bufs.make(w)) return kFierLowMemory;
  CodedPage coded;
  PACK32CSTR r{};
  r.Command = CODEC_START;
  uint16_t compression;
  int32_t optionsTag = 0;
  uint32_t options = 0;
  switch (coding & 3) {
    case 1:
      r.CodingMethod = CODEC_MR_LSB | CODEC_ALIGNED_EOL;
      // One one-dimensional line, then two-dimensional lines to the end.
      r.KFactor = 0;
      compression = 3, optionsTag = 292, options = 5;
      break;
    case 2:
      r.CodingMethod = CODEC_MMR_LSB;
      r.KFactor = 2;
      compression = 4, optionsTag = 293, options = 0;
      break;
    case 3:
      r.CodingMethod = CODEC_JBIG_LSB;
      r.TemplateLines = 3;
      r.AtX = 0;
      r.TypicalPred = 1;
      r.StripeLines = 128;
      compression = 9;
      break;
    default:
      r.CodingMethod = CODEC_MH_LSB | CODEC_ALIGNED_EOL;
      compression = 3, optionsTag = 292, options = 4;
      break;
  }
  r.EolCount = 6;
  r.lpCBuff = bufs.coded;
  r.szCBuff = kCodedPiece;
  r.lpIBuff = pageBufferBits(buffer);
  r.PitchIBuff = uint16_t(h->dwLineBytes * 8);
  r.HeightIBuff = uint16_t(l);
  r.ImageWidth = uint16_t(w);
  r.ImageHeight = l;
  r.lpWork1 = bufs.work1;
  r.lpWork2 = bufs.work2;
  r.lpContext = bufs.context;
  r.CallBack = collectCodedData;
  putFeed(r, &coded);
  uint32_t status = b.compress(&r);
  if (status == CODEC_DONE && !coded.failed) collectCodedData(&r);
  if (status != CODEC_DONE || coded.failed || coded.bytes.empty()) return coded.failed ? kFierLowMemory : kFierError;

  uint16_t bps = uint16_t(h->dwBpp), photometric = 0, fill = 2;
  uint32_t xres[2] = {h->dwXRes, 1}, yres[2] = {h->dwYRes, 1};
  b.TIFSetField(t, 258, &bps);
  b.TIFSetField(t, 259, &compression);
  if (optionsTag) b.TIFSetField(t, optionsTag, &options);
  b.TIFSetField(t, 256, &w);
  b.TIFSetField(t, 257, &l);
  b.TIFSetField(t, 262, &photometric);
  b.TIFSetField(t, 282, xres);
  b.TIFSetField(t, 283, yres);
  b.TIFSetField(t, 266, &fill);
  b.TIFSetField(t, 270, "TIFF-FX image");
  b.TIFSetField(t, 305, software.c_str());
  if (coded.bytes.size() > UINT32_MAX) return kFierError;
  if (b.TIFWriteRaw(t, coded.bytes.data(), uint32_t(coded.bytes.size())) != TIF_OK) return kFierError;
  return 0;
}

bool fxPaperOf(uint8_t option, FxPaper& out) {
  static const uint32_t kRes[8][2] = {{204, 98},  {204, 196}, {204, 391}, {408, 391},
                                      {200, 100}, {200, 200}, {300, 300}, {400, 400}};
  // Widths of A4, Letter and Legal; B4; A3, at 200-204 dpi, times 1, 1.5 or 2.
  static const uint32_t kWidth[3] = {1728, 2048, 2432};
  static const uint32_t kScale2[8] = {2, 2, 2, 4, 2, 2, 3, 4};  // twice the factor
  static const double kLengthMm[5] = {297, 279, 356, 364, 420};
  uint32_t res = (option >> 2) & 7;
  uint32_t paper = option >> 5;
  if (paper > 4) return false;
  out.xRes = kRes[res][0];
  out.yRes = kRes[res][1];
  uint32_t widthClass = paper <= 2 ? 0 : paper - 2;
  out.width = kWidth[widthClass] * kScale2[res] / 2;
  out.length = uint32_t(kLengthMm[paper] / 25.4 * out.yRes + 0.5);
  return true;
}

}  // namespace scribe::tiffio
