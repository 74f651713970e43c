// Files owned by annotation parts: each stamp file and each private copy
// of a linked file has exactly one owner through copies, undo and frees,
// and only files the library made are ever deleted or opened.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zelcmn/annotation.h>
#include <zelcmn/errors.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "records/ant_files.h"
#include "ant_test_support.h"

namespace {

using zeltest::linkCopies;
using zeltest::stampFiles;

std::string contentOf(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

ZelAntItem* stampItem(ZelAntInfo* info, ZelBmpHandle* bmp, const char* folder = nullptr) {
  ZelCreateAntInfo r = zeltest::creation(ZEL_ANT_STAMP, 0, 0, 40, 40);
  r.bitmap = bmp;
  r.stampFolder = folder;
  ZelAntItem* item = nullptr;
  EXPECT_EQ(AntCreateItemByKind(info, &item, &r), 0);
  return item;
}

ZelAntItem* linkItem(ZelAntInfo* info, const std::string& target) {
  ZelCreateAntInfo r = zeltest::creation(ZEL_ANT_ACTIVE, 0, 0, 40, 40);
  r.linkTitle = "report";
  r.linkTarget = target.c_str();
  ZelAntItem* item = nullptr;
  EXPECT_EQ(AntCreateItemByKind(info, &item, &r), 0);
  return item;
}

TEST(StampFiles, OneOwnerThroughCopiesUndoAndFrees) {
  zeltest::Info info = zeltest::pageInfo();
  zeltest::Handle bmp = zeltest::bitmap(16, 8);
  testkit::TempFolder folder;
  ZelAntItem* item = stampItem(info.get(), bmp.get(), folder.path().c_str());
  EXPECT_EQ(stampFiles(folder.path()), 1u);
  EXPECT_EQ(zel::antfiles::folderOf(item->stamp->path), folder.path() + "/");

  ZelAntItem* replica = nullptr;
  ASSERT_EQ(AntReplicateItem(item, &replica), 0);
  EXPECT_EQ(stampFiles(folder.path()), 2u);  // beside the source's
  AntFreeItem(replica);
  EXPECT_EQ(stampFiles(folder.path()), 1u);

  std::string before = contentOf(item->stamp->path);
  ZelAntItem* snapshot = nullptr;
  ASSERT_EQ(AntSnapshotItem(item, &snapshot), 0);
  EXPECT_EQ(stampFiles(folder.path()), 2u);
  // The stamp changes, then the undo puts the snapshot's file back.
  zeltest::Handle other = zeltest::bitmap(4, 4);
  ASSERT_EQ(AntSetItemStamp(item, 0x00FF00, 3, other.get(), 0), 0);
  EXPECT_NE(contentOf(item->stamp->path), before);
  ASSERT_EQ(AntRestoreItem(item, snapshot), 0);
  EXPECT_EQ(stampFiles(folder.path()), 1u);
  EXPECT_EQ(contentOf(item->stamp->path), before);
  EXPECT_EQ(item->stamp->transparentRange, 0);

  // An undo copy that is dropped takes its file with it.
  ASSERT_EQ(AntSnapshotItem(item, &snapshot), 0);
  AntFreeItemSnapshot(snapshot);
  EXPECT_EQ(stampFiles(folder.path()), 1u);

  ASSERT_EQ(AntDeleteItem(item), 0);
  EXPECT_EQ(stampFiles(folder.path()), 0u);
}

TEST(StampFiles, PathsFromOutsideAreNeverDeleted) {
  testkit::TempFolder folder;
  std::string mine = folder.at("signature.bmp");
  zeltest::Handle bmp = zeltest::bitmap(8, 8);
  ASSERT_EQ(ZelBmpSaveBmpFile(bmp.get(), mine.c_str()), 0);
  // A path a caller or a document gave: replaced, then freed.
  ZelAntStamp* part = nullptr;
  ASSERT_EQ(AntCreateStampFromView(&part, 0, 0, 8, 8, mine.c_str(), 0, 0, 400, 400, 10000), 0);
  ASSERT_EQ(AntSetStampPath(part, folder.at("other.bmp").c_str()), 0);
  EXPECT_TRUE(std::filesystem::exists(mine));
  ASSERT_EQ(AntSetStampPath(part, mine.c_str()), 0);
  AntFreeStamp(part);
  EXPECT_TRUE(std::filesystem::exists(mine));

  // A file of ours: the same path in another case keeps it, another path
  // deletes it.
  zeltest::Info info = zeltest::pageInfo();
  ZelAntItem* item = stampItem(info.get(), bmp.get());
  std::string ours = item->stamp->path;
  std::string shouted = ours;
  for (char& c : shouted) c = char(std::toupper(static_cast<unsigned char>(c)));
  ASSERT_EQ(AntSetStampPath(item->stamp, shouted.c_str()), 0);
  EXPECT_TRUE(std::filesystem::exists(ours));
  ASSERT_EQ(AntSetStampPath(item->stamp, ours.c_str()), 0);
  ASSERT_EQ(AntSetStampPath(item->stamp, mine.c_str()), 0);
  EXPECT_FALSE(std::filesystem::exists(ours));
  EXPECT_EQ(AntSetStampPath(item->stamp, std::string(300, 'x').c_str()), 403);
  EXPECT_EQ(std::string(item->stamp->path), mine);
}

TEST(LinkCopies, OnePrivateCopyPerPartNeverExecutable) {
  testkit::TempFolder folder;
  std::string target = folder.at("minutes.txt");
  testkit::writeFile(target, "the minutes");
  ::chmod(target.c_str(), 0755);
  zeltest::Info info = zeltest::pageInfo();
  ZelAntItem* item = linkItem(info.get(), target);
  ASSERT_EQ(linkCopies(), 1u);
  std::string copy = item->active->copyPath;
  EXPECT_EQ(std::filesystem::path(copy).extension(), ".txt");
  EXPECT_EQ(contentOf(copy), "the minutes");
  struct stat st {};
  ASSERT_EQ(::stat(copy.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(std::string(item->active->targetPath), target);

  // The same target again (in any case) is not copied again.
  std::string shouted = target;
  for (char& c : shouted) c = char(std::toupper(static_cast<unsigned char>(c)));
  ASSERT_EQ(AntSetActiveTarget(item->active, target.c_str()), 0);
  ASSERT_EQ(AntSetActiveTarget(item->active, shouted.c_str()), 0);
  EXPECT_EQ(std::string(item->active->copyPath), copy);
  EXPECT_EQ(linkCopies(), 1u);

  // A new target replaces the copy; the old one has no owner left.
  std::string second = folder.at("agenda.pdf");
  testkit::writeFile(second, "%PDF-1.4 agenda");
  ASSERT_EQ(AntSetItemActive(item, "agenda", second.c_str(), 0), 0);
  EXPECT_EQ(linkCopies(), 1u);
  EXPECT_FALSE(std::filesystem::exists(copy));
  EXPECT_EQ(std::filesystem::path(item->active->copyPath).extension(), ".pdf");

  ZelAntItem* replica = nullptr;
  ASSERT_EQ(AntReplicateItem(item, &replica), 0);
  EXPECT_EQ(linkCopies(), 2u);
  EXPECT_EQ(std::string(replica->active->targetPath), second);
  ZelAntItem* snapshot = nullptr;
  ASSERT_EQ(AntSnapshotItem(item, &snapshot), 0);
  EXPECT_EQ(linkCopies(), 3u);
  ASSERT_EQ(AntRestoreItem(item, snapshot), 0);
  EXPECT_EQ(linkCopies(), 2u);
  AntFreeItem(replica);
  ASSERT_EQ(AntDeleteAllItems(info.get()), 0);
  EXPECT_EQ(linkCopies(), 0u);
  EXPECT_TRUE(std::filesystem::exists(target));
  EXPECT_TRUE(std::filesystem::exists(second));
}

TEST(LinkCopies, CopiesAreOpenedAsDocumentsOnly) {
  zeltest::Desktop desktop;
  testkit::TempFolder folder;
  zeltest::Info info = zeltest::pageInfo();
  std::string notes = folder.at("notes.txt");
  testkit::writeFile(notes, "plain words\n");
  ZelAntItem* item = linkItem(info.get(), notes);
  ASSERT_EQ(AntExecItem(item, 0), 0);
  ASSERT_TRUE(testkit::waitUntil([&] { return std::filesystem::exists(desktop.record()); }));
  EXPECT_EQ(contentOf(desktop.record()), std::string(item->active->copyPath) + "\n");

  // Programs, scripts and desktop entries that came in a document.
  for (auto [name, body] : {std::pair{"run.sh", "#!/bin/sh\necho hi\n"},
                            std::pair{"tool.desktop", "[Desktop Entry]\nType=Application\nExec=sh\n"},
                            std::pair{"prog",
                                      "\x7f"
                                      "ELF\x02\x01\x01"}}) {
    std::string target = folder.at(name);
    testkit::writeFile(target, body);
    ZelAntItem* bad = linkItem(info.get(), target);
    EXPECT_EQ(AntExecItem(bad, 0), 2205) << name;
  }
  // A copy that is gone, or a path no copy of ours has.
  ZelAntActive stranger{};
  std::snprintf(stranger.copyPath, sizeof stranger.copyPath, "%s", notes.c_str());
  EXPECT_EQ(AntOpenActive(&stranger, 0), 2205);
  EXPECT_EQ(AntOpenActive(nullptr, 0), 2202);
}

TEST(AnnotationInfo, ACopyIsIndependentOfItsSource) {
  testkit::TempFolder folder;
  std::string target = folder.at("attachment.txt");
  testkit::writeFile(target, "x");
  zeltest::Handle bmp = zeltest::bitmap(8, 8);
  ZelAntInfo* source = nullptr;
  ASSERT_EQ(AntBuildInfo(&source, reinterpret_cast<void*>(0x1000), 1, "header", 10, 20, 300, 40, 200, 200, 10000), 0);
  source->changed = 1;
  stampItem(source, bmp.get());
  linkItem(source, target);
  ZelAntInfo* copy = nullptr;
  ASSERT_EQ(AntReplicateInfo(source, &copy), 0);
  EXPECT_EQ(copy->owner, nullptr);
  EXPECT_EQ((std::vector<uint32_t>{copy->xres, copy->yres}), (std::vector<uint32_t>{400, 400}));
  EXPECT_EQ((std::vector<int32_t>{copy->areaX, copy->areaY, copy->areaWidth, copy->areaHeight, copy->areaKind,
                                  copy->changed}),
            (std::vector<int32_t>{source->areaX, source->areaY, source->areaWidth, source->areaHeight, 1, 1}));
  EXPECT_EQ(std::string(copy->name), "header");
  EXPECT_EQ(zeltest::checkedOrder(copy->items), zeltest::checkedOrder(source->items));
  ZelAntItem* copied = nullptr;
  ASSERT_EQ(AntGetItemAt(copy, 1, &copied), 0);
  EXPECT_EQ(copied->owner, copy);
  EXPECT_EQ(stampFiles(), 2u);
  EXPECT_EQ(linkCopies(), 2u);
  AntFreeInfo(source);
  EXPECT_EQ(stampFiles(), 1u);
  EXPECT_EQ(linkCopies(), 1u);
  ASSERT_EQ(AntGetItemAt(copy, 2, &copied), 0);
  EXPECT_TRUE(std::filesystem::exists(copied->stamp->path));
  AntFreeInfo(copy);
  EXPECT_EQ(stampFiles(), 0u);
  EXPECT_EQ(linkCopies(), 0u);
}

TEST(AnnotationInfo, LookupsByPointAndRectangle) {
  zeltest::Info info = zeltest::pageInfo();
  ZelCreateAntInfo low = zeltest::creation(ZEL_ANT_RECT, 0, 0, 100, 100);
  ZelCreateAntInfo high = zeltest::creation(ZEL_ANT_CIRCLE, 50, 50, 150, 150);
  ZelAntItem *first = nullptr, *second = nullptr, *found = nullptr;
  ASSERT_EQ(AntCreateItemByKind(info.get(), &first, &low), 0);
  ASSERT_EQ(AntCreateItemByKind(info.get(), &second, &high), 0);
  ASSERT_EQ(AntFindItemAtPoint(info.get(), 75, 75, &found, 400, 400, 3400, 4400, 10000), 0);
  EXPECT_EQ(found, second);  // the one nearer the top
  EXPECT_EQ(AntFindItemAtPoint(info.get(), 500, 500, &found, 400, 400, 3400, 4400, 10000), 803);
  EXPECT_EQ(found, nullptr);
  EXPECT_EQ(AntCountItemsInRect(info.get(), 0, 0, 200, 200, 400, 400, 3400, 4400, 10000), 2);
  int32_t position = 0;
  ASSERT_EQ(AntFindItemInRect(info.get(), 0, 0, 120, 120, 0, &position, 400, 400, 3400, 4400, 10000), 0);
  EXPECT_EQ(position, 2);  // n = 0 counts as 1: only the lower item lies inside
  EXPECT_EQ(AntFindItemInRect(info.get(), 0, 0, 120, 120, 2, &position, 400, 400, 3400, 4400, 10000), 803);
  // An area stored as 0 x 0 still shows one pixel.
  int32_t w = 0, h = 0;
  info->areaWidth = info->areaHeight = 0;
  ASSERT_EQ(AntGetAreaSize(info.get(), &w, &h, 400, 400, 10000), 0);
  EXPECT_EQ((std::vector<int32_t>{w, h}), (std::vector<int32_t>{1, 1}));
  EXPECT_EQ(AntGetAreaSize(nullptr, &w, &h, 400, 400, 10000), 802);
}

}  // namespace
