#pragma once
// What the document tests share: a program folder of the test's own with
// the real image file, correction, sub-routine and document-access
// libraries and a viewer cfg, the library started over it, and documents
// written through the real image file library.
#include <gtest/gtest.h>
#include <plat/path.h>
#include <testkit/fixture.h>
#include <testkit/pages.h>
#include <zelcmn/document.h>
#include <zelcmn/errors.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <zelcmn/bookmark.h>

#include "bridges/flib5.h"
#include "base/gen.h"
#include "document/image.h"
#include "document/pgmem.h"
#include "zel_test_support.h"

namespace zeltest {

// An image handle deleted with the object.
struct ImageDeleter {
  void operator()(ZelImgHandle* h) const { ZelILDeleteImgHandle(h); }
};
using Image = std::unique_ptr<ZelImgHandle, ImageDeleter>;

class ZelDocument : public testkit::SuiteRootTest {
 protected:
  void SetUp() override {
    SuiteRootTest::SetUp();
    namespace fs = std::filesystem;
    const char* old = std::getenv("NORVALENT_PROGRAM_DIR");
    oldProgram_ = old ? std::optional<std::string>(old) : std::nullopt;
    bin_ = plat::path::programFolder();
    program_ = rootPath("program");
    fs::create_directory(program_);
    // The suite's libraries as they are installed beside the program.
    for (const auto& e : fs::directory_iterator(bin_))
      if (e.path().extension() == ".so" || e.path().filename() == "Scribe.cfg" || e.path().filename() == "Adjunct.cfg")
        fs::create_symlink(e.path(), program_ + "/" + e.path().filename().string());
    testkit::writeFile(program_ + "/ZelSet.cfg", "[Registry]\r\nManufacturer=Norvalent\r\nGroup=Viewer\r\nName=Zel\r\n" +
                                                     dllSection());
    ::setenv("NORVALENT_PROGRAM_DIR", program_.c_str(), 1);
    if (startLibrary()) {
      ASSERT_EQ(ZelILInit(0), 0);
    }
  }
  void TearDown() override {
    ZelILExit();
    if (oldProgram_) ::setenv("NORVALENT_PROGRAM_DIR", oldProgram_->c_str(), 1);
    else ::unsetenv("NORVALENT_PROGRAM_DIR");
    SuiteRootTest::TearDown();
  }
  virtual bool startLibrary() const { return true; }
  virtual std::string dllSection() const { return ""; }

  // A page of `imgType` with a pattern that differs per page.
  static II_MEMBLK pageBlock(int32_t imgType, int32_t width, int32_t height, uint32_t seed, int32_t dpi = 200) {
    II_MEMBLK b;
    zel::pgmem::Layout l{imgType, width, height, dpi, dpi};
    EXPECT_EQ(zel::pgmem::createPage(b, l, nullptr, false, ""), 0);
    auto* h = static_cast<II_PGIMGINFO*>(b.lpData);
    uint8_t* bits = iiPageBits(h);
    for (uint32_t i = 0; i < h->dwImgSize; ++i) bits[i] = uint8_t((i * 7 + seed * 131) >> 3);
    return b;
  }

  // Writes `pages` pages through the bound image file library, one open
  // entry a page; the Original format also gets each page's thumbnail (and
  // with `pageFiles` keeps each page in a file of its own, as the
  // document manager's store does).
  static void writeDocument(const std::string& path, uint8_t format, uint8_t compression, uint32_t pages,
                            int32_t imgType = 0, int32_t width = 64, int32_t height = 48, bool pageFiles = false) {
    const zel::flib5::Entries* f = zel::flib5::bound();
    ASSERT_NE(f, nullptr);
    for (uint32_t p = 1; p <= pages; ++p) {
      II_MEMBLK block = pageBlock(imgType, width, height, p);
      auto open = std::make_unique<ScribeOpenParam>(zel::flib5::openRecord(FIAT_WRITE, path));
      open->byPgFileForm = format;
      open->byCmpForm = compression;
      open->byQuality = 2;
      open->dwPgNo = p;
      open->dwNumPgs = pages;
      std::memcpy(&open->PgImgInfo, block.lpData, II_PGIMGINFO_SIZE);
      open->PgImgInfo.dwSize = II_PGIMGINFO_SIZE;
      open->TmbInfo.dwSize = II_TMBINFO_SIZE;
      if (pageFiles) open->byPgFileMode = open->byAnnoMode = 1;  // each page in a page file of its own
      int8_t entry = f->open(open.get());
      ASSERT_GE(entry, 0) << path << " page " << p;
      auto access = std::make_unique<ScribeAccessParam>();
      std::memset(access.get(), 0, sizeof *access);
      access->PgImg = block;
      access->Tmb.dwSize = access->Anno.dwSize = II_MEMBLK_SIZE;
      II_MEMBLK thumb{};
      if (format == CFILEFRM_RQTN) {
        zel::pgmem::Layout l{imgType, 16, 12};
        ASSERT_EQ(zel::pgmem::createThumb(thumb, l, nullptr, 0, false, ""), 0);
        access->Tmb = thumb;
      }
      EXPECT_EQ(ZelFLib5SavePageImage(entry, access.get(), nullptr), 0) << path << " page " << p;
      f->close(entry);
      zel::pgmem::release(block);
      zel::pgmem::release(thumb);
    }
  }

  // The pixel bytes of each row without its padding, which readers fill.
  static std::vector<uint8_t> rowBytes(const II_PGIMGINFO* head) {
    std::vector<uint8_t> out;
    if (!head) return out;
    const auto* bits = reinterpret_cast<const uint8_t*>(head) + II_PGIMGINFO_BITS;
    const uint32_t used = (head->dwNumHPxl * head->dwBpp + 7) / 8;
    for (uint32_t y = 0; y < head->dwNumLines; ++y)
      out.insert(out.end(), bits + y * head->dwLineBytes, bits + y * head->dwLineBytes + used);
    return out;
  }

  // The pages of a list by their source page numbers, after checking that
  // every page's position is its place.
  static std::vector<uint32_t> pageOrder(ZelPageList* list) {
    std::vector<uint32_t> labels;
    uint32_t count = 0;
    if (!list || zel::pagelist::count(list, count) != 0) return labels;
    for (uint32_t n = 1; n <= count; ++n) {
      ZelPageImg* p = nullptr;
      EXPECT_EQ(zel::pagelist::get(list, int32_t(n), &p), 0);
      EXPECT_EQ(p->position, n);
      EXPECT_EQ(p->ownerList, list);
      labels.push_back(p->sourcePageNo);
    }
    return labels;
  }

  static std::vector<std::string> filesOf(ZelImgHandle* image) {
    return entries(zel::page::text(image->tempFolder));
  }

  std::string bin_, program_;
  std::optional<std::string> oldProgram_;
};

}  // namespace zeltest
