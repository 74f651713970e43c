// Annotations of every kind, the common header and footer and the
// bookmark annotations written into an Original document through the real
// image file library, closed, read back and imported: they come back
// equal, and the scaled form round-trips within one unit.
#include <zelcmn/ann_convert.h>
#include <zelcmn/annotation.h>

#include <memory>

#include "records/ann_convert.h"
#include "ant_test_support.h"
#include "doc_test_support.h"

namespace ann_document_test {

using zeltest::creation;
using zeltest::Info;

// The page goes through the library's bound entries, so what comes back has been in a file and not
// only in memory.
class AnnotationDocument : public zeltest::ZelDocument {
 protected:
  // Writes one page with the annotation information (taken over by the
  // writer's caller: freed here) and reads the tree back.
  II_ANNOINFO* writeAndRead(II_ANNOINFO* annotation) {
    const zel::flib5::Entries* f = zel::flib5::bound();
    const std::string path = rootPath("Annotated.pdk");
    II_MEMBLK page = pageBlock(0, 64, 48, 1);
    auto open = std::make_unique<ScribeOpenParam>(zel::flib5::openRecord(FIAT_WRITE, path));
    open->byPgFileForm = CFILEFRM_RQTN;
    open->byQuality = 2;
    open->byAnnoMode = 1;
    open->dwPgNo = open->dwNumPgs = 1;
    std::memcpy(&open->PgImgInfo, page.lpData, II_PGIMGINFO_SIZE);
    // Set after the copy, which brought the page block's own dwSize into the record.
    open->PgImgInfo.dwSize = II_PGIMGINFO_SIZE;
    open->TmbInfo.dwSize = II_TMBINFO_SIZE;
    int8_t entry = f->open(open.get());
    EXPECT_GE(entry, 0);
    auto access = std::make_unique<ScribeAccessParam>();
    std::memset(access.get(), 0, sizeof *access);
    access->PgImg = page;
    access->Tmb.dwSize = II_MEMBLK_SIZE;
    zel::anncv::hang(access->Anno, annotation);
    EXPECT_EQ(ZelFLib5SavePageImage(entry, access.get(), nullptr), 0);
    f->close(entry);
    // The save takes over neither the page nor the annotation tree; both are freed here once the
    // file is closed. The caller must not use the tree it passed in after this call.
    zel::pgmem::release(page);
    ZelFLib5FreeAnnInfo(annotation);

    auto read = std::make_unique<ScribeOpenParam>(zel::flib5::openRecord(FIAT_READ, path));
    read->byPgFileForm = CFILEFRM_RQTN;
    read->dwPgNo = read->dwNumPgs = 1;
    entry = f->open(read.get());
    EXPECT_GE(entry, 0);
    ScribeAccessParam back{};
    // Only the annotation is asked for; the page and thumbnail blocks are passed empty but still
    // carry their dwSize.
    back.byAcsFlg = FIPA_ANNO;
    back.PgImg.dwSize = back.Tmb.dwSize = back.Anno.dwSize = II_MEMBLK_SIZE;
    back.Anno.dwKind = II_MEMBLK_GLOBAL;
    EXPECT_EQ(f->read(entry, &back), 1u);
    f->close(entry);
    return static_cast<II_ANNOINFO*>(zel::anncv::childOf(back.Anno));
  }
};

// Record bytes compared without the slots' pointers, children by slot.
void expectSameTree(const void* a, const void* b, uint64_t head, int depth) {
  const auto* x = static_cast<const uint8_t*>(a);
  const auto* y = static_cast<const uint8_t*>(b);
  uint32_t size = *reinterpret_cast<const uint32_t*>(x);
  // A failed ASSERT leaves this call only, so the levels above go on with their next slot.
  ASSERT_EQ(size, *reinterpret_cast<const uint32_t*>(y));
  // Depth 0 is an area, 1 an item, 2 a part. A part has no slots, so all of its bytes are
  // compared.
  if (depth == 2) {
    EXPECT_EQ(std::memcmp(x, y, size), 0) << "part of kind " << reinterpret_cast<const II_ANNOPART*>(x)->dwPartKind;
    return;
  }
  EXPECT_EQ(std::memcmp(x, y, head), 0) << "head at depth " << depth;
  for (uint64_t s = 0; head + (s + 1) * II_MEMBLK_SIZE <= size; ++s) {
    const auto& sa = *reinterpret_cast<const II_MEMBLK*>(x + head + s * II_MEMBLK_SIZE);
    const auto& sb = *reinterpret_cast<const II_MEMBLK*>(y + head + s * II_MEMBLK_SIZE);
    // The pointers differ between two trees, so only whether a slot is filled is compared here.
    ASSERT_EQ(sa.dwKind != 0, sb.dwKind != 0) << "slot " << s << " at depth " << depth;
    if (sa.dwKind) expectSameTree(zel::anncv::childOf(sa), zel::anncv::childOf(sb), depth == 0 ? II_ANNOAREA_HEAD : II_ANNOITEM_HEAD, depth + 1);
  }
}

TEST_F(AnnotationDocument, EveryKindAndTheCommonRecordsComeBackEqual) {
  testkit::TempFolder folder;
  std::string target = folder.at("notes.txt");
  testkit::writeFile(target, "linked");
  zeltest::Handle bitmap = zeltest::bitmap(16, 8);
  Info page = zeltest::pageInfo();
  // Each kind gets its own position, all of 300 x 150, and kind % 4 spreads the four orientations
  // over them. Bookmark annotations are left out, being made by another call and kept in an area
  // of their own.
  for (int32_t kind = ZEL_ANT_TEXT; kind <= ZEL_ANT_ACTIVE; ++kind) {
    if (kind == ZEL_ANT_BOOKMARK) continue;
    ZelCreateAntInfo r = creation(kind, 10 * kind, 20 * kind, 10 * kind + 300, 20 * kind + 150);
    r.bitmap = bitmap.get();
    r.linkTitle = "notes";
    r.linkTarget = target.c_str();
    r.text = "one\x12two";
    ZelAntItem* item = nullptr;
    ASSERT_EQ(AntCreateItemByKind(page.get(), &item, &r), 0) << kind;
    item->rotation = kind % 4;
  }
  auto common = [&](int32_t kind) {
    ZelAntInfo* info = nullptr;
    // The footer's area starts at 4000 and is 400 high, so it ends at 4400, the height of the
    // page; the header's starts at 0.
    EXPECT_EQ(AntBuildInfo(&info, nullptr, kind, "", 0, kind == 2 ? 4000 : 0, 3400, 400, 400, 400, 10000), 0);
    ZelAntItem* item = nullptr;
    ZelCreateAntInfo r = creation(ZEL_ANT_TEXT, 100, 10, 900, 200);
    EXPECT_EQ(AntCreateItemByKind(info, &item, &r), 0);
    return Info(info);
  };
  Info header = common(1), footer = common(2);
  ZelAntInfo* marks = nullptr;
  // 612 x 792 at 72 dpi is the same sheet of 8.5 x 11 inches as 3400 x 4400 at 400 dpi.
  ASSERT_EQ(AntBuildInfo(&marks, nullptr, 3, "", 0, 0, 612, 792, 72, 72, 10000), 0);
  Info bookmarks(marks);
  ZelCreateAntInfo mark = creation(ZEL_ANT_BOOKMARK, 72, 72, 200, 100);
  mark.xres = mark.yres = 72;
  mark.pageWidth = 612, mark.pageHeight = 792;
  ZelAntItem* bookmark = nullptr;
  ASSERT_EQ(AntCreateBookmarkItem(&bookmark, &mark), 0);
  ASSERT_EQ(AntAppendItem(bookmarks.get(), bookmark), 0);

  // The order is fixed: the index serves as the info's kind on import, and index 3 selects 72 dpi
  // for the bookmarks.
  const std::vector<ZelAntInfo*> records = {page.get(), header.get(), footer.get(), bookmarks.get()};
  auto exportAll = [](const std::vector<ZelAntInfo*>& from) {
    II_ANNOINFO* info = nullptr;
    EXPECT_EQ(ZelFLib5CreateAnnInfo(&info, uint32_t(from.size())), 0);
    for (size_t i = 0; i < from.size(); ++i) {
      // As a save writes them: at the page's resolution, the bookmark
      // annotations at 72 dpi on a page of 612 x 792 points.
      II_ANNOAREA* area = nullptr;
      bool marks = i == 3;
      EXPECT_EQ(ZelFLib5CreateAnnGrpInfoByAntInfoEx(&area, from[i], marks ? 72 : 400, marks ? 72 : 400,
                                                    marks ? 612 : 3400, marks ? 792 : 4400, 10000),
                0);
      // Areas are numbered from 1 here but from 0 in the Area array. The area then belongs to info
      // and is freed with it.
      EXPECT_EQ(ZelFLib5SetAnnGrpInfoInAnnInfo(info, uint32_t(i + 1), area), 0);
    }
    return info;
  };
  II_ANNOINFO* sent = exportAll(records);
  // A second export of the same records, because writeAndRead frees the tree it is given and the
  // comparison needs one that never went through the file.
  II_ANNOINFO* expected = exportAll(records);
  II_ANNOINFO* read = writeAndRead(sent);
  ASSERT_NE(read, nullptr);
  ASSERT_EQ(read->dwNumAreas, 4u);
  std::vector<Info> imported;
  std::vector<ZelAntInfo*> again;
  for (uint32_t i = 0; i < 4; ++i) {
    auto* area = static_cast<II_ANNOAREA*>(zel::anncv::childOf(read->Area[i]));
    uint32_t res = i == 3 ? 72 : 400;
    ZelAntInfo* info = nullptr;
    ASSERT_EQ(ZelFLib5CreateAntInfoByAnnGrpInfo(&info, area, nullptr, int32_t(i), res, res), 0);
    ASSERT_NE(info, nullptr) << "area " << i;
    imported.emplace_back(info);
    again.push_back(info);
  }
  int32_t count = 0;
  AntGetItemCount(again[0], &count);
  EXPECT_EQ(count, 12);
  II_ANNOINFO* second = exportAll(again);
  for (uint32_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    // Compares export with export: what the import lost or changed in a record shows as a
    // difference in the second tree.
    expectSameTree(zel::anncv::childOf(expected->Area[i]), zel::anncv::childOf(second->Area[i]), II_ANNOAREA_HEAD, 0);
  }
  ZelFLib5FreeAnnInfo(expected);
  ZelFLib5FreeAnnInfo(second);
  ZelFLib5FreeAnnInfo(read);
}

TEST_F(AnnotationDocument, TheScaledFormRoundTripsWithinOneUnit) {
  for (auto [xres, yres] : {std::pair{200u, 100u}, std::pair{400u, 400u}}) {
    SCOPED_TRACE(xres);
    Info page = zeltest::pageInfo();
    for (int32_t kind : {ZEL_ANT_TEXT, ZEL_ANT_RECT, ZEL_ANT_CIRCLE, ZEL_ANT_MARKER}) {
      ZelCreateAntInfo r = creation(kind, 37 * kind, 53 * kind, 37 * kind + 411, 53 * kind + 207);
      ZelAntItem* item = nullptr;
      ASSERT_EQ(AntCreateItemByKind(page.get(), &item, &r), 0);
    }
    II_ANNOAREA* area = nullptr;
    // The larger resolution counts for both axes: 200 x 100 gives a page of 3400 * 200 / 400 =
    // 1700 by 2200.
    uint32_t res = std::max(xres, yres);
    int32_t width = int32_t(3400 * res / 400), height = int32_t(4400 * res / 400);
    ASSERT_EQ(ZelFLib5CreateAnnGrpInfoByAntInfoEx(&area, page.get(), xres, yres, width, height, 10000), 0);
    ZelAntInfo* back = nullptr;
    ASSERT_EQ(ZelFLib5CreateAntInfoByAnnGrpInfo(&back, area, nullptr, 0, xres, yres), 0);
    Info imported(back);
    // Both lists have the same order, so position n is the same item. One unit of the file at 200
    // dpi is 400 / 200 = 2 units of the page: an edge at 37 falls on 18.5 and comes back as 36 or
    // 38, within the allowance.
    for (int32_t n = 1; n <= 4; ++n) {
      ZelAntItem *a = nullptr, *b = nullptr;
      AntGetItemAt(page.get(), n, &a);
      AntGetItemAt(back, n, &b);
      // Strokes widen the file's rectangle; the plain frame of a figure is
      // compared through the item's own position.
      EXPECT_NEAR(a->x, b->x, 400 / res) << n;
      EXPECT_NEAR(a->y, b->y, 400 / res) << n;
    }
    ZelFLib5FreeAnnGrpInfo(area);
  }
}

}  // namespace ann_document_test
