/*
 * Tests the TIFF code of plat on files held in memory, from the header and the chain of
 * directories down to entries, typed values and whole pages. TiffBuilder makes the bytes, span()
 * views them and a MemorySource serves them. The header's byte order and the offset at byte 4
 * start a DirectoryWalk, and the entry bytes it hands out go to entryAt() or readPage(). Damaged
 * input is mostly a sound file that is then cut or patched, so the expected result names the one
 * thing that was broken.
 */
#include <plat/tiff.h>
#include <gtest/gtest.h>
#include <testkit/tiff_builder.h>

#include <string>
#include <vector>

namespace {

namespace tiff = plat::tiff;
using testkit::TiffBuilder;
using End = tiff::DirectoryWalk::End;

// The view borrows the string's bytes, so the string must outlive each source made from it. That
// is why the tests keep built files in named variables or pass them to a helper that finishes
// within the call.
std::span<const uint8_t> span(const std::string& s) { return {reinterpret_cast<const uint8_t*>(s.data()), s.size()}; }

// Each page's directory holds four entries, with the width first and the compression second. The
// tests below rely on that order and on that count.
TiffBuilder threePages(bool big) {
  TiffBuilder b(big);
  for (uint32_t width : {1728u, 2048u, 2432u}) b.page().longValue(256, width).shortValue(259, 4).strips({"ab"});
  return b;
}

TEST(TiffDirectory, WalksAChainInEitherByteOrder) {
  for (bool big : {false, true}) {
    SCOPED_TRACE(big);
    TiffBuilder b = threePages(big);
    const std::string file = b.build();
    auto order = tiff::headerOrder(span(file));
    ASSERT_TRUE(order);
    EXPECT_EQ(order->big, big);
    tiff::MemorySource source(span(file));
    tiff::DirectoryWalk walk(source, *order, order->get32(span(file).data() + 4));
    tiff::Directory d;
    std::vector<uint8_t> entries;
    std::vector<uint32_t> widths;
    // next() refills d and entries for each directory. Until this turn's width is pushed,
    // widths.size() is the index of the current directory.
    while (walk.next(d, &entries)) {
      EXPECT_EQ(d.offset, b.ifdOffset(widths.size()));
      ASSERT_EQ(entries.size(), d.count * tiff::kEntryBytes);
      tiff::Entry width = tiff::entryAt(*order, entries.data());
      EXPECT_EQ(width.tag, tiff::kImageWidth);
      EXPECT_TRUE(width.valuesInField());
      // A single LONG fills the four-byte field, so what would otherwise be an offset is the value
      // itself.
      widths.push_back(width.offset);
      tiff::Entry compression = tiff::entryAt(*order, entries.data() + tiff::kEntryBytes);
      // Read as one 32-bit number, the big-endian bytes 00 04 00 00 would give 0x40000 instead of
      // 4.
      EXPECT_EQ(order->get16(compression.field), tiff::kT6);  // a SHORT in the field's first bytes
    }
    EXPECT_EQ(walk.end(), End::Zero);
    EXPECT_EQ(widths, (std::vector<uint32_t>{1728, 2048, 2432}));
    EXPECT_EQ(d.next, 0u);
  }
}

TEST(TiffDirectory, ChainsEndAtLoopsLimitsAndTheFilesEnd) {
  // Walks a little-endian file to its end and returns why the walk stopped and how many
  // directories it counted. The defaults set no bound in practice: 0xFFFF is the largest count a
  // directory's 16-bit field can hold.
  auto walkOf = [](const std::string& file, size_t limit = SIZE_MAX, uint16_t maxEntries = 0xFFFF) {
    tiff::MemorySource source(span(file));
    tiff::DirectoryWalk walk(source, plat::tiff::kLittleEndian, plat::tiff::kLittleEndian.get32(span(file).data() + 4),
                             limit, maxEntries);
    tiff::Directory d;
    while (walk.next(d)) {
    }
    return std::pair(walk.end(), walk.walked());
  };
  // Target 0 leads back to the first directory and target 2 makes the last one point to itself.
  // The repeated directory is not counted again, so both give 3.
  for (size_t target : {0u, 2u})
    EXPECT_EQ(walkOf(threePages(false).loopTo(target).build()), std::pair(End::Loop, size_t{3}));
  // A limit of 2 stops with a directory still to come. A limit of 3 equals the chain's length, and
  // the zero that ends the chain is reported rather than the limit.
  EXPECT_EQ(walkOf(threePages(false).build(), 2), std::pair(End::Limit, size_t{2}));
  EXPECT_EQ(walkOf(threePages(false).build(), 3), std::pair(End::Zero, size_t{3}));
  // Four entries exceed the bound of 1 at once. The directory that fails is counted, here and in
  // the Outside cases below.
  EXPECT_EQ(walkOf(threePages(false).build(), SIZE_MAX, 1), std::pair(End::TooManyEntries, size_t{1}));

  TiffBuilder b = threePages(false);
  const std::string file = b.build();
  // The last directory's next-directory field cut off, then the directory
  // pointing past the end, then a count that runs past the end.
  const uint32_t last = b.ifdOffset(2);
  // Two bytes of count, four entries of 12 bytes and three of the four bytes of the next offset:
  // 53 of the directory's 54 bytes.
  EXPECT_EQ(walkOf(file.substr(0, last + 2 + 4 * 12 + 3)), std::pair(End::Outside, size_t{3}));
  std::string far = file;
  // The first directory now starts at the file's last byte, where not even its two-byte count
  // fits.
  plat::tiff::kLittleEndian.put32(reinterpret_cast<uint8_t*>(far.data()) + 4, uint32_t(file.size() - 1));
  EXPECT_EQ(walkOf(far), std::pair(End::Outside, size_t{1}));
  std::string wide = file;
  // 65535 entries of 12 bytes would need 786420 bytes, far more than the file has.
  plat::tiff::kLittleEndian.put16(reinterpret_cast<uint8_t*>(wide.data()) + last, 0xFFFF);
  EXPECT_EQ(walkOf(wide), std::pair(End::Outside, size_t{3}));
  // A first offset of zero is a chain without directories, not an error. The length is given
  // because the text holds zero bytes.
  EXPECT_EQ(walkOf(std::string("II*\0\0\0\0\0", 8)), std::pair(End::Zero, size_t{0}));
}

// Directories longer than one read ahead, and directories that end where
// the file ends, read the same as short ones.
TEST(TiffDirectory, LongDirectoriesAndDirectoriesAtTheFilesEndReadWhole) {
  for (uint16_t count : {3, 39, 40, 41, 200}) {
    SCOPED_TRACE(count);
    TiffBuilder b(false);
    b.page();
    // Tag and value both rise with the index, so the last entry shows whether all before it were
    // read at full length.
    for (uint16_t tag = 0; tag < count; ++tag) b.shortValue(uint16_t(1000 + tag), tag);
    const std::string file = b.build();
    const uint32_t at = b.ifdOffset(0);
    // The count, the entries and the next offset; three entries make 2 + 36 + 4 = 42 bytes.
    const size_t end = at + 2 + size_t{count} * tiff::kEntryBytes + 4;
    ASSERT_LE(end, file.size());
    // The second cut takes only the last byte of the next offset, which must be enough to refuse
    // the directory.
    for (size_t cut : {end, end - 1}) {
      SCOPED_TRACE(cut);
      const std::string bytes = file.substr(0, cut);
      tiff::MemorySource source(span(bytes));
      tiff::Directory d;
      std::vector<uint8_t> entries;
      // A caller may pass null when it does not want the entries, and the result must be the same.
      // The cast gives both list elements one type, without which the loop's list could not be
      // deduced.
      for (auto* wanted : {&entries, static_cast<std::vector<uint8_t>*>(nullptr)}) {
        const tiff::DirectoryRead read = tiff::readDirectory(source, tiff::kLittleEndian, at, d, wanted);
        if (cut < end) {
          EXPECT_EQ(read, tiff::DirectoryRead::Outside);
          continue;
        }
        ASSERT_EQ(read, tiff::DirectoryRead::Ok);
        EXPECT_EQ(d.count, count);
        EXPECT_EQ(d.next, 0u);
      }
      if (cut < end) continue;
      ASSERT_EQ(entries.size(), size_t{count} * tiff::kEntryBytes);
      // With 200 entries this one starts at byte 199 * 12 = 2388 and carries tag 1199 and value
      // 199.
      const tiff::Entry last = tiff::entryAt(tiff::kLittleEndian, entries.data() + (count - 1) * tiff::kEntryBytes);
      EXPECT_EQ(last.tag, 1000 + count - 1);
      EXPECT_EQ(tiff::kLittleEndian.get16(last.field), count - 1);
    }
  }
}

TEST(TiffDirectory, HeadersNameTheirOrder) {
  struct Case {
    // The first two bytes alone decide the order, so "MM" is enough here, while one letter or
    // lower case is not.
    std::string head;
    int order;  // -1 none, 0 little, 1 big
  } cases[] = {{"II*", 0}, {"MM", 1}, {"IM", -1}, {"I", -1}, {"", -1}, {"mm", -1}};
  for (const Case& c : cases) {
    auto o = tiff::headerOrder(span(c.head));
    EXPECT_EQ(o ? int(o->big) : -1, c.order) << c.head;
  }
  // A whole header: 42 in its own order, then the first directory.
  using namespace std::string_literals;
  // The s suffix keeps the zero bytes that a plain literal would end at. The refused heads have 42
  // in the other order, 43 in its place, only seven bytes, and an unknown order mark.
  struct Whole {
    std::string head;
    int64_t first;  // -1: no header
  } wholes[] = {{"II\x2a\0\x10\0\0\0"s, 16},  {"MM\0\x2a\0\0\x01\x02"s, 258}, {"II\0\x2a\x10\0\0\0"s, -1},
                {"II\x2b\0\x10\0\0\0"s, -1}, {"II\x2a\0\x10\0\0"s, -1},        {"XX\x2a\0\x10\0\0\0"s, -1}};
  for (const Whole& w : wholes) {
    auto h = tiff::parseHeader(span(w.head));
    EXPECT_EQ(h ? int64_t{h->firstDirectory} : -1, w.first) << testing::PrintToString(w.head);
  }
}

// Headers and entries written in either order read back through the walker's
// own readers, and values in the field stand where a reader of their type
// looks: one SHORT at the field's start, two SHORTs in turn, a LONG whole.
TEST(TiffWriting, HeadersAndEntriesReadBackInEitherOrder) {
  for (bool big : {false, true}) {
    SCOPED_TRACE(big);
    const tiff::ByteOrder order{big};
    // Four different bytes, so that any exchange of them shows when the offset is read back.
    const auto head = tiff::header(order, 0x01020304);
    EXPECT_EQ(tiff::headerOrder(head)->big, big);
    EXPECT_EQ(order.get16(&head[2]), tiff::kMagic);
    EXPECT_EQ(order.get32(&head[4]), 0x01020304u);

    std::vector<uint8_t> dir;
    tiff::appendEntry(order, dir, tiff::kImageWidth, tiff::kShort, 1, 0x11728);  // cut to the type
    // The low half is the first value and the high half the second, in both orders. Written as one
    // big-endian number, the 7 would come first.
    tiff::appendEntry(order, dir, tiff::kPageNumber, tiff::kShort, 2, 3u | 7u << 16);
    tiff::appendEntry(order, dir, tiff::kStripOffsets, tiff::kLong, 1, 0xA0B0C0D0);
    // A RATIONAL takes eight bytes and cannot stand in the four-byte field.
    tiff::appendEntry(order, dir, tiff::kXResolution, tiff::kRational, 1, 400);  // an offset
    tiff::appendEntry(order, dir, tiff::kFillOrder, tiff::kByte, 1, 0x302);
    ASSERT_EQ(dir.size(), 5 * tiff::kEntryBytes);

    const tiff::Entry width = tiff::entryAt(order, &dir[0]);
    EXPECT_EQ(width.tag, tiff::kImageWidth);
    EXPECT_EQ(width.type, tiff::kShort);
    EXPECT_EQ(width.count, 1u);
    EXPECT_EQ(order.get16(width.field), 0x1728);
    EXPECT_EQ(order.get16(width.field + 2), 0);
    const tiff::Entry page = tiff::entryAt(order, &dir[12]);
    EXPECT_EQ(order.get16(page.field), 3);
    EXPECT_EQ(order.get16(page.field + 2), 7);
    EXPECT_EQ(tiff::entryAt(order, &dir[24]).offset, 0xA0B0C0D0u);
    const tiff::Entry res = tiff::entryAt(order, &dir[36]);
    EXPECT_FALSE(res.valuesInField());
    EXPECT_EQ(res.offset, 400u);
    const tiff::Entry fill = tiff::entryAt(order, &dir[48]);
    EXPECT_EQ(fill.field[0], 2);
    EXPECT_EQ(fill.field[1], 0);
  }
}

// The first page of `file`, read through the walker and the page reader.
tiff::PageRead firstPage(const std::string& file, tiff::Page& page, uint32_t maxStrips = UINT32_MAX) {
  // The file must begin with a valid order mark, as the result is used without a check.
  const tiff::ByteOrder order = *tiff::headerOrder(span(file));
  tiff::MemorySource source(span(file));
  tiff::DirectoryWalk walk(source, order, order.get32(span(file).data() + 4));
  tiff::Directory d;
  std::vector<uint8_t> entries;
  // EXPECT and not ASSERT, because a fatal assertion can only return from a void function.
  EXPECT_TRUE(walk.next(d, &entries));
  return tiff::readPage(source, order, d, entries, page, maxStrips);
}

// Values in the field and at an offset, SHORT or LONG, single or arrays,
// in either order; tags a page leaves out keep TIFF's defaults.
TEST(TiffValues, PagesReadTypedValuesInEitherOrder) {
  for (bool big : {false, true}) {
    SCOPED_TRACE(big);
    TiffBuilder b(big);
    b.faxPage(1728, 2200, "abc", tiff::kT6).longValue(tiff::kT6Options, 0).shortValue(tiff::kResolutionUnit, 3);
    // Three SHORT counts take 6 bytes and three LONG offsets 12, so both arrays lie outside their
    // fields. The second page gives the first a next offset other than zero.
    b.shorts(tiff::kPageNumber, {0, 2}).strips({"abc", "de", "f"}, true).page().shortValue(tiff::kImageWidth, 9);
    tiff::Page page;
    ASSERT_EQ(firstPage(b.build(), page), tiff::PageRead::Ok);
    EXPECT_EQ(page.width, 1728u);
    EXPECT_EQ(page.length, 2200u);
    EXPECT_EQ(page.compression, tiff::kT6);
    EXPECT_EQ(page.fillOrder, 2u);
    EXPECT_EQ(page.rowsPerStrip, 2200u);
    EXPECT_EQ(page.resolutionUnit, 3u);
    EXPECT_EQ(page.xResolution.value(), 204.0);
    EXPECT_EQ(page.yResolution.numerator, 196u);
    EXPECT_EQ(page.stripByteCounts, (std::vector<uint32_t>{3, 2, 1}));  // SHORTs at an offset
    ASSERT_EQ(page.stripOffsets.size(), 3u);
    // Offsets read from one build are applied to another, so build() must give the same bytes each
    // time.
    const std::string built = b.build();
    EXPECT_EQ(built.substr(page.stripOffsets[1], 2), "de");  // LONGs at an offset
    EXPECT_EQ(page.samplesPerPixel, 1u);
    EXPECT_EQ(page.t4Options, 0u);
    EXPECT_EQ(page.next, b.ifdOffset(1));

    const std::string file = b.build();
    tiff::MemorySource source(span(file));
    const tiff::ByteOrder order{big};
    std::vector<uint8_t> dir;
    tiff::appendEntry(order, dir, tiff::kPageNumber, tiff::kShort, 2, 4u | 5u << 16);
    tiff::appendEntry(order, dir, tiff::kFillOrder, tiff::kByte, 1, 2);
    std::vector<uint32_t> numbers;
    EXPECT_EQ(tiff::readNumbers(source, order, tiff::entryAt(order, &dir[0]), numbers), tiff::ValueRead::Ok);
    EXPECT_EQ(numbers, (std::vector<uint32_t>{4, 5}));  // two SHORTs in the field
    // Of several values in the field, fieldValue() gives the first.
    EXPECT_EQ(tiff::fieldValue(order, tiff::entryAt(order, &dir[0])), 4u);
    EXPECT_EQ(tiff::fieldValue(order, tiff::entryAt(order, &dir[12])), 2u);
  }
}

TEST(TiffValues, BadValuesAreRefused) {
  const tiff::ByteOrder order = tiff::kLittleEndian;
  const std::string file(64, '\0');
  tiff::MemorySource source(span(file));
  auto entry = [&](uint16_t type, uint32_t count, uint32_t value) {
    std::vector<uint8_t> e;
    tiff::appendEntry(order, e, tiff::kStripOffsets, type, count, value);
    return tiff::entryAt(order, e.data());
  };
  std::vector<uint32_t> numbers;
  std::vector<tiff::Rational> rationals;
  EXPECT_EQ(tiff::readNumbers(source, order, entry(tiff::kRational, 1, 8), numbers), tiff::ValueRead::WrongType);
  EXPECT_EQ(tiff::readNumbers(source, order, entry(tiff::kAscii, 2, 0), numbers), tiff::ValueRead::WrongType);
  // 16 LONGs fill the 64 bytes exactly; from offset 4 they would end at 68.
  EXPECT_EQ(tiff::readNumbers(source, order, entry(tiff::kLong, 16, 0), numbers), tiff::ValueRead::Ok);
  EXPECT_EQ(tiff::readNumbers(source, order, entry(tiff::kLong, 16, 4), numbers), tiff::ValueRead::Outside);
  // In 32-bit arithmetic 0xFFFFFFFF * 4 + 4 wraps to 0 and would seem to lie inside the file, so
  // the end has to be reckoned in a wider type.
  EXPECT_EQ(tiff::readNumbers(source, order, entry(tiff::kLong, 0xFFFFFFFF, 4), numbers), tiff::ValueRead::Outside);
  // The 20 bytes are there, so only the bound of 4 values refuses them. The list is then empty,
  // although 16 numbers were read into it before.
  EXPECT_EQ(tiff::readNumbers(source, order, entry(tiff::kLong, 5, 0), numbers, 4), tiff::ValueRead::TooMany);
  EXPECT_TRUE(numbers.empty());
  EXPECT_EQ(tiff::readRationals(source, order, entry(tiff::kLong, 1, 8), rationals), tiff::ValueRead::WrongType);
  EXPECT_EQ(tiff::readRationals(source, order, entry(tiff::kRational, 1, 60), rationals), tiff::ValueRead::Outside);
  EXPECT_FALSE(tiff::Rational{}.value());
  // Values as stored: from the field when they fit, else from the file;
  // refused by the bound and the file's end like the typed readers.
  std::vector<uint8_t> raw;
  EXPECT_EQ(tiff::readValueBytes(source, entry(tiff::kShort, 2, 0x00030002), raw), tiff::ValueRead::Ok);
  EXPECT_EQ(raw, (std::vector<uint8_t>{2, 0, 3, 0}));
  // Bytes 56 to 63 are the last eight of the file; from 60 the value would end at 68.
  EXPECT_EQ(tiff::readValueBytes(source, entry(tiff::kRational, 1, 56), raw), tiff::ValueRead::Ok);
  EXPECT_EQ(raw.size(), 8u);
  EXPECT_EQ(tiff::readValueBytes(source, entry(tiff::kRational, 1, 60), raw), tiff::ValueRead::Outside);
  EXPECT_EQ(tiff::readValueBytes(source, entry(tiff::kAscii, 9, 0), raw, 8), tiff::ValueRead::TooMany);
  EXPECT_TRUE(raw.empty());

  struct Case {
    const char* what;
    TiffBuilder file;
    // UINT32_MAX sets no bound in practice, so those rows must fail on their entry. The last row's
    // strips are sound and fail only as 3 against 2.
    uint32_t maxStrips;
    tiff::PageRead read;
  } cases[] = {
      {"resolution as a LONG", TiffBuilder().faxPage(8, 8, "a").longValue(tiff::kXResolution, 200), UINT32_MAX,
       tiff::PageRead::BadEntry},
      {"width with no value", TiffBuilder().faxPage(8, 8, "a").raw(tiff::kImageWidth, tiff::kLong, 0, 0), UINT32_MAX,
       tiff::PageRead::BadEntry},
      {"strips past the file", TiffBuilder().page().raw(tiff::kStripOffsets, tiff::kLong, 9, 4000), UINT32_MAX,
       tiff::PageRead::BadEntry},
      {"more strips than the bound", TiffBuilder().page().strips({"a", "b", "c"}), 2, tiff::PageRead::TooManyStrips},
  };
  for (Case& c : cases) {
    tiff::Page page;
    // firstPage() also expects the walk to succeed, so these entries must pass the walker and be
    // refused by readPage().
    EXPECT_EQ(firstPage(c.file.build(), page, c.maxStrips), c.read) << c.what;
  }
}

}  // namespace
