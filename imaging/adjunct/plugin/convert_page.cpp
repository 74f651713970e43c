// Page conversion for a sending place: noise removal, skew correction,
// image type, burned annotations and resolution on a copy of the page, then
// the page (and for the Original format its page 0 and attached files)
// written into its send file through the image file library.
#include <adjunct/adjunct.h>
#include <plat/message.h>
#include <scribe/memblk.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "../print/print_state.h"
#include "memblk_ops.h"
#include "page_operations.h"
#include <adjunct/pluginbar/bar_state.h>
#include "send_internal.h"
#include "state.h"

namespace adjunct::plugin {

namespace pb = adjunct::pluginbar;

namespace {

constexpr const char* kSendOwnerClass = "File I/O Owner Window";

uint32_t bitsOfSendType(uint32_t type) {
  static constexpr uint32_t bits[7] = {1, 4, 8, 4, 4, 8, 24};
  return type < 7 ? bits[type] : 0;
}

uint8_t whiteOf(const II_PGIMGINFO* p) { return print::whiteFillByte(p->dwBpp, p->wNumColors, p->byPalette); }

// A new page image block of `lineBytes` x `height` bytes, filled, with the
// header of `like` (type, palette, resolutions) and the new geometry.
II_PGIMGINFO* newPageBlock(const II_PGIMGINFO* like, uint32_t width, uint32_t height, uint32_t lineBytes,
                           uint8_t fill) {
  uint64_t bytes = uint64_t(lineBytes) * height;
  uint64_t size = II_PGIMGINFO_BLOCK(bytes);
  if (size > UINT32_MAX) return nullptr;
  auto* p = static_cast<II_PGIMGINFO*>(iiGlobalAlloc(size));
  if (!p) return nullptr;
  std::memcpy(p, like, II_PGIMGINFO_BITS);
  p->dwSize = uint32_t(size);
  p->dwNumHPxl = width;
  p->dwNumVPxl = height;
  p->dwImgSize = uint32_t(bytes);
  p->dwLineBytes = lineBytes;
  p->dwNumLines = height;
  std::memset(iiPageBits(p), fill, size_t(bytes));
  return p;
}

void replacePage(II_PGIMGINFO** page, II_PGIMGINFO* next, const IC_IMAGE& dst) {
  next->dwChannelOrder = uint32_t(uint16_t(dst.wBGROrder));
  next->dwBottomUp = uint32_t(uint16_t(dst.wBottomUp));
  iiGlobalFree(*page);
  *page = next;
}

const pb::PluginApplication* appOf(uint32_t index) { return applicationAt(index); }

// Whether an annotation holds an item that a burn draws.
bool hasBurnableItem(II_ANNOINFO* info, bool tags) {
  if (!info) return false;
  for (uint32_t a = 0; a < areaSlots(info); ++a) {
    II_ANNOAREA* area = annoAreaOf(&info->Area[a]);
    if (!area) continue;
    for (uint32_t i = 0; i < itemSlots(area); ++i) {
      II_ANNOITEM* item = annoItemOf(&area->Item[i]);
      if (!item) continue;
      uint32_t k = item->dwItemKind;
      if ((k != II_ITEM_TAG && k != II_ITEM_BOOKMARK && k != II_ITEM_ACTIVE) || (k == II_ITEM_TAG && tags)) return true;
    }
  }
  return false;
}

// One type conversion step: a new block of `type` made by `convert`.
template <class Convert>
bool convertStep(II_PGIMGINFO** page, uint32_t type, Convert convert) {
  const CommSubState& st = commSubState();
  II_PGIMGINFO* src = *page;
  uint32_t lineBytes = st.rt.bytesOf1Line(type, src->dwNumHPxl);
  II_PGIMGINFO* next = newPageBlock(src, src->dwNumHPxl, src->dwNumVPxl, lineBytes, type == 3 ? 0x77 : 0xFF);
  if (!next) return false;
  IC_IMAGE from = imageOf(src);
  IC_IMAGE to = imageOf(next);
  to.wImgType = uint16_t(type);
  if (convert(from, to) != IC_OK) {
    iiGlobalFree(next);
    return false;
  }
  IC_PALETTE pal{};
  pal.wImgType = uint16_t(type);
  if (st.rt.getColorPalette(&pal) != IC_OK) {
    iiGlobalFree(next);
    return false;
  }
  next->dwImgType = type;
  next->dwBpp = bitsOfSendType(type);
  next->wNumColors = pal.wColors;
  std::memset(next->byPalette, 0, sizeof next->byPalette);
  for (uint32_t i = 0; i < std::min<uint32_t>(pal.wColors, 256); ++i) {
    next->byPalette[3 * i] = pal.aEntry[i].red;
    next->byPalette[3 * i + 1] = pal.aEntry[i].green;
    next->byPalette[3 * i + 2] = pal.aEntry[i].blue;
  }
  replacePage(page, next, to);
  return true;
}

// The halftone arguments.
const IC_FRACTION kThresholdPair{0, 15};
IC_DITHER bwDither() {
  static constexpr uint16_t m[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
  IC_DITHER d{};
  d.wColumns = d.wRows = 4;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) d.awMatrix[16 * r + c] = m[r][c];
  return d;
}
IC_DITHER colourDither() {
  static constexpr uint16_t m[8][8] = {{5, 15, 51, 57, 62, 47, 21, 7},  {17, 29, 33, 41, 49, 39, 31, 19},
                                       {45, 37, 25, 9, 11, 28, 35, 53}, {61, 55, 23, 0, 3, 13, 43, 59},
                                       {63, 46, 20, 6, 4, 14, 50, 56},  {48, 38, 30, 18, 16, 29, 32, 40},
                                       {10, 26, 34, 52, 44, 36, 24, 8}, {2, 12, 43, 58, 60, 54, 22, 1}};
  IC_DITHER d{};
  d.wColumns = d.wRows = 8;
  for (int r = 0; r < 8; ++r)
    for (int c = 0; c < 8; ++c) d.awMatrix[16 * r + c] = m[r][c];
  return d;
}
constexpr IC_EDWEIGHT kDiffusionWeights[2] = {{0.25, 0.5, 0.125, 0.125}, {0.25, 0.125, 0.5, 0.125}};

// Error diffusion with its work buffer.
template <class Fn>
uint8_t withErrorBuffer(uint32_t type, uint32_t width, Fn fn) {
  const CommSubState& st = commSubState();
  uint32_t size = st.rt.errorBufferSize(type, width);
  auto* bytes = static_cast<uint8_t*>(iiGlobalAlloc(size));
  if (!bytes) return IC_REFUSED;
  IC_ERRBUF buf{bytes, size};
  st.rt.clearErrorBuffer(&buf);
  uint8_t r = fn(&buf);
  iiGlobalFree(bytes);
  return r;
}

bool toFullColour(II_PGIMGINFO** page) {
  const CommSubState& st = commSubState();
  IC_PALETTE pal = paletteOf(*page);
  return convertStep(page, 6, [&](IC_IMAGE& s, IC_IMAGE& d) { return st.rt.to16MRGB(&pal, &s, &d, nullptr); });
}

// Burns the document's page-0 annotations, scaled from the resolution of
// the document's first page to this page's, then the page's own.
bool burnAnnotations(uint32_t index, II_PGIMGINFO** page, II_PGINFO* pgInfo, II_PGINFO* page0, uint32_t pageRes,
                     uint32_t baseRes) {
  const pb::PluginApplication* app = appOf(index);
  if (!app || app->annotationStick != 1) return true;
  const CommSubState& st = commSubState();
  if (page0) {
    if (II_ANNOINFO* docAnno = annoInfoOf(&page0->Anno)) {
      // Without a base resolution the scale is unknown: the areas keep
      // their size.
      float factor = baseRes ? float(pageRes) / float(baseRes) : 1.0f;
      II_MEMBLK scaled{};
      scaled.dwSize = II_MEMBLK_SIZE;
      scaled.dwKind = II_MEMBLK_GLOBAL;
      const FioImageKernels kernels{st.rt.bytesOf1Line, st.rt.resolutionConvert};
      if (!fioScaleAnnoInfo(&scaled, docAnno, factor, 0, &kernels)) return false;
      bool ok = StickSendAnnotation(index, page, pgInfo->dwPgNo, annoInfoOf(&scaled)) != 0;
      fioFreeAnnoInfo(&scaled, 0);
      if (!ok) return false;
    }
  }
  if (II_ANNOINFO* own = annoInfoOf(&pgInfo->Anno)) {
    if (!StickSendAnnotation(index, page, pgInfo->dwPgNo, own)) return false;
  }
  return true;
}

// An annotation record holding the slots of `info` whose areas do (or do
// not) belong to the document level; null when none qualify.
II_ANNOINFO* gatherAreas(II_ANNOINFO* info, bool documentLevel) {
  if (!info) return nullptr;
  std::vector<II_MEMBLK> picked;
  for (uint32_t a = 0; a < areaSlots(info); ++a) {
    II_ANNOAREA* area = annoAreaOf(&info->Area[a]);
    if (!area) continue;
    bool doc = area->dwAreaKind == 1 || area->dwAreaKind == 2;
    if (doc == documentLevel) picked.push_back(info->Area[a]);
  }
  if (picked.empty()) return nullptr;
  uint64_t size = II_ANNOINFO_SIZE(picked.size());
  auto* out = static_cast<II_ANNOINFO*>(iiGlobalAlloc(size));
  if (!out) return nullptr;
  out->dwSize = uint32_t(size);
  out->dwNumAreas = uint32_t(picked.size());
  std::copy(picked.begin(), picked.end(), out->Area);
  return out;
}

bool hasDocumentAreas(II_ANNOINFO* info) {
  if (!info) return false;
  for (uint32_t a = 0; a < areaSlots(info); ++a) {
    II_ANNOAREA* area = annoAreaOf(&info->Area[a]);
    if (area && (area->dwAreaKind == 1 || area->dwAreaKind == 2)) return true;
  }
  return false;
}

// A block descriptor lending `data` (never freed through it).
II_MEMBLK lentBlock(void* data) {
  II_MEMBLK b{};
  b.dwSize = II_MEMBLK_SIZE;
  if (data) {
    b.dwKind = II_MEMBLK_GLOBAL;
    b.hGlobal = b.lpData = data;
  }
  return b;
}

ScribeOpenParam openFor(const pb::PluginApplication& app, const SendFileEntry& e, uint32_t pageNo,
                        const II_PGIMGINFO* image, uint8_t infoFlag) {
  ScribeOpenParam p{};
  p.byAType = FIAT_WRITE;
  std::memcpy(p.szFileName, e.szFileName, sizeof p.szFileName);
  p.byPgFileForm = app.fileFormat;
  p.byCmpForm = app.compression;
  p.byQuality = app.qualityFactor;
  p.dwPgNo = pageNo;
  p.dwNumPgs = e.dwFileNumPgs;
  std::memcpy(&p.PgImgInfo, image, 823);
  p.byPgFileMode = 0;
  p.byAnnoMode = infoFlag;
  return p;
}

}  // namespace

IC_IMAGE imageOf(II_PGIMGINFO* page) {
  IC_IMAGE m{};
  m.wImgType = uint16_t(page->dwImgType);
  m.wBGROrder = int16_t(page->dwChannelOrder);
  m.wBottomUp = int16_t(page->dwBottomUp);
  m.dwWidth = page->dwNumHPxl;
  m.dwHeight = page->dwNumVPxl;
  m.lpBits = iiPageBits(page);
  m.dwBytesPerLine = page->dwLineBytes;
  m.dwLines = page->dwNumLines;
  return m;
}

IC_PALETTE paletteOf(const II_PGIMGINFO* page) {
  IC_PALETTE p{};
  p.wImgType = uint16_t(page->dwImgType);
  p.wColors = std::min<uint16_t>(page->wNumColors, 256);
  for (uint32_t i = 0; i < p.wColors; ++i) {
    p.aEntry[i] = {page->byPalette[3 * i], page->byPalette[3 * i + 1], page->byPalette[3 * i + 2]};
  }
  return p;
}

ScribeCalls scribeCalls() {
  const AnyEntry* s = commSubState().sc.slot;
  ScribeCalls c{};
  c.init = reinterpret_cast<decltype(c.init)>(s[0]);
  c.exit = reinterpret_cast<decltype(c.exit)>(s[1]);
  c.open = reinterpret_cast<decltype(c.open)>(s[2]);
  c.write = reinterpret_cast<decltype(c.write)>(s[3]);
  c.read = reinterpret_cast<decltype(c.read)>(s[4]);
  c.close = reinterpret_cast<decltype(c.close)>(s[5]);
  c.remove = reinterpret_cast<decltype(c.remove)>(s[6]);
  c.info = reinterpret_cast<decltype(c.info)>(s[7]);
  c.attach = reinterpret_cast<decltype(c.attach)>(s[8]);
  c.attachCount = reinterpret_cast<decltype(c.attachCount)>(s[9]);
  c.attachName = reinterpret_cast<decltype(c.attachName)>(s[10]);
  c.attachGet = reinterpret_cast<decltype(c.attachGet)>(s[11]);
  return c;
}

struct ScribeSession::Impl {
  plat::message::Window owner;
  bool startedHere = false;
};

ScribeSession::ScribeSession() : impl_(new Impl) {
  if (plat::message::Window::create(kSendOwnerClass, "", plat::message::defWindowProc, impl_->owner) !=
      plat::message::Result::Ok) {
    return;
  }
  ScribeCalls c = scribeCalls();
  if (!c.init) return;
  impl_->startedHere =
      c.init(reinterpret_cast<void*>(uintptr_t(impl_->owner.handle())), commSubState().scribeConfigPath.c_str()) == 1;
  ok_ = true;
}

ScribeSession::~ScribeSession() {
  if (impl_->startedHere) scribeCalls().exit();
  delete impl_;
}

uint8_t infoFileFlag(const pb::PluginApplication& app) {
  return app.saveInformationFile == 1 || (app.fileFormat == CFILEFRM_RQTN && app.annotationStick == 0 &&
                                          app.xResolution == 0 && app.yResolution == 0)
             ? 1
             : 0;
}

uint8_t tiffFxResolutionCode(int32_t h, int32_t v) {
  struct Code {
    int32_t h, v;
    uint8_t code;
  };
  static constexpr Code codes[] = {{204, 98, 0},   {204, 196, 4},  {204, 391, 8},  {408, 391, 12},
                                   {200, 100, 16}, {200, 200, 20}, {300, 300, 24}, {400, 400, 28}};
  for (const Code& c : codes)
    if (c.h == h && c.v == v) return c.code;
  return 0;
}

uint32_t EliminateSendNoise(uint32_t index, II_PGIMGINFO** page) {
  II_PGIMGINFO* src = *page;
  uint32_t t = src->dwImgType;
  if (t != 0 && t != 2 && t != 3 && t != 6) return 1;
  const CommSubState& st = commSubState();
  II_PGIMGINFO* next = newPageBlock(src, src->dwNumHPxl, src->dwNumVPxl, src->dwLineBytes, whiteOf(src));
  if (!next) return 0;
  IC_IMAGE from = imageOf(src), to = imageOf(next);
  (void)index;
  if (st.rt.medianFiltering(pb::barState().settings.noiseEliminationValue, &from, &to, nullptr) != IC_OK) {
    iiGlobalFree(next);
    return 0;
  }
  replacePage(page, next, to);
  return 1;
}

uint32_t CorrectSendSlant(uint32_t, II_PGIMGINFO** page) {
  const CommSubState& st = commSubState();
  II_PGIMGINFO* src = *page;
  IC_IMAGE img = imageOf(src);
  IC_IMAGE work[3];
  for (IC_IMAGE& w : work) {
    w = IC_IMAGE{};
    w.wImgType = img.wImgType;
    w.wBGROrder = img.wBGROrder;
    w.wBottomUp = img.wBottomUp;
  }
  double angle = 0.0;
  int8_t code = int8_t(st.rt.memorySizeForDetectionSlantAngle(&img, &work[0], &work[1], &work[2]));
  if (code >= 0) {
    static constexpr uint8_t needs[8] = {0, 1, 2, 4, 3, 5, 6, 7};  // bit 0 first, 1 second, 2 third
    uint8_t need = code < 8 ? needs[code] : 0;
    bool allocated = true;
    std::vector<uint8_t*> buffers;
    for (int b = 0; b < 3; ++b) {
      if (!(need & (1 << b))) continue;
      uint64_t size = uint64_t(work[b].dwBytesPerLine) * work[b].dwLines;
      work[b].lpBits = static_cast<uint8_t*>(iiGlobalAlloc(size));
      if (!work[b].lpBits) allocated = false;
      buffers.push_back(work[b].lpBits);
    }
    if (allocated) {
      IC_PALETTE pal = paletteOf(src);
      if (st.rt.detectionSlantAngle(&angle, &img, &pal, &work[0], &work[1], &work[2], nullptr) == IC_REFUSED) {
        angle = 0.0;
      }
    }
    for (uint8_t* b : buffers) iiGlobalFree(b);
  }
  if (angle == 0.0) return 1;
  II_PGIMGINFO* next = newPageBlock(src, src->dwNumHPxl, src->dwNumVPxl, src->dwLineBytes, whiteOf(src));
  if (!next) return 0;
  IC_IMAGE to = imageOf(next);
  if (st.rt.rotationBySpecificationAngle(angle, &img, &to, nullptr) != IC_OK) {
    iiGlobalFree(next);
    return 0;
  }
  replacePage(page, next, to);
  return 1;
}

uint32_t ConvertSendImageType(uint32_t index, II_PGIMGINFO** page) {
  const pb::PluginApplication* app = appOf(index);
  if (!app) return 0;
  const int32_t target = app->imageType;
  const uint32_t source = (*page)->dwImgType;
  if (target == 255 || target < 0 || target > 6 || uint32_t(target) == source) return 1;
  const CommSubState& st = commSubState();
  const uint32_t width = (*page)->dwNumHPxl;
  const int32_t halftone = app->halftoneType;
  if (target <= 2) {
    if (source != 2) {
      if (source != 6 && !toFullColour(page)) return 0;
      if (!convertStep(page, 2, [&](IC_IMAGE& s, IC_IMAGE& d) { return st.rt.to256Gray(0, &s, &d, nullptr); }))
        return 0;
    }
    if (target == 0) {
      return convertStep(page, 0, [&](IC_IMAGE& s, IC_IMAGE& d) -> uint8_t {
        if (halftone == 1) {
          int16_t col = 0, row = 0;
          IC_DITHER m = bwDither();
          return st.rt.toBWDitherHalftone(&col, &row, &m, &s, &d, nullptr);
        }
        if (halftone == 2) {
          return withErrorBuffer(0, width, [&](IC_ERRBUF* b) {
            return st.rt.toBWEDHalftone(1, 2, kDiffusionWeights, b, &s, &d, nullptr);
          });
        }
        return st.rt.toBWNonHalftone(&kThresholdPair, &s, &d, nullptr);
      });
    }
    if (target == 1) {
      return convertStep(page, 1, [&](IC_IMAGE& s, IC_IMAGE& d) { return st.rt.to16Gray(&s, &d, nullptr); });
    }
    return 1;
  }
  if (source != 6 && !toFullColour(page)) return 0;
  switch (target) {
    case 3:
      return convertStep(page, 3, [&](IC_IMAGE& s, IC_IMAGE& d) -> uint8_t {
        if (halftone == 1) {
          int16_t col = 0, row = 0;
          IC_DITHER m = colourDither();
          return st.rt.to8RGBDitherHalftone(&col, &row, &m, &s, &d, nullptr);
        }
        if (halftone == 2) {
          return withErrorBuffer(3, width, [&](IC_ERRBUF* b) {
            return st.rt.to8RGBEDHalftone(1, 2, kDiffusionWeights, b, &s, &d, nullptr);
          });
        }
        return st.rt.to8RGBNonHalftone(&kThresholdPair, &s, &d, nullptr);
      });
    case 4: return convertStep(page, 4, [&](IC_IMAGE& s, IC_IMAGE& d) { return st.rt.to16RGB(&s, &d, nullptr); });
    case 5: return convertStep(page, 5, [&](IC_IMAGE& s, IC_IMAGE& d) { return st.rt.to256RGB(&s, &d, nullptr); });
    default: return 1;
  }
}

uint32_t ConvertSendResolution(uint32_t index, II_PGIMGINFO** page) {
  const pb::PluginApplication* app = appOf(index);
  if (!app) return 0;
  II_PGIMGINFO* src = *page;
  if (app->xResolution <= 0 || app->yResolution <= 0 || src->dwXRes == 0 || src->dwYRes == 0) return 1;
  const uint32_t h = uint32_t(app->xResolution), v = uint32_t(app->yResolution);
  if (src->dwXRes == h && src->dwYRes == v) return 1;
  uint64_t w = (2 * uint64_t(src->dwNumHPxl) * h + src->dwXRes) / (2 * uint64_t(src->dwXRes));
  uint64_t ht = (2 * uint64_t(src->dwNumVPxl) * v + src->dwYRes) / (2 * uint64_t(src->dwYRes));
  if (w == 0 || ht == 0 || w > 100000 || ht > 100000) return 0;
  const CommSubState& st = commSubState();
  uint32_t lineBytes = st.rt.bytesOf1Line(src->dwImgType, uint32_t(w));
  II_PGIMGINFO* next = newPageBlock(src, uint32_t(w), uint32_t(ht), lineBytes, whiteOf(src));
  if (!next) return 0;
  next->dwXRes = h;
  next->dwYRes = v;
  IC_IMAGE from = imageOf(src), to = imageOf(next);
  if (st.rt.resolutionConvert(1, &from, &to, nullptr) != IC_OK) {
    iiGlobalFree(next);
    return 0;
  }
  replacePage(page, next, to);
  return 1;
}

uint32_t StickSendAnnotation(uint32_t index, II_PGIMGINFO** page, uint32_t pageNo, II_ANNOINFO* annotation) {
  const pb::PluginApplication* app = appOf(index);
  if (!app || app->annotationStick != 1) return 1;
  const bool tags = app->annotationTag == 1;
  if (!hasBurnableItem(annotation, tags)) return 1;
  const CommSubState& st = commSubState();
  II_MEMBLK copy{};
  copy.dwSize = II_MEMBLK_SIZE;
  copy.dwKind = II_MEMBLK_GLOBAL;
  const FioImageKernels kernels{st.rt.bytesOf1Line, st.rt.resolutionConvert};
  if (!fioScaleAnnoInfo(&copy, annotation, 1.0f, pageNo, &kernels)) return 0;
  II_PGIMGINFO* p = *page;
  IC_PALETTE pal = paletteOf(p);
  const uint8_t white = whiteOf(p);
  uint32_t result = 1;
  IC_IMAGE img = imageOf(p);
  if (p->dwXRes == p->dwYRes) {
    result = AnnotationDraw(1, nullptr, 0, 0, &img, &pal, annoInfoOf(&copy), tags ? 1 : 0) ? 1 : 0;
  } else {
    // Drawn on square pixels, then brought back to the page's shape.
    uint64_t w = p->dwNumHPxl, h = p->dwNumVPxl;
    if (p->dwXRes < p->dwYRes) w = (2 * w * p->dwYRes + p->dwXRes) / (2 * uint64_t(p->dwXRes));
    else h = (2 * h * p->dwXRes + p->dwYRes) / (2 * uint64_t(p->dwYRes));
    uint32_t lineBytes = (st.rt.bytesOf1Line(p->dwImgType, uint32_t(w)) + 3) & ~3u;
    II_PGIMGINFO* work =
        (w > 100000 || h > 100000) ? nullptr : newPageBlock(p, uint32_t(w), uint32_t(h), lineBytes, white);
    if (!work) {
      result = 0;
    } else {
      IC_IMAGE wimg = imageOf(work);
      if (st.rt.resolutionConvert(0, &img, &wimg, nullptr) != IC_OK ||
          !AnnotationDraw(1, nullptr, 0, 0, &wimg, &pal, annoInfoOf(&copy), tags ? 1 : 0)) {
        result = 0;
      } else {
        std::memset(iiPageBits(p), white, size_t(p->dwLineBytes) * p->dwNumLines);
        if (st.rt.resolutionConvert(0, &wimg, &img, nullptr) != IC_OK) result = 0;
      }
      iiGlobalFree(work);
    }
  }
  fioFreeAnnoInfo(&copy, 0);
  return result;
}

uint32_t WriteSendPage(uint32_t index, SendFileEntry& e, ImageInformation* doc, II_PGINFO* pgInfo, II_PGINFO* page0,
                       uint32_t baseRes) {
  const pb::PluginApplication* appPtr = appOf(index);
  if (!appPtr || !e.szFileName[0] || !doc || !pgInfo) return 0;
  const pb::PluginApplication app = *appPtr;
  ScribeSession session;
  if (!session.ok()) return 0;
  const ScribeCalls sc = scribeCalls();
  II_PGIMGINFO* original = pageImageOf(pgInfo);
  if (!original) return 0;
  auto* page = static_cast<II_PGIMGINFO*>(iiGlobalAlloc(original->dwSize));
  if (!page) return 0;
  std::memcpy(page, original, original->dwSize);

  bool ok = true;
  if (app.noiseCorrect == 1) ok = EliminateSendNoise(index, &page) != 0;
  if (ok && app.slantCorrect == 1) ok = CorrectSendSlant(index, &page) != 0;
  const uint32_t pageRes = std::max(page->dwXRes, page->dwYRes);
  if (ok) {
    if (page->dwImgType == 6) {
      ok = burnAnnotations(index, &page, pgInfo, page0, pageRes, baseRes) && ConvertSendImageType(index, &page);
    } else {
      ok = ConvertSendImageType(index, &page) && burnAnnotations(index, &page, pgInfo, page0, pageRes, baseRes);
    }
  }
  const bool fax = app.fileFormat == CFILEFRM_FxPages || app.fileFormat == CFILEFRM_FxPagesMLTPG;
  if (ok && !fax && app.xResolution != 0 && app.yResolution != 0) ok = ConvertSendResolution(index, &page) != 0;
  if (!ok) {
    iiGlobalFree(page);
    return 0;
  }

  const uint8_t infoFlag = infoFileFlag(app);
  II_ANNOINFO* pageAnno = annoInfoOf(&pgInfo->Anno);
  if (infoFlag == 1 && e.dwFilePgNo == 1) {
    II_ANNOINFO* gathered = nullptr;
    II_ANNOINFO* docAnno = page0 ? annoInfoOf(&page0->Anno) : nullptr;
    if (!docAnno) docAnno = gathered = gatherAreas(pageAnno, true);
    if (docAnno) {
      ScribeOpenParam p = openFor(app, e, 0, page, infoFlag);
      int8_t entry = sc.open(&p);
      if (entry >= 0) {
        ScribeAccessParam a{};
        a.byAcsFlg = FIPA_ANNO;
        a.FileInfo = doc->FileInfo;
        a.PgImg = lentBlock(nullptr);
        a.Tmb = lentBlock(nullptr);
        a.Anno = lentBlock(docAnno);
        sc.write(entry, &a);
        sc.close(entry);
      }
    }
    iiGlobalFree(gathered);
  }

  ScribeOpenParam p = openFor(app, e, e.dwFilePgNo, page, infoFlag);
  if (fax) p.byCmpForm = uint8_t(p.byCmpForm | tiffFxResolutionCode(app.xResolution, app.yResolution));
  int8_t entry = sc.open(&p);
  bool written = false;
  if (entry >= 0) {
    ScribeAccessParam a{};
    a.byAcsFlg = FIPA_PGIMGSBLK | FIPA_PGIMGEBLK;
    a.dwStartLine = 0;
    a.dwEndLine = page->dwNumVPxl - 1;
    a.FileInfo = doc->FileInfo;
    a.PgImg = lentBlock(page);
    a.Tmb = lentBlock(nullptr);
    a.Anno = lentBlock(nullptr);
    II_ANNOINFO* kept = nullptr;
    // A page without annotations of its own writes none: the image file
    // library refuses an empty annotation block.
    if (infoFlag == 1 && pageAnno) {
      if (hasDocumentAreas(pageAnno)) kept = gatherAreas(pageAnno, false);
      if (kept) a.Anno = lentBlock(kept);
      else if (!hasDocumentAreas(pageAnno)) a.Anno = pgInfo->Anno;
      if (a.Anno.dwKind != II_MEMBLK_EMPTY) a.byAcsFlg |= FIPA_ANNO;
    }
    written = sc.write(entry, &a) != 0;
    iiGlobalFree(kept);
    sc.close(entry);
  }
  if (written && app.fileFormat == CFILEFRM_RQTN && page0) {
    if (auto* list = blockRecord<AttachFileList>(&page0->Tmb, ATTACHFILELIST_HEAD)) {
      uint32_t n = slotsThatFit(list->dwNumFiles, list->dwSize, ATTACHFILELIST_HEAD);
      for (uint32_t i = 0; i < n; ++i) {
        auto* f = blockRecord<AttachFileEntry>(&list->File[i], ATTACHFILEENTRY_SIZE);
        if (!f || f->dwValid != 1 || f->dwPgNo != e.dwFilePgNo) continue;
        std::string name(f->szName, strnlen(f->szName, sizeof f->szName));
        std::string path(f->szPath, strnlen(f->szPath, sizeof f->szPath));
        sc.attach(e.szFileName, e.dwFilePgNo, name.c_str(), path.c_str());
      }
    }
  }
  iiGlobalFree(page);
  return written ? 1 : 0;
}

}  // namespace adjunct::plugin
