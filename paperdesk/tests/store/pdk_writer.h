#pragma once
// Writes small real documents through the bound image file library, page
// by page, as the document store's own writes will: pages of a given image
// type, size and resolution with a stored thumbnail, and annotations with
// one rectangle area on page 0 (the document's) or a page.
#include <gtest/gtest.h>
#include <paperdesk/app.h>
#include <paperdesk/image_information.h>
#include <scribe/memblk.h>
#include <scribe/records.h>

#include <cstring>
#include <memory>
#include <string>

namespace pdtest {

struct PageSpec {
  uint32_t type = 0, width = 64, height = 32, resolution = 200;
  uint32_t thumbWidth = 40, thumbHeight = 20;
};

// An annotation list of one area at (x, y) holding one rectangle item,
// `size` pixels square; a filled one has a black figure over it all.
inline II_ANNOINFO* rectangleAnnotation(int32_t x, int32_t y, int32_t size = 10, bool filled = false) {
  auto* item = static_cast<II_ANNOITEM*>(iiGlobalAlloc(II_ANNOITEM_SIZE(1)));
  item->dwSize = uint32_t(II_ANNOITEM_SIZE(1));
  item->dwItemKind = II_ITEM_RECT;
  item->lWidth = item->lHeight = size;
  item->Part[0].dwSize = II_MEMBLK_SIZE;
  if (filled) {
    auto* figure = static_cast<II_ANNOFIG*>(iiGlobalAlloc(II_ANNOFIG_SIZE));
    figure->dwSize = II_ANNOFIG_SIZE;
    figure->dwPartKind = II_PART_FIGURE;
    figure->lWidth = figure->lHeight = size;
    figure->lLineWidth = 1;
    item->dwNumParts = 1;
    item->Part[0] = paperdesk::globalBlock(figure);
    item->Part[0].lpData = figure;
  }
  auto* area = static_cast<II_ANNOAREA*>(iiGlobalAlloc(II_ANNOAREA_SIZE(1)));
  area->dwSize = uint32_t(II_ANNOAREA_SIZE(1));
  area->dwAreaKind = 1;
  area->lX = x;
  area->lY = y;
  area->lWidth = area->lHeight = size;
  area->dwNumItems = 1;
  area->Item[0] = paperdesk::globalBlock(item);
  area->Item[0].lpData = item;
  auto* list = static_cast<II_ANNOINFO*>(iiGlobalAlloc(II_ANNOINFO_SIZE(1)));
  list->dwSize = uint32_t(II_ANNOINFO_SIZE(1));
  list->dwNumAreas = 1;
  list->Area[0] = paperdesk::globalBlock(area);
  list->Area[0].lpData = area;
  return list;
}

// A page image of the spec (its lines hold their line number), and its
// thumbnail (24-bit, grey by line), each a global block (iiGlobalFree).
inline II_PGIMGINFO* pageImage(const PageSpec& s) {
  II_PGIMGINFO h{};
  h.dwSize = II_PGIMGINFO_SIZE;
  h.dwImgType = s.type;
  h.dwBpp = s.type == 0 ? 1 : s.type == 6 ? 24 : 8;
  h.dwXRes = h.dwYRes = s.resolution;
  h.dwNumHPxl = s.width;
  h.dwNumVPxl = s.height;
  if (s.type == 0) {
    h.wNumColors = 2;
    h.byPalette[3] = h.byPalette[4] = h.byPalette[5] = 255;
  } else if (s.type == 2) {  // 256 grey levels
    h.wNumColors = 256;
    for (int i = 0; i < 256; ++i) h.byPalette[3 * i] = h.byPalette[3 * i + 1] = h.byPalette[3 * i + 2] = uint8_t(i);
  }
  h.dwLineBytes = ((s.width * h.dwBpp + 7) / 8 + 3) & ~3u;
  h.dwNumLines = s.height;
  h.dwImgSize = h.dwLineBytes * s.height;
  auto* image = static_cast<II_PGIMGINFO*>(iiGlobalAlloc(II_PGIMGINFO_BLOCK(h.dwImgSize)));
  std::memcpy(image, &h, II_PGIMGINFO_SIZE - 1);
  image->dwSize = uint32_t(II_PGIMGINFO_BLOCK(h.dwImgSize));
  for (uint32_t line = 0; line < s.height; ++line)
    std::memset(iiPageBits(image) + size_t(line) * h.dwLineBytes, int(line & 0xff), h.dwLineBytes);
  return image;
}
inline II_TMBINFO* pageThumbnail(const PageSpec& s) {
  const uint32_t thumbLine = (s.thumbWidth * 3 + 3) & ~3u;
  auto* thumb = static_cast<II_TMBINFO*>(iiGlobalAlloc(II_TMBINFO_BLOCK(thumbLine * s.thumbHeight)));
  thumb->dwSize = uint32_t(II_TMBINFO_BLOCK(thumbLine * s.thumbHeight));
  thumb->dwImgType = 6;
  thumb->dwBpp = 24;
  thumb->dwNumHPxl = s.thumbWidth;
  thumb->dwNumVPxl = s.thumbHeight;
  thumb->dwChannelOrder = thumb->dwBottomUp = 1;
  thumb->dwLineBytes = thumbLine;
  thumb->dwNumLines = s.thumbHeight;
  thumb->dwImgSize = thumbLine * s.thumbHeight;
  std::memset(iiThumbBits(thumb), 0xC0, thumb->dwImgSize);
  return thumb;
}

class PdkWriter {
 public:
  // Starts the bound library when nothing has yet.
  PdkWriter(paperdesk::CPaperdeskApp& app, std::string path) : app_(app), path_(std::move(path)) {
    auto& lib = app_.scribe;
    using Init = uint32_t (*)(void*, const char*);
    if (!lib.initialised && lib.module)
      lib.initialised = lib.entry<Init>(paperdesk::ScribeEntry::ScribeInit)(nullptr, lib.configPath.c_str()) != 0;
  }

  // Page n of `pages`; its lines hold their line number.
  bool page(uint32_t n, uint32_t pages, const PageSpec& s, II_ANNOINFO* annotation = nullptr) {
    auto p = openRecord(n, pages);
    II_PGIMGINFO* image = pageImage(s);
    II_TMBINFO* thumb = pageThumbnail(s);
    std::memcpy(&p->PgImgInfo, image, II_PGIMGINFO_SIZE - 1);
    p->PgImgInfo.dwSize = II_PGIMGINFO_SIZE;
    p->TmbInfo.dwSize = II_TMBINFO_SIZE;
    const int8_t e = open(*p);
    EXPECT_GE(e, 0) << "open of page " << n;
    if (e < 0) {
      iiGlobalFree(image);
      iiGlobalFree(thumb);
      paperdesk::freeAnnotation(annotation);
      return false;
    }
    auto a = std::make_unique<ScribeAccessParam>();
    a->byAcsFlg = FIPA_PGIMGSBLK | FIPA_PGIMGEBLK | FIPA_TMBIMG | (annotation ? FIPA_ANNO : 0);
    a->dwEndLine = s.height - 1;
    a->PgImg = paperdesk::globalBlock(image);
    a->PgImg.lpData = image;
    a->Tmb = paperdesk::globalBlock(thumb);
    a->Tmb.lpData = thumb;
    a->Anno = paperdesk::globalBlock(annotation);
    a->Anno.lpData = annotation;
    const bool ok = write(e, *a);
    EXPECT_TRUE(ok) << "write of page " << n;
    iiGlobalFree(image);
    iiGlobalFree(thumb);
    paperdesk::freeAnnotation(annotation);
    return close(e) && ok;
  }

  // The document's own annotations (page 0).
  bool documentAnnotation(uint32_t pages, II_ANNOINFO* annotation) {
    auto p = openRecord(0, pages);
    const int8_t e = open(*p);
    if (e < 0) return false;
    auto a = std::make_unique<ScribeAccessParam>();
    a->byAcsFlg = FIPA_ANNO;
    a->PgImg = a->Tmb = paperdesk::emptyBlock();
    a->Anno = paperdesk::globalBlock(annotation);
    a->Anno.lpData = annotation;
    const bool ok = write(e, *a);
    paperdesk::freeAnnotation(annotation);
    return close(e) && ok;
  }

 private:
  std::unique_ptr<ScribeOpenParam> openRecord(uint32_t n, uint32_t pages) {
    auto p = std::make_unique<ScribeOpenParam>();
    p->byAType = FIAT_WRITE;
    std::strncpy(p->szFileName, path_.c_str(), sizeof p->szFileName - 1);
    p->byPgFileForm = CFILEFRM_RQTN;
    p->byQuality = 2;
    p->dwPgNo = n;
    p->dwNumPgs = pages;
    p->byPgFileMode = p->byAnnoMode = 1;
    return p;
  }
  int8_t open(ScribeOpenParam& p) {
    using paperdesk::ScribeEntry;
    return app_.scribe.entry<int8_t (*)(ScribeOpenParam*)>(ScribeEntry::ScribeOpenFile)(&p);
  }
  bool write(int8_t e, ScribeAccessParam& a) {
    using paperdesk::ScribeEntry;
    return app_.scribe.entry<uint32_t (*)(int8_t, ScribeAccessParam*)>(ScribeEntry::ScribeWriteFile)(e, &a) != 0;
  }
  bool close(int8_t e) {
    using paperdesk::ScribeEntry;
    return app_.scribe.entry<uint32_t (*)(int8_t)>(ScribeEntry::ScribeCloseFile)(e) != 0;
  }

  paperdesk::CPaperdeskApp& app_;
  std::string path_;
};

}  // namespace pdtest
