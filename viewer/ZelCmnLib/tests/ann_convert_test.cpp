// The annotation records of the image file library made from the viewer's
// and read back: the orientation frame, the strokes' widening, fonts and
// text lines, stamps and linked files, the placeholder, and damaged
// records from other users' documents.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zelcmn/ann_convert.h>
#include <zelcmn/annotation.h>
#include <zelcmn/annotation_parts.h>
#include <zelcmn/errors.h>

#include <cstring>
#include <string>
#include <filesystem>
#include <tuple>
#include <vector>

#include "records/ann_convert.h"
#include "records/ant_files.h"
#include "ant_test_support.h"
#include "bk_test_support.h"

namespace ann_records_test {

using zeltest::creation;
using zeltest::Info;

// Releases an area through the library, so a test that stops at a failed ASSERT still frees it.
struct AreaDeleter {
  void operator()(II_ANNOAREA* a) const { ZelFLib5FreeAnnGrpInfo(a); }
};
using Area = std::unique_ptr<II_ANNOAREA, AreaDeleter>;

// An info of kind 0 at 400 x 400 dpi, scale 10000. The helpers that return a value use EXPECT, as
// ASSERT needs a void function.
Info areaInfo(int32_t width, int32_t height) {
  ZelAntInfo* info = nullptr;
  EXPECT_EQ(AntBuildInfo(&info, nullptr, 0, "", 0, 0, width, height, 400, 400, 10000), 0);
  return Info(info);
}

ZelAntItem* add(ZelAntInfo* info, ZelCreateAntInfo r) {
  ZelAntItem* item = nullptr;
  EXPECT_EQ(AntCreateItemByKind(info, &item, &r), 0);
  return item;
}

// Slots count from 0 while at() counts from 1: slot n of an exported area is position n + 1 of the
// info.
II_ANNOITEM* itemOf(II_ANNOAREA* area, uint32_t n) { return static_cast<II_ANNOITEM*>(area->Item[n].lpData); }
// The cast is unchecked, so T has to fit the slot: exported items hold text in slot 0, the figure
// in 1, the stamp in 2 and the linked file in 3. An empty slot gives null.
template <class T>
T* partOf(II_ANNOITEM* item, uint32_t slot) {
  return static_cast<T*>(item->Part[slot].lpData);
}

Info import(II_ANNOAREA* area, uint32_t xres = 400, uint32_t yres = 400, int32_t kind = 0) {
  ZelAntInfo* back = nullptr;
  EXPECT_EQ(ZelFLib5CreateAntInfoByAnnGrpInfo(&back, area, nullptr, kind, xres, yres), 0);
  return Info(back);
}

// Position 1 is the topmost item, the one created last.
ZelAntItem* at(const Info& info, int32_t n) {
  ZelAntItem* item = nullptr;
  EXPECT_EQ(AntGetItemAt(info.get(), n, &item), 0);
  return item;
}

auto rectOf(const ZelAntItem* i) { return std::vector<int32_t>{i->x, i->y, i->width, i->height}; }
auto rectOf(const II_ANNOITEM* i) { return std::vector<int32_t>{i->lX, i->lY, i->lWidth, i->lHeight}; }

// An item's own rectangle stays upright whatever its rotation; only the file's rectangle is turned
// within the page, and the import turns it back.
TEST(AnnotationRecords, TheOrientationNamesTheFramesRectangleAndReadsBack) {
  struct Case {
    int32_t orientation;
    std::vector<int32_t> file;
  };
  // The item is 200 x 100 at (100, 50) on a page of 1000 x 800. Orientation 1 swaps the sides,
  // with x = 50 and y = 1000 - 100 - 200 = 700; 2 gives x = 700 and y = 800 - 50 - 100 = 650; 3
  // swaps the sides, with x = 650 and y = 100.
  for (const Case& c : {Case{0, {100, 50, 200, 100}}, Case{1, {50, 700, 100, 200}}, Case{2, {700, 650, 200, 100}},
                        Case{3, {650, 100, 100, 200}}}) {
    SCOPED_TRACE(c.orientation);
    Info info = areaInfo(1000, 800);
    ZelAntItem* item = add(info.get(), creation(ZEL_ANT_RECT, 100, 50, 300, 150));
    item->rotation = c.orientation;
    II_ANNOAREA* made = nullptr;
    ASSERT_EQ(ZelFLib5CreateAnnGrpInfoByAntInfo(&made, info.get()), 0);
    Area area(made);
    EXPECT_EQ(area->dwSize, II_ANNOAREA_SIZE(1));
    EXPECT_EQ((std::vector<int32_t>{area->lWidth, area->lHeight}), (std::vector<int32_t>{1000, 800}));
    ASSERT_EQ(area->dwNumItems, 1u);
    II_ANNOITEM* record = itemOf(area.get(), 0);
    EXPECT_EQ(record->dwSize, II_ANNOITEM_SIZE(II_ANNOITEM_PARTS));
    EXPECT_EQ(rectOf(record), c.file);
    Info back = import(area.get());
    ZelAntItem* again = at(back, 1);
    EXPECT_EQ(rectOf(again), (std::vector<int32_t>{100, 50, 200, 100}));
    EXPECT_EQ(again->rotation, c.orientation);
  }
}

TEST(AnnotationRecords, StrokesWidenTheScaledRectangleAndNarrowBackOnImport) {
  Info info = areaInfo(3400, 4400);
  ZelCreateAntInfo line = creation(ZEL_ANT_LINE, 10, 10, 110, 10);
  line.lineWeight = 3, line.arrowStyle = 0;
  add(info.get(), line);
  ZelCreateAntInfo box = creation(ZEL_ANT_RECT, 0, 0, 3, 20);
  box.lineWeight = 4;
  add(info.get(), box);
  II_ANNOAREA* made = nullptr;
  ASSERT_EQ(ZelFLib5CreateAnnGrpInfoByAntInfoEx(&made, info.get(), 400, 400, 3400, 4400, 10000), 0);
  Area area(made);
  // The rectangle was made last and is on top: position 1.
  II_ANNOITEM* rect = itemOf(area.get(), 0);
  II_ANNOITEM* stroke = itemOf(area.get(), 1);
  // The line runs from (10, 10) to (110, 10) with weight 3. The file's rectangle grows by 2 on
  // each side and by 1 for the end point: x = 10 - 2 = 8, width = 100 + 4 + 1 = 105, height = 0 +
  // 4 + 1 = 5.
  EXPECT_EQ(rectOf(stroke), (std::vector<int32_t>{8, 8, 105, 5}));
  auto* figure = partOf<II_ANNOFIG>(stroke, 1);
  EXPECT_EQ((std::vector<int32_t>{figure->lX, figure->lY, figure->lLineWidth}), (std::vector<int32_t>{2, 2, 3}));
  auto* frame = partOf<II_ANNOFIG>(rect, 1);
  // The rectangle's stroke of 4 moves the frame inwards: y = 2, height = 20 - 4 + 1 = 17. A width
  // of 3 has no room for that, so x stays 0 and the width is 3 + 1 = 4.
  EXPECT_EQ((std::vector<int32_t>{frame->lX, frame->lWidth, frame->lY, frame->lHeight}),
            (std::vector<int32_t>{0, 4, 2, 17}));
  Info back = import(area.get());
  EXPECT_EQ(rectOf(at(back, 2)), (std::vector<int32_t>{10, 10, 100, 0}));
  EXPECT_EQ(at(back, 2)->kind, ZEL_ANT_LINE);
}

TEST(AnnotationRecords, ScaledFontsAndTextLines) {
  ZelAntText* text = nullptr;
  ASSERT_EQ(AntCreateText(&text), 0);
  LOGFONTA font{};
  font.lfHeight = -12;
  std::strcpy(font.lfFaceName, "Sans");
  ASSERT_EQ(AntSetTextFont(text, &font), 0);
  // The literal is split because a hex escape takes every hex digit after it: in one piece, the b
  // would become part of the escape. The text has 5 bytes, three letters and two separators.
  ASSERT_EQ(AntSetTextString(text, "a\x12" "b\x12" "c"), 0);
  // The height counts in points and is written in units of the larger resolution: 12 * 400 / 72 =
  // 66.7, rounded to 67. Scale 5000 halves the rounded 67 to 33.5 and gives 34, where halving 66.7
  // would give 33.
  for (auto [scale, height] : {std::pair{10000u, -67}, std::pair{5000u, -34}}) {
    II_ANNOTEXT* record = nullptr;
    ASSERT_EQ(ZelFLib5CreateAnnTxtInfoByAntTextEx(&record, text, 400, 200, scale), 0);
    EXPECT_EQ(record->lfHeight, height) << scale;
    EXPECT_STREQ(record->szFaceName, "Sans");
    // The part's bytes as it holds them (its first separator a zero byte),
    // and back the same.
    const std::string held(text->text, size_t(text->length));
    ASSERT_EQ(record->dwTextLen, 5u);
    EXPECT_EQ(std::string(record->szText, 5), held);
    EXPECT_EQ(held.substr(0, 2), std::string("a\0", 2));
    EXPECT_EQ(record->dwSize, II_ANNOTEXT_SIZE(5));
    ZelAntText* back = nullptr;
    ASSERT_EQ(ZelFLib5CreateAntTextInfoByAnnTxtInfo(&back, record, 400, 200), 0);
    EXPECT_EQ(std::string(back->text, size_t(back->length)), held);
    // Back to points: 67 * 72 / 400 = 12.06 and 34 * 72 / 400 = 6.12. The half scale is not
    // undone, so 6 comes back and not 12.
    EXPECT_EQ(back->font->lfHeight, scale == 10000 ? -12 : -6);
    AntFreeText(back);
    ZelFLib5FreeAnnTextInfo(record);
  }
  AntFreeText(text);
}

TEST(AnnotationRecords, StampsAndLinkedFilesTravelWhole) {
  testkit::TempFolder folder;
  std::string target = folder.at("report.pdf");
  testkit::writeFile(target, "linked bytes");
  zeltest::Handle bitmap = zeltest::bitmap(16, 8);
  Info info = areaInfo(3400, 4400);
  ZelCreateAntInfo stamp = creation(ZEL_ANT_STAMP, 40, 40, 56, 48);
  stamp.bitmap = bitmap.get();
  stamp.transparentColor = 0x0000FF, stamp.transparentRange = 7;
  add(info.get(), stamp);
  ZelCreateAntInfo link = creation(ZEL_ANT_ACTIVE, 100, 100, 200, 200);
  link.linkTitle = "Report";
  link.linkTarget = target.c_str();
  add(info.get(), link);
  II_ANNOAREA* made = nullptr;
  ASSERT_EQ(ZelFLib5CreateAnnGrpInfoByAntInfo(&made, info.get()), 0);
  Area area(made);
  auto* file = partOf<II_ANNOFILE>(itemOf(area.get(), 0), 3);
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(file->byData), file->dwDataLen), "linked bytes");
  EXPECT_STREQ(file->szFileName, target.c_str());
  auto* s = partOf<II_ANNOSTAMP>(itemOf(area.get(), 1), 2);
  ASSERT_NE(s, nullptr);
  // A COLORREF has red in its low byte, so 0x0000FF is pure red and the bytes read 255, 0, 0.
  EXPECT_EQ((std::vector<int>{s->byTransColor[0], s->byTransColor[1], s->byTransColor[2]}),
            (std::vector<int>{255, 0, 0}));
  // A row of 16 pixels in 2 colours takes one bit each, 2 bytes, padded to a multiple of 4; hence
  // 4 bytes a line for 8 lines.
  EXPECT_EQ((std::vector<uint32_t>{s->dwNumHPxl, s->dwNumVPxl, s->dwLineBytes, s->dwNumLines, s->wNumColors}),
            (std::vector<uint32_t>{16, 8, 4, 8, 2}));

  size_t stampsBefore = zeltest::stampFiles();
  Info back = import(area.get());
  ZelAntItem* active = at(back, 1);
  ASSERT_NE(active->active, nullptr);
  // Kept as a string of its own: the path belongs to the item, and is needed after back.reset()
  // has freed it.
  std::string copy = active->active->copyPath;
  EXPECT_EQ(copy.substr(copy.size() - 4), ".pdf");
  EXPECT_EQ(testkit::readFile(copy), "linked bytes");
  struct stat st {};
  ASSERT_EQ(::stat(copy.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_STREQ(active->active->targetPath, target.c_str());
  ZelAntItem* stamped = at(back, 2);
  ASSERT_NE(stamped->stamp, nullptr);
  EXPECT_EQ(stamped->stamp->transparentColor, 0x0000FFu);
  EXPECT_EQ(stamped->stamp->transparentRange, 7);
  EXPECT_EQ(zeltest::stampFiles(), stampsBefore + 1);
  // Freeing the info removes the files that the import made, the stamp's as well as the copy of
  // the linked file.
  back.reset();
  EXPECT_EQ(zeltest::stampFiles(), stampsBefore);
  EXPECT_FALSE(std::filesystem::exists(copy));
}

// An item of kind 13 holding a file record that names `source`.
struct LinkRecord {
  // Builds the records by hand, in blocks that ZelFLib5FreeAnnItemInfo can release, so a name can
  // be tried for which no file exists.
  explicit LinkRecord(const std::string& source) {
    file = static_cast<II_ANNOFILE*>(iiGlobalAlloc(II_ANNOFILE_SIZE(3)));
    file->dwSize = uint32_t(II_ANNOFILE_SIZE(3));
    file->dwPartKind = II_PART_FILE;
    std::snprintf(file->szFileName, sizeof file->szFileName, "%s", source.c_str());
    file->dwDataLen = 3;
    std::memcpy(file->byData, "abc", 3);
    item = static_cast<II_ANNOITEM*>(iiGlobalAlloc(II_ANNOITEM_SIZE(4)));
    item->dwSize = uint32_t(II_ANNOITEM_SIZE(4));
    item->dwItemKind = II_ITEM_ACTIVE;
    item->lWidth = item->lHeight = 10;
    item->dwNumParts = 4;
    item->Part[3] = II_MEMBLK{II_MEMBLK_SIZE, II_MEMBLK_GLOBAL, nullptr, nullptr, file, file, {}};
  }
  ~LinkRecord() { ZelFLib5FreeAnnItemInfo(item); }
  II_ANNOFILE* file;
  II_ANNOITEM* item;
};

TEST(AnnotationRecords, ALinkedFileKeepsOnlyAPlainExtension) {
  struct Case {
    const char* source;
    const char* extension;
  };
  // The part after the last dot counts, so a.tar.gz gives .gz. None is taken when the dot belongs
  // to a folder, opens the name or follows another dot, or when the rest is too long or holds more
  // than letters and digits. Such copies end in .tmp.
  for (const Case& c : {Case{"C:\\docs\\report.pdf", ".pdf"}, Case{"/home/u/a.tar.gz", ".gz"},
                        Case{"evil..sh", ""}, Case{"noext", ""}, Case{"dir.x\\file", ""}, Case{"x.exe;rm -rf", ""},
                        Case{"x./../../etc", ""}, Case{".bashrc", ""}, Case{"x.averyverylongone", ""}}) {
    SCOPED_TRACE(c.source);
    Info info = areaInfo(100, 100);
    LinkRecord record(c.source);
    ASSERT_EQ(ZelFLib5AddItemByAnnItemInfo(info.get(), record.item, nullptr), 0);
    std::string copy = at(info, 1)->active->copyPath;
    std::string name = copy.substr(copy.rfind('/') + 1);
    EXPECT_EQ(name.rfind("Ze", 0), 0u) << name;
    std::string ext = name.find('.') == std::string::npos ? "" : name.substr(name.find('.'));
    EXPECT_EQ(ext, std::string(c.extension).empty() ? ".tmp" : c.extension);
    EXPECT_EQ(zel::antfiles::folderOf(copy), zeltest::tempFolder());
    EXPECT_EQ(testkit::readFile(copy), "abc");
  }
}

TEST(AnnotationRecords, DamagedItemsAreLeftOutAndTheOthersLoad) {
  testkit::TempFolder folder;
  std::string target = folder.at("x.txt");
  testkit::writeFile(target, "0123456789");
  zeltest::Handle bitmap = zeltest::bitmap(16, 8);
  struct Damage {
    const char* what;
    int32_t kind;
    void (*spoil)(II_ANNOITEM*);
  };
  // Each entry makes one length disagree with the data it describes. The stamp has 8 lines of 4
  // bytes, 32 in all, so an image size of 8 is too small and a row of 400 too long.
  const std::vector<Damage> damages = {
      {"text longer than its record", ZEL_ANT_TEXT, [](II_ANNOITEM* i) { partOf<II_ANNOTEXT>(i, 0)->dwTextLen = 4000; }},
      {"stamp lines beyond its bytes", ZEL_ANT_STAMP, [](II_ANNOITEM* i) { partOf<II_ANNOSTAMP>(i, 2)->dwImgSize = 8; }},
      {"stamp row size off", ZEL_ANT_STAMP, [](II_ANNOITEM* i) { partOf<II_ANNOSTAMP>(i, 2)->dwLineBytes = 400; }},
      {"file longer than its record", ZEL_ANT_ACTIVE,
       [](II_ANNOITEM* i) { partOf<II_ANNOFILE>(i, 3)->dwDataLen = 1u << 30; }},
      {"item size beyond its block", ZEL_ANT_RECT, [](II_ANNOITEM* i) { i->dwSize = 1u << 20; }},
      {"figure record cut short", ZEL_ANT_RECT, [](II_ANNOITEM* i) { partOf<II_ANNOFIG>(i, 1)->dwSize = 12; }},
  };
  for (const Damage& d : damages) {
    SCOPED_TRACE(d.what);
    Info info = areaInfo(3400, 4400);
    ZelCreateAntInfo r = creation(d.kind, 10, 10, 50, 50);
    r.bitmap = bitmap.get();
    r.linkTarget = target.c_str();
    r.linkTitle = "x";
    // The damaged item goes between two whole ones, so the import has to pass over it and go on.
    add(info.get(), creation(ZEL_ANT_RECT, 1, 2, 3, 4));
    add(info.get(), r);
    add(info.get(), creation(ZEL_ANT_CIRCLE, 5, 6, 7, 8));
    II_ANNOAREA* made = nullptr;
    ASSERT_EQ(ZelFLib5CreateAnnGrpInfoByAntInfo(&made, info.get()), 0);
    Area area(made);
    II_ANNOITEM* spoilt = itemOf(area.get(), 1);
    uint32_t size = spoilt->dwSize;
    d.spoil(spoilt);
    Info probe = areaInfo(3400, 4400);
    // Added alone, the item is refused with an error; within an area the same damage is passed
    // over and the import still returns 0.
    EXPECT_EQ(ZelFLib5AddItemByAnnItemInfo(probe.get(), spoilt, nullptr), ZEL_FLIB_NO_AREA);
    Info back = import(area.get());
    int32_t count = 0;
    AntGetItemCount(back.get(), &count);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(at(back, 1)->kind, ZEL_ANT_CIRCLE);
    EXPECT_EQ(at(back, 2)->kind, ZEL_ANT_RECT);
    spoilt->dwSize = size;  // the release reads the slots
  }
  // An area that claims more than its block.
  Info info = areaInfo(100, 100);
  II_ANNOAREA* made = nullptr;
  ASSERT_EQ(ZelFLib5CreateAnnGrpInfoByAntInfo(&made, info.get()), 0);
  Area area(made);
  area->dwSize = 1u << 24;
  ZelAntInfo* back = nullptr;
  EXPECT_EQ(ZelFLib5CreateAntInfoByAnnGrpInfo(&back, area.get(), nullptr, 0, 400, 400), ZEL_FLIB_NO_AREA);
  EXPECT_EQ(back, nullptr);
  area->dwSize = II_ANNOAREA_EMPTY;
  area->dwNumItems = 1000;  // more than its slots: the slots bound the walk
  // No slot fits in an empty area, so the 1000 items claimed are never looked for; an info still
  // comes back and must be freed.
  EXPECT_EQ(ZelFLib5CreateAntInfoByAnnGrpInfo(&back, area.get(), nullptr, 0, 400, 400), 0);
  AntFreeInfo(back);
}

TEST(AnnotationRecords, AreasOfAnotherKindGiveNoRecordAndKind100IsTheBookmarks) {
  Info info = areaInfo(100, 100);
  II_ANNOAREA* made = nullptr;
  ASSERT_EQ(ZelFLib5CreateAnnGrpInfoByAntInfo(&made, info.get()), 0);
  Area area(made);
  area->dwAreaKind = 1;
  ZelAntInfo* back = nullptr;
  // Success without an info: a caller must test the pointer as well as the result.
  EXPECT_EQ(ZelFLib5CreateAntInfoByAnnGrpInfo(&back, area.get(), nullptr, 0, 400, 400), 0);
  EXPECT_EQ(back, nullptr);
  area->dwAreaKind = 100;
  EXPECT_EQ(ZelFLib5CreateAntInfoByAnnGrpInfo(&back, area.get(), nullptr, 3, 72, 72), 0);
  ASSERT_NE(back, nullptr);
  // The info's kind is the one passed in, not the record's 100.
  EXPECT_EQ(back->areaKind, 3);
  AntFreeInfo(back);
  EXPECT_EQ(ZelFLib5CreateAntInfoByAnnGrpInfo(&back, nullptr, nullptr, 0, 400, 400), ZEL_FLIB_NO_AREA);
}

TEST(AnnotationRecords, ThePlaceholderHoldsAWholeItem) {
  II_ANNOINFO* info = nullptr;
  ASSERT_EQ(ZelFLib5CreateDummyAnnInfo(&info), 0);
  EXPECT_EQ(info->dwSize, II_ANNOINFO_EMPTY);
  ASSERT_EQ(info->dwNumAreas, 1u);
  auto* area = static_cast<II_ANNOAREA*>(info->Area[0].lpData);
  // The area says it is empty, yet an item hangs in its first slot, so a reader that goes by
  // dwSize or dwNumItems sees none.
  EXPECT_EQ((std::vector<uint32_t>{area->dwSize, area->dwAreaKind, uint32_t(area->lWidth), area->dwNumItems}),
            (std::vector<uint32_t>{II_ANNOAREA_EMPTY, 0, 10, 0}));
  II_ANNOITEM* item = itemOf(area, 0);
  EXPECT_EQ(item->dwSize, II_ANNOITEM_SIZE(II_ANNOITEM_PARTS));
  EXPECT_GE(iiGlobalSize(item), II_ANNOITEM_SIZE(II_ANNOITEM_PARTS));
  // The placeholder has its figure in slot 0, not in slot 1 as the exported items do.
  auto* figure = partOf<II_ANNOFIG>(item, 0);
  EXPECT_EQ((std::vector<int32_t>{figure->lWidth, figure->lHeight, figure->lLineWidth, figure->lStyle}),
            (std::vector<int32_t>{10, 10, 1, 1}));
  ZelFLib5FreeAnnInfo(info);
}

TEST(AnnotationRecords, ABookmarksTitleBoxTakesTheSystemsColoursAndFont) {
  zeltest::BookmarkTree tree;
  ZelBkItem* bookmark = tree.add(nullptr, "Chapter", 2, 100, 200);
  // The label measured at 100 dpi on an 850 x 1100 page, as the viewer shows it.
  ZelAntItem* label = bookmark->antItem;
  int32_t x = 0, y = 0, w = 0, h = 0;
  AntGetItemPos(label, &x, &y, 100, 100, 850, 1100, 10000);
  AntGetItemSize(label, &w, &h, 100, 100, 10000);
  struct Case {
    int32_t highlighted;
    uint32_t text, fill;
  };
  // Plain is window text on the window colour, black on white. Highlighted is white on 0x800000,
  // which as a COLORREF is a dark blue.
  for (const Case& c : {Case{0, 0x000000, 0xFFFFFF}, Case{1, 0xFFFFFF, 0x800000}}) {
    SCOPED_TRACE(c.highlighted);
    II_ANNOITEM* item = nullptr;
    ASSERT_EQ(ZelFLib5CreateAnnItemInfoByBkItemEx(&item, bookmark, 100, 100, 850, 1100, 10000, c.highlighted), 0);
    EXPECT_EQ(rectOf(item), (std::vector<int32_t>{x, y, std::max(w, 1), std::max(h, 1)}));
    EXPECT_EQ(item->dwItemKind, uint32_t(ZEL_ANT_BOOKMARK));
    auto* t = partOf<II_ANNOTEXT>(item, 0);
    auto* g = partOf<II_ANNOFIG>(item, 1);
    ASSERT_NE(t, nullptr);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(item->Part[2].lpData, nullptr);
    EXPECT_EQ(item->Part[3].lpData, nullptr);
    EXPECT_EQ(t->dwPartKind, 7u);
    // c_str() ends the comparison at the first zero byte, so a terminator counted in dwTextLen
    // would not matter.
    EXPECT_EQ(std::string(t->szText, t->dwTextLen).c_str(), std::string("Chapter"));
    EXPECT_STREQ(t->szFaceName, "MS Shell Dlg");
    EXPECT_EQ(t->lfHeight, -11);  // unscaled
    EXPECT_EQ(zel::anncv::fromBytes(t->byTextColor), c.text);
    EXPECT_EQ(zel::anncv::fromBytes(g->byFillColor), c.fill);
    EXPECT_EQ(zel::anncv::fromBytes(g->byLineColor), 0x000000u);
    EXPECT_EQ(std::vector<int32_t>({g->lStyle, g->lLineWidth}), std::vector<int32_t>({1, 1}));
    // The text lies 1 inside the figure on each side, within the line of width 1, so it loses 2
    // each way, down to 0 at least.
    EXPECT_EQ(std::vector<int32_t>({t->lX, t->lY, t->lWidth, t->lHeight}),
              std::vector<int32_t>({1, 1, std::max(g->lWidth - 2, 0), std::max(g->lHeight - 2, 0)}));
    ZelFLib5FreeAnnItemInfo(item);
  }
  // Starts non-null, so the test shows that a failed call clears the pointer.
  II_ANNOITEM* none = reinterpret_cast<II_ANNOITEM*>(1);
  EXPECT_EQ(ZelFLib5CreateAnnItemInfoByBkItemEx(&none, nullptr, 100, 100, 850, 1100, 10000, 0), ZEL_BK_NO_ITEM);
  EXPECT_EQ(none, nullptr);
}

}  // namespace ann_records_test
