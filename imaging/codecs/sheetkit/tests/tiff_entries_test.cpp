// Page count, the check before sending, and merging, through the entries as
// the fax sender calls them; damaged files get error codes, never a hang.
#include <tiff_make.h>
#include <tiff_read.h>

#include <cstring>

#include "support.h"

namespace {

using sktest::buildTiff;
using sktest::BuiltPage;
using sktest::Bytes;
using sktest::faxFields;
using sktest::Field;
using sktest::readBytes;
using sktest::readFaxTiff;
using sktest::SheetKitTest;
using sktest::testPage;
using sktest::TiffPage;
using sktest::writeBytes;
using sktest::writeFaxTiff;

class TiffEntries : public SheetKitTest {
 protected:
  // An MH file of `n` pages written by libtiff.
  std::string faxFile(const std::string& name, int n, uint32_t seed) {
    std::vector<testkit::Page> pages;
    for (int i = 0; i < n; ++i) pages.push_back(testPage(1728, 200 + 50 * i, seed + uint32_t(i)));
    EXPECT_TRUE(writeFaxTiff(at(name), pages, 204, 196));
    return at(name);
  }
  std::vector<TiffPage> pagesOf(const std::string& path) {
    std::vector<TiffPage> pages;
    std::string error;
    EXPECT_TRUE(readFaxTiff(path, pages, &error)) << path << ": " << error;
    return pages;
  }
};

TEST_F(TiffEntries, PageCountFollowsTheChain) {
  int32_t pages = -1;
  EXPECT_EQ(kit().tiffPageGet(faxFile("three.tif", 3, 1).c_str(), &pages), IMG_OK);
  EXPECT_EQ(pages, 3);
  writeBytes(at("empty.tif"), {'I', 'I', 42, 0, 0, 0, 0, 0});
  EXPECT_EQ(kit().tiffPageGet(at("empty.tif").c_str(), &pages), IMG_OK);
  EXPECT_EQ(pages, 0);
}

TEST_F(TiffEntries, PageCountRefusesDamagedFilesAndKeepsTheCount) {
  Bytes good =
      buildTiff({{faxFields(1728, 10, 204, 196), Bytes(20, 0)}, {faxFields(1728, 10, 204, 196), Bytes(20, 0)}});
  const size_t secondNext = plat::bytes::le32(&good[8 + 2 + 12 * 14]);  // the second page's directory
  auto loop = good;                                      // the second page points back at the first
  loop[secondNext + 2 + 12 * 14] = 8;
  auto pastEnd = good;
  pastEnd[4] = 0xF0, pastEnd[5] = 0xFF;
  Bytes truncated(good.begin(), good.begin() + long(secondNext + 20));
  Bytes motorola = good;
  motorola[0] = motorola[1] = 'M';
  struct Case {
    const char* name;
    Bytes bytes;
    int32_t result;
  } const cases[] = {{"loop", loop, IMG_ERR_READ},
                     {"past end", pastEnd, IMG_ERR_READ},
                     {"truncated", truncated, IMG_ERR_READ},
                     {"big-endian", motorola, IMG_ERR_READ},
                     {"short", {'I', 'I'}, IMG_ERR_READ}};
  for (const Case& c : cases) {
    writeBytes(at("bad.tif"), c.bytes);
    int32_t pages = 77;
    EXPECT_EQ(kit().tiffPageGet(at("bad.tif").c_str(), &pages), c.result) << c.name;
    EXPECT_EQ(pages, 77) << c.name;
  }
  int32_t pages = 77;
  EXPECT_EQ(kit().tiffPageGet(at("none.tif").c_str(), &pages), IMG_ERR_FILE);
  EXPECT_EQ(kit().tiffPageGet("", &pages), IMG_ERR_FILE);
  EXPECT_EQ(pages, 77);
}

TEST_F(TiffEntries, CheckJudgesEveryPage) {
  auto page = [](uint32_t compression, bool options = true, uint32_t optionValue = 0, uint32_t bits = 1) {
    BuiltPage p{faxFields(1728, 10, 204, 196, compression), Bytes(16, 0)};
    std::vector<Field> kept;
    for (Field f : p.fields) {
      if (f.tag == 292 && !options) continue;
      if (f.tag == 292) f.value = optionValue;
      if (f.tag == 258) f.value = bits;
      kept.push_back(f);
    }
    p.fields = kept;
    return p;
  };
  BuiltPage noResolution = page(3);
  noResolution.fields.erase(noResolution.fields.begin() + 10);  // XResolution
  struct Case {
    const char* name;
    Bytes bytes;
    int32_t answer;
  } const cases[] = {
      {"MH", buildTiff({page(3), page(3)}), 1},         {"compression 2", buildTiff({page(2, false)}), 1},
      {"MMR", buildTiff({page(4, false)}), 0},          {"MMR second page", buildTiff({page(3), page(4, false)}), 0},
      {"no T4Options", buildTiff({page(3, false)}), 0}, {"2D T4Options", buildTiff({page(3, true, 1)}), 0},
      {"8 bits", buildTiff({page(3, true, 0, 8)}), 0},  {"no XResolution", buildTiff({noResolution}), 0},
      {"no pages", {'I', 'I', 42, 0, 0, 0, 0, 0}, 0},   {"not 42", {'I', 'I', 43, 0, 8, 0, 0, 0}, 0},
      {"big-endian", {'M', 'M', 0, 42, 0, 0, 0, 8}, 0},
  };
  for (const Case& c : cases) {
    writeBytes(at("check.tif"), c.bytes);
    EXPECT_EQ(kit().tiffCheck(at("check.tif").c_str()), c.answer) << c.name;
  }
  EXPECT_EQ(kit().tiffCheck(faxFile("libtiff.tif", 2, 5).c_str()), 1);
  EXPECT_EQ(kit().tiffCheck(at("none.tif").c_str()), IMG_ERR_FILE);
}

TEST_F(TiffEntries, MergeAppendsAndRenumbersPages) {
  const std::string a = faxFile("a.tif", 1, 10), b = faxFile("b.tif", 2, 20), c = faxFile("c.tif", 1, 30);
  const std::string job = at("job.tif");
  int32_t link = 0, counter = 0;
  ASSERT_EQ(kit().tiffMerge(a.c_str(), job.c_str(), &link, &counter), IMG_OK);
  EXPECT_EQ(counter, 1);
  ASSERT_EQ(kit().tiffMerge(b.c_str(), job.c_str(), &link, &counter), IMG_OK);
  EXPECT_EQ(counter, 3);
  // The link is the next-directory field of the last page.
  Bytes file = readBytes(job);
  uint32_t ifd = plat::bytes::le32(&file[4]), last = 0;
  while (ifd != 0) {
    last = ifd + 2 + 12 * plat::bytes::le16(&file[ifd]);
    ifd = plat::bytes::le32(&file[last]);
  }
  EXPECT_EQ(uint32_t(link), last);
  ASSERT_EQ(kit().tiffMerge(c.c_str(), job.c_str(), &link, &counter), IMG_OK);
  EXPECT_EQ(counter, 4);

  std::vector<TiffPage> merged = pagesOf(job), expected;
  for (const std::string& part : {a, b, c})
    for (TiffPage& p : pagesOf(part)) expected.push_back(std::move(p));
  ASSERT_EQ(merged.size(), 4u);
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_TRUE(merged[i].page.samePixels(expected[i].page)) << i;
    EXPECT_EQ(merged[i].xResolution, 204.0f);
  }
  // libtiff writes no page numbers; appended pages get theirs.
  EXPECT_FALSE(merged[0].hasPageNumber);
}

TEST_F(TiffEntries, MergedPagesNumberOnFromTheCounter) {
  // Pages that carry a page number (as the suite's own writer gives them).
  auto numbered = [](uint32_t n) {
    std::vector<Field> f = faxFields(1728, 10, 204, 196);
    f.push_back({297, 3, 2, n});
    return BuiltPage{f, Bytes(16, 0)};
  };
  writeBytes(at("one.tif"), buildTiff({numbered(1)}));
  writeBytes(at("two.tif"), buildTiff({numbered(1), numbered(2)}));
  int32_t link = 0, counter = 0;
  const std::string job = at("job.tif");
  ASSERT_EQ(kit().tiffMerge(at("one.tif").c_str(), job.c_str(), &link, &counter), IMG_OK);
  ASSERT_EQ(kit().tiffMerge(at("two.tif").c_str(), job.c_str(), &link, &counter), IMG_OK);
  Bytes file = readBytes(job);
  std::vector<uint16_t> numbers;
  for (uint32_t ifd = plat::bytes::le32(&file[4]); ifd != 0;
       ifd = plat::bytes::le32(&file[ifd + 2 + 12 * plat::bytes::le16(&file[ifd])])) {
    for (uint32_t e = ifd + 2; e < ifd + 2 + 12u * plat::bytes::le16(&file[ifd]); e += 12)
      if (plat::bytes::le16(&file[e]) == 297) numbers.push_back(plat::bytes::le16(&file[e + 8]));
  }
  EXPECT_EQ(numbers, (std::vector<uint16_t>{1, 2, 3}));
}

// A page written strip first: the strip, then the directory and its value
// area (resolutions, software and date texts).
Bytes stripFirst(const std::vector<Bytes>& strips, uint32_t width, uint32_t length) {
  Bytes out{'I', 'I', 42, 0, 0, 0, 0, 0};
  size_t link = 4;
  const uint16_t n = 16;
  for (const Bytes& strip : strips) {
    const size_t stripAt = out.size(), ifd = stripAt + strip.size(), values = ifd + 2 + 12 * n + 4;
    out.insert(out.end(), strip.begin(), strip.end());
    out.resize(values + 76, 0);
    auto put16 = [&](size_t at, uint32_t v) { plat::bytes::putLe16(&out[at], uint16_t(v)); };
    auto put32 = [&](size_t at, uint32_t v) { plat::bytes::putLe32(&out[at], v); };
    put32(link, uint32_t(ifd));
    put16(ifd, n);
    const Field fields[n] = {{254, 4, 1, 2},
                             {256, 4, 1, width},
                             {257, 4, 1, length},
                             {258, 3, 1, 1},
                             {259, 3, 1, 3},
                             {262, 3, 1, 0},
                             {266, 3, 1, 2},
                             {273, 4, 1, uint32_t(stripAt)},
                             {277, 3, 1, 1},
                             {278, 4, 1, length},
                             {279, 4, 1, uint32_t(strip.size())},
                             {282, 5, 1, uint32_t(values)},
                             {283, 5, 1, uint32_t(values + 8)},
                             {292, 4, 1, 0},
                             {305, 2, 40, uint32_t(values + 16)},
                             {306, 2, 20, uint32_t(values + 56)}};
    for (size_t i = 0; i < n; ++i) {
      size_t e = ifd + 2 + 12 * i;
      put16(e, fields[i].tag), put16(e + 2, fields[i].type), put32(e + 4, fields[i].count),
          put32(e + 8, fields[i].value);
    }
    put32(values, 204), put32(values + 4, 1), put32(values + 8, 98), put32(values + 12, 1);
    std::memcpy(&out[values + 16], "StripFirst writer", 17);
    std::memcpy(&out[values + 56], "2001:10:05 12:00:00", 19);
    link = ifd + 2 + 12 * n;
  }
  return out;
}

// The MH strip of a page, as the suite's writer codes it.
Bytes mhStrip(const testkit::Page& page, const std::string& scratch) {
  sheetkit::IMT_PAGEREC r;
  r.width = page.width, r.length = page.height, r.xResolution = 204, r.yResolution = 98, r.pageNumber = 1;
  EXPECT_EQ(sheetkit::IMTTiffMake(scratch, r, page.bits.data()), IMG_OK);
  Bytes file = readBytes(scratch);
  return Bytes(file.begin() + 234, file.end());
}

TEST_F(TiffEntries, StripFirstFilesAreMergedDirectoryFirst) {
  testkit::Page p1 = testPage(1728, 120, 41), p2 = testPage(1728, 120, 42);
  Bytes source = stripFirst({mhStrip(p1, at("s1.tif")), mhStrip(p2, at("s2.tif"))}, 1728, 120);
  writeBytes(at("first.tif"), source);

  Bytes image;
  ASSERT_EQ(sheetkit::IMTTiffRead(at("first.tif"), image), IMG_OK);
  EXPECT_EQ(plat::bytes::le32(&image[4]), 8u);  // the first directory now comes first

  int32_t link = 0, counter = 0;
  const std::string job = at("job.tif");
  ASSERT_EQ(kit().tiffMerge(at("first.tif").c_str(), job.c_str(), &link, &counter), IMG_OK);
  ASSERT_EQ(kit().tiffMerge(at("first.tif").c_str(), job.c_str(), &link, &counter), IMG_OK);
  std::vector<TiffPage> pages = pagesOf(job);
  ASSERT_EQ(pages.size(), 4u);
  for (size_t i = 0; i < 4; ++i) {
    testkit::Page expected = i % 2 == 0 ? p1 : p2;
    EXPECT_TRUE(pages[i].page.samePixels(expected)) << i;
    EXPECT_EQ(pages[i].yResolution, 98.0f);
  }
  // The software text moved with its page.
  Bytes file = readBytes(job);
  std::string all(file.begin(), file.end());
  EXPECT_NE(all.find("StripFirst writer"), std::string::npos);
}

TEST_F(TiffEntries, RearrangingLeavesMixedAndRefusesDamagedLayouts) {
  testkit::Page p = testPage(1728, 40, 50);
  Bytes strip = mhStrip(p, at("s.tif"));
  Bytes both = stripFirst({strip, strip}, 1728, 40);
  int moved = 0;
  Bytes image = both;
  EXPECT_EQ(sheetkit::moveStripsBehindDirectories(image, &moved), sheetkit::Rearranged::Moved);
  EXPECT_EQ(moved, 2);

  // Directory first (as libtiff and the suite write): nothing moves.
  image = readBytes(faxFile("plain.tif", 2, 51));
  Bytes before = image;
  EXPECT_EQ(sheetkit::moveStripsBehindDirectories(image, &moved), sheetkit::Rearranged::Unchanged);
  EXPECT_EQ(image, before);

  // A strip that runs into its directory, and a value area past the end.
  image = both;
  const uint32_t ifd = plat::bytes::le32(&image[4]);
  image[ifd + 2 + 12 * 10 + 8] += 1;  // StripByteCounts one too many
  EXPECT_EQ(sheetkit::moveStripsBehindDirectories(image), sheetkit::Rearranged::Damaged);
  image = Bytes(both.begin(), both.end() - 10);
  EXPECT_EQ(sheetkit::moveStripsBehindDirectories(image), sheetkit::Rearranged::Damaged);
  writeBytes(at("cut.tif"), image);
  int32_t pages = 5;
  EXPECT_EQ(kit().tiffPageGet(at("cut.tif").c_str(), &pages), IMG_ERR_READ);
}

TEST_F(TiffEntries, FailedMergeLeavesTheTargetAsItWas) {
  const std::string job = at("job.tif");
  int32_t link = 0, counter = 0;
  ASSERT_EQ(kit().tiffMerge(faxFile("a.tif", 2, 60).c_str(), job.c_str(), &link, &counter), IMG_OK);
  const Bytes before = readBytes(job);
  const int32_t linkBefore = link, counterBefore = counter;

  writeBytes(at("mm.tif"), {'M', 'M', 0, 42, 0, 0, 0, 8});
  Bytes looping = readBytes(faxFile("loop.tif", 1, 61));
  std::memcpy(
      &looping[plat::bytes::le32(&looping[4]) + 2 + 12 * plat::bytes::le16(&looping[plat::bytes::le32(&looping[4])])],
      &looping[4], 4);
  writeBytes(at("loop.tif"), looping);
  EXPECT_EQ(kit().tiffMerge(at("missing.tif").c_str(), job.c_str(), &link, &counter), IMG_ERR_READ);
  EXPECT_EQ(kit().tiffMerge(at("mm.tif").c_str(), job.c_str(), &link, &counter), IMG_ERR_READ);
  EXPECT_EQ(kit().tiffMerge(at("loop.tif").c_str(), job.c_str(), &link, &counter), IMG_ERR_READ);
  int32_t badLink = int32_t(before.size());
  EXPECT_EQ(kit().tiffMerge(faxFile("b.tif", 1, 62).c_str(), job.c_str(), &badLink, &counter), IMG_ERR_WRITE);
  EXPECT_EQ(readBytes(job), before);
  EXPECT_EQ(link, linkBefore);
  EXPECT_EQ(counter, counterBefore);
  // A new destination in a folder that does not exist.
  int32_t zero = 0, none = 0;
  EXPECT_EQ(kit().tiffMerge(at("b.tif").c_str(), at("no/such/job.tif").c_str(), &zero, &none), IMG_ERR_WRITE);
  EXPECT_EQ(zero, 0);
}

}  // namespace
