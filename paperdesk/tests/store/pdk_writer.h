#pragma once
// Writes small real documents through the bound image file library, page
// by page, as the document store's own writes do: pages of a given image
// type, size and resolution with a stored thumbnail, and annotations on
// page 0 (the document's) or a page.
#include <gtest/gtest.h>
#include <paperdesk/app.h>
#include <paperdesk/image_information.h>
#include <testkit/paperdesk_buffers.h>
#include <scribe/memblk.h>
#include <scribe/records.h>

#include <cstring>
#include <memory>
#include <string>

namespace pdtest {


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
