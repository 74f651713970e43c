// The decoders and builders on their own: JobStatus answers, the speed and
// resolution tables, the directory blocks, the TIFF page reader, the device
// job file's block flags and the length pass.
#include "directory.h"
#include "job_status.h"
#include "length_pass.h"
#include "steps.h"
#include "upload.h"

#include <libtiff_files.h>
#include <plat/bytes.h>
#include <plat/library.h>
#include <testkit/fixture.h>
#include <testkit/tiff_builder.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace faxsteps {
namespace {

using Bytes = std::vector<uint8_t>;

// Hands over the vector's own storage, so the vector must live as long as the Params is used.
Params paramsOf(const Bytes& b) { return Params{b.data(), b.size()}; }
// Returns the whole width, zeros and blanks included, so that comparisons also check the padding.
std::string field(const uint8_t* row, RowField f) { return std::string(reinterpret_cast<const char*>(row + f.offset), f.width); }
// Leaves the bytes after a short text as they were; callers clear the field first where that
// matters.
void putText(uint8_t* row, RowField f, const std::string& t) { std::memcpy(row + f.offset, t.data(), std::min(t.size(), f.width)); }

// The three bytes form one 24-bit mask, highest byte first, with bit bps / 2400 - 1 set. 14400 is
// 6 x 2400, so bit 5 gives 0x20 in the last byte; 21600 is 9 x 2400, so bit 8 falls in the middle
// byte. 14000 is no multiple and 60000 would need bit 24, so both give zeros.
TEST(SpeedTable, RowsAndBits) {
  struct Case {
    int32_t bps;
    Bytes field;
  } cases[] = {{2400, {0, 0, 1}},  {14400, {0, 0, 0x20}}, {19200, {0, 0, 0x80}}, {21600, {0, 1, 0}},
               {33600, {0, 0x20, 0}}, {57600, {0x80, 0, 0}}, {14000, {0, 0, 0}}, {60000, {0, 0, 0}}, {0, {0, 0, 0}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bps);
    uint8_t out[3];
    speedField(c.bps, out);
    EXPECT_EQ(Bytes(out, out + 3), c.field);
  }
}

// The top bits belong to the code, because the low bits alone are numbered anew in each group: 200
// x 400 is bit 7 under 0x8000 and 600 x 600 is bit 1 under 0xC000. A width of 203 still counts as
// 204, but 201 x 201 matches nothing and gives 0.
TEST(SendResolution, FaxPagesAt204And392GoAsTheTablesPairs) {
  EXPECT_EQ(SendResolutionCode(204, 196), 1u << 5);
  EXPECT_EQ(SendResolutionCode(203, 98), 1u << 4);
  EXPECT_EQ(SendResolutionCode(204, 392), 1u << 6);
  EXPECT_EQ(SendResolutionCode(200, 400), 0x8000u | 1u << 7);
  EXPECT_EQ(SendResolutionCode(600, 600), 0xC000u | 1u << 1);
  EXPECT_EQ(SendResolutionCode(201, 201), 0u);
}

TEST(OutputResult, FieldsOfAJobStatusAnswer) {
  Bytes p(120, 0);
  p[6] = 45;        // duration
  p[8] = 2;         // pages sent
  p[10] = 3;        // retries + 1
  // The longest identification before the speed field, with blanks and both
  // cases, last character first; the speed field right after it.
  const std::string remote = "Acme Fax 0";
  // Ten characters from byte 14 fill bytes 14 to 23, right up to the speed field at 24, so reading
  // one byte too many would show.
  std::copy(remote.rbegin(), remote.rend(), &p[14]);
  p[24 + 2] = 0x20;  // 14400 without optional fields
  uint8_t row[kOutRowSize] = {};
  putText(row, out_row::Pages, "  5");
  putText(row, out_row::CSPages, "  0");
  const std::string line = DecodeOutputResult(0, paramsOf(p), row);
  EXPECT_EQ(line, "*** FaxPageCount 0/5 → 2/5　***");
  // The row held no error, but only 2 of 5 pages went, so the decoder enters 128 itself.
  EXPECT_EQ(rowInt(row, out_row::ErrCode), 128);
  EXPECT_EQ(field(row, out_row::CSPages), "  2");
  EXPECT_EQ(field(row, out_row::CSDuration), " 45");
  // The answer counts one more than the retries, so 3 becomes 2.
  EXPECT_EQ(field(row, out_row::CSRetry), " 2");
  EXPECT_EQ(std::string(reinterpret_cast<char*>(row + out_row::CSRemote.offset), remote.size()), remote);
  // The name is followed by a zero here, not by blanks as in the in row.
  EXPECT_EQ(row[out_row::CSRemote.offset + remote.size()], 0);
  EXPECT_EQ(field(row, out_row::CSBps), "     14400");

  // All pages sent, a device result kept; the speed field is read only in
  // an answer longer than 46 bytes.
  for (const auto& [length, bps] : {std::pair{size_t{46}, std::string(10, '\0')}, std::pair{size_t{47}, std::string("     14400")}}) {
    SCOPED_TRACE(length);
    uint8_t done[kOutRowSize] = {};
    putText(done, out_row::Pages, "  2");
    putText(done, out_row::CSPages, "  0");
    setRowInt(done, out_row::ErrCode, 1007);
    Bytes answer(length, 0);
    answer[8] = 2;
    answer[26] = 0x20;
    DecodeOutputResult(0, paramsOf(answer), done);
    // All pages went and the row already held a result, so it is not replaced.
    EXPECT_EQ(rowInt(done, out_row::ErrCode), 1007);
    EXPECT_EQ(field(done, out_row::CSBps), bps);
    // A zero count at byte 10 writes nothing, where subtracting one would have given -1.
    EXPECT_EQ(field(done, out_row::CSRetry), std::string(2, '\0'));
  }
}

TEST(OutputResult, OptionalFieldsMoveTheSpeedField) {
  Bytes p(200, 0);
  // The literal is split because "\04" would be one octal character. The zero inside the text
  // comes out as a blank, and these texts are stored in reading order, unlike the remote name.
  std::memcpy(&p[34], "12\0" "4", 4);
  std::memcpy(&p[54], "pw", 2);
  // A number of ten bytes puts the speed field between the password and
  // the number's length byte.
  p[94] = 10;
  std::memcpy(&p[95], "9\0" "87654321", 10);
  // The sub-address flag moves the speed field by 40 and the number by its length plus its length
  // byte, 51 in all. The field therefore starts at byte 75, behind the password (54 to 73) and
  // before the length at 94.
  const size_t d = 40 + 10 + 1;
  p[d + 24] = 0x01;  // 40800 ...
  // Both bits are set on purpose: 0x01 in the first byte is bit 16 and 0x80 in the second is bit
  // 15, so a decoder that stopped at the first match from the top would give 40800.
  p[d + 25] = 0x80;  // ... then 38400: the later match wins
  uint8_t row[kOutRowSize] = {};
  DecodeOutputResult(kStatusHasSubAddress | kStatusHasNumber, paramsOf(p), row);
  EXPECT_EQ(field(row, out_row::CSSubAdr), "12 4" + std::string(16, ' '));
  EXPECT_EQ(field(row, out_row::CSPass), "pw" + std::string(18, ' '));
  EXPECT_EQ(field(row, out_row::CSNumber).substr(0, 11), std::string("9 87654321\0", 11));
  EXPECT_EQ(field(row, out_row::CSBps), "     38400");
  // A number length past the field is cut to it; an answer that ends early
  // reads as zeros.
  Bytes cut(96, 0);
  cut[94] = 200;
  cut[95] = '7';
  uint8_t row2[kOutRowSize] = {};
  // Filled with x so that a byte the decoder does not write would show in the comparison. Only one
  // character of the number is present, and the remaining 79 must come out as blanks.
  std::memset(row2 + out_row::CSNumber.offset, 'x', 80);
  DecodeOutputResult(kStatusHasNumber, paramsOf(cut), row2);
  EXPECT_EQ(field(row2, out_row::CSNumber), "7" + std::string(79, ' '));
}

TEST(InputResult, BlankRowAndReversedFields) {
  Bytes p(100, 0);
  p[6] = 9;
  p[8] = 4;
  // Padded with blanks at both ends; the blanks inside stay.
  std::memcpy(&p[14], " xaF emcA ", 10);
  std::memcpy(&p[34], "21", 2);
  std::memcpy(&p[54], "wp", 2);
  // Bit 3 of the mask is 9600, found at the unmoved bytes 24 to 26 although the sub-address flag
  // is set. In the out row's decoder the same flag moves the field by 40.
  p[24 + 2] = 0x08;  // 9600: the sub-address and the password do not move it
  uint8_t row[kInRowSize];
  // A row full of q shows whether the decoder blanks all of it or only the fields it fills.
  std::memset(row, 'q', sizeof row);
  // The flag covers the password too: it is decoded although only the sub-address is flagged.
  DecodeInputResult(kStatusHasSubAddress, paramsOf(p), row);
  EXPECT_EQ(row[0], ' ');
  EXPECT_EQ(row[kInRowSize - 1], ' ');
  EXPECT_EQ(field(row, in_row::CSDuration), "  9");
  EXPECT_EQ(field(row, in_row::ScanPages), "  4");
  EXPECT_EQ(field(row, in_row::CSPages), "  4");
  EXPECT_EQ(field(row, in_row::CSRemote), "Acme Fax" + std::string(12, ' '));
  EXPECT_EQ(field(row, in_row::CSSubAdr), "12" + std::string(18, ' '));
  EXPECT_EQ(field(row, in_row::CSPass), "pw" + std::string(18, ' '));
  EXPECT_EQ(field(row, in_row::CSBps), "      9600");

  // With the dialled number the speed field moves by byte 20 plus one.
  Bytes q(100, 0);
  std::memcpy(&q[14], "4321", 4);
  // Byte 20 is zero here, so the speed field moves by just one, to bytes 25 to 27.
  q[25 + 2] = 0x08;
  // The row still holds the previous result, so the blanks expected after 1234 also show that the
  // longer old name was cleared.
  DecodeInputResult(kStatusHasNumber, paramsOf(q), row);
  EXPECT_EQ(field(row, in_row::CSRemote), "1234" + std::string(16, ' '));
  EXPECT_EQ(field(row, in_row::CSBps), "      9600");
}

// Leading blanks are skipped and reading stops at the first character that is no digit, so an
// empty or unreadable field counts as 0.
TEST(RowNumbers, DecimalTextFields) {
  uint8_t row[kOutRowSize] = {};
  for (auto [text, value] : {std::pair{"  3", 3}, std::pair{" 12", 12}, std::pair{"", 0}, std::pair{"x1", 0},
                             std::pair{"-1 ", -1}, std::pair{"007", 7}}) {
    // Without this the empty case would read the previous number, as putText clears nothing.
    std::memset(row + out_row::CSPages.offset, 0, 3);
    putText(row, out_row::CSPages, text);
    EXPECT_EQ(fieldNumber(row, out_row::CSPages), value) << text;
  }
  // The text 1234 is cut at the field's width and keeps its first digits, so the next field is not
  // overwritten.
  setFieldNumber(row, out_row::CSPages, "%3d", 1234);
  EXPECT_EQ(field(row, out_row::CSPages), "123");
}

// The value field of the entry with `tag` in a block.
uint32_t tagValue(const Bytes& b, uint16_t tag) {
  // Entries are 12 bytes each after a two-byte count, with the value 8 bytes into the entry: the
  // first tag lies at byte 2 and its value at byte 10.
  for (size_t i = 0; i < plat::bytes::le16(&b[0]); ++i)
    if (plat::bytes::le16(&b[2 + 12 * i]) == tag) return plat::bytes::le32(&b[2 + 12 * i + 8]);
  // Stands for an absent tag, so a test can also require that a tag is not there.
  return 0xDEADBEEF;
}

TEST(Directory, FaxBlockLayout) {
  PageSetup setup;
  setup.resolution = 32;
  // The top bit marks the length as known and the rest is the number of lines, 1145.
  setup.length = 0x8000 + 1145;
  setup.width = 1;
  setup.coding = kCodingMr;
  Bytes block;
  std::string error;
  // The block is built to lie at file offset 8, and offsets stored in it count from the start of
  // the file: the strip offset is 8 + 304 = 312. Resolution code 32 is bit 5, the 204 x 196 that
  // SendResolutionCode uses.
  ASSERT_TRUE(BuildDirectory(setup, 8, 2, 3, "2026/12/15 10:11:12", block, error));
  ASSERT_EQ(block.size(), kFaxDirectorySize);
  EXPECT_EQ(plat::bytes::le16(&block[0]), 19);
  // A two-byte value sits in the low half of the four-byte value field, hence the mask.
  EXPECT_EQ(tagValue(block, 256) & 0xFFFF, 1728u);
  EXPECT_EQ(tagValue(block, 257) & 0xFFFF, 1145u);
  EXPECT_EQ(tagValue(block, 259) & 0xFFFF, 3u);
  EXPECT_EQ(tagValue(block, 266) & 0xFFFF, 2u);
  EXPECT_EQ(tagValue(block, 273), 8u + 304);
  EXPECT_EQ(tagValue(block, 282), 8u + 268);
  EXPECT_EQ(plat::bytes::le32(&block[268]), 204u);
  EXPECT_EQ(plat::bytes::le32(&block[276]), 196u);
  EXPECT_EQ(tagValue(block, 292), 5u);
  // Page number in the low half and page count in the high half of one value field.
  EXPECT_EQ(tagValue(block, 297), 2u | 3u << 16);
  EXPECT_EQ(tagValue(block, 306), 8u + 284);
  EXPECT_EQ(std::string(block.begin() + 284, block.begin() + 303), "2026/12/15 10:11:12");
  // A zero link ends the chain at this page.
  EXPECT_EQ(plat::bytes::le32(&block[kFaxNextAt]), 0u);
  // MMR carries T6Options; an unknown length is 0xFFFF.
  setup.coding = kCodingMmr;
  // Without the top bit, 500 is not taken as a length.
  setup.length = 500;
  ASSERT_TRUE(BuildDirectory(setup, 8, 1, 1, "", block, error));
  EXPECT_EQ(tagValue(block, 293), 0u);
  EXPECT_EQ(tagValue(block, 292), 0xDEADBEEF);
  EXPECT_EQ(tagValue(block, 257) & 0xFFFF, 0xFFFFu);
}

TEST(Directory, ColourBlockLayout) {
  PageSetup setup;
  // SendResolutionCode gives this same word for 200 x 400, yet here it means 240 x 240: the two
  // maps are not each other's inverse.
  setup.resolution = 0x8000 | 128;
  // With the top bit set, the rest of the width and length words is a count of dots, not a paper
  // code.
  setup.width = 0x8000 | 640;
  setup.length = 0x8000 | 480;
  setup.coding = kCodingJpeg;
  Bytes block;
  std::string error;
  ASSERT_TRUE(BuildDirectory(setup, 1000, 1, 1, "", block, error));
  ASSERT_EQ(block.size(), kColourDirectorySize);
  EXPECT_EQ(plat::bytes::le16(&block[0]), 20);
  EXPECT_EQ(tagValue(block, 259) & 0xFFFF, 7u);
  EXPECT_EQ(tagValue(block, 277) & 0xFFFF, 3u);
  EXPECT_EQ(tagValue(block, 322) & 0xFFFF, 640u);
  EXPECT_EQ(tagValue(block, 323) & 0xFFFF, 480u);
  EXPECT_EQ(tagValue(block, 324), 1000u + 322);
  // Twenty entries take 2 + 240 bytes and the link four more, so the values kept outside the
  // entries start at byte 246.
  EXPECT_EQ(tagValue(block, 258), 1000u + 246);
  EXPECT_EQ(plat::bytes::le16(&block[246]), 8);
  EXPECT_EQ(plat::bytes::le32(&block[286]), 240u);  // 0x8000 + 128: 240 x 240
  EXPECT_EQ(plat::bytes::le32(&block[294]), 240u);
  // The count's value field lies 8 bytes into its entry, so going back 8 reaches the tag.
  EXPECT_EQ(plat::bytes::le16(&block[kColourCountAt - 8]), 325);
}

// A code has to name exactly one entry: 3 sets two bits, and a width of 0 sets none. A refusal
// leaves the block empty and gives an error text, so a caller has no half-built directory to
// write.
TEST(Directory, CodesOutsideTheMapsAreRefused) {
  struct Case {
    uint16_t resolution, width;
  } cases[] = {{0x4000, 1}, {3, 1}, {0x8003, 1}, {0x8001, 1} /* 50 dpi has no paper widths */, {32, 3}, {32, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.resolution);
    PageSetup setup;
    setup.resolution = c.resolution;
    setup.width = c.width;
    setup.coding = 1;
    Bytes block;
    std::string error;
    EXPECT_FALSE(BuildDirectory(setup, 8, 1, 1, "", block, error));
    EXPECT_TRUE(block.empty());
    EXPECT_FALSE(error.empty());
  }
  uint32_t w = 0;
  // A paper code gives a width that depends on the resolution: code 1 is 1728 dots at 204 and 2592
  // at 300. A dot count passes through unchanged and so works even at 50 dpi, which has no paper
  // widths.
  for (auto [word, x, width] : {std::tuple{1, 204, 1728}, std::tuple{1, 300, 2592}, std::tuple{2, 400, 4096},
                                std::tuple{4, 200, 2432}, std::tuple{0x8000 | 1000, 50, 1000}}) {
    ASSERT_TRUE(ReceivedWidth(uint16_t(word), uint32_t(x), w));
    EXPECT_EQ(w, uint32_t(width));
  }
}

Bytes bytesOf(const std::string& s) { return Bytes(s.begin(), s.end()); }

TEST(TiffPages, ChainsThatLoopOrLeaveTheFileAreBad) {
  testkit::TiffBuilder looped;
  // The second directory links back to the first, so the walk never meets a zero link and must
  // notice the repeat itself.
  looped.faxPage(1728, 10, "abc").faxPage(1728, 10, "def").loopTo(0);
  TiffPage page;
  const Bytes loop = bytesOf(looped.build());
  EXPECT_EQ(FindTiffPage(loop, 2, page), PageFind::Found);
  EXPECT_EQ(FindTiffPage(loop, 3, page), PageFind::Bad);

  testkit::TiffBuilder outside;
  outside.faxPage(1728, 10, "abc");
  Bytes file = bytesOf(outside.build());
  EXPECT_EQ(FindTiffPage(file, 1, page), PageFind::Found);
  EXPECT_EQ(FindTiffPage(file, 2, page), PageFind::End);
  Bytes cut(file.begin(), file.end() - 10);
  // Either End or Bad will do; the page just must not be taken as whole.
  EXPECT_NE(FindTiffPage(cut, 1, page), PageFind::Found);
  file[4] = 0xF0;  // first directory far beyond the end
  EXPECT_EQ(FindTiffPage(file, 1, page), PageFind::Bad);

  testkit::TiffBuilder empty;
  // A strip of no bytes counts as one that cannot be read.
  empty.faxPage(1728, 10, "");
  EXPECT_EQ(FindTiffPage(bytesOf(empty.build()), 1, page), PageFind::Bad);
}

TEST(TiffPages, OneWalkGivesThePagesInTurn) {
  testkit::TiffBuilder three;
  three.faxPage(1728, 10, "abc").faxPage(2048, 10, "def").faxPage(2432, 10, "ghi");
  // Kept in a variable because the walk holds a span of these bytes, not a copy.
  const Bytes file = bytesOf(three.build());
  TiffPageWalk pages(file);
  TiffPage page;
  ASSERT_EQ(pages.find(1, page), PageFind::Found);
  EXPECT_EQ(page.width, 1728u);
  ASSERT_EQ(pages.find(3, page), PageFind::Found);  // page 2 passed over
  EXPECT_EQ(page.width, 2432u);
  EXPECT_FALSE(page.hasNext);
  // The walk only goes forward. Asking for an earlier page is refused without spoiling the walk,
  // as the next call shows by reaching the end.
  EXPECT_EQ(pages.find(2, page), PageFind::Bad);  // behind the walk
  EXPECT_EQ(pages.find(4, page), PageFind::End);

  testkit::TiffBuilder looped;
  looped.faxPage(1728, 10, "abc").faxPage(1728, 10, "def").loopTo(0);
  const Bytes loopFile = bytesOf(looped.build());
  TiffPageWalk loop(loopFile);
  EXPECT_EQ(loop.find(1, page), PageFind::Found);
  EXPECT_EQ(loop.find(2, page), PageFind::Found);
  EXPECT_EQ(loop.find(3, page), PageFind::Bad);
}

// What an upload sends, recorded.
struct Recorder : UploadSink {
  std::vector<std::tuple<uint16_t, uint16_t, uint16_t>> setups;
  std::vector<std::pair<size_t, uint16_t>> blocks;
  // Counts from 0 over the blocks accepted so far; -1 matches none.
  int failTransferAt = -1;
  int pageSetup(uint16_t r, uint16_t p, uint16_t c) override {
    setups.emplace_back(r, p, c);
    return 0;
  }
  int pageTransfer(std::span<const uint8_t> data, uint16_t flags) override {
    // The refused block is not recorded, so the count stays and a retry would fail as well.
    if (int(blocks.size()) == failTransferAt) return kDeviceError;
    blocks.emplace_back(data.size(), flags);
    return 0;
  }
  // The flags of the blocks sent, in order.
  std::vector<uint16_t> flags() const {
    std::vector<uint16_t> out;
    for (auto [size, fl] : blocks) out.push_back(fl);
    return out;
  }
  void log(int32_t, std::string_view) override {}
  void dump(const uint8_t*, size_t) override {}
};

TEST(TiffUploadBlocks, ExactlyTwoBlocksAndResumingPages) {
  testkit::TiffBuilder b;
  // Page one is exactly two blocks of 100, which must not be followed by an empty third; page two
  // fits in one.
  b.faxPage(1728, 10, std::string(200, 'x')).faxPage(2048, 10, std::string(50, 'y'), 4);
  const Bytes file = bytesOf(b.build());
  Recorder r;
  uint32_t start = 1;
  ASSERT_EQ(TiffUpload(file, start, 100, r), 0);
  // The start page is also an output: it now names the last page sent.
  EXPECT_EQ(start, 2u);
  using Block = std::pair<size_t, uint16_t>;
  EXPECT_EQ(r.blocks, (std::vector<Block>{{100, 0}, {100, 4}, {50, 12}}));
  EXPECT_EQ(std::get<1>(r.setups[1]), 2);  // 2048 dots: paper code 2
  EXPECT_EQ(std::get<2>(r.setups[1]), 4);  // MMR
  Recorder second;
  start = 2;
  ASSERT_EQ(TiffUpload(file, start, 100, second), 0);
  EXPECT_EQ(second.blocks, (std::vector<Block>{{50, 12}}));
  // A failure inside the first page fails; inside the second it counts as
  // success.
  Recorder failing;
  // Index 1 is the second block of page one, so no page was whole yet and the error comes back.
  failing.failTransferAt = 1;
  start = 1;
  EXPECT_EQ(TiffUpload(file, start, 100, failing), kDeviceError);
  failing = Recorder();
  // Index 2 is the only block of page two, after page one was accepted in full.
  failing.failTransferAt = 2;
  start = 1;
  EXPECT_EQ(TiffUpload(file, start, 100, failing), 0);
  // A block size of 0 could never move through the data, so it is refused.
  EXPECT_EQ(TiffUpload(file, start, 0, failing), kNotCarried);
}

TEST(TiffUploadBlocks, ADamagedFileSendsOnlyItsWholePagesTheLastEndingTheDocument) {
  // Blocks of 100: each page is two blocks, the second ending the page.
  testkit::TiffBuilder b;
  b.faxPage(1728, 10, std::string(150, 'x')).faxPage(1728, 10, std::string(150, 'y'));
  b.faxPage(1728, 10, std::string(150, 'z'));
  const Bytes three = bytesOf(b.build());
  // Where a directory's link to the next one lies.
  const auto linkAt = [&](size_t directory) { return directory + 2 + 12 * plat::bytes::le16(&three[directory]); };
  const size_t secondDirectory = b.ifdOffset(1), firstEnd = linkAt(b.ifdOffset(0)) + 4;
  const auto cutAt = [](const Bytes& f, size_t n) { return Bytes(f.begin(), f.begin() + long(n)); };
  Bytes linkOut = three;  // the second page's directory links outside the file
  plat::bytes::putLe32(&linkOut[linkAt(secondDirectory)], uint32_t(three.size() + 10));
  // An upload has to know whether the next page is whole before it sends the last block of this
  // one. With page two cut, page one therefore ends with 12 instead of 4. The link out of the file
  // is harmless when the job has 2 pages, both already whole, but counts as damage when 3 are
  // expected or the count is unknown.
  struct Case {
    const char* name;
    Bytes file;
    uint32_t expected, start;
    bool damaged;
    int result;
    std::vector<uint16_t> flags;
  } cases[] = {
      {"intact", three, 3, 1, false, 0, {0, 4, 0, 4, 0, 12}},
      {"cut inside the second page's data", cutAt(three, firstEnd + 60), 3, 1, true, 0, {0, 12}},
      {"cut inside the second page's directory", cutAt(three, secondDirectory + 7), 3, 1, true, 0, {0, 12}},
      {"the second page linking outside the file", linkOut, 3, 1, true, 0, {0, 4, 0, 12}},
      {"the same, every page of the job whole", linkOut, 2, 1, false, 0, {0, 4, 0, 12}},
      {"the same, no page count", linkOut, 0, 1, true, 0, {0, 4, 0, 12}},
      {"resumed past the damage", cutAt(three, firstEnd + 60), 3, 2, true, kTiffReadFailed, {}},
      {"cut inside the first page", cutAt(three, 100), 3, 1, true, kTiffReadFailed, {}},
      {"no TIFF", bytesOf("not an image"), 3, 1, true, kTiffReadFailed, {}},
      {"an empty file", {}, 3, 1, false, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Recorder r;
    uint32_t from = c.start;
    // Starts as the opposite of the expected value, so an upload that never sets it fails.
    bool damaged = !c.damaged;
    EXPECT_EQ(TiffUpload(c.file, from, 100, r, c.expected, &damaged), c.result);
    EXPECT_EQ(damaged, c.damaged);
    EXPECT_EQ(r.flags(), c.flags);
    // Each page sent takes two blocks, so this also checks that no page is set up and then left
    // without data.
    EXPECT_EQ(r.setups.size(), c.flags.size() / 2);
  }
}

// The two-byte length, low byte first, counts the letter as well as the data: five bytes of data
// give 6 and a record of 9 bytes.
Bytes record(char letter, const Bytes& data = {}) {
  Bytes r = {0x1B, uint8_t(data.size() + 1), uint8_t((data.size() + 1) >> 8), uint8_t(letter)};
  r.insert(r.end(), data.begin(), data.end());
  return r;
}
Bytes join(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

TEST(JobFileBlocks, LookAheadGivesTheFlags) {
  const Bytes start = {0x1B, '\'', '1'}, end = {0x1B, 0, 0};
  // The first data byte is not sent on, so the five bytes become a block of four.
  const Bytes h = record('h', {2, 'd', 'a', 't', 'a'});
  const Bytes q = record('q'), f = record('f', {0, 0});
  // The flag of a block depends on what follows it: another block gives 0, a further page gives 4,
  // and the job's end or the end of the file gives 12. The q and f records in between do not
  // change that.
  struct Case {
    const char* name;
    Bytes file;
    std::vector<uint16_t> flags;
  } cases[] = {
      {"page then end", join({start, record('p'), h, q, end}), {12}},
      {"q f end", join({start, record('p'), h, q, f, end}), {12}},
      {"two pages", join({start, record('p'), h, h, q, f, record('p'), h, q, f, end}), {0, 4, 12}},
      {"file ends", join({start, record('p'), h}), {12}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Recorder r;
    uint32_t page = 1;
    ASSERT_EQ(JobFileUpload(c.file, page, 100, r), 0);
    std::vector<uint16_t> flags;
    for (auto [size, fl] : r.blocks) {
      EXPECT_EQ(size, 4u);
      flags.push_back(fl);
    }
    EXPECT_EQ(flags, c.flags);
  }
  // Codings and paper sizes of the set-up.
  Recorder r;
  uint32_t page = 1;
  // Records a and b carry 204 and 196, low byte first, which together give resolution bit 5. Value
  // 3 in d becomes coding 4, and 19 in k becomes paper code 4.
  ASSERT_EQ(JobFileUpload(join({record('a', {204, 0}), record('b', {196, 0}), record('d', {3}), record('k', {19}),
                                record('p'), h, end}),
                          page, 100, r),
            0);
  EXPECT_EQ(r.setups, (std::vector<std::tuple<uint16_t, uint16_t, uint16_t>>{{1u << 5, 4, 4}}));
  // Malformed: a record longer than one transfer, one past the file's end,
  // an unknown coding method.
  Recorder m;
  page = 1;
  // 102 bytes less the first leave 101, one more than a transfer of 100 takes.
  EXPECT_EQ(JobFileUpload(join({record('p'), record('h', Bytes(102, 1))}), page, 100, m), kJobFileMalformed);
  // The length says 16, but only two bytes follow it.
  EXPECT_EQ(JobFileUpload(Bytes{0x1B, 0x10, 0, 'h', 1}, page, 100, m), kJobFileMalformed);
  EXPECT_EQ(JobFileUpload(join({record('d', {7}), record('p'), h}), page, 100, m), kNotCarried);
  EXPECT_TRUE(IsJobFileName("SND00001.RqT"));
  EXPECT_FALSE(IsJobFileName("SND00001.tif"));
}

TEST(JobFileBlocks, ADamagedFileSendsOnlyItsWholePagesTheLastEndingTheDocument) {
  const Bytes start = {0x1B, '\'', '1'}, end = {0x1B, 0, 0};
  const Bytes h = record('h', {2, 'd', 'a', 't', 'a'});
  const Bytes page = join({record('p'), h, h, record('q'), record('f', {0, 0})});
  const Bytes two = join({start, page, page, end});
  const auto cutAt = [](const Bytes& b, size_t n) { return Bytes(b.begin(), b.begin() + long(n)); };
  // The second page starts at byte 35, 3 for the start and 32 for the first page. Adding its
  // 4-byte p record and one 9-byte block gives the cut at 48, between its two blocks.
  const size_t secondPage = start.size() + page.size();
  // Whether a cut is damage depends on the page count. Cut at byte 48 with 2 pages expected, the
  // second page lacks its end and is dropped, giving 0, 12. With no count the same bytes pass as a
  // last page that runs to the end of the file, giving 0, 4, 12.
  struct Case {
    const char* name;
    Bytes file;
    uint32_t expected;
    bool damaged;
    int result;
    std::vector<uint16_t> flags;
  } cases[] = {
      {"intact", two, 2, false, 0, {0, 4, 0, 12}},
      {"cut inside the second page's data", cutAt(two, secondPage + 4 + h.size() + 3), 2, true, 0, {0, 12}},
      {"cut between the second page's blocks", cutAt(two, secondPage + 4 + h.size()), 2, true, 0, {0, 12}},
      {"cut between the pages", cutAt(two, secondPage), 2, true, 0, {0, 12}},
      {"cut inside the job end, every page whole", cutAt(two, two.size() - 1), 2, false, 0, {0, 4, 0, 12}},
      {"a page top cut after every page, every page whole", join({start, page, page, Bytes{0x1B, 9, 0, 'p'}}), 2, false,
       0, {0, 4, 0, 12}},
      {"a page top without data", join({start, record('p')}), 1, true, kJobFileMalformed, {}},
      {"not a record", join({start, Bytes{'X'}}), 1, true, kJobFileMalformed, {}},
      {"no page count: the last page runs to the file's end",
       cutAt(two, secondPage + 4 + h.size()),
       0,
       false,
       0,
       {0, 4, 12}},
      {"an empty file", {}, 1, false, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Recorder r;
    uint32_t from = 1;
    bool damaged = !c.damaged;
    EXPECT_EQ(JobFileUpload(c.file, from, 100, r, c.expected, &damaged), c.result);
    EXPECT_EQ(damaged, c.damaged);
    EXPECT_EQ(r.flags(), c.flags);
    // Rounded up because that last page may have only one block: three flags still mean two
    // set-ups.
    EXPECT_EQ(r.setups.size(), (c.flags.size() + 1) / 2);
  }
}

// The options are bits: 1 chooses two-dimensional coding and 4 adds 0x80 to the mode. Compression
// 3 with fill order 1 and options 5 has both, hence 5 with 0x80, while fill order 2 with options 1
// gives 4.
TEST(CodecModes, FromCompressionFillOrderAndOptions) {
  EXPECT_EQ(PageCodecMode(2, 0, 0), 8);
  EXPECT_EQ(PageCodecMode(2, 1, 0), 9);
  EXPECT_EQ(PageCodecMode(3, 2, 0), 2);
  EXPECT_EQ(PageCodecMode(3, 2, 4), 2 | 0x80);
  EXPECT_EQ(PageCodecMode(3, 1, 5), 5 | 0x80);
  EXPECT_EQ(PageCodecMode(3, 2, 1), 4);
  EXPECT_EQ(PageCodecMode(4, 1, 0), 7);
  EXPECT_EQ(PageCodecMode(34661, 2, 0), 0);
  EXPECT_EQ(PageCodecMode(32773, 2, 0), 10);
  EXPECT_EQ(PageCodecMode(7, 2, 0), 3);
}

class LengthPassTest : public testkit::SuiteRootTest {};

TEST_F(LengthPassTest, CountsLinesAndLeavesAnOverlongPage) {
  // Must outlive the function pointer taken from it.
  plat::Library codec = plat::Library::load("Pack32C.dll");
  auto decompress = codec.function<DecompressFn>("DECOMPRESS");
  ASSERT_NE(decompress, nullptr);
  const std::string path = rootPath("pages.tif");
  reference::LibtiffSpec spec;
  spec.compression = 4;
  ASSERT_TRUE(reference::writeWithLibtiff(
      path, {testkit::textPage({1728, 333}, 1), testkit::blankPage(1728, 5700)}, spec));
  // The lengths as a device leaves them.
  Bytes file;
  {
    const std::string s = testkit::readFile(path);
    file.assign(s.begin(), s.end());
  }
  TiffPage first, second;
  ASSERT_EQ(FindTiffPage(file, 1, first), PageFind::Found);
  ASSERT_EQ(FindTiffPage(file, 2, second), PageFind::Found);
  // The offsets were read before the overwrite and stay valid, as only the two low bytes of each
  // value change in place.
  for (uint32_t at : {first.lengthValueAt, second.lengthValueAt}) {
    file[at] = 0xFF;
    file[at + 1] = 0xFF;
  }
  ASSERT_TRUE(testkit::writeFile(path, std::string(file.begin(), file.end())));
  // The pass reports the page it could not finish but keeps the length already written for the
  // first, so the file is read again to check both.
  EXPECT_EQ(SetImageLengths(path, decompress), kTiffNotDecoded);
  const std::string after = testkit::readFile(path);
  EXPECT_EQ(plat::bytes::le16(&after[first.lengthValueAt]), 333);
  EXPECT_EQ(plat::bytes::le16(&after[second.lengthValueAt]), 0xFFFF);
  // A file that does not exist gives a read failure, distinct from a page that does not decode.
  EXPECT_EQ(SetImageLengths(rootPath("none.tif"), decompress), kTiffReadFailed);
}

}  // namespace
}  // namespace faxsteps
