// The image menu's corrections on the frame over real documents: each
// command run through its dialog (answered with real keys) changes the
// page exactly as the library's correction with the dialog's values does
// on a twin document; the conversions ask first where they lose colour
// and do nothing on a page of their type; every change comes back with
// its undo list; the dialogs' previews reach the page view and end with
// the dialog; the colour management's Apply reaches the shown page as
// tificc converts it, and a profile the engine refuses switches matching off.
#include <gtest/gtest.h>
#include <plat/ui/message_box.h>
#include <plat/ui/script.h>
#include <plat/ui/script_controls.h>
#include <plat/ui/scroll_bar.h>
#include <scribe/records.h>
#include <testkit/tools.h>
#include <zelcmn/document.h>
#include <zelcmn/page_correction.h>
#include <zelcmn/settings.h>
#include <zelmain/correction_dialogs.h>
#include <zelmain/page_scroll.h>

#include <QCoreApplication>

#include <cstring>
#include <filesystem>
#include <functional>
#include <vector>

#include "correction_dlg.h"
#include "dialog_texts.h"
#include "main_frame.h"
#include "mono_dlg.h"
#include "page_display.h"
#include "page_scroll_wnd.h"
#include "slant_dlg.h"
#include "viewer_program_support.h"
#include "zelmain_test_support.h"

namespace correction_commands_test {

using zelmaintest::ViewerProgram;
namespace script = plat::ui::script;
namespace id = plat::ui::id;
using plat::ui::Trackbar;

// The full-resolution pixels of a page with its header's size and depth.
struct Pixels {
  int32_t width = 0, height = 0, bits = 0;
  std::vector<uint8_t> data;
  bool operator==(const Pixels&) const = default;
};

Pixels pixelsOf(ZelImgHandle* image, int32_t page) {
  BITMAPINFOHEADER* info = nullptr;
  void* bits = nullptr;
  Pixels p;
  if (ZelILGetBitmapInfoFromImg(image, page, 1, nullptr, 0, 0, &info, &bits, 0, nullptr) != 0) return p;
  p.width = info->biWidth, p.height = info->biHeight, p.bits = info->biBitCount;
  const size_t stride = (size_t(p.width) * size_t(p.bits) + 31) / 32 * 4;
  p.data.assign(static_cast<uint8_t*>(bits), static_cast<uint8_t*>(bits) + stride * size_t(std::abs(p.height)));
  iiGlobalFree(info);
  iiGlobalFree(bits);
  return p;
}

int32_t imageType(ZelImgHandle* image, int32_t page) {
  int32_t type = -1, w = 0, h = 0, x = 0, y = 0;
  uint32_t bytes = 0;
  ZelILGetPageImageInfoFromImg(image, page, 1, &type, &w, &h, &x, &y, &bytes, nullptr);
  return type;
}

class CorrectionCommands : public ViewerProgram {
 protected:
  // The frame over a document, and a twin of it opened apart.
  void open(const std::string& path) {
    twinPath_ = path + ".twin.tif";
    std::filesystem::copy_file(path, twinPath_, std::filesystem::copy_options::overwrite_existing);
    ASSERT_TRUE(start({path}));
    ASSERT_NE(frame().Document(), nullptr);
    ASSERT_EQ(ZelILCreateImgHandleEx2(&twin_, twinPath_.c_str(), 0, "", "", nullptr, "", 0), 0);
  }
  void TearDown() override {
    if (twin_) ZelILDeleteImgHandle(twin_);
    twin_ = nullptr;
    stop();
    ViewerProgram::TearDown();
  }
  zelmain::CZelPageScrollWnd* view() { return zelmain::pageScrollOf(frame().PageView()); }
  Pixels shown() { return pixelsOf(frame().Document(), 1); }
  // The slider of the open dialog moved by key presses.
  static void pressOn(script::DialogDriver& dd, int sliderId, int key, int times) {
    dd.dialog()->GetDlgItem<Trackbar>(sliderId)->setFocus();
    for (int i = 0; i < times; ++i) dd.press(key);
  }
  std::string twinPath_;
  ZelImgHandle* twin_ = nullptr;
};

// The dialog corrections: the dialog's values reach the library as the
// command says (slant tenths, noise 20 - value, the percentages); the
// preview the dialog asked for is in the page view while it is open and
// gone after it.
TEST_F(CorrectionCommands, DialogCorrectionsChangeThePageAsTheLibraryDoes) {
  open(colourDocument("colour.tif", 1, 160, 120));
  using zelmain::CZelColorDlg, zelmain::CZelContrastDlg, zelmain::CZelEdgeDlg, zelmain::CZelNoiseDlg,
      zelmain::CZelSlantDlg;
  namespace vk = plat::ui::vk;
  namespace sec = zelmain::dlgsec;
  struct Case {
    const char* what;
    int command, section, slider, previewBox, key, presses;
    int32_t previewKind;
    std::function<int32_t(ZelImgHandle*, ZelIdxInfo**)> reference;
  };
  const IC_FRACTION zero{0, 100}, plus20{20, 100}, minus20{-20, 100};
  const Case cases[] = {
      {"slant -15", 32858, sec::AutoSlant, CZelSlantDlg::IdSlider, CZelSlantDlg::IdPreview, vk::Left, 15, 5,
       [](ZelImgHandle* d, ZelIdxInfo** u) { return ZelILRotationByAngle(d, 1, -1.5, u, nullptr); }},
      {"noise 20", 32859, sec::MedianFilter, CZelNoiseDlg::IdNoise, CZelNoiseDlg::IdPreview, vk::Right, 4, 4,
       [](ZelImgHandle* d, ZelIdxInfo** u) { return ZelILMedianFiltering(d, 1, 0, u, nullptr); }},
      {"noise 16", 32859, sec::MedianFilter, CZelNoiseDlg::IdNoise, CZelNoiseDlg::IdPreview, vk::Left, 1, 4,
       [](ZelImgHandle* d, ZelIdxInfo** u) { return ZelILMedianFiltering(d, 1, 4, u, nullptr); }},
      {"edge 20", 32860, sec::Edge, CZelEdgeDlg::IdEdge, CZelEdgeDlg::IdPreview, vk::Right, 20, 3,
       [](ZelImgHandle* d, ZelIdxInfo** u) { return ZelILMTFCorrection(d, 1, 0, 20, u, nullptr); }},
      {"contrast 20", 32861, sec::Contrast, CZelContrastDlg::IdContrast, CZelContrastDlg::IdPreview, vk::Right, 20, 1,
       [&](ZelImgHandle* d, ZelIdxInfo** u) {
         return ZelILGammaCorrection(d, 1, &zero, &plus20, &zero, &zero, &zero, u, nullptr);
       }},
      {"hue -20", 32862, sec::Color, CZelColorDlg::IdHue, CZelColorDlg::IdPreview, vk::Left, 20, 2,
       [&](ZelImgHandle* d, ZelIdxInfo** u) { return ZelILColorCorrection(d, 1, &minus20, &zero, &zero, u, nullptr); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Pixels before = shown();
    ZelIdxInfo* twinUndo = nullptr;
    ASSERT_EQ(c.reference(twin_, &twinUndo), 0);
    int32_t previewWhileOpen = -1;
    {
      script::Script s;
      s.dialog(zelmain::DialogText(c.section, "Caption"), [&](script::DialogDriver& dd) {
        if (dd.checked(c.previewBox) != plat::ui::BST_CHECKED) dd.click(c.previewBox);
        pressOn(dd, c.slider, c.key, c.presses);
        previewWhileOpen = view()->Display()->Preview().kind;
        dd.click(plat::ui::IDOK);
      });
      frame().command(c.command);
      EXPECT_EQ(s.unanswered(), 0u);
    }
    EXPECT_EQ(previewWhileOpen, c.previewKind);
    EXPECT_EQ(view()->Display()->Preview().kind, 0);
    EXPECT_TRUE(shown() == pixelsOf(twin_, 1));
    EXPECT_FALSE(shown() == before);
    ASSERT_EQ(ZelILUndoList(twin_, twinUndo), 0);  // frees the list
    frame().UndoLast();
    EXPECT_TRUE(shown() == before);
  }
  // Cancel changes nothing, still ends the preview, and the preview flag
  // the dialog returned last is what the next one opens with.
  const Pixels before = shown();
  bool previewOn = false;
  script::Script s;
  s.dialog(zelmain::DialogText(sec::AutoSlant, "Caption"), [&](script::DialogDriver& dd) {
    previewOn = dd.checked(CZelSlantDlg::IdPreview) == plat::ui::BST_CHECKED;
    pressOn(dd, CZelSlantDlg::IdSlider, vk::Right, 3);
    dd.click(plat::ui::IDCANCEL);
  });
  frame().command(32858);
  EXPECT_TRUE(previewOn);
  EXPECT_EQ(view()->Display()->Preview().kind, 0);
  EXPECT_TRUE(shown() == before);
  EXPECT_EQ(frame().GetUndoCount(), 0u);
}

// The conversions: a question where colour is lost (No changes nothing),
// none on a grey page, nothing at all on a page of the target type.
TEST_F(CorrectionCommands, ConversionsAskWhereColourIsLostAndSkipTheirOwnType) {
  open(colourDocument("colour.tif", 1, 120, 90));
  ZelImgHandle* d = frame().Document();
  const Pixels colour = shown();
  {
    // Full colour on a full-colour page: no question, no change.
    script::Script s;
    frame().command(32874);
    EXPECT_TRUE(s.asked().empty());
    EXPECT_EQ(frame().GetUndoCount(), 0u);
  }
  {
    script::Script s;
    s.messageBox(id::No);
    frame().command(32873);
    ASSERT_EQ(s.asked().size(), 1u);
    EXPECT_EQ(imageType(d, 1), 6);
    s.messageBox(id::Yes);
    frame().command(32873);
    EXPECT_EQ(imageType(d, 1), 2);
    EXPECT_EQ(frame().GetUndoCount(), 1u);
    // Again on the grey page: nothing.
    frame().command(32873);
    EXPECT_EQ(s.asked().size(), 2u);
    EXPECT_EQ(frame().GetUndoCount(), 1u);
  }
  {
    // Black and white from grey: the dialog at once, no question.
    script::Script s;
    s.dialog(zelmain::DialogText(zelmain::dlgsec::Mono, "Caption"), [&](script::DialogDriver& dd) { dd.click(plat::ui::IDOK); });
    frame().command(32866);
    for (const script::Asked& a : s.asked()) EXPECT_NE(a.kind, script::Kind::MessageBox);
    EXPECT_EQ(s.unanswered(), 0u);
    EXPECT_EQ(imageType(d, 1), 0);
    // On the black-and-white page: no dialog.
    frame().command(32866);
  }
  {
    // Full colour from black and white: without a question.
    script::Script s;
    frame().command(32874);
    EXPECT_TRUE(s.asked().empty());
    EXPECT_EQ(imageType(d, 1), 6);
    EXPECT_EQ(frame().GetUndoCount(), 3u);
  }
  for (int i = 0; i < 3; ++i) frame().UndoLast();
  EXPECT_EQ(imageType(d, 1), 6);
  EXPECT_TRUE(shown() == colour);
  // Inversion: no dialog, undone like the others.
  frame().command(32863);
  EXPECT_FALSE(shown() == colour);
  frame().UndoLast();
  EXPECT_TRUE(shown() == colour);
}

// Enabled over the image types each correction takes, the conversions
// checked on the type they make, nothing without a page.
TEST_F(CorrectionCommands, StatesFollowTheImageTypeOfThePageShown) {
  const int ids[] = {32858, 32859, 32860, 32861, 32862, 32863, 32866, 32873, 32874};
  // Per command: enabled, checked (menu item) over black and white, 256
  // grey and full colour.
  struct Row {
    const char* what;
    std::string enabled, checked;
  };
  const auto states = [&] {
    Row got{"", "", ""};
    for (int i : ids) {
      plat::ui::CommandUi ui(i, plat::ui::CommandUi::Place::Menu);
      frame().commands().update(ui);
      got.enabled += ui.enabled().value_or(false) ? 'E' : '-';
      got.checked += ui.check().value_or(0) ? 'C' : '-';
    }
    return got;
  };
  ASSERT_TRUE(start({faxDocument("fax.tif", 1)}));
  Row r = states();
  EXPECT_EQ(r.enabled, "EE---EEEE");
  EXPECT_EQ(r.checked, "------C--");
  stop();
  ASSERT_TRUE(start({colourDocument("colour.tif", 1, 120, 90)}));
  r = states();
  EXPECT_EQ(r.enabled, "EEEEEEEEE");
  EXPECT_EQ(r.checked, "--------C");
  {
    script::Script s;
    s.messageBox(id::Yes);
    frame().command(32873);
  }
  r = states();
  EXPECT_EQ(r.enabled, "EEEE-EEEE");
  EXPECT_EQ(r.checked, "-------C-");
  {
    script::Script s;
    s.messageBox(id::No);  // the save question
    EXPECT_EQ(frame().CloseDocument(), 1);
  }
  r = states();
  EXPECT_EQ(r.enabled, "---------");
}

// The colour management's Apply through the frame's message: the page
// shown as tificc converts it, the settings keep the record, and the
// sender gets it back; a profile the engine refuses shows "SetCmm" and
// switches matching off.
TEST_F(CorrectionCommands, ColourManagementApplyChangesTheShownPage) {
  open(colourDocument("colour.tif", 1, 120, 90));
  ASSERT_EQ(ZelCmmLibLoaded(), 1);
  ZelPageScrollInfo z{};
  z.flags = zelpsi::Zoom;
  z.zoomMode = zelzoom::Fixed, z.zoom = 10000;
  ZelPageScrollSetInfo(frame().PageView(), &z);
  zelmain::CZelPageScrollWnd* w = view();
  w->repaint();
  const RECT r = w->Display()->PageRect();
  const int width = r.right - r.left, height = r.bottom - r.top;
  ASSERT_GT(width, 8);
  ASSERT_GT(height, 8);
  testkit::Page plain = testkit::blankPage(width, height, 24);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const plat::gfx::Rgb p = w->Picture().pixel(r.left + x, r.top + y);
      uint8_t* at = plain.row(y) + size_t(x) * 3;
      at[0] = p.b, at[1] = p.g, at[2] = p.r;
    }
  const std::string source = "/usr/share/color/icc/sRGB.icc", target = "/usr/share/color/icc/compatibleWithAdobeRGB1998.icc";
  ZelCmmInfo sent{};
  std::strncpy(sent.sourceProfile, source.c_str(), sizeof sent.sourceProfile - 1);
  std::strncpy(sent.destinationProfile, target.c_str(), sizeof sent.destinationProfile - 1);
  sent.intent = 4;
  sent.enabled = 1;
  {
    script::Script s;
    plat::message::sendMessage(plat::ui::handleOf(&frame()), UM_APPLY_CMM, 0, int64_t(reinterpret_cast<intptr_t>(&sent)));
    EXPECT_TRUE(s.asked().empty());
  }
  EXPECT_EQ(sent.enabled, 1u);
  EXPECT_NE(sent.transform, 0u);
  EXPECT_EQ(std::string(app().Settings().Reg.DstProfile), target);
  EXPECT_EQ(app().Settings().Reg.CmmMode, 1u);
  w->repaint();
  // What tificc makes of the plain page with the same profiles.
  const std::string ppm = rootPath("in.ppm"), tif = rootPath("in.tif"), out = rootPath("out.tif"), back = rootPath("out.ppm");
  ASSERT_TRUE(testkit::writePnm(plain, ppm, testkit::ColourOrder::BGR));
  ASSERT_TRUE(testkit::runTool({"pnmtotiff", ppm}, tif).ok());
  const testkit::ToolRun run = testkit::runTool({"tificc", "-i" + source, "-o" + target, "-t0", tif, out});
  ASSERT_TRUE(run.ok()) << run.err;
  ASSERT_TRUE(testkit::runTool({"tifftopnm", out}, back).ok());
  testkit::Page expected;
  ASSERT_TRUE(testkit::readPnm(back, expected));
  size_t differing = 0, changed = 0;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const plat::gfx::Rgb got = w->Picture().pixel(r.left + x, r.top + y);
      const uint8_t* want = expected.row(y) + size_t(x) * 3;
      const uint8_t* was = plain.row(y) + size_t(x) * 3;
      differing += got.r != want[0] || got.g != want[1] || got.b != want[2];
      changed += got.r != was[2] || got.g != was[1] || got.b != was[0];
    }
  EXPECT_EQ(differing, 0u);
  EXPECT_GT(changed, size_t(width * height / 2));
  // A destination the engine cannot read: the error, matching off, the
  // page shown as it is.
  ZelCmmInfo bad = sent;
  std::strncpy(bad.destinationProfile, rootPath("absent.icc").c_str(), sizeof bad.destinationProfile - 1);
  {
    script::Script s;
    s.messageBox(id::Ok);
    plat::message::sendMessage(plat::ui::handleOf(&frame()), UM_APPLY_CMM, 0, int64_t(reinterpret_cast<intptr_t>(&bad)));
    ASSERT_EQ(s.asked().size(), 1u);
    EXPECT_EQ(s.asked()[0].style, plat::ui::mb::Ok | plat::ui::mb::IconWarning);
  }
  EXPECT_EQ(bad.enabled, 0u);
  EXPECT_EQ(bad.transform, 0u);
  EXPECT_EQ(app().Settings().Reg.CmmMode, 0u);
  w->repaint();
  size_t plainAgain = 0;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const plat::gfx::Rgb got = w->Picture().pixel(r.left + x, r.top + y);
      const uint8_t* was = plain.row(y) + size_t(x) * 3;
      plainAgain += got.r == was[2] && got.g == was[1] && got.b == was[0];
    }
  EXPECT_EQ(plainAgain, size_t(width * height));
}

}  // namespace correction_commands_test
