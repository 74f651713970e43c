// The viewer's registry settings in the real registry store of a fresh
// suite root: defaults written on the first read, zoom units, values of
// other kinds and sizes, the annotation defaults and the write.
#include <gtest/gtest.h>
#include <plat/gfx/fonts.h>
#include <plat/registry.h>
#include <testkit/fixture.h>
#include <zelcmn/errors.h>
#include <zelcmn/settings.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "base/gen.h"
#include "settings/reg_info.h"

namespace pr = plat::registry;

namespace {

class RegInfo : public testkit::SuiteRootTest {
 protected:
  void SetUp() override {
    SuiteRootTest::SetUp();
    std::memset(&names_, 0, sizeof names_);
    std::strcpy(names_.Manufacturer, "RQTN");
    std::strcpy(names_.Group, "Norvalent-QLS");
    std::strcpy(names_.Name, "Viewer");
  }
  // A fresh record read for a 1024 x 768 screen, whatever screen an
  // earlier test of the process left (the export asks the primary screen).
  std::unique_ptr<ZelRegInfo> read(int32_t expect = 0) {
    auto info = std::make_unique<ZelRegInfo>();
    std::memset(info.get(), 0, sizeof *info);
    EXPECT_EQ(zel::reg::read(*info, names_, 1024, 768), expect);
    return info;
  }
  pr::Key key(const char* name = "Viewer") const {
    pr::Key k;
    EXPECT_EQ(pr::Key::create(pr::Hive::LocalMachine, std::string("SOFTWARE\\RQTN\\Norvalent-QLS\\") + name, k),
              pr::Result::Ok);
    return k;
  }
  std::vector<std::string> valueNames(const char* name = "Viewer") const {
    std::vector<pr::ValueInfo> values;
    key(name).values(values);
    std::vector<std::string> out;
    for (const pr::ValueInfo& v : values) out.push_back(v.name);
    return out;
  }
  uint32_t dword(const char* value) const {
    uint32_t v = 0;
    EXPECT_EQ(key().queryDword(value, v), pr::Result::Ok) << value;
    return v;
  }

  ZelRegistrySec names_;
};

bool has(const std::vector<std::string>& names, const std::string& name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

}  // namespace

TEST_F(RegInfo, AFreshKeyGetsEveryDefaultWritten) {
  auto info = read();
  EXPECT_EQ(info->Width, 682u);
  EXPECT_EQ(info->Height, 576u);
  EXPECT_EQ(info->Top, 96u);
  EXPECT_EQ(info->Left, 171u);
  EXPECT_EQ(info->PanScrHeight, 288u);
  EXPECT_EQ(info->PanScrWidth, 170u);
  EXPECT_EQ(info->PanScrTop, 96u);
  EXPECT_EQ(info->LeftScrHeight, 576u);
  EXPECT_EQ(info->LeftHeight, 192u);
  EXPECT_EQ(info->DplgHeight, 576u);
  EXPECT_EQ(info->DplgWidth, 170u);
  EXPECT_EQ(info->ToolBarImageStyle, 4204580u);
  EXPECT_EQ(info->ViewMode, 0x3FFCFu);
  EXPECT_EQ(info->Zoom, 10000u);
  EXPECT_EQ(info->ZoomMinmum, 100u);
  EXPECT_EQ(info->ZoomMaximum, 100000u);
  EXPECT_EQ(info->CmmIntent, 4u);
  EXPECT_EQ(info->PageListMinimum, 0u);
  const std::string program = zel::gen::programFolder();
  EXPECT_EQ(std::string(info->CurrentDir), program);
  EXPECT_EQ(std::string(info->LastOpenDir), program);
  EXPECT_EQ(std::string(info->StampDir), program + "Stamp/");
  EXPECT_STREQ(info->SrcProfile, "");
  for (const ZelDefAntInfo& a : info->DefaultAnnotationAttr) EXPECT_EQ(a.Kind, ZEL_NO_ANT_KIND);
  const LOGFONTA gui = plat::gfx::fonts::defaultGuiFont();
  EXPECT_EQ(std::memcmp(&info->DefaultAnnotationFont, &gui, sizeof gui), 0);
  EXPECT_EQ(info->DefaultAnnotationFontColor, zel::reg::kWindowTextColour);
  EXPECT_EQ(info->DefaultAnnotationAttrVer, 1u);

  // Every stored value is in the key now, as written: 71 numbers and texts
  // and three annotation values, not the two that only a save writes.
  std::vector<std::string> stored = valueNames();
  EXPECT_EQ(stored.size(), 74u);
  for (const char* name : {"Top", "ViewMode", "StampDir", "TrgProfile", "DefaultAnnotationFont",
                           "DefaultAnnotationFontColor", "DefaultAnnotationAttrVer"})
    EXPECT_TRUE(has(stored, name)) << name;
  EXPECT_FALSE(has(stored, "PageListMinimum"));
  EXPECT_FALSE(has(stored, "DefaultAnnotationAttr"));
  EXPECT_EQ(dword("Zoom"), 100u);
  EXPECT_EQ(dword("DplgTop"), 96u);
  std::string text;
  ASSERT_EQ(key().queryString("StampDir", text), pr::Result::Ok);
  EXPECT_EQ(text, program + "Stamp/");
  pr::Value font;
  ASSERT_EQ(key().query("DefaultAnnotationFont", font), pr::Result::Ok);
  EXPECT_EQ(font.type, pr::Type::Binary);
  EXPECT_EQ(font.data.size(), 60u);

  // Values that are there are not written again; a default that names
  // another value takes it as read.
  ASSERT_EQ(key().setDword("Top", 5), pr::Result::Ok);
  ASSERT_EQ(key().deleteValue("PanScrTop"), pr::Result::Ok);
  auto again = read();
  EXPECT_EQ(again->Top, 5u);
  EXPECT_EQ(again->PanScrTop, 5u);
  EXPECT_EQ(again->LeftScrTop, 96u);  // stored on the first read
  EXPECT_EQ(dword("Top"), 5u);
  EXPECT_EQ(dword("PanScrTop"), 5u);

  // The read-only instance's Name + "(R)" is a key of its own.
  std::strcpy(names_.Name, "Viewer(R)");
  read();
  EXPECT_EQ(valueNames("Viewer(R)").size(), 74u);
  EXPECT_EQ(dword("Top"), 5u);
}

TEST_F(RegInfo, ZoomsAreHeldInHundredthsOfAPercent) {
  struct Case {
    uint32_t stored, held;
  } cases[] = {{6, 625}, {12, 1250}, {16, 1666}, {33, 3333}, {150, 15000}, {100, 10000}};
  for (const Case& c : cases) {
    ASSERT_EQ(key().setDword("Zoom", c.stored), pr::Result::Ok);
    auto info = read();
    EXPECT_EQ(info->Zoom, c.held) << c.stored;
    ASSERT_EQ(ZelRegSetRegInfo(info.get(), &names_), 0);
    EXPECT_EQ(info->Zoom, c.stored);  // the caller's record holds whole percent after the save
    EXPECT_EQ(dword("Zoom"), c.stored);
  }
}

TEST_F(RegInfo, KindsAreIgnoredAndWhatDoesNotFitTakesItsDefault) {
  pr::Key k = key();
  ASSERT_EQ(k.setString("Left", "ab"), pr::Result::Ok);               // two bytes: read as they are
  ASSERT_EQ(k.setBinary("Width", "12345678", 8), pr::Result::Ok);     // longer than a number
  ASSERT_EQ(k.setString("CurrentDir", ""), pr::Result::Ok);           // an empty folder stays empty
  ASSERT_EQ(k.setString("StampDir", ""), pr::Result::Ok);             // an empty stamp folder does not
  ASSERT_EQ(k.setString("SrcProfile", std::string(261, 'p')), pr::Result::Ok);  // no room for the NUL
  ASSERT_EQ(k.setString("DstProfile", std::string(260, 'p')), pr::Result::Ok);
  auto info = read();
  EXPECT_EQ(info->Left, 0x6261u);
  EXPECT_EQ(info->Width, 682u);
  EXPECT_EQ(dword("Width"), 682u);
  EXPECT_STREQ(info->CurrentDir, "");
  EXPECT_STREQ(info->StampDir, "Stamp/");
  EXPECT_STREQ(info->SrcProfile, "");
  EXPECT_EQ(std::string(info->DstProfile), std::string(260, 'p'));
  std::string text;
  ASSERT_EQ(k.queryString("StampDir", text), pr::Result::Ok);
  EXPECT_EQ(text, "Stamp/");
  ASSERT_EQ(k.queryString("SrcProfile", text), pr::Result::Ok);
  EXPECT_EQ(text, "");

  // No key without its names.
  std::memset(names_.Group, 0, sizeof names_.Group);
  read(ZEL_REG_NO_KEY);
  EXPECT_EQ(ZelRegGetRegInfo(nullptr, &names_), ZEL_REG_NO_KEY);
}

TEST_F(RegInfo, NamesMatchWithoutCaseAsTheRegistryMatchesThem) {
  pr::Key k = key();
  ASSERT_EQ(k.setDword("top", 7), pr::Result::Ok);
  ASSERT_EQ(k.setDword("ZOOM", 50), pr::Result::Ok);
  auto info = read();
  EXPECT_EQ(info->Top, 7u);
  EXPECT_EQ(info->Zoom, 5000u);
  EXPECT_FALSE(has(valueNames(), "Top"));  // found, so no default written beside it
  // A stored name beyond ASCII: each name is then asked of the registry.
  ASSERT_EQ(k.setDword("Gr\xc3\xb6\xc3\x9f" "e", 1), pr::Result::Ok);
  ASSERT_EQ(k.setDword("left", 9), pr::Result::Ok);
  info = read();
  EXPECT_EQ(info->Top, 7u);
  EXPECT_EQ(info->Left, 9u);
  EXPECT_EQ(info->Zoom, 5000u);
}

TEST_F(RegInfo, AnnotationDefaultsAreTakenWholeAndWrittenRaw) {
  auto info = read();
  // The version is there now, the records are not: still unset, and no
  // record set is written by a read.
  info = read();
  for (const ZelDefAntInfo& a : info->DefaultAnnotationAttr) EXPECT_EQ(a.Kind, ZEL_NO_ANT_KIND);
  EXPECT_FALSE(has(valueNames(), "DefaultAnnotationAttr"));

  // A save writes them all raw; the next read takes them back.
  for (int k = 0; k < ZEL_ANT_KINDS; ++k) {
    ZelDefAntInfo& a = info->DefaultAnnotationAttr[k];
    std::memset(&a, 0, sizeof a);
    a.Kind = k + 1;
    a.TransparentRange = 38;
    a.ArrowSize[0] = 45;
    a.ArrowSize[1] = 90;
    std::memset(a.Font.lfFaceName, 'F', sizeof a.Font.lfFaceName);  // no end within its field
    std::strcpy(a.DateFormat, "MM/DD/YYYY");
  }
  info->DefaultAnnotationFontColor = 0x00112233;
  info->PageListMinimum = 1;
  ASSERT_EQ(ZelRegSetRegInfo(info.get(), &names_), 0);
  pr::Value attr, colour;
  ASSERT_EQ(key().query("DefaultAnnotationAttr", attr), pr::Result::Ok);
  EXPECT_EQ(attr.type, pr::Type::Binary);
  ASSERT_EQ(attr.data.size(), 1768u);
  EXPECT_EQ(std::memcmp(attr.data.data(), info->DefaultAnnotationAttr, 1768), 0);
  ASSERT_EQ(key().query("DefaultAnnotationFontColor", colour), pr::Result::Ok);
  EXPECT_EQ(colour.type, pr::Type::Binary);  // a DWORD when defaulted, 4 raw bytes when saved
  EXPECT_EQ(dword("PageListMinimum"), 1u);

  auto back = read();
  EXPECT_EQ(back->PageListMinimum, 0u);  // never read
  EXPECT_EQ(back->DefaultAnnotationFontColor, 0x00112233u);
  for (int k = 0; k < ZEL_ANT_KINDS; ++k) {
    const ZelDefAntInfo& a = back->DefaultAnnotationAttr[k];
    EXPECT_EQ(a.Kind, k + 1);
    EXPECT_EQ(a.ArrowSize[1], 90);
    EXPECT_EQ(std::string(a.Font.lfFaceName), std::string(31, 'F'));  // ended within the field
    EXPECT_STREQ(a.DateFormat, "MM/DD/YYYY");
  }

  // A record set of another size is not taken.
  ASSERT_EQ(key().setBinary("DefaultAnnotationAttr", attr.data.data(), 1700), pr::Result::Ok);
  back = read();
  for (const ZelDefAntInfo& a : back->DefaultAnnotationAttr) EXPECT_EQ(a.Kind, ZEL_NO_ANT_KIND);
  ASSERT_EQ(key().setBinary("DefaultAnnotationFont", "short", 5), pr::Result::Ok);
  back = read();
  EXPECT_STREQ(back->DefaultAnnotationFont.lfFaceName, "MS Shell Dlg");
}
