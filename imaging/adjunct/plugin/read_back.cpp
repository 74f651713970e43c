// Reading pages back from the files a sending place's program changed: each
// sent page is read as page 1 of its file and then removed from it, pages
// the program appended become new pages, and pages whose files the program
// deleted leave the document, which is renumbered.
#include <plat/file.h>
#include <plat/path.h>
#include <scribe/memblk.h>

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "memblk_ops.h"
#include "page_operations.h"
#include <adjunct/pluginbar/bar_state.h>
#include "send_internal.h"

namespace adjunct::plugin {

namespace pb = adjunct::pluginbar;

namespace {

struct Remembered {
  bool any = false;
  std::string file;
  uint32_t filePages = 0;  // pages the file was written with
  uint32_t channelOrder = 0, bottomUp = 0;
  uint32_t thumbBox = 0, thumbChannelOrder = 0, thumbBottomUp = 0;
};

// What one read brought: the page image block, the annotations and the
// thumbnail, owned here until taken.
struct ReadPage {
  II_PGIMGINFO* image = nullptr;
  II_MEMBLK anno{};
  II_MEMBLK tmb{};
  ReadPage() { anno.dwSize = tmb.dwSize = II_MEMBLK_SIZE; }
  ~ReadPage() {
    iiGlobalFree(image);
    fioFreeAnnoInfo(&anno, 0);
    MemBlkFree(&tmb);
  }
};

std::string nativeName(const char* name, size_t size) { return std::string(name, strnlen(name, size)); }

bool fileThere(const std::string& path) {
  std::error_code ec;
  return std::filesystem::exists(path, ec);
}

AttachFileList* attachListOf(II_PGINFO* page0) {
  return page0 ? blockRecord<AttachFileList>(&page0->Tmb, ATTACHFILELIST_HEAD) : nullptr;
}

// Frees the attachment entries of a page.
void freeAttachmentsOf(II_PGINFO* page0, uint32_t pageNo) {
  AttachFileList* list = attachListOf(page0);
  if (!list) return;
  uint32_t n = slotsThatFit(list->dwNumFiles, list->dwSize, ATTACHFILELIST_HEAD);
  for (uint32_t i = 0; i < n; ++i) {
    auto* f = blockRecord<AttachFileEntry>(&list->File[i], ATTACHFILEENTRY_SIZE);
    if (f && f->dwPgNo == pageNo) MemBlkFree(&list->File[i]);
  }
}

// The files attached to the page at `filePage` of `file`, copied into the
// send folder and added to the document's list under `pageNo`; false when
// one fails.  The image file library keeps a page's attached files under
// the page's number in the file when earlier pages are removed, so they are
// asked for at the page's place in the file as it was written.
bool takeAttachments(const ScribeCalls& sc, const std::string& file, uint32_t filePage, II_PGINFO* page0,
                     uint32_t pageNo) {
  if (!page0) return true;
  uint32_t n = sc.attachCount(file.c_str(), filePage);
  if (n == 0) return true;
  AttachFileList* list = attachListOf(page0);
  uint32_t have = list ? slotsThatFit(list->dwNumFiles, list->dwSize, ATTACHFILELIST_HEAD) : 0;
  std::vector<II_MEMBLK> kept(list ? list->File : nullptr, list ? list->File + have : nullptr);
  uint64_t size = ATTACHFILELIST_SIZE(uint64_t(have) + n);
  if (size > UINT32_MAX) return false;
  if (page0->Tmb.dwKind == II_MEMBLK_EMPTY) page0->Tmb.dwKind = II_MEMBLK_GLOBAL;
  page0->Tmb.dwSize = II_MEMBLK_SIZE;
  list = static_cast<AttachFileList*>(MemBlkResize(&page0->Tmb, uint32_t(size)));
  if (!list) return false;
  list->dwSize = uint32_t(size);
  std::copy(kept.begin(), kept.end(), list->File);
  list->dwNumFiles = have;
  std::string folder = pb::barState().sendFolder;
  if (plat::path::isWindowsPath(folder)) folder = plat::path::fromWindows(folder);
  bool ok = true;
  for (uint32_t m = 0; m < n && ok; ++m) {
    II_MEMBLK& slot = list->File[list->dwNumFiles];
    slot = II_MEMBLK{};
    slot.dwSize = II_MEMBLK_SIZE;
    slot.dwKind = II_MEMBLK_GLOBAL;
    auto* entry = static_cast<AttachFileEntry*>(MemBlkAlloc(&slot, ATTACHFILEENTRY_SIZE));
    if (!entry) return false;
    entry->dwSize = ATTACHFILEENTRY_SIZE;
    entry->dwPgNo = pageNo;
    entry->dwValid = 1;
    uint32_t nameSize = sizeof entry->szName;
    std::string copy;
    plat::file::File handle;
    ok = sc.attachName(file.c_str(), filePage, m, entry->szName, &nameSize) != 0 &&
         plat::file::createTemp(folder, "Snd", copy, handle) == plat::file::Status::Ok;
    handle = plat::file::File{};
    ok = ok && copy.size() < sizeof entry->szPath && sc.attachGet(file.c_str(), filePage, m, copy.c_str()) != 0;
    entry->szName[sizeof entry->szName - 1] = 0;
    if (!ok) {
      if (!copy.empty()) std::filesystem::remove(copy);
      MemBlkFree(&slot);
      break;
    }
    std::memcpy(entry->szPath, copy.c_str(), copy.size() + 1);
    ++list->dwNumFiles;
  }
  return ok;
}

// Opens page 1 of `file` and reads it whole into `out`.  `entry` is the
// open entry (negative when the open failed), which the caller deletes to
// remove the page from the file once it has taken what it needs.
bool readFirstPage(const ScribeCalls& sc, const std::string& file, const pb::PluginApplication& app, uint8_t quality,
                   uint32_t pages, const Remembered& like, bool withAnno, bool withTmb, ReadPage& out, int8_t& entry) {
  ScribeOpenParam p{};
  p.byAType = FIAT_READ;
  std::memcpy(p.szFileName, file.c_str(), std::min(file.size(), sizeof p.szFileName - 1));
  p.byPgFileForm = app.fileFormat;
  p.byCmpForm = app.compression;
  p.byQuality = quality;
  p.dwPgNo = 1;
  p.dwNumPgs = pages;
  p.PgImgInfo.dwSize = II_PGIMGINFO_SIZE;
  p.PgImgInfo.dwChannelOrder = like.channelOrder;
  p.PgImgInfo.dwBottomUp = like.bottomUp;
  p.TmbInfo.dwSize = II_TMBINFO_SIZE;
  p.TmbInfo.dwNumHPxl = p.TmbInfo.dwNumVPxl = like.thumbBox;
  p.TmbInfo.dwChannelOrder = like.thumbChannelOrder;
  p.TmbInfo.dwBottomUp = like.thumbBottomUp;
  p.byPgFileMode = 0;
  p.byAnnoMode = withAnno ? 1 : 2;
  entry = sc.open(&p);
  if (entry < 0) return false;
  bool ok = false;
  const II_PGIMGINFO& info = p.PgImgInfo;
  uint32_t lines = info.dwNumLines ? info.dwNumLines : info.dwNumVPxl;
  uint32_t lineBytes = (info.dwLineBytes + 3) & ~3u;
  uint64_t size = II_PGIMGINFO_BLOCK(uint64_t(lineBytes) * lines);
  if (lines > 0 && lineBytes > 0 && size <= UINT32_MAX) out.image = static_cast<II_PGIMGINFO*>(iiGlobalAlloc(size));
  if (out.image) {
    std::memcpy(out.image, &info, 823);
    out.image->dwSize = uint32_t(size);
    out.image->dwImgSize = lineBytes * lines;
    out.image->dwLineBytes = lineBytes;
    out.image->dwNumLines = lines;
    ScribeAccessParam a{};
    a.byAcsFlg = FIPA_PGIMGSBLK | FIPA_PGIMGEBLK;
    a.dwStartLine = 0;
    a.dwEndLine = lines - 1;
    a.PgImg.dwSize = a.Anno.dwSize = a.Tmb.dwSize = II_MEMBLK_SIZE;
    a.PgImg.dwKind = II_MEMBLK_GLOBAL;
    a.PgImg.hGlobal = a.PgImg.lpData = out.image;
    bool ready = true;
    if (withAnno) {
      a.byAcsFlg |= FIPA_ANNO;
      a.Anno.dwKind = II_MEMBLK_GLOBAL;
    }
    if (withTmb) {
      a.byAcsFlg |= FIPA_TMBIMG;
      a.Tmb.dwKind = II_MEMBLK_GLOBAL;
      auto* t = static_cast<II_TMBINFO*>(MemBlkAlloc(&a.Tmb, II_TMBINFO_SIZE));
      if (t) std::memcpy(t, &p.TmbInfo, II_TMBINFO_SIZE);
      ready = t != nullptr;
    }
    ok = ready && sc.read(entry, &a) != 0;
    out.anno = a.Anno;
    out.tmb = a.Tmb;
  }
  return ok;
}

// Puts what was read into a page: image, annotations, thumbnail.  When the
// file kept the page's annotations (`replaceAnno`), the file's take their
// place, so that the program's edits of them hold and nothing is doubled;
// otherwise what was read is merged into what the page still holds.
bool takeIntoPage(II_PGINFO* pg, ReadPage& r, bool withAnno, bool withTmb, bool replaceAnno) {
  MemBlkFree(&pg->PgImg);
  pg->PgImg = II_MEMBLK{};
  pg->PgImg.dwSize = II_MEMBLK_SIZE;
  pg->PgImg.dwKind = II_MEMBLK_GLOBAL;
  void* img = MemBlkAlloc(&pg->PgImg, r.image->dwSize);
  if (!img) return false;
  std::memcpy(img, r.image, r.image->dwSize);
  if (withAnno && replaceAnno) {
    fioFreeAnnoInfo(&pg->Anno, 0);
    pg->Anno = r.anno;
    pg->Anno.dwSize = II_MEMBLK_SIZE;
    r.anno = II_MEMBLK{};
    r.anno.dwSize = II_MEMBLK_SIZE;
  } else if (withAnno) {
    if (II_ANNOINFO* read = annoInfoOf(&r.anno)) {
      if (!AnnotationMergeAreas(&pg->Anno, read)) return false;
    }
  }
  MemBlkFree(&pg->Tmb);
  pg->Tmb = II_MEMBLK{};
  pg->Tmb.dwSize = II_MEMBLK_SIZE;
  if (withTmb) {
    if (auto* t = blockRecord<II_TMBINFO>(&r.tmb, II_TMBINFO_BITS)) {
      pg->Tmb.dwKind = II_MEMBLK_GLOBAL;
      void* copy = MemBlkAlloc(&pg->Tmb, t->dwSize);
      if (!copy) return false;
      std::memcpy(copy, t, t->dwSize);
    }
  }
  return true;
}

void freePage(II_MEMBLK* block) {
  if (auto* pg = blockRecord<II_PGINFO>(block, II_PGINFO_SIZE)) {
    MemBlkFree(&pg->PgImg);
    fioFreeAnnoInfo(&pg->Anno, 0);
    MemBlkFree(&pg->Tmb);
  }
  MemBlkFree(block);
}

void freeDocument(ImageInformation* doc, uint32_t pages) {
  if (II_PGINFO* page0 = pageInfoOf(doc, 0)) {
    fioFreeAnnoInfo(&page0->Anno, 0);
    if (AttachFileList* list = attachListOf(page0)) {
      uint32_t n = slotsThatFit(list->dwNumFiles, list->dwSize, ATTACHFILELIST_HEAD);
      for (uint32_t i = 0; i < n; ++i) MemBlkFree(&list->File[i]);
    }
    MemBlkFree(&page0->Tmb);
    MemBlkFree(&page0->PgImg);
  }
  MemBlkFree(&doc->PgInfo[0]);
  for (uint32_t k = 1; k <= pages; ++k) freePage(&doc->PgInfo[k]);
  iiGlobalFree(doc);
}

// Keeps only the attachment entries that still hold a file; a list left
// empty goes, and the document keeps its pages.
void packAttachments(II_PGINFO* page0) {
  AttachFileList* list = attachListOf(page0);
  if (!list) return;
  uint32_t n = slotsThatFit(list->dwNumFiles, list->dwSize, ATTACHFILELIST_HEAD);
  uint32_t live = 0;
  for (uint32_t i = 0; i < n; ++i) {
    if (list->File[i].dwKind != II_MEMBLK_EMPTY && MemBlkGetData(&list->File[i])) list->File[live++] = list->File[i];
  }
  list->dwNumFiles = live;
  list->dwSize = uint32_t(ATTACHFILELIST_SIZE(live));
  if (live == 0) {
    MemBlkFree(&page0->Tmb);
    page0->Tmb = II_MEMBLK{};
    page0->Tmb.dwSize = II_MEMBLK_SIZE;
  }
}

// Gives the document only the pages still held, renumbered from 1; null
// when none is left.
ImageInformation* dropPages(ImageInformation* doc, uint32_t pages, const std::vector<bool>& held) {
  uint32_t left = uint32_t(std::count(held.begin() + 1, held.end(), true));
  if (left == 0) {
    freeDocument(doc, pages);
    return nullptr;
  }
  uint64_t size = IMAGEINFORMATION_SIZE(left);
  auto* out = static_cast<ImageInformation*>(iiGlobalAlloc(size));
  if (!out) {
    freeDocument(doc, pages);
    return nullptr;
  }
  out->dwSize = uint32_t(size);
  out->dwNumPages = left;
  out->FileInfo = doc->FileInfo;
  out->PgInfo[0] = doc->PgInfo[0];
  II_PGINFO* page0 = pageInfoOf(out, 0);
  packAttachments(page0);
  uint32_t next = 0;
  for (uint32_t k = 1; k <= pages; ++k) {
    if (!held[k]) continue;
    out->PgInfo[++next] = doc->PgInfo[k];
    II_PGINFO* pg = pageInfoOf(out, next);
    uint32_t oldNo = pg->dwPgNo;
    pg->dwPgNo = next;
    if (AttachFileList* list = attachListOf(page0)) {
      for (uint32_t i = 0; i < list->dwNumFiles; ++i) {
        auto* f = blockRecord<AttachFileEntry>(&list->File[i], ATTACHFILEENTRY_SIZE);
        // Entries already renumbered carry numbers at or below `next`.
        if (f && f->dwPgNo == oldNo && f->dwValid == 1) f->dwValid = 2;
      }
      for (uint32_t i = 0; i < list->dwNumFiles; ++i) {
        auto* f = blockRecord<AttachFileEntry>(&list->File[i], ATTACHFILEENTRY_SIZE);
        if (f && f->dwValid == 2) {
          f->dwPgNo = next;
          f->dwValid = 1;
        }
      }
    }
  }
  iiGlobalFree(doc);
  return out;
}

}  // namespace

uint32_t ReadBackSentPages(uint32_t index, uint32_t numDocs, ImageInformation** docs, uint32_t count,
                           SendFileEntry* list) {
  const pb::PluginApplication* appPtr = applicationAt(index);
  if (!appPtr) return 0;
  const pb::PluginApplication app = *appPtr;
  const ScribeCalls sc = scribeCalls();
  const uint32_t keepTags = app.annotationTag == 1 ? 0 : 1;
  const bool replaceAnno = infoFileFlag(app) == 1;
  for (uint32_t d = 0; d < numDocs; ++d) {
    ImageInformation* doc = docs[d];
    const uint32_t pages = pageCountOf(doc);
    if (!doc || pages == 0) continue;
    II_PGINFO* page0 = pageInfoOf(doc, 0);
    std::vector<bool> held(pages + 1, true);
    Remembered first;
    for (uint32_t k = 1; k <= pages; ++k) {
      II_PGINFO* pg = pageInfoOf(doc, k);
      if (!pg) {
        held[k] = false;
        continue;
      }
      const SendFileEntry* e = nullptr;
      for (uint32_t i = 0; i < count && !e; ++i) {
        if (list[i].dwDocNo == d + 1 && list[i].dwPgNo == pg->dwPgNo) e = &list[i];
      }
      // A page that was never written keeps what it had.
      if (!e || !e->szFileName[0]) continue;
      const std::string file = nativeName(e->szFileName, sizeof e->szFileName);
      if (!fileThere(file)) {
        // The program deleted the page's file: the page leaves the document.
        freeAttachmentsOf(page0, pg->dwPgNo);
        freePage(&doc->PgInfo[k]);
        held[k] = false;
        continue;
      }
      const bool withAnno = annoInfoOf(&pg->Anno) != nullptr;
      auto* oldTmb = blockRecord<II_TMBINFO>(&pg->Tmb, II_TMBINFO_BITS);
      const bool withTmb = oldTmb != nullptr;
      Remembered like;
      if (II_PGIMGINFO* old = pageImageOf(pg)) {
        like.channelOrder = old->dwChannelOrder;
        like.bottomUp = old->dwBottomUp;
      }
      if (oldTmb) {
        like.thumbBox = std::max(oldTmb->dwNumHPxl, oldTmb->dwNumVPxl);
        like.thumbChannelOrder = oldTmb->dwChannelOrder;
        like.thumbBottomUp = oldTmb->dwBottomUp;
      }
      ReadPage r;
      int8_t entry = -1;
      // A file that is there but cannot be read leaves the page as sent;
      // a page that was opened leaves its file either way.
      bool read = readFirstPage(sc, file, app, app.qualityFactor, e->dwFileNumPgs, like, withAnno, withTmb, r, entry);
      if (read && app.annotationStick == 1 && withAnno) AnnotationFreeItems(&pg->Anno, keepTags);
      if (!read || !takeIntoPage(pg, r, withAnno, withTmb, replaceAnno)) {
        if (entry >= 0) sc.remove(entry);
        continue;
      }
      if (app.fileFormat == CFILEFRM_RQTN && page0) {
        freeAttachmentsOf(page0, pg->dwPgNo);
        takeAttachments(sc, file, e->dwFilePgNo, page0, pg->dwPgNo);
      }
      if (!first.any) {
        first = like;
        first.any = true;
        first.file = file;
        first.filePages = e->dwFileNumPgs;
        first.thumbBox = withTmb ? like.thumbBox : 0;
        if (page0 && page0->dwPgNo == 0) {
          // The burned document-level annotations are in the pages now.
          if (app.annotationStick == 1) AnnotationFreeItems(&page0->Anno, keepTags);
          ScribeInfoRequest q{};
          q.byReq = FIRQ_FILE | FIRQ_ANNO;
          std::memcpy(q.szFileName, file.c_str(), std::min(file.size(), sizeof q.szFileName - 1));
          q.dwPgNo = 0;
          q.byPgFileForm = app.fileFormat;
          q.byCmpForm = app.compression;
          q.PgImg.dwSize = q.Tmb.dwSize = q.Anno.dwSize = II_MEMBLK_SIZE;
          q.Anno.dwKind = II_MEMBLK_GLOBAL;
          if (sc.info(&q)) {
            II_ANNOINFO* docAnno = annoInfoOf(&q.Anno);
            if (replaceAnno && docAnno) {
              fioFreeAnnoInfo(&page0->Anno, 0);
              page0->Anno = q.Anno;
              page0->Anno.dwSize = II_MEMBLK_SIZE;
              q.Anno = II_MEMBLK{};
            } else if (docAnno) {
              AnnotationMergeAreas(&page0->Anno, docAnno);
            }
          }
          fioFreeAnnoInfo(&q.Anno, 0);
          MemBlkFree(&q.PgImg);
          MemBlkFree(&q.Tmb);
        }
      }
      sc.remove(entry);
    }
    if (std::count(held.begin() + 1, held.end(), true) < int64_t(pages)) {
      doc = dropPages(doc, pages, held);
      docs[d] = doc;
      if (!doc) continue;
    } else if (first.any) {
      packAttachments(page0);
    }
    if (!first.any) continue;
    // Pages the program appended to a multi-page file.
    ScribeInfoRequest q{};
    q.byReq = FIRQ_FILE;
    std::memcpy(q.szFileName, first.file.c_str(), std::min(first.file.size(), sizeof q.szFileName - 1));
    q.byPgFileForm = app.fileFormat;
    q.byCmpForm = app.compression;
    q.PgImg.dwSize = q.Tmb.dwSize = q.Anno.dwSize = II_MEMBLK_SIZE;
    if (!fileThere(first.file) || !sc.info(&q) || q.dwNumPgs == 0) continue;
    const uint32_t added = q.dwNumPgs;
    const uint32_t have = pageCountOf(doc);
    uint64_t size = IMAGEINFORMATION_SIZE(uint64_t(have) + added);
    if (size > UINT32_MAX) continue;
    auto* grown = static_cast<ImageInformation*>(iiGlobalAlloc(size));
    if (!grown) continue;
    std::memcpy(grown, doc, IMAGEINFORMATION_SIZE(have));
    grown->dwSize = uint32_t(size);
    iiGlobalFree(doc);
    docs[d] = doc = grown;
    II_PGINFO* newPage0 = pageInfoOf(doc, 0);
    const bool thumbs = first.thumbBox != 0;
    // Pages taken before a failure stay; the document counts only those.
    for (uint32_t a = 0; a < added; ++a) {
      ReadPage r;
      int8_t entry = -1;
      if (!readFirstPage(sc, first.file, app, 0, added - a, first, true, thumbs, r, entry)) {
        if (entry >= 0) sc.remove(entry);
        break;
      }
      II_MEMBLK& slot = doc->PgInfo[doc->dwNumPages + 1];
      slot = II_MEMBLK{};
      slot.dwSize = II_MEMBLK_SIZE;
      slot.dwKind = II_MEMBLK_GLOBAL;
      auto* pg = static_cast<II_PGINFO*>(MemBlkAlloc(&slot, II_PGINFO_SIZE));
      if (!pg) {
        sc.remove(entry);
        break;
      }
      pg->dwSize = II_PGINFO_SIZE;
      pg->dwPgNo = doc->dwNumPages + 1;
      pg->PgImg.dwSize = pg->Anno.dwSize = pg->Tmb.dwSize = II_MEMBLK_SIZE;
      pg->PgImg.dwKind = II_MEMBLK_GLOBAL;
      pg->PgImg.hGlobal = pg->PgImg.lpData = r.image;
      r.image = nullptr;
      pg->Anno = r.anno;
      r.anno = II_MEMBLK{};
      r.anno.dwSize = II_MEMBLK_SIZE;
      if (thumbs) {
        pg->Tmb = r.tmb;
        r.tmb = II_MEMBLK{};
        r.tmb.dwSize = II_MEMBLK_SIZE;
      }
      ++doc->dwNumPages;
      if (app.fileFormat == CFILEFRM_RQTN)
        takeAttachments(sc, first.file, first.filePages + a + 1, newPage0, pg->dwPgNo);
      sc.remove(entry);
    }
    doc->dwSize = uint32_t(IMAGEINFORMATION_SIZE(doc->dwNumPages));
  }
  return 1;
}

}  // namespace adjunct::plugin
