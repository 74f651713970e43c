// The image information file of Original documents: its exact bytes, the
// edits of the record store, hostile files and exclusive access.
#include "store.h"

#include <gtest/gtest.h>
#include <plat/file.h>
#include <testkit/fixture.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstring>

namespace {

namespace pdk = scribe::pdk;
using pdk::Bytes;

Bytes fileBytes(const std::string& path) {
  Bytes b;
  plat::file::readWhole(path, b);
  return b;
}

void putFile(const std::string& path, const Bytes& b) {
  ASSERT_EQ(plat::file::replaceContent(path, b), plat::file::Status::Ok);
}

// A page-image block of `n` bytes filled with `fill` (any block will do for
// the store, which keeps blocks whole).
Bytes imageBlock(uint32_t n, uint8_t fill) {
  Bytes b(n, fill);
  plat::bytes::putLe32(b.data(), n);
  plat::bytes::putLe32(b.data() + 4, 0);
  return b;
}

Bytes bareRecord(uint32_t size, uint32_t page) {
  Bytes r(size, 0xAB);
  plat::bytes::putLe32(r.data(), size);
  plat::bytes::putLe32(r.data() + 4, page);
  plat::bytes::putLe32(r.data() + 8, 0);
  plat::bytes::putLe32(r.data() + 12, 0);
  plat::bytes::putLe32(r.data() + 16, 0);
  return r;
}

class OriginalStoreTest : public testkit::SuiteRootTest {
 protected:
  void SetUp() override {
    SuiteRootTest::SetUp();
    store = pdk::Store(rootPath("Bill.pdk"), "pdk");
  }
  uint32_t entry(const Bytes& f, uint32_t n) { return plat::bytes::le32(f.data() + 1572 + 4 * n); }
  // A document of `pages` pages, page n carrying an image block of 100 + n bytes.
  void makePages(uint32_t pages) {
    ASSERT_TRUE(store.create());
    ASSERT_TRUE(store.lengthenTo(pages));
    for (uint32_t n = 1; n <= pages; ++n) ASSERT_TRUE(store.setImageBlock(n, imageBlock(100 + n, uint8_t(n))));
  }
  pdk::Store store;
};

TEST(OriginalNames, InfoFileNameAndMagic) {
  struct Case {
    const char* name;
    const char* want;
  } cases[] = {
      {"/docs/Scan", "/docs/Scan.pdk"},     {"/docs.old/Scan", "/docs.old/Scan.pdk"},
      {"/docs/Scan.tif", "/docs/Scan.pdk"}, {"C:\\Docs.old\\Scan", "C:\\Docs.old\\Scan.pdk"},
      {"/docs/a.b.c", "/docs/a.b.pdk"},
  };
  for (const auto& c : cases) EXPECT_EQ(pdk::infoFileName(c.name, "pdk"), c.want) << c.name;
  EXPECT_EQ(pdk::magicOf("pdk"), (std::array<uint8_t, 4>{'p', 'd', 'k', 0}));
  EXPECT_EQ(pdk::magicOf("document"), (std::array<uint8_t, 4>{'d', 'o', 'c', 0}));
  EXPECT_EQ(pdk::magicOf("x"), (std::array<uint8_t, 4>{'x', 0, 0, 0}));
  for (const char* bad : {"", ".", "..", "../x.tif", "a/b.tif", "a\\b.tif", "/etc/passwd"})
    EXPECT_FALSE(pdk::plainFileName(bad)) << bad;
  EXPECT_TRUE(pdk::plainFileName("Bill.00007.tif"));
}

TEST_F(OriginalStoreTest, NewDocumentIsExactly1596Bytes) {
  ASSERT_TRUE(store.create());
  Bytes f = fileBytes(store.path);
  ASSERT_EQ(f.size(), 1596u);
  const uint8_t head[] = {'p', 'd', 'k', 0, 0, 0, 2, 0, 0x28, 0x06, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(0, std::memcmp(f.data(), head, sizeof head));
  EXPECT_GE(plat::bytes::le16(f.data() + 272), 2000);  // the year of creation
  EXPECT_EQ(plat::bytes::le32(f.data() + 1568), 0u);
  EXPECT_EQ(entry(f, 0), 1576u);
  const uint32_t rec0[] = {20, 0, 0, 0, 0};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(plat::bytes::le32(f.data() + 1576 + 4 * i), rec0[i]);
  // A second create leaves the file as it is.
  ASSERT_TRUE(store.create());
  EXPECT_EQ(fileBytes(store.path), f);
}

TEST_F(OriginalStoreTest, AppendAndReplaceMoveOnlyTheRecordInTheirWay) {
  ASSERT_TRUE(store.create());
  // The table's new slot takes the place of record 0, which moves to the
  // end; the new record follows it.
  ASSERT_TRUE(store.appendRecord());
  Bytes f = fileBytes(store.path);
  ASSERT_EQ(f.size(), 1636u);
  EXPECT_EQ(plat::bytes::le32(f.data() + 8), 1580u);
  EXPECT_EQ(plat::bytes::le32(f.data() + 1568), 1u);
  EXPECT_EQ(entry(f, 0), 1596u);
  EXPECT_EQ(entry(f, 1), 1616u);
  const uint32_t rec1[] = {20, 1, 0, 0, 0};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(plat::bytes::le32(f.data() + 1616 + 4 * i), rec1[i]);
  const uint32_t rec0[] = {20, 0, 0, 0, 0};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(plat::bytes::le32(f.data() + 1596 + 4 * i), rec0[i]);

  // The last record grows in place.
  Bytes r1 = bareRecord(120, 1);
  ASSERT_TRUE(store.replaceRecord(1, r1));
  f = fileBytes(store.path);
  ASSERT_EQ(f.size(), 1736u);
  EXPECT_EQ(entry(f, 1), 1616u);
  EXPECT_EQ(entry(f, 0), 1596u);
  EXPECT_EQ(Bytes(f.begin() + 1616, f.end()), r1);

  // A record that no longer fits its place goes to the end; one that fits
  // stays.
  Bytes r0 = bareRecord(40, 0);
  ASSERT_TRUE(store.replaceRecord(0, r0));
  f = fileBytes(store.path);
  ASSERT_EQ(f.size(), 1776u);
  EXPECT_EQ(entry(f, 1), 1616u);
  EXPECT_EQ(entry(f, 0), 1736u);
  EXPECT_EQ(Bytes(f.begin() + 1616, f.begin() + 1736), r1);
  EXPECT_EQ(Bytes(f.begin() + 1736, f.end()), r0);
  Bytes small = bareRecord(60, 1);
  ASSERT_TRUE(store.replaceRecord(1, small));
  f = fileBytes(store.path);
  EXPECT_EQ(f.size(), 1776u);
  EXPECT_EQ(entry(f, 1), 1616u);
  EXPECT_EQ(Bytes(f.begin() + 1616, f.begin() + 1676), small);

  // A second append finds the slot free: nothing moves.
  ASSERT_TRUE(store.appendRecord());
  f = fileBytes(store.path);
  ASSERT_EQ(f.size(), 1796u);
  EXPECT_EQ(std::tuple(entry(f, 0), entry(f, 1), entry(f, 2)), std::tuple(1736u, 1616u, 1776u));
  pdk::Record r;
  ASSERT_TRUE(store.readRecord(0, r));
  ASSERT_TRUE(store.readRecord(1, r));
  ASSERT_TRUE(store.readRecord(2, r));
}

TEST_F(OriginalStoreTest, DeletingPageTwoOfThreePacksAndRenumbers) {
  makePages(3);
  // The records that stay, packed behind the shorter table.
  uint32_t kept = 0;
  for (uint32_t n : {0u, 1u, 3u}) {
    uint32_t size = 0;
    ASSERT_TRUE(store.recordSize(n, size));
    kept += size;
  }
  ASSERT_TRUE(store.deleteRecord(2));
  Bytes f = fileBytes(store.path);
  ASSERT_EQ(f.size(), 1584u + kept + 4);
  EXPECT_EQ(plat::bytes::le32(f.data() + 1568), 2u);
  EXPECT_EQ(plat::bytes::le32(f.data() + 8), 1584u);
  // Records 0, 1, 2 in order, packed behind the table, then 4 zero bytes.
  uint32_t at = 1584;
  for (uint32_t n = 0; n <= 2; ++n) {
    EXPECT_EQ(entry(f, n), at);
    EXPECT_EQ(plat::bytes::le32(f.data() + at + 4), n);
    at += plat::bytes::le32(f.data() + at);
  }
  EXPECT_EQ(at + 4, f.size());
  EXPECT_EQ(plat::bytes::le32(f.data() + at), 0u);
  pdk::Record r;
  ASSERT_TRUE(store.readRecord(2, r));
  ASSERT_TRUE(r.image);
  EXPECT_EQ(r.image->size(), 103u);  // the old page 3
  EXPECT_EQ((*r.image)[10], 3);
  // No temporary file stays beside the document.
  EXPECT_EQ(::access((store.path + ".tmp").c_str(), F_OK), -1);
}

TEST_F(OriginalStoreTest, RecordsRoundTripWithEveryBlock) {
  makePages(2);
  pdk::Annotation anno;
  anno.areas.emplace_back(std::nullopt);
  pdk::AnnoArea area;
  area.fields.assign(20, 7);
  pdk::AnnoItem item;
  item.fields.assign(292, 9);
  Bytes part(44, 5);
  plat::bytes::putLe32(part.data(), 44);
  plat::bytes::putLe32(part.data() + 4, 1);
  item.parts = {std::nullopt, part};
  area.items = {item, std::nullopt};
  anno.areas.emplace_back(area);
  Bytes tmb(815 + 12, 3);
  plat::bytes::putLe32(tmb.data(), uint32_t(tmb.size()));
  ASSERT_TRUE(store.setAnnoBlock(1, anno));
  ASSERT_TRUE(store.setTmbBlock(1, tmb));
  pdk::Record r;
  ASSERT_TRUE(store.readRecord(1, r));
  EXPECT_EQ(r.pgNo, 1u);
  EXPECT_EQ(r.tmb, tmb);
  EXPECT_EQ(r.anno, anno);
  EXPECT_EQ(r.image, imageBlock(101, 1));
  // The flattened annotation: two area slots, the first empty.
  Bytes flat = pdk::flattenAnnotation(anno);
  EXPECT_EQ(plat::bytes::le32(flat.data() + 4), 2u);
  EXPECT_EQ(plat::bytes::le32(flat.data() + 8), 0u);
  EXPECT_EQ(plat::bytes::le32(flat.data() + 12), 16u);
  EXPECT_EQ(plat::bytes::le32(flat.data()), flat.size());
  // A record with only an annotation has it at 20.
  pdk::Record only;
  only.pgNo = 4;
  only.anno = anno;
  Bytes rec = pdk::flattenRecord(only);
  EXPECT_EQ(plat::bytes::le32(rec.data() + 8), 0u);
  EXPECT_EQ(plat::bytes::le32(rec.data() + 12), 20u);
  EXPECT_EQ(plat::bytes::le32(rec.data() + 16), 0u);
  // Page 2 is untouched by the edits of page 1.
  ASSERT_TRUE(store.readRecord(2, r));
  EXPECT_EQ(r.image, imageBlock(102, 2));
  EXPECT_FALSE(r.anno);
  EXPECT_FALSE(r.tmb);
}

TEST_F(OriginalStoreTest, AbsentAndDamagedRecordsReadAsNone) {
  makePages(3);
  pdk::Record r;
  EXPECT_FALSE(store.readRecord(4, r));
  Bytes f = fileBytes(store.path);
  // A table entry 10 bytes before the end: no room for a head.
  Bytes g = f;
  plat::bytes::putLe32(g.data() + 1572 + 4, uint32_t(g.size() - 10));
  putFile(store.path, g);
  EXPECT_FALSE(store.readRecord(1, r));
  EXPECT_TRUE(store.readRecord(2, r));
  // A record whose size runs past the end of the file.
  g = f;
  plat::bytes::putLe32(g.data() + entry(g, 2), uint32_t(g.size()));
  putFile(store.path, g);
  EXPECT_FALSE(store.readRecord(2, r));
  // A page count whose table runs past the end.
  g = f;
  plat::bytes::putLe32(g.data() + 1568, 0x40000000);
  putFile(store.path, g);
  EXPECT_FALSE(store.readRecord(1, r));
  EXPECT_FALSE(store.appendRecord());
  EXPECT_EQ(fileBytes(store.path), g);
}

TEST_F(OriginalStoreTest, DamagedBlocksAndSlotsAreAbsent) {
  // One area, one item, one text part; each case breaks one size or offset.
  pdk::Annotation anno;
  pdk::AnnoArea area;
  area.fields.assign(20, 1);
  pdk::AnnoItem item;
  item.fields.assign(292, 2);
  Bytes part(330, 4);
  plat::bytes::putLe32(part.data(), 330);
  plat::bytes::putLe32(part.data() + 4, 0);
  item.parts = {part};
  area.items = {item};
  anno.areas = {area};
  pdk::Record rec;
  rec.pgNo = 1;
  rec.anno = anno;
  rec.image = imageBlock(900, 6);
  Bytes good = pdk::flattenRecord(rec);
  const uint32_t b = 20, a = b + 12, i = a + 32, p = i + 304;
  struct Case {
    const char* what;
    uint32_t at, value;
    int absent;  // 0 block B, 1 area, 2 item, 3 part, 4 block C
  } cases[] = {
      {"block B offset past the record", 12, 100000, 0},
      {"block B size past the record", b, 0xFFFFFFF0, 0},
      {"area count beyond the block", b + 4, 0x40000000, 0},
      {"area offset past the block", b + 8, 0xFFFFFFFF, 1},
      {"area size past the block", a, 0x7FFFFFFF, 1},
      {"item count beyond the area", a + 24, 0x3FFFFFFF, 1},
      {"item offset past the area", a + 28, 0x80000000, 2},
      {"item size below its head", i, 299, 2},
      {"part count beyond the item", i + 296, 0x10000000, 2},
      {"part offset past the item", i + 300, 0xFFFFFFFC, 3},
      {"part size past the item", p, 331, 3},
      {"part size below its head", p, 4, 3},
      {"block C size past the record", 16, 0xFFFFFFF8, 4},
  };
  for (const auto& c : cases) {
    Bytes bad = good;
    if (c.absent == 4) plat::bytes::putLe32(bad.data() + plat::bytes::le32(bad.data() + 16), c.value);
    else plat::bytes::putLe32(bad.data() + c.at, c.value);
    pdk::Record out;
    ASSERT_TRUE(pdk::parseRecord(bad, pdk::kVersionCurrent, out)) << c.what;
    EXPECT_EQ(out.image.has_value(), c.absent != 4) << c.what;
    if (c.absent == 0) {
      EXPECT_FALSE(out.anno) << c.what;
      continue;
    }
    ASSERT_TRUE(out.anno) << c.what;
    if (c.absent == 1) {
      EXPECT_FALSE(out.anno->areas.at(0)) << c.what;
    }
    if (c.absent == 2) {
      EXPECT_FALSE(out.anno->areas.at(0)->items.at(0)) << c.what;
    }
    if (c.absent == 3) {
      EXPECT_FALSE(out.anno->areas.at(0)->items.at(0)->parts.at(0)) << c.what;
    }
  }
  pdk::Record out;
  ASSERT_TRUE(pdk::parseRecord(good, pdk::kVersionCurrent, out));
  EXPECT_EQ(out, rec);
}

// A first-layout record: one area, one item with a figure and a stamp and
// no text, the three fixed part slots at 296, 300 and 304.
Bytes firstLayoutRecord() {
  Bytes fig(40, 0x11);
  plat::bytes::putLe32(fig.data(), 40);
  Bytes stamp(840 + 6, 0x22);
  plat::bytes::putLe32(stamp.data(), uint32_t(stamp.size()));
  plat::bytes::putLe32(stamp.data() + 832, 6);  // dwImgSize
  Bytes item(308, 0x33);
  plat::bytes::putLe32(item.data() + 296, 0);
  plat::bytes::putLe32(item.data() + 300, 308);
  plat::bytes::putLe32(item.data() + 304, uint32_t(308 + fig.size()));
  item.insert(item.end(), fig.begin(), fig.end());
  item.insert(item.end(), stamp.begin(), stamp.end());
  plat::bytes::putLe32(item.data(), uint32_t(item.size()));
  Bytes area(32, 0x44);
  plat::bytes::putLe32(area.data() + 24, 1);
  plat::bytes::putLe32(area.data() + 28, 32);
  area.insert(area.end(), item.begin(), item.end());
  plat::bytes::putLe32(area.data(), uint32_t(area.size()));
  Bytes anno(16, 0);
  plat::bytes::putLe32(anno.data() + 4, 2);
  plat::bytes::putLe32(anno.data() + 8, 0);  // an absent area, dropped by the conversion
  plat::bytes::putLe32(anno.data() + 12, 16);
  anno.insert(anno.end(), area.begin(), area.end());
  plat::bytes::putLe32(anno.data(), uint32_t(anno.size()));
  Bytes rec = bareRecord(20, 1);
  plat::bytes::putLe32(rec.data() + 12, 20);
  rec.insert(rec.end(), anno.begin(), anno.end());
  plat::bytes::putLe32(rec.data(), uint32_t(rec.size()));
  return rec;
}

TEST_F(OriginalStoreTest, FirstLayoutIsConvertedOnReadingAndWholeOnWriting) {
  ASSERT_TRUE(store.create());
  ASSERT_TRUE(store.appendRecord());
  Bytes f = fileBytes(store.path);
  plat::bytes::putLe32(f.data() + 4, pdk::kVersionFirst);
  Bytes rec = firstLayoutRecord();
  plat::bytes::putLe32(f.data() + 1572 + 4, uint32_t(f.size()));
  f.insert(f.end(), rec.begin(), rec.end());
  putFile(store.path, f);

  pdk::Record r, again;
  ASSERT_TRUE(store.readRecord(1, r));
  ASSERT_TRUE(store.readRecord(1, again));
  EXPECT_EQ(r, again);
  EXPECT_EQ(fileBytes(store.path), f);  // reading rewrites nothing
  ASSERT_TRUE(r.anno);
  ASSERT_EQ(r.anno->areas.size(), 1u);
  const auto& item = *r.anno->areas[0]->items.at(0);
  ASSERT_EQ(item.parts.size(), 2u);
  const Bytes& fig = *item.parts[0];
  ASSERT_EQ(fig.size(), 44u);
  EXPECT_EQ(plat::bytes::le32(fig.data() + 4), 1u);
  EXPECT_EQ(fig[8], 0x11);
  const Bytes& stamp = *item.parts[1];
  ASSERT_EQ(stamp.size(), 851u + 6);
  EXPECT_EQ(plat::bytes::le32(stamp.data() + 4), 2u);
  EXPECT_EQ(plat::bytes::le32(stamp.data() + 836), 6u);

  // A write converts the whole document first: no records of both layouts.
  ASSERT_TRUE(store.setImageBlock(1, imageBlock(50, 9)));
  EXPECT_EQ(store.version(), pdk::kVersionCurrent);
  pdk::Record after;
  ASSERT_TRUE(store.readRecord(1, after));
  EXPECT_EQ(after.anno, r.anno);
  EXPECT_EQ(after.image, imageBlock(50, 9));
}

TEST_F(OriginalStoreTest, VersionsBelowTheFirstLayoutAreRefused) {
  makePages(1);
  Bytes f = fileBytes(store.path);
  pdk::Record r;
  for (uint32_t v : {0u, 0x0000FFFFu}) {
    plat::bytes::putLe32(f.data() + 4, v);
    putFile(store.path, f);
    EXPECT_FALSE(store.readRecord(1, r)) << v;
    EXPECT_FALSE(store.setImageBlock(1, imageBlock(20, 1))) << v;
  }
  plat::bytes::putLe32(f.data() + 4, 0x00030000);  // a later version reads as the current layout
  putFile(store.path, f);
  ASSERT_TRUE(store.readRecord(1, r));
  EXPECT_EQ(r.image, imageBlock(101, 1));
}

TEST_F(OriginalStoreTest, AnotherMagicMakesEveryOperationFail) {
  makePages(1);
  Bytes f = fileBytes(store.path);
  f[0] = 'P';
  f[1] = 'D';
  f[2] = 'K';
  putFile(store.path, f);
  pdk::Record r;
  Bytes h;
  EXPECT_FALSE(store.usable());
  EXPECT_FALSE(store.create());
  EXPECT_FALSE(store.readHeader(h));
  EXPECT_FALSE(store.readRecord(1, r));
  EXPECT_FALSE(store.appendRecord());
  EXPECT_FALSE(store.setImageBlock(1, imageBlock(20, 1)));
  EXPECT_FALSE(store.deleteRecord(1));
  EXPECT_EQ(fileBytes(store.path), f);
  // The same document under a configuration with another extension.
  pdk::Store other(store.path, "doc");
  f[0] = 'p';
  f[1] = 'd';
  f[2] = 'k';
  putFile(store.path, f);
  EXPECT_FALSE(other.readRecord(1, r));
}

TEST_F(OriginalStoreTest, ASecondProcessCannotOpenWhileOneWorks) {
  makePages(1);
  int toChild[2], toParent[2];
  ASSERT_EQ(pipe(toChild), 0);
  ASSERT_EQ(pipe(toParent), 0);
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // The other process holds the document as the store does: unshared.
    plat::file::File held;
    char c = held.open(store.path, plat::file::kReadWrite, plat::file::kShareNone, plat::file::Create::OpenExisting) ==
                     plat::file::Status::Ok
                 ? 'y'
                 : 'n';
    (void)!write(toParent[1], &c, 1);
    (void)!read(toChild[0], &c, 1);
    _exit(0);
  }
  char c = 0;
  ASSERT_EQ(read(toParent[0], &c, 1), 1);
  ASSERT_EQ(c, 'y');
  Bytes before = fileBytes(store.path);
  pdk::Record r;
  EXPECT_FALSE(store.readRecord(1, r));
  EXPECT_FALSE(store.appendRecord());
  EXPECT_FALSE(store.setImageBlock(1, imageBlock(30, 1)));
  EXPECT_FALSE(store.deleteRecord(1));
  EXPECT_EQ(fileBytes(store.path), before);
  (void)!write(toChild[1], "x", 1);
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(store.readRecord(1, r));
}

// Bytes of the document with its creation time (bytes 272-285) blanked.
Bytes timeless(Bytes b) {
  if (b.size() >= 286) std::fill(b.begin() + 272, b.begin() + 286, 0);
  return b;
}

bool opensUnshared(const std::string& path) {
  plat::file::File f;
  return f.open(path, plat::file::kRead, plat::file::kShareNone, plat::file::Create::OpenExisting) ==
         plat::file::Status::Ok;
}

TEST_F(OriginalStoreTest, HeldDocumentsMakeTheSameFilesAndAreLetGoAtTheEnd) {
  // The same edits, among them a delete that rebuilds the file beside
  // itself, with and without the documents held.
  const auto edit = [this](const pdk::Store& s) {
    ASSERT_TRUE(s.create());
    ASSERT_TRUE(s.lengthenTo(3));
    for (uint32_t n = 1; n <= 3; ++n) ASSERT_TRUE(s.setImageBlock(n, imageBlock(100 + n, uint8_t(n))));
    ASSERT_TRUE(s.deleteRecord(1));
    ASSERT_TRUE(s.setTmbBlock(1, imageBlock(40, 7)));
    pdk::Record r;
    ASSERT_TRUE(s.readRecord(2, r));
    EXPECT_EQ(r.image, imageBlock(103, 3));
  };
  edit(store);
  pdk::Store held(rootPath("Held.pdk"), "pdk");
  {
    pdk::HoldDocuments hold;
    edit(held);
    EXPECT_FALSE(opensUnshared(held.path));  // kept open, unshared, for the request
    {
      pdk::HoldDocuments inner;  // a nested hold lets nothing go at its end
    }
    EXPECT_FALSE(opensUnshared(held.path));
  }
  EXPECT_TRUE(opensUnshared(held.path));
  EXPECT_EQ(timeless(fileBytes(held.path)), timeless(fileBytes(store.path)));

  // Failed operations let their document go at the end as well.
  Bytes f = fileBytes(held.path);
  f[0] = 'P';
  putFile(held.path, f);
  {
    pdk::HoldDocuments hold;
    pdk::Record r;
    EXPECT_FALSE(held.readRecord(1, r));
    EXPECT_FALSE(held.setImageBlock(1, imageBlock(20, 1)));
    EXPECT_FALSE(held.create());
  }
  EXPECT_TRUE(opensUnshared(held.path));
  EXPECT_EQ(fileBytes(held.path), f);
}

TEST_F(OriginalStoreTest, AHeldDocumentReplacedOrRemovedIsOpenedAgain) {
  pdk::Store other(rootPath("Other.pdk"), "pdk");
  ASSERT_TRUE(other.create());
  ASSERT_TRUE(other.lengthenTo(1));
  ASSERT_TRUE(other.setImageBlock(1, imageBlock(60, 6)));
  const Bytes replacement = fileBytes(other.path);
  makePages(1);
  pdk::HoldDocuments hold;
  pdk::Record r;
  ASSERT_TRUE(store.readRecord(1, r));
  EXPECT_EQ(r.image, imageBlock(101, 1));
  // Held for reading, then written: opened again for writing.
  ASSERT_TRUE(store.setTmbBlock(1, imageBlock(30, 3)));
  ASSERT_TRUE(store.readRecord(1, r));
  EXPECT_EQ(r.tmb, imageBlock(30, 3));
  // Another file put in its place is the one read next.
  ASSERT_EQ(plat::file::replaceContent(store.path, replacement), plat::file::Status::Ok);
  ASSERT_TRUE(store.readRecord(1, r));
  EXPECT_EQ(r.image, imageBlock(60, 6));
  EXPECT_FALSE(r.tmb);
  // A removed one is absent.
  ASSERT_EQ(plat::file::remove(store.path), plat::file::Status::Ok);
  EXPECT_FALSE(store.readRecord(1, r));
  EXPECT_FALSE(store.exists());
  EXPECT_TRUE(store.usable());
  EXPECT_EQ(store.pageCount(), 0u);
}

}  // namespace
