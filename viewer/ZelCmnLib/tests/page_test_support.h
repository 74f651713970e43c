#pragma once
// What the tests of page drawing and corrections share: documents of one
// image type opened as images, their pages, and digests of a page's images.
#include <plat/digest.h>

#include <string>
#include <string_view>
#include <utility>

#include "doc_test_support.h"
#include "document/page_store.h"

namespace zeltest {

class PageTest : public ZelDocument {
 protected:
  // A document of `pages` pages of `imgType` written through the image file
  // library, opened.
  Image open(int32_t imgType, const std::string& name, int32_t width = 64, int32_t height = 48, uint32_t pages = 2) {
    const std::string path = rootPath(name);
    writeDocument(path, CFILEFRM_RQTN, 0, pages, imgType, width, height);
    ZelImgHandle* h = nullptr;
    EXPECT_EQ(ZelILCreateImgHandleEx(&h, path.c_str(), 0, "", "", nullptr), 0);
    return Image(h);
  }
  static ZelPageImg* pageOf(ZelImgHandle* image, int32_t n = 1) {
    ZelPageImg* p = nullptr;
    EXPECT_EQ(zel::image::page(image, n, &p), 0);
    return p;
  }
  static std::string hashOf(II_MEMBLK& block) {
    uint64_t bytes = 0;
    const void* data = zel::pgmem::data(block, &bytes);
    return data ? plat::md5Text(std::string_view(static_cast<const char*>(data), bytes)) : "";
  }
  // The page's full-resolution image and thumbnail, as their digests.
  static std::pair<std::string, std::string> hashes(ZelImgHandle* image, int32_t n = 1) {
    ZelPageImg* p = pageOf(image, n);
    EXPECT_EQ(zel::page::load(p, 1, nullptr), 0);
    EXPECT_EQ(zel::page::loadThumb(p, nullptr), 0);
    return {hashOf(p->full), hashOf(p->thumb)};
  }
};

}  // namespace zeltest
