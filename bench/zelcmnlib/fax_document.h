#pragma once
// Documents of A4 fax pages of text (1 bit, 204 by 98 dpi) written page by
// page through the bound image file library, for the benchmarks.
#include <scribe/records.h>
#include <testkit/pages.h>
#include <zelcmn/document.h>

#include <cstring>
#include <memory>
#include <string>

#include "bridges/flib5.h"
#include "document/pgmem.h"

namespace zelbench {

inline constexpr int32_t kFaxWidth = 1728, kFaxHeight = 1143;

// `pages` pages in `format` with `compression`; `lines` gives the text's
// line spacing, so that documents differ.
inline void writeFaxDocument(const std::string& path, uint8_t format, uint8_t compression, uint32_t pages,
                             int lines = 7) {
  const zel::flib5::Entries* f = zel::flib5::bound();
  if (!f) return;
  testkit::Page text = testkit::textPage({kFaxWidth, kFaxHeight}, lines, 4);
  II_MEMBLK block;
  zel::pgmem::Layout l{0, kFaxWidth, kFaxHeight, 204, 98};
  zel::pgmem::createPage(block, l, nullptr, false, "");
  auto* h = static_cast<II_PGIMGINFO*>(block.lpData);
  // Text pages in the DIB's sense: white is 1, the rows bottom-up.
  for (int y = 0; y < kFaxHeight; ++y)
    for (uint32_t x = 0; x < h->dwLineBytes && x < text.stride; ++x)
      iiPageBits(h)[size_t(kFaxHeight - 1 - y) * h->dwLineBytes + x] = uint8_t(~text.row(y)[x]);
  for (uint32_t p = 1; p <= pages; ++p) {
    auto open = std::make_unique<ScribeOpenParam>(zel::flib5::openRecord(FIAT_WRITE, path));
    open->byPgFileForm = format;
    open->byCmpForm = compression;
    open->dwPgNo = p;
    open->dwNumPgs = pages;
    std::memcpy(&open->PgImgInfo, h, II_PGIMGINFO_SIZE);
    open->PgImgInfo.dwSize = II_PGIMGINFO_SIZE;
    open->TmbInfo.dwSize = II_TMBINFO_SIZE;
    const int8_t entry = f->open(open.get());
    if (entry < 0) break;
    auto access = std::make_unique<ScribeAccessParam>();
    std::memset(access.get(), 0, sizeof *access);
    access->PgImg = block;
    access->Tmb.dwSize = access->Anno.dwSize = II_MEMBLK_SIZE;
    ZelFLib5SavePageImage(entry, access.get(), nullptr);
    f->close(entry);
  }
  zel::pgmem::release(block);
}

}  // namespace zelbench
