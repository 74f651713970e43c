// The bookmark writer: a document's bookmarks written anew as its page-0
// bookmark record of labels whose texts are location texts, numbered by
// level as they are added.
#include <plat/export.h>
#include <plat/path.h>
#include <plat/text.h>
#include <zelcmn/ant_api.h>
#include <zelcmn/annotation.h>
#include <zelcmn/bk_api.h>
#include <zelcmn/errors.h>
#include <zelcmn/page_bundle.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "records/ant_block.h"
#include "base/app.h"
#include "page_edits/bk_store.h"
#include "api/bk_writer.h"
#include "bridges/flib5.h"
#include "output/save_steps.h"

namespace {

// Adds bookmarks to a fresh list on an open handle and writes the result as the document's page-0
// record. Opening reads the document's format figures, header and footer but drops its stored
// bookmarks. Adding looks at the last label already in the list, so the order of the calls decides
// the numbering. Closing builds the page-0 record from header, footer and list, saves it and gives
// up the handle; deleting gives up the handle without a write.
constexpr char kField = 22;

// The path elements of the last bookmark's location (none for none).
std::vector<int32_t> lastPath(ZelAntInfo* bookmarks) {
  int32_t count = 0;
  ZelAntItem* last = nullptr;
  // Items are counted from 1, so the item at count is the last one.
  if (AntGetItemCount(bookmarks, &count) != 0 || count == 0 || AntGetItemAt(bookmarks, count, &last) != 0) return {};
  int32_t length = 0;
  if (AntGetItemText(last, nullptr, nullptr, nullptr, nullptr, &length) != 0) return {};
  // The first call gave only the length; one byte more leaves room for the terminator when the
  // second call fills the text.
  std::string text(size_t(length) + 1, '\0');
  AntGetItemText(last, text.data(), nullptr, nullptr, nullptr, &length);
  zel::bktree::Location at;
  if (zel::bktree::parse(text.c_str(), at) != 0) return {};
  return at.steps;
}

}  // namespace

namespace zel::bkwriter {

// Keeps the ancestors' numbers, raises the number at the new level by one and gives levels deeper
// than the last path the number 1. After 001-002-003, level 2 gives 001-003 and level 5 gives
// 001-002-003-001-001. The page number, fenced by kField on both sides, and the title follow the
// path.
std::string locationText(const std::vector<int32_t>& last, int32_t level, int32_t pageNo, const std::string& title) {
  std::string text;
  char number[16];
  if (last.empty()) {
    text = "001";
  } else {
    // A level of 0 or less counts as 1, so the text still gets a path: after 001 it is 002.
    const int32_t d = int32_t(last.size()), levels = std::max(level, 1);
    for (int32_t k = 1; k <= levels; ++k) {
      int32_t element = k > d ? 1 : last[size_t(k - 1)] + (k == levels ? 1 : 0);
      std::snprintf(number, sizeof number, k == 1 ? "%03d" : "-%03d", element);
      text += number;
    }
  }
  std::snprintf(number, sizeof number, "%c%04d%c", kField, pageNo, kField);
  return text + number + title;
}

}  // namespace zel::bkwriter

NV_ENTRY int32_t ZelILOpenBookmark(const char* path, ZelBookmarkHandle** out) {
  return plat::guardedEntry(ZEL_DOC_NO_HANDLE_MEMORY, [&]() -> int32_t {
    if (!out) return ZEL_DOC_NO_BK_HANDLE;
    *out = nullptr;
    auto* h = zel::block::make<ZelBookmarkHandle>();
    if (!h) return ZEL_DOC_NO_HANDLE_MEMORY;
    const std::string file = path ? path : "";
    plat::text::copyToBuffer(h->path, sizeof h->path, file);
    if (!plat::path::exists(file)) {
      // A path with no file yet gets these starting figures, and closing uses them for the save.
      h->format = 1, h->compression = 0, h->quality = 128, h->pages = 0;
    } else {
      int32_t format = 0, compression = 0, quality = 0;
      if (int32_t r = ZelFLib5GetImgInfo(file.c_str(), &format, &compression, &quality, &h->pages)) {
        zel::block::release(h);
        return r;
      }
      h->format = uint32_t(format), h->compression = uint32_t(compression), h->quality = uint32_t(quality);
      ZelAntInfo* stored = nullptr;
      if (int32_t r = ZelFLib5GetCommonAnnotationInfo(file.c_str(), 400, 400, &h->header, &h->footer, &stored)) {
        zel::block::release(h);
        return r;
      }
      // The document's bookmarks are replaced by those added.
      AntFreeInfo(stored);
    }
    *out = h;
    return 0;
  });
}

NV_ENTRY int32_t ZelILAddBookmark(ZelBookmarkHandle* handle, int32_t pageNo, int32_t level, int32_t x, int32_t y,
                                  const char* title) {
  return plat::guardedEntry(ZEL_ITEM_NO_MEMORY, [&]() -> int32_t {
    if (!handle) return ZEL_DOC_NO_BK_HANDLE;
    // The list is built only when the first bookmark is added; that bookmark finds no last path
    // and becomes 001.
    if (!handle->bookmarks) {
      if (int32_t r = AntBuildInfo(&handle->bookmarks, nullptr, 3, "", 0, 0, 0, 0, 72, 72, 10000)) return r;
    }
    const std::string text =
        zel::bkwriter::locationText(lastPath(handle->bookmarks), level, pageNo, title ? title : "");
    ZelCreateAntInfo record{};
    ZelILGetCreateAntInfo(ZEL_ANT_BOOKMARK, &record);
    record.title = "";
    // The record only points into text, so text must outlive the create call below.
    record.text = text.c_str();
    record.font = zel::app::defaultFont();
    record.x1 = x, record.y1 = y, record.x2 = x + 100, record.y2 = y + 50;
    record.xres = record.yres = 72;
    record.pageWidth = 816, record.pageHeight = 1168;
    record.zoom = 10000;
    ZelAntItem* label = nullptr;
    if (int32_t r = AntCreateBookmarkItem(&label, &record)) return r;
    // The label belongs to this function until the append succeeds; on failure it has to be freed
    // here.
    if (int32_t r = AntAppendItem(handle->bookmarks, label)) {
      AntFreeItem(label);
      return r;
    }
    return 0;
  });
}

NV_ENTRY int32_t ZelILDeleteBookmark(ZelBookmarkHandle* handle) {
  return plat::guardedEntry(0, [&] {
    if (!handle) return ZEL_DOC_NO_BK_HANDLE;
    // The lists hang on the handle, so they go before the block that holds their pointers.
    AntFreeInfo(handle->bookmarks);
    AntFreeInfo(handle->header);
    AntFreeInfo(handle->footer);
    zel::block::release(handle);
    return 0;
  });
}

// Takes the handle over: it is released after a failed save too, so the caller must neither use
// nor delete it after this call returns.
NV_ENTRY int32_t ZelILCloseBookmark(ZelBookmarkHandle* handle) {
  return plat::guardedEntry(ZEL_DOC_WRITE_FAILED, [&]() -> int32_t {
    if (!handle) return ZEL_DOC_NO_BK_HANDLE;
    int32_t result = ZEL_DOC_WRITE_FAILED;
    const zel::flib5::Entries* f = zel::flib5::bound();
    II_PGINFO* zero = nullptr;
    if (!f) {
      result = ZEL_FLIB_NOT_BOUND;
    } else if ((result = ZelFLib5CreateZeroPgInfo(handle->header, handle->footer, handle->bookmarks, &zero)) == 0) {
      zel::save::Target t{std::string(plat::text::terminatedText(handle->path)), handle->format, handle->compression,
                          handle->quality, handle->pages};
      auto open = zel::save::openRecord(t, 0);
      int8_t entry = f->open(open.get());
      // The record's creation left 0 in result; it is set back to failure so that only a finished
      // save reports success.
      result = ZEL_DOC_WRITE_FAILED;
      if (entry >= 0) {
        auto access = zel::save::accessOf(*zero, "");
        if (ZelFLib5SaveZeroPageImage(entry, access.get(), nullptr) == 0) result = 0;
        f->close(entry);
      }
      ZelFLib5FreePgInfo(zero, 0);
    }
    ZelILDeleteBookmark(handle);
    return result;
  });
}
