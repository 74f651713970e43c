// The settings record loaded whole over a fresh suite root and the real
// registry store, with the cfg search, the factory attributes and fonts by
// kind, the transparent range and the read-only key; the stamp folder
// loaded and saved, with a full disk losing no stamp.
#include <gtest/gtest.h>
#include <plat/registry.h>
#include <testkit/fixture.h>
#include <zelcmn/ant_api.h>
#include <zelcmn/errors.h>
#include <zelcmn/ini_info.h>
#include <zelcmn/page_edit.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "settings/cfg_file.h"
#include "doc_test_support.h"
#include "draw_test_support.h"

namespace fs = std::filesystem;
namespace pr = plat::registry;

namespace {

using zeltest::Image;

std::string cfgText(const std::string& name, int32_t range) {
  return "[Registry]\r\nManufacturer=RQTN\r\nGroup=Viewer\r\nName=" + name +
         "\r\n[Option]\r\nDefaultStampTransparentColorRange=" + std::to_string(range) +
         "\r\n[DefaultFont]\r\nTextAnnotationFont=DejaVu Sans\r\nTextAnnotationFontSize=10\r\n"
         "TagAnnotationFont=DejaVu Serif\r\nTagAnnotationFontSize=11\r\n"
         "PageNoAnnotationFont=DejaVu Sans Mono\r\nPageNoAnnotationFontSize=12\r\n"
         "DateAnnotationFont=DejaVu Sans\r\nDateAnnotationFontSize=14\r\n";
}

class Settings : public zeltest::ZelDocument {
 protected:
  void TearDown() override {
    if (info_) zel::cfg::releaseLists(info_->Cfg);
    ZelDocument::TearDown();
  }
  int32_t load(const char* path, int32_t mode) {
    if (info_) zel::cfg::releaseLists(info_->Cfg);
    info_ = std::make_unique<ZelIniInfo>();
    return ZelILLoadIniInfo(info_.get(), path, mode);
  }
  std::unique_ptr<ZelIniInfo> info_;
};

TEST_F(Settings, TheFirstReadableCfgAndTheFactoryAttributesByKind) {
  // ZelSet.cfg of the program folder lacks its [Registry]: the next one of
  // the search is read.
  testkit::writeFile(program_ + "/ZelSet.cfg", "[Option]\r\nZoomOfGrayDisp=1\r\n");
  testkit::writeFile(program_ + "/LumoEdit.cfg", cfgText("Edit", 50));
  testkit::writeFile(program_ + "/LumoView.cfg", cfgText("View", 38));
  ASSERT_EQ(load(nullptr, 0), 0);
  EXPECT_STREQ(info_->Cfg.Registry.Name, "Edit");
  const ZelDefAntInfo* attrs = info_->Reg.DefaultAnnotationAttr;
  EXPECT_EQ(attrs[4].FillColor, 0x000000u);  // kind 5, white
  EXPECT_EQ(attrs[5].FillColor, 0xFFFFFFu);  // kind 6, black
  struct Font {
    int32_t kind;
    const char* face;
  };
  for (const Font& f : std::vector<Font>{{1, "DejaVu Sans"}, {7, "DejaVu Serif"}, {10, "DejaVu Sans"},
                                         {11, "DejaVu Sans Mono"}, {3, "DejaVu Sans"}}) {
    EXPECT_EQ(attrs[f.kind - 1].Kind, f.kind);
    EXPECT_STREQ(attrs[f.kind - 1].Font.lfFaceName, f.face) << f.kind;
  }
  EXPECT_EQ(attrs[9].Font.lfHeight, info_->Cfg.Fonts[ZEL_FONT_DATE_ANNOTATION].lfHeight);
  ZelDefAntInfo factory{};
  ASSERT_EQ(ZelILGetDefAntInfo(12, &factory), 0);
  EXPECT_STREQ(attrs[11].Font.lfFaceName, factory.Font.lfFaceName);  // the bookmark keeps its font
  for (int i = 0; i < ZEL_ANT_KINDS; ++i) EXPECT_EQ(attrs[i].TransparentRange, 50);
  // Not yet in the registry: only a save puts them there.
  pr::Key key;
  ASSERT_EQ(pr::Key::open(pr::Hive::LocalMachine, "SOFTWARE\\RQTN\\Viewer\\Edit", key), pr::Result::Ok);
  std::vector<uint8_t> raw;
  EXPECT_EQ(key.queryBinary("DefaultAnnotationAttr", raw), pr::Result::ValueMissing);
  info_->Reg.DefaultAnnotationAttr[2].LineWeight = 7;
  ASSERT_EQ(ZelILSaveIniInfo(info_.get(), 0), 0);
  ASSERT_EQ(key.queryBinary("DefaultAnnotationAttr", raw), pr::Result::Ok);
  EXPECT_EQ(raw.size(), 1768u);
  // Read back: the saved attributes stand, the cfg's range overrides theirs.
  testkit::writeFile(program_ + "/LumoEdit.cfg", cfgText("Edit", 20));
  ASSERT_EQ(load(nullptr, 0), 0);
  EXPECT_EQ(info_->Reg.DefaultAnnotationAttr[2].LineWeight, 7);
  EXPECT_EQ(info_->Reg.DefaultAnnotationAttr[2].TransparentRange, 20);
}

TEST_F(Settings, TheReadOnlyModeHasAKeyOfItsOwnAndFailuresReturnAtOnce) {
  const std::string cfg = rootPath("view.cfg");
  testkit::writeFile(cfg, cfgText("View", 38));
  ASSERT_EQ(load(cfg.c_str(), 5), 0);
  info_->Reg.DefaultAnnotationAttr[0].LineWeight = 9;
  ASSERT_EQ(ZelILSaveIniInfo(info_.get(), 5), 0);
  pr::Key key;
  EXPECT_EQ(pr::Key::open(pr::Hive::LocalMachine, "SOFTWARE\\RQTN\\Viewer\\View(R)", key), pr::Result::Ok);
  std::vector<uint8_t> raw;
  ASSERT_EQ(key.queryBinary("DefaultAnnotationAttr", raw), pr::Result::Ok);
  EXPECT_EQ(pr::Key::open(pr::Hive::LocalMachine, "SOFTWARE\\RQTN\\Viewer\\View", key), pr::Result::KeyMissing);
  ASSERT_EQ(load(cfg.c_str(), 5), 0);
  EXPECT_EQ(info_->Reg.DefaultAnnotationAttr[0].LineWeight, 9);
  ASSERT_EQ(load(cfg.c_str(), 0), 0);
  EXPECT_EQ(info_->Reg.DefaultAnnotationAttr[0].LineWeight, 1);  // mode 0 has the factory one
  const std::string broken = rootPath("broken.cfg");
  testkit::writeFile(broken, "[Registry]\r\nManufacturer=RQTN\r\nGroup=Viewer\r\n");
  EXPECT_EQ(load(broken.c_str(), 0), ZEL_CFG_NO_NAME);
}

class Stamps : public zeltest::ZelDocument {
 protected:
  // A stamp file: a white 24-bit BMP of the width.
  static void bmp(const std::string& path, int32_t width) {
    const std::vector<uint8_t> dib = zeltest::whiteDib(width, 10, 24, 200, 200);
    std::string file = "BM";
    auto le32 = [&](uint32_t v) {
      for (int i = 0; i < 4; ++i) file += char((v >> (8 * i)) & 0xFF);
    };
    le32(uint32_t(14 + dib.size()));
    le32(0);
    le32(14 + 40);
    file.append(reinterpret_cast<const char*>(dib.data()), dib.size());
    ASSERT_TRUE(testkit::writeFile(path, file));
  }
  static std::vector<std::string> names(const std::string& folder) { return zeltest::entries(folder); }
};

TEST_F(Stamps, AFolderOfStampsRoundTripsByName) {
  const std::string folder = rootPath("stamps");
  fs::create_directories(folder + "/Folder.bmp");  // a folder named like a stamp is no stamp
  bmp(folder + "/Approved.bmp", 20);
  bmp(folder + "/Draft.bmp", 30);
  fs::create_symlink(folder + "/Draft.bmp", folder + "/Link.bmp");  // nor is a link
  testkit::writeFile(folder + "/notes.txt", "kept");
  ZelImgHandle* made = nullptr;
  ASSERT_EQ(ZelILLoadStampHandle(&made, folder.c_str(), nullptr), 0);
  Image stamps(made);
  uint32_t pages = 0;
  ASSERT_EQ(ZelILGetPageCount(stamps.get(), &pages), 0);
  EXPECT_EQ(pages, 2u);
  // A broken stamp file is skipped; the others load.
  testkit::writeFile(folder + "/Broken.bmp", "no bitmap");
  ASSERT_EQ(ZelILLoadStampHandle(&made, folder.c_str(), nullptr), ZEL_DOC_STAMP_SKIPPED);
  Image partial(made);
  ASSERT_EQ(ZelILGetPageCount(partial.get(), &pages), 0);
  EXPECT_EQ(pages, 2u);
  // Saved into a folder of five stamps: exactly its own two remain (and
  // what is not a stamp stays).
  const std::string other = rootPath("other");
  fs::create_directories(other);
  for (const char* n : {"a.bmp", "b.bmp", "c.bmp", "d.bmp", "Approved.bmp"}) testkit::writeFile(other + "/" + n, "old");
  testkit::writeFile(other + "/readme.txt", "kept");
  ASSERT_EQ(ZelILSaveStampHandle(stamps.get(), (other + "/").c_str(), nullptr), 0);
  EXPECT_EQ(names(other), (std::vector<std::string>{"Approved.bmp", "Draft.bmp", "readme.txt"}));
  ASSERT_EQ(ZelILLoadStampHandle(&made, other.c_str(), nullptr), 0);
  Image back(made);
  ZelPageImg* page = nullptr;
  ASSERT_EQ(ZelILGetPageImg(back.get(), 1, &page, nullptr), 0);
  II_PGIMGINFO head;
  ASSERT_EQ(zel::page::pageInfo(page, 1, head, nullptr), 0);
  EXPECT_EQ(head.dwNumHPxl, 20u);
  // An empty folder gives an image without pages.
  const std::string empty = rootPath("empty");
  fs::create_directories(empty);
  ASSERT_EQ(ZelILLoadStampHandle(&made, empty.c_str(), nullptr), 0);
  Image none(made);
  EXPECT_EQ(ZelILGetPageCount(none.get(), &pages), ZEL_PLIST_EMPTY);
  EXPECT_EQ(pages, 0u);
}

TEST_F(Stamps, AFullDiskLosesNoStamp) {
  const std::string folder = rootPath("stamps");
  fs::create_directories(folder);
  bmp(folder + "/Approved.bmp", 200);
  ZelImgHandle* made = nullptr;
  ASSERT_EQ(ZelILLoadStampHandle(&made, folder.c_str(), nullptr), 0);
  Image stamps(made);
  const std::string before = testkit::readFile(folder + "/Approved.bmp");
  int32_t r = 0;
  {
    zeltest::FileSizeLimit limit(1000);
    r = ZelILSaveStampHandle(stamps.get(), (folder + "/").c_str(), nullptr);
  }
  EXPECT_NE(r, 0);
  EXPECT_EQ(names(folder), (std::vector<std::string>{"Approved.bmp"}));
  EXPECT_EQ(testkit::readFile(folder + "/Approved.bmp"), before);
}

}  // namespace
