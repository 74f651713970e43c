// The viewer's side of the command protocol over the library's documents.
#include "protocol/viewer_documents.h"

#include <plat/text.h>
#include <zelcmn/page_bitmap.h>
#include <zelcmn/errors.h>
#include <zelcmn/page_edit.h>

#include <cstdlib>

#include "protocol/viewer_protocol.h"

namespace zel::protocol {

ViewerDocuments::ViewerDocuments() = default;
ViewerDocuments::~ViewerDocuments() = default;

// On failure the target image and its path are both empty and count is 0. The other document is
// never touched.
int32_t ViewerDocuments::load(const std::string& text, Image& into, std::string& intoPath, const Image& other,
                              const std::string& otherPath, uint32_t& count) {
  count = 0;
  const std::string path = documentPath(text);
  if (path.empty()) return ZEL_DOC_MVPF_NOT_OPENED;
  // The document opened before goes first: opening replaces it.
  into.reset();
  intoPath.clear();
  // Both documents then hold the same shared handle, which is deleted when the last of them lets
  // go. Closing the shown document therefore leaves a temporary one on the same file usable.
  if (other && plat::text::iequals(path, otherPath)) {
    into = other;
  } else {
    ZelImgHandle* h = nullptr;
    if (int32_t r = ZelILCreateImgHandleEx(&h, path.c_str(), 0, "", "", nullptr)) return r;
    into = Image(h, [](ZelImgHandle* image) { ZelILDeleteImgHandle(image); });
  }
  intoPath = path;
  ZelILGetPageCount(into.get(), &count);
  return 0;
}

// The shown text is cleared first and set again only on success, so after a failed opening the
// viewer names no document and has no current page. A document without pages gets current page 0.
int32_t ViewerDocuments::open(const std::string& text, uint32_t& count) {
  shownText_.clear();
  current_ = 0;
  if (int32_t r = load(text, shown_, shownPath_, temp_, tempPath_, count)) return r;
  shownText_ = text;
  current_ = count ? 1 : 0;
  return 0;
}

int32_t ViewerDocuments::openTemp(const std::string& text, uint32_t& count) {
  // The texts are compared as given, not the paths taken from them: two command texts for one file
  // count as different and go through load().
  if (temp_ && plat::text::iequals(text, tempText_)) {
    count = pageCount(true);
    return 0;
  }
  // Cleared before loading, so a failed attempt cannot be mistaken for the held document on the
  // next call.
  tempText_.clear();
  if (int32_t r = load(text, temp_, tempPath_, shown_, shownPath_, count)) return r;
  tempText_ = text;
  return 0;
}

// The temporary document stays open.
void ViewerDocuments::close() {
  shown_.reset();
  shownPath_.clear();
  shownText_.clear();
  current_ = 0;
}

// With no document open the count is 0, which makes the page checks in the other methods refuse
// every page.
uint32_t ViewerDocuments::pageCount(bool temp) const {
  uint32_t n = 0;
  if (ZelImgHandle* h = temp ? temp_.get() : shown_.get()) ZelILGetPageCount(h, &n);
  return n;
}

bool ViewerDocuments::setCurrentPage(int64_t page) {
  if (page < 1 || page > int64_t(pageCount(false))) return false;
  current_ = uint32_t(page);
  return true;
}

std::vector<uint8_t> ViewerDocuments::thumbnail(int64_t page, bool temp) {
  ZelImgHandle* image = temp ? temp_.get() : shown_.get();
  // Page 0 stands for the current page of the shown document only. The temporary document has no
  // current page, so 0 fails the range check below.
  if (page == 0 && !temp) page = current_;
  if (!image || page < 1 || page > int64_t(pageCount(temp))) return {};
  ZelPageImg* p = nullptr;
  ZelBmpHandle* bitmap = nullptr;
  if (ZelILGetPageImg(image, int32_t(page), &p, nullptr) != 0 ||
      ZelILGetThumbBitmapHandle(p, &bitmap, nullptr, nullptr, nullptr) != 0) {
    return {};
  }
  // packDib() copies the pixels, so the bitmap handle can be deleted right after it.
  std::vector<uint8_t> dib = packDib(bitmap);
  ZelILDeleteBitmapHandle(bitmap);
  return dib;
}

std::vector<uint8_t> ViewerDocuments::pageDib(int64_t page) {
  if (page == 0) page = current_;
  if (!shown_ || page < 1 || page > int64_t(pageCount(false))) return {};
  ZelPageImg* p = nullptr;
  ZelBmpHandle* bitmap = nullptr;
  if (ZelILGetPageImg(shown_.get(), int32_t(page), &p, nullptr) != 0 ||
      ZelILGetBitmapHandleEx(p, &bitmap, 1, nullptr) != 0) {
    return {};
  }
  // The copy must be made first: the bitmap handle is deleted and the page unmapped before the
  // result is returned.
  std::vector<uint8_t> dib = packDib(bitmap);
  ZelILDeleteBitmapHandle(bitmap);
  ZelILUnmapPageImage(shown_.get(), int32_t(page));
  return dib;
}

// The meaning of the parameters depends on the message: wParam is a text address or a page number,
// lParam an address to write to or, for kSetCurrentPage, the page itself. Hence text() may be
// called only after wParam has been tested, and count is used only by the messages that return a
// count.
int64_t ViewerDocuments::answer(uint32_t message, uint64_t wParam, int64_t lParam) {
  const auto text = [&] { return std::string(reinterpret_cast<const char*>(uintptr_t(wParam))); };
  auto* count = reinterpret_cast<uint32_t*>(uintptr_t(lParam));
  switch (message) {
    case kOpenImage: {
      if (!wParam || !count) return -1;
      // Library errors become -1 here, whereas kOpenTmpImage below passes the library's own code
      // on.
      return open(text(), *count) == 0 ? 0 : -1;
    }
    case kOpenTmpImage:
      if (!wParam || !count) return -1;
      return openTemp(text(), *count);
    case kGetPageCount:
      if (!count) return -1;
      *count = pageCount(false);
      return 0;
    case kSetCurrentPage: return setCurrentPage(lParam) ? 0 : -1;
    case kGetThumb:
    case kGetThumbTmp: {
      auto* out = reinterpret_cast<void**>(uintptr_t(lParam));
      if (!out) return -1;
      *out = nullptr;
      // The block made from this copy goes to the sender, who frees it or hands it on, as
      // PageWindow::refreshThumbnail() does. On failure the sender's pointer is null.
      const std::vector<uint8_t> dib = thumbnail(int64_t(wParam), message == kGetThumbTmp);
      if (dib.empty()) return -1;
      *out = globalCopy(dib);
      return *out ? 0 : -1;
    }
    case kGetImagePath:
      if (!lParam) return -1;
      // The buffer holds kPathReply characters: a longer text is cut at a
      // character boundary.
      plat::text::copyToBuffer(reinterpret_cast<char*>(uintptr_t(lParam)), kPathReply, shownText_);
      return 0;
    default: return -1;
  }
}

std::optional<std::vector<uint8_t>> ViewerDocuments::request(const std::string& item) {
  // An empty bitmap means failure, so the request is left unanswered rather than answered with no
  // bytes.
  const auto dib = [](std::vector<uint8_t> d) -> std::optional<std::vector<uint8_t>> {
    if (d.empty()) return std::nullopt;
    return d;
  };
  if (plat::text::iequals(item, kItemPageCount)) return countReply(pageCount(false));
  if (plat::text::iequals(item, kItemPageCountTmp)) return countReply(pageCount(true));
  if (plat::text::iequals(item, kItemCurrentPage)) return countReply(current_);
  // The reply includes the terminating zero, so with no document shown it is one byte long.
  if (plat::text::iequals(item, kItemImagePath)) return std::vector<uint8_t>(shownText_.c_str(), shownText_.c_str() + shownText_.size() + 1);
  // Page 0 is a valid answer of pageOfItem() and means the current page, so the test is for 0 or
  // more and only -1 goes on to the next item.
  if (long p = pageOfItem(item, kItemPageDib); p >= 0) return dib(pageDib(p));
  if (long p = pageOfItem(item, kItemThumb); p >= 0) return dib(thumbnail(p, false));
  if (long p = pageOfItem(item, kItemThumbTmp); p >= 0) return dib(thumbnail(p, true));
  return std::nullopt;
}

bool ViewerDocuments::poke(const std::string& item, const std::vector<uint8_t>& data) {
  // The data need not end in a zero: the text stops at the first one or at the end of the data.
  const std::string text(plat::text::terminatedText(reinterpret_cast<const char*>(data.data()), data.size()));
  uint32_t count = 0;
  if (plat::text::iequals(item, kItemOpenImage)) return open(text, count) == 0;
  if (plat::text::iequals(item, kItemOpenTmpImage)) return openTemp(text, count) == 0;
  // Text that is no number gives 0, which setCurrentPage() refuses.
  if (plat::text::iequals(item, kItemSetCurrentPage)) return setCurrentPage(std::strtol(text.c_str(), nullptr, 10));
  if (plat::text::iequals(item, kItemClose)) {
    close();
    return true;
  }
  return false;
}

// Both handlers keep a pointer to this object, so it must outlive the server's use of them.
void ViewerDocuments::serve(plat::dde::Server& server) {
  server.onRequest([this](const std::string& item, uint32_t) { return request(item); });
  server.onPoke([this](const std::string& item, uint32_t, const std::vector<uint8_t>& data) { return poke(item, data); });
}

}  // namespace zel::protocol
