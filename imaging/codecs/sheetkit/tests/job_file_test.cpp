// Device job files: every record of a several-page document byte for byte,
// the code texts of the header, the block rule of the strips, and the path.
#include <job_stream.h>
#include <plat/path.h>

#include "support.h"

namespace {

using sktest::buildTiff;
using sktest::Bytes;
using sktest::faxFields;
using sktest::Field;
using sktest::readBytes;
using sktest::SheetKitTest;
using sktest::testPage;
using sktest::writeBytes;
using sktest::writeFaxTiff;

// The expected job, written out by the record rule.
class JobBytes {
 public:
  JobBytes& start() { return raw({27, '\'', '1'}); }
  JobBytes& end() { return raw({27, 0, 0}); }
  JobBytes& rec(char letter, Bytes data = {}) {
    size_t n = data.size() + 1;
    raw({27, uint8_t(n), uint8_t(n >> 8), uint8_t(letter)});
    return raw(data);
  }
  JobBytes& word(char letter, uint32_t v) { return rec(letter, {uint8_t(v), uint8_t(v >> 8)}); }
  JobBytes& header(uint32_t xres, uint32_t yres, uint8_t widthCode, Bytes z = {0, 0, 0, 0}, uint8_t coding = 1) {
    start().rec('c', {0}).rec('j', {16}).word('a', xres).word('b', yres).rec('k', {widthCode});
    return rec('z', z).rec('d', {coding}).rec('m', {1});
  }
  JobBytes& page(uint32_t width, uint32_t length, const Bytes& strip, const std::vector<uint8_t>& flags) {
    rec('p').rec('g', {uint8_t(width), uint8_t(width >> 8), uint8_t(length), uint8_t(length >> 8)});
    size_t at = 0;
    for (uint8_t flag : flags) {
      size_t take = std::min<size_t>(2048, strip.size() - at);
      Bytes block{flag};
      block.insert(block.end(), strip.begin() + long(at), strip.begin() + long(at + take));
      rec('h', block);
      at += take;
    }
    EXPECT_EQ(at, strip.size());
    return rec('q').word('f', 0);
  }
  const Bytes& bytes() const { return bytes_; }

 private:
  JobBytes& raw(const Bytes& b) {
    bytes_.insert(bytes_.end(), b.begin(), b.end());
    return *this;
  }
  Bytes bytes_;
};

Bytes strip(size_t n, uint8_t seed) {
  Bytes b(n);
  for (size_t i = 0; i < n; ++i) b[i] = uint8_t(seed + i * 7);
  return b;
}

class JobFile : public SheetKitTest {
 protected:
  // Writes the TIFF at C:\Out\SND00001.tif and its job file.
  int32_t writeJob(const Bytes& tiff) {
    EXPECT_TRUE(plat::path::ensureFolder(at("c/Out")));
    writeBytes(at("c/Out/SND00001.tif"), tiff);
    return kit().readTiffTag("C:\\Out\\SND00001.tif", 17);
  }
  Bytes job() { return readBytes(at("c/Out/SND00001.rqt")); }
};

TEST_F(JobFile, ADocumentOfSeveralPagesFollowsTheRecordRules) {
  const Bytes s1 = strip(100, 1), s2 = strip(2049, 2), s3 = strip(6144, 3), s4 = strip(2048, 4);
  Bytes tiff = buildTiff({{faxFields(1728, 2287, 204, 196), s1},
                          {faxFields(1728, 1143, 204, 98), s2},    // another vertical resolution
                          {faxFields(2048, 1143, 204, 98), s3},    // another width
                          {faxFields(2048, 1000, 204, 98), s4}});  // like the page before
  ASSERT_EQ(writeJob(tiff), 1);
  JobBytes expected;
  expected.header(204, 196, 20).page(1728, 2287, s1, {3});
  expected.word('b', 98).page(1728, 1143, s2, {2, 1});
  expected.rec('k', {36}).page(2048, 1143, s3, {2, 0, 1});
  expected.page(2048, 1000, s4, {3}).end();
  EXPECT_EQ(job(), expected.bytes());
}

TEST_F(JobFile, EachPageNamesItsOwnCoding) {
  const Bytes s1 = strip(40, 1), s2 = strip(50, 2), s3 = strip(60, 3), s4 = strip(70, 4);
  std::vector<Field> mr = faxFields(1728, 100, 204, 196), mmr = faxFields(1728, 100, 204, 196, 4),
                     raw = faxFields(1728, 100, 204, 196, 1);
  mr[12].value = 1;  // T4Options: 2-D coding
  ASSERT_EQ(writeJob(buildTiff({{mmr, s1}, {mr, s2}, {mr, s3}, {raw, s4}})), 1);
  JobBytes expected;
  expected.header(204, 196, 20, {0, 0, 0, 0}, 3).page(1728, 100, s1, {3});
  expected.rec('d', {2}).page(1728, 100, s2, {3});
  expected.page(1728, 100, s3, {3});  // like the page before
  expected.rec('d', {0}).page(1728, 100, s4, {3}).end();
  EXPECT_EQ(job(), expected.bytes());
}

TEST_F(JobFile, HeaderCarriesTheQueuedCodesOnce) {
  const Bytes s = strip(10, 5);
  Bytes tiff = buildTiff({{faxFields(2432, 100, 200, 200), s}});
  const std::string longCode(70, 'c');
  for (const char* code : {"first", "second", longCode.c_str()}) EXPECT_EQ(kit().setFaxAndRqtncode(code), 1);
  ASSERT_EQ(writeJob(tiff), 1);
  Bytes z{0, 3, 0, 0};
  for (const std::string& code : {std::string("first"), std::string("second"), longCode.substr(0, 63)}) {
    Bytes entry(160, 0);
    std::copy(code.begin(), code.end(), entry.begin());
    z.insert(z.end(), entry.begin(), entry.end());
  }
  JobBytes expected;
  expected.header(200, 200, 19, z).page(2432, 100, s, {3}).end();
  EXPECT_EQ(plat::bytes::le16(&job()[3 + 5 + 5 + 6 + 6 + 5 + 1]), 485);  // the z record's length
  EXPECT_EQ(job(), expected.bytes());

  // The list was emptied by that job.
  ASSERT_EQ(writeJob(tiff), 1);
  JobBytes next;
  next.header(200, 200, 19).page(2432, 100, s, {3}).end();
  EXPECT_EQ(job(), next.bytes());
}

TEST_F(JobFile, AnOlderLongerJobFileIsReplacedWhole) {
  const Bytes s = strip(30, 6);
  writeBytes(at("c/Out/SND00001.rqt"), Bytes(10000, 0xEE));
  ASSERT_EQ(writeJob(buildTiff({{faxFields(1800, 50, 200, 200), s}})), 1);
  JobBytes expected;
  expected.header(200, 200, 0).page(1800, 50, s, {3}).end();
  EXPECT_EQ(job(), expected.bytes());
}

TEST_F(JobFile, PagesWrittenByLibtiffCarryTheirValues) {
  testkit::Page page = testPage(1728, 80, 7);
  ASSERT_TRUE(plat::path::ensureFolder(at("c/Out")));
  ASSERT_TRUE(writeFaxTiff(at("c/Out/SND00001.tif"), {page}, 204, 98));
  ASSERT_EQ(kit().readTiffTag("C:\\Out\\SND00001.tif", 0), 1);
  Bytes j = job();
  // a, b, k and g hold the page's values.
  EXPECT_EQ(plat::bytes::le16(&j[3 + 5 + 5 + 4]), 204);
  EXPECT_EQ(plat::bytes::le16(&j[3 + 5 + 5 + 6 + 4]), 98);
  EXPECT_EQ(j[3 + 5 + 5 + 6 + 6 + 4], 20);
}

TEST_F(JobFile, BadFilesWriteNothing) {
  const Bytes old(50, 0xAB);
  Bytes good = buildTiff({{faxFields(1728, 10, 200, 200), strip(10, 8)}});
  Bytes loop = good;
  loop[8 + 2 + 12 * 14] = 8;                          // the page's next directory is itself
  const Bytes pastEnd(good.begin(), good.end() - 5);  // the strip runs past the end
  std::vector<Field> twoStrips = faxFields(1728, 10, 200, 200);
  twoStrips[6].count = 2;  // StripOffsets with two values
  Bytes empty{'I', 'I', 42, 0, 0, 0, 0, 0};
  // A second page in a coding a job cannot name (LZW).
  const Bytes lzw =
      buildTiff({{faxFields(1728, 10, 200, 200), strip(10, 8)}, {faxFields(1728, 10, 200, 200, 5), strip(10, 9)}});
  for (const Bytes& bad : {loop, pastEnd, buildTiff({{twoStrips, strip(10, 9)}}), empty, lzw}) {
    ASSERT_TRUE(plat::path::ensureFolder(at("c/Out")));
    writeBytes(at("c/Out/SND00001.rqt"), old);
    EXPECT_EQ(writeJob(bad), 0);
    EXPECT_EQ(job(), old);
  }
  EXPECT_EQ(kit().readTiffTag("C:\\Out\\Missing.tif", 0), 0);
  // Without ".tif" the job file would be the TIFF itself.
  writeBytes(at("c/Out/SND00002.TIF"), good);
  EXPECT_EQ(kit().readTiffTag("C:\\Out\\SND00002.TIF", 0), 0);
  EXPECT_EQ(readBytes(at("c/Out/SND00002.TIF")), good);
}

TEST(JobStream, WidthCodesAndPaths) {
  EXPECT_EQ(sheetkit::widthCode(1728), 20);
  EXPECT_EQ(sheetkit::widthCode(2048), 36);
  EXPECT_EQ(sheetkit::widthCode(2432), 19);
  EXPECT_EQ(sheetkit::widthCode(1800), 0);
  EXPECT_EQ(sheetkit::jobFilePath("C:\\Out\\SND00001.tif"), "C:\\Out\\SND00001.rqt");
  EXPECT_EQ(sheetkit::jobFilePath("C:\\Out\\SND00001.TIF"), "");
}

TEST_F(JobFile, TheCodeListHoldsAtMost255Texts) {
  for (int i = 0; i < 255; ++i) ASSERT_EQ(kit().setFaxAndRqtncode("x"), 1);
  EXPECT_EQ(kit().setFaxAndRqtncode("one too many"), 0);
  ASSERT_EQ(writeJob(buildTiff({{faxFields(1728, 10, 200, 200), strip(10, 8)}})), 1);
  const size_t z = 3 + 5 + 5 + 6 + 6 + 5;
  EXPECT_EQ(plat::bytes::le16(&job()[z + 1]), 5 + 160 * 255);
  EXPECT_EQ(job()[z + 5], 255);
}

}  // namespace
