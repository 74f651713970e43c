// The correction dialogs with live preview, the black-and-white and slant
// dialogs, offscreen over the shipped cfg texts through their entries: a
// recording owner window gets every preview request with its block while
// real slider drags, keys and clicks work the dialogs; the records come
// back as the result conventions say.
#include <gtest/gtest.h>
#include <plat/bytes.h>
#include <plat/ui/script.h>
#include <plat/ui/script_controls.h>
#include <plat/ui/scroll_bar.h>
#include <zelmain/correction_dialogs.h>
#include <zelmain/page_scroll.h>

#include <zelcmn/page_correction.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "correction_dlg.h"
#include "dialog_test_support.h"
#include "dialog_texts.h"
#include "hue_bar.h"
#include "mono_dlg.h"
#include "page_scroll_wnd.h"
#include "slant_dlg.h"
#include "zelmain_test_support.h"

namespace correction_dialogs_test {

namespace script = plat::ui::script;
namespace vk = plat::ui::vk;
using plat::ui::BST_CHECKED;
using plat::ui::IDCANCEL;
using plat::ui::IDOK;
using plat::ui::Trackbar;
using zelmaintest::Host;
using zelmaintest::Notice;

// The words of a block, beyond the values sent only the allocation's zeros.
::testing::AssertionResult blockIs(const Notice& n, const std::vector<int32_t>& words) {
  // The block is read as little-endian 32-bit words. A remainder of fewer than four bytes at its
  // end is not looked at.
  std::vector<int32_t> got;
  for (size_t i = 0; i + 4 <= n.block.size(); i += 4) got.push_back(int32_t(plat::bytes::le32(n.block.data() + i)));
  if (got.size() < words.size()) return ::testing::AssertionFailure() << "a block of " << n.block.size() << " bytes";
  for (size_t i = words.size(); i < got.size(); ++i)
    if (got[i] != 0) return ::testing::AssertionFailure() << "word " << i << " is " << got[i];
  // The tail is known to be zero here, so cutting it off leaves exactly the words to compare.
  got.resize(words.size());
  if (got == words) return ::testing::AssertionSuccess();
  ::testing::AssertionResult r = ::testing::AssertionFailure() << "the block holds";
  for (int32_t w : got) r << " " << w;
  return r;
}

bool samePicture(const plat::gfx::Surface& a, const plat::gfx::Surface& b) {
  // The sizes must agree first, as the loops below use the coordinates of a for both pictures.
  if (a.width() != b.width() || a.height() != b.height()) return false;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x)
      if (!(a.pixel(x, y) == b.pixel(x, y))) return false;
  return true;
}

// Fixture for dialogs that need no viewer library. The host is the owner window, and previews()
// picks the preview requests out of everything it recorded since the last clear().
class CorrectionDialogs : public ::testing::Test {
 protected:
  std::vector<Notice> previews() const { return host.of(zelmain::UM_CORRECTION_PREVIEW); }
  Trackbar* slider(script::DialogDriver& dd, int id) { return dd.dialog()->GetDlgItem<Trackbar>(id); }
  static std::string caption(int section) { return zelmain::DialogText(section, "Caption"); }

  // Members are built in this order and destroyed in reverse: the application has to exist before
  // the texts and the host window, and outlive them.
  zelmaintest::QtAppFirst app;
  zelmaintest::DialogCfg texts{zelmaintest::shippedCfg(0)};
  Host host;
};

TEST_F(CorrectionDialogs, WithoutAWindowNothingOpens) {
  script::Script s;
  // A slider is given as position, minimum, maximum and step, so this one would open at 5.
  const ZelSliderSpec spec{5, -100, 100, 20};
  // The nines show that the result is written although no dialog opens. The values become 0, not
  // the slider's 5, and the preview flag is taken from the input.
  ZelColorResult colour{9, 9, 9, 9};
  const ZelColorInfo colourIn{0, spec, spec, spec, 1};
  EXPECT_EQ(ZelDLOpenAdjustColor(&colour, &colourIn), kDialogNoWindow);
  EXPECT_EQ(std::vector<int32_t>({colour.hue, colour.chroma, colour.brightness, colour.preview}),
            std::vector<int32_t>({0, 0, 0, 1}));
  ZelContrastResult contrast{};
  const ZelContrastInfo ci{0, {1, 0, 9, 1}, {2, 0, 9, 1}, {3, 0, 9, 1}, {4, 0, 9, 1}, {6, 0, 9, 1}, 0};
  // The contrast entry differs from the colour one: without a window its result holds the
  // positions given, here 1, 2, 3, 4 and 6.
  EXPECT_EQ(ZelDLOpenAdjustContrast(&contrast, &ci), kDialogNoWindow);
  EXPECT_EQ(std::vector<int32_t>({contrast.contrast, contrast.brightness, contrast.third, contrast.fourth, contrast.fifth}),
            std::vector<int32_t>({1, 2, 3, 4, 6}));
  ZelEdgeResult edge{};
  const ZelEdgeInfo ei{0, spec, 3, 1};
  EXPECT_EQ(ZelDLOpenAdjustEdge(&edge, &ei), kDialogNoWindow);
  // The edge value goes to 0 while kind and preview flag are passed through from the input.
  EXPECT_EQ(std::vector<int32_t>({edge.edge, edge.kind, edge.preview}), std::vector<int32_t>({0, 3, 1}));
  ZelNoiseResult noise{};
  const ZelNoiseInfo ni{0, spec, 0};
  EXPECT_EQ(ZelDLOpenRemoveNoise(&noise, &ni), kDialogNoWindow);
  // The slant dialog wants an image, a page and a preview window.
  ZelSlantResult slant{};
  // The host is no image; its address only serves as a pointer that is not null. Each record below
  // lacks exactly one of the three things needed, so the entry has to return before it reads the
  // image.
  auto* image = reinterpret_cast<ZelImgHandle*>(&host);
  for (const ZelSlantInfo& i : {ZelSlantInfo{nullptr, 1, host.handle(), 0, -200, 200, 50, 0},
                                ZelSlantInfo{image, 0, host.handle(), 0, -200, 200, 50, 0},
                                ZelSlantInfo{image, 1, 0, 0, -200, 200, 50, 0}})
    EXPECT_EQ(ZelDLOpenAdjustAngle(&slant, &i), kDialogNoWindow);
  ZelCmmDlgResult cmm{};
  const ZelCmmDlgInfo cmmIn{0, 44, {}};
  EXPECT_EQ(ZelDLOpenColorTransfer(&cmm, &cmmIn), kDialogNoWindow);
  // The caller's value comes back even though nothing was opened.
  EXPECT_EQ(cmm.value, 44u);
  EXPECT_TRUE(s.asked().empty());
  EXPECT_TRUE(previews().empty());
}

// Each dialog: its slider, its preview box, the block it sends for given
// values, and its entry.
struct Kind {
  const char* name;
  int section, sliderId, previewId;
  // The number the dialog's preview messages carry in wParam.
  uint64_t kind;
  // The block for the first slider at `v`.
  std::function<std::vector<int32_t>(int32_t v)> block;
  // Runs the entry with the preview flag; the first slider's value after OK (or -1 after Cancel).
  std::function<int32_t(plat::message::HWND owner, int32_t preview, int32_t* result)> run;
};

// One entry per dialog with sliders and a preview box, so that a single test can work them all.
// Each run lambda calls the dialog's public entry and checks the result fields the test does not
// move.
std::vector<Kind> kinds() {
  using zelmain::CZelColorDlg;
  using zelmain::CZelContrastDlg;
  using zelmain::CZelEdgeDlg;
  using zelmain::CZelNoiseDlg;
  // The lambdas below take a copy of it, because they run after this function has returned.
  const ZelSliderSpec spec{0, -100, 100, 20};
  // In the colour and contrast blocks each slider is its maximum followed by its position: hue 1
  // gives 100, 1, 100, 0, 100, 0. Edge sends its kind and then the value, noise the value alone.
  return {
      {"colour", zelmain::dlgsec::Color, CZelColorDlg::IdHue, CZelColorDlg::IdPreview, zelmain::preview::Colour,
       [](int32_t v) { return std::vector<int32_t>{100, v, 100, 0, 100, 0}; },
       [spec](plat::message::HWND o, int32_t p, int32_t* out) {
         const ZelColorInfo in{o, spec, spec, spec, p};
         ZelColorResult r{};
         const int32_t code = ZelDLOpenAdjustColor(&r, &in);
         // After Cancel the hue must be 0, wherever the slider stood.
         EXPECT_TRUE(code == 0 || r.hue == 0);
         *out = code == 0 ? r.hue : -1;
         return code;
       }},
      // The third to fifth pairs come in the order the page view takes them.
      {"contrast", zelmain::dlgsec::Contrast, CZelContrastDlg::IdBrightness, CZelContrastDlg::IdPreview,
       zelmain::preview::Contrast, [](int32_t v) { return std::vector<int32_t>{100, v, 100, 0, 30, 3, 40, 4, 50, 5}; },
       [spec](plat::message::HWND o, int32_t p, int32_t* out) {
         // The record has contrast before brightness, but the block sends brightness first. Both
         // maxima are 100, so only the moved position in the first pair tells the two apart.
         const ZelContrastInfo in{o, spec, spec, {3, 0, 30, 1}, {4, 0, 40, 1}, {5, 0, 50, 1}, p};
         ZelContrastResult r{};
         const int32_t code = ZelDLOpenAdjustContrast(&r, &in);
         // These hold after OK and after Cancel alike: the test moves only the brightness, and the
         // preset result carries the opening positions.
         EXPECT_EQ(std::vector<int32_t>({r.contrast, r.third, r.fourth, r.fifth}), std::vector<int32_t>({0, 3, 4, 5}));
         *out = code == 0 ? r.brightness : -1;
         return code;
       }},
      {"edge", zelmain::dlgsec::Edge, CZelEdgeDlg::IdEdge, CZelEdgeDlg::IdPreview, zelmain::preview::Edge,
       [](int32_t v) { return std::vector<int32_t>{7, v}; },
       [](plat::message::HWND o, int32_t p, int32_t* out) {
         const ZelEdgeInfo in{o, {0, 0, 200, 20}, 7, p};
         ZelEdgeResult r{};
         const int32_t code = ZelDLOpenAdjustEdge(&r, &in);
         // The dialog has to hand the kind back unchanged, whichever button closes it.
         EXPECT_EQ(r.kind, 7);
         EXPECT_TRUE(code == 0 || r.edge == 0);
         *out = code == 0 ? r.edge : -1;
         return code;
       }},
      {"noise", zelmain::dlgsec::MedianFilter, CZelNoiseDlg::IdNoise, CZelNoiseDlg::IdPreview, zelmain::preview::Noise,
       [](int32_t v) { return std::vector<int32_t>{v}; },
       [](plat::message::HWND o, int32_t p, int32_t* out) {
         // The only one of the four whose slider opens away from 0, which the test allows for in
         // its start value.
         const ZelNoiseInfo in{o, {16, 0, 20, 1}, p};
         ZelNoiseResult r{};
         const int32_t code = ZelDLOpenRemoveNoise(&r, &in);
         EXPECT_TRUE(code == 0 || r.noise == 0);
         *out = code == 0 ? r.noise : -1;
         return code;
       }},
  };
}

TEST_F(CorrectionDialogs, PreviewsFollowRealInput) {
  for (const Kind& k : kinds()) {
    SCOPED_TRACE(k.name);
    const int32_t start = k.kind == zelmain::preview::Noise ? 16 : 0;
    int32_t finalValue = 0;
    script::Script s;
    // The script is set up before k.run opens the dialog, since the entry returns only after the
    // dialog has closed. The steps in the lambda run while it is open.
    s.dialog(caption(k.section), [&](script::DialogDriver& dd) {
      // Opened with the flag set: one request with the values given.
      ASSERT_EQ(previews().size(), 1u);
      EXPECT_EQ(previews()[0].wParam, k.kind);
      EXPECT_TRUE(blockIs(previews()[0], k.block(start)));
      Trackbar* t = slider(dd, k.sliderId);
      EXPECT_EQ(t->toolTip().toStdString(), std::to_string(start));
      // A keyboard step: one request at once.
      host.clear();
      // Key presses go to the control with the focus, so the slider must have it first.
      t->setFocus();
      dd.press(vk::Right);
      ASSERT_EQ(previews().size(), 1u);
      EXPECT_TRUE(blockIs(previews()[0], k.block(start + 1)));
      EXPECT_EQ(t->toolTip().toStdString(), std::to_string(start + 1));
      // A drag: the tip follows, the request waits for the release.
      host.clear();
      std::vector<std::string> tips;
      // Qt sends sliderMoved only while the thumb is held, so the tips collected here are those of
      // the drag itself.
      QObject::connect(t, &QSlider::sliderMoved, t, [&] { tips.push_back(t->toolTip().toStdString()); });
      // A quarter of the way along: -50 on a slider from -100 to 100, 50 on the edge slider, 5 on
      // the noise slider.
      script::dragThumb(t, t->minimum() + (t->maximum() - t->minimum()) / 4, 4);
      EXPECT_GE(tips.size(), 2u);
      ASSERT_FALSE(previews().empty());
      // The release may give one request or two, but each must hold the final position. A request
      // with a value from the middle of the drag would fail the next line.
      EXPECT_LE(previews().size(), 2u);
      for (const Notice& n : previews()) EXPECT_TRUE(blockIs(n, k.block(t->pos())));
      // A step against the end changes nothing and sends nothing.
      t->setPos(t->maximum());
      // This first press and the change before it may send requests, which clear() drops. Only the
      // second press, made with the slider surely at its end, is measured.
      dd.press(vk::Right);
      host.clear();
      dd.press(vk::Right);
      EXPECT_TRUE(previews().empty());
      // The box off: kind 0 without a block; on: the values at once.
      dd.click(k.previewId);
      ASSERT_EQ(previews().size(), 1u);
      EXPECT_EQ(previews()[0].wParam, zelmain::preview::End);
      EXPECT_EQ(previews()[0].lParam, 0);
      dd.click(k.previewId);
      // The list was not cleared after the box went off, so the request for switching it on is the
      // second entry.
      ASSERT_EQ(previews().size(), 2u);
      EXPECT_TRUE(blockIs(previews()[1], k.block(t->maximum())));
      // Read before OK, as the slider belongs to the dialog and cannot be asked once that has
      // closed.
      finalValue = t->pos();
      host.clear();
      dd.click(IDOK);
    });
    int32_t value = 0;
    EXPECT_EQ(k.run(host.handle(), 1, &value), 0);
    EXPECT_EQ(value, finalValue);
    EXPECT_TRUE(previews().empty());  // closing sends nothing

    // Without the flag nothing is sent; Cancel gives the preset result.
    s.dialog(caption(k.section), [&](script::DialogDriver& dd) {
      slider(dd, k.sliderId)->setFocus();
      dd.press(vk::Right);
      dd.click(IDCANCEL);
    });
    // These entries answer 0 for OK and 1 for Cancel. The -1 is not theirs: the run lambda sets it
    // to mark a cancelled dialog.
    EXPECT_EQ(k.run(host.handle(), 0, &value), 1);
    EXPECT_EQ(value, -1);
    EXPECT_TRUE(previews().empty());
    // Shows that both dialogs really opened; a step left waiting would mean its checks never ran.
    EXPECT_EQ(s.unanswered(), 0u);
  }
  EXPECT_EQ(zelmain::MissingDialogKeys(), std::vector<std::string>{});
}

// The strips are corrected by the viewer library's colour correction.
class HueBars : public zelmaintest::ViewerLibrary {
 protected:
  // The texts and the host are made here and not as plain members, because members are built
  // before SetUp and the library's own set-up has to come first.
  void SetUp() override {
    ViewerLibrary::SetUp();
    texts = std::make_unique<zelmaintest::DialogCfg>(zelmaintest::shippedCfg(0));
    // Window handles live in the suite root the set-up made.
    hostWindow = std::make_unique<Host>();
  }
  // The reverse of SetUp: the window goes first, then the texts, and last what the library set up,
  // since the window's handle depends on it.
  void TearDown() override {
    hostWindow.reset();
    texts.reset();
    ViewerLibrary::TearDown();
  }
  std::vector<Notice> previews() const { return hostWindow->of(zelmain::UM_CORRECTION_PREVIEW); }
  zelmaintest::QtAppFirst app;
  std::unique_ptr<zelmaintest::DialogCfg> texts;
  std::unique_ptr<Host> hostWindow;
};

TEST_F(HueBars, TheLowerOneFollowsTheSliders) {
  const ZelSliderSpec spec{0, -100, 100, 20};
  // Built directly instead of through ZelDLOpenAdjustColor, so that the test can reach both bars
  // while the dialog is open. The preview flag is 0, hence no requests to the owner further down.
  zelmain::CZelColorDlg d(ZelColorInfo{hostWindow->handle(), spec, spec, spec, 0});
  script::Script s;
  s.dialog(zelmain::DialogText(zelmain::dlgsec::Color, "Caption"), [&](script::DialogDriver& dd) {
    // Taken before anything moves, as the picture the lower bar is compared with during the drag.
    const plat::gfx::Surface upper = d.UpperBar()->Picture();
    EXPECT_TRUE(zelmaintest::matchesGolden(upper, "hue_bar_opening"));
    EXPECT_TRUE(zelmaintest::matchesGolden(d.LowerBar()->Picture(), "hue_bar_opening"));
    // Dragging the hue thumb turns the lower strip at once, before any release.
    auto* hue = dd.dialog()->GetDlgItem<Trackbar>(zelmain::CZelColorDlg::IdHue);
    // Noted inside the signal handler, because after the drag nobody could tell whether the strip
    // turned during it or only at the release.
    bool turnedWhileDragging = false;
    QObject::connect(hue, &QSlider::sliderMoved, hue, [&] {
      if (!samePicture(d.LowerBar()->Picture(), upper)) turnedWhileDragging = true;
    });
    script::dragThumb(hue, 60, 4);
    EXPECT_TRUE(turnedWhileDragging);
    // The golden picture is for a hue of exactly 60, so the thumb must have landed there.
    EXPECT_EQ(hue->pos(), 60);
    // The upper bar keeps the uncorrected colours whatever the sliders say.
    EXPECT_TRUE(zelmaintest::matchesGolden(d.UpperBar()->Picture(), "hue_bar_opening"));
    EXPECT_TRUE(zelmaintest::matchesGolden(d.LowerBar()->Picture(), "hue_bar_hue_60"));
    EXPECT_TRUE(previews().empty());
    dd.click(IDCANCEL);
  });
  // Runs the dialog, and with it the script above, which uses d and must therefore finish before d
  // goes out of scope.
  d.DoModal();
}

// ---- black and white

TEST_F(CorrectionDialogs, BlackAndWhiteExchangesAndPreviews) {
  using zelmain::CZelMonoDlg;
  struct Case {
    int32_t method, position;
    int radio;
    std::string tip;
    int32_t methodOut;
  };
  // The tip is the position's distance from the middle, 50: position 0 shows -50 and 80 shows 30.
  // Method 5 is none the dialog has; it opens as error diffusion and comes back as 2.
  for (const Case& c : {Case{0, 50, CZelMonoDlg::IdThreshold, "0", 0}, Case{1, 0, CZelMonoDlg::IdDither, "-50", 1},
                        Case{5, 80, CZelMonoDlg::IdError, "30", 2}}) {
    SCOPED_TRACE(c.method);
    // One record serves as input and output, with the owner window in its last field.
    ZelMonoInfo r{c.method, 2, 1, c.position, 0, 100, 20, 1, host.handle()};
    host.clear();
    script::Script s;
    s.dialog(caption(zelmain::dlgsec::Mono), [&](script::DialogDriver& dd) {
      ASSERT_EQ(previews().size(), 1u);
      EXPECT_EQ(previews()[0].wParam, zelmain::preview::Mono);
      // A mode the conversion knows: the record's, as the list offers none.
      EXPECT_TRUE(blockIs(previews()[0], std::vector<int32_t>({c.methodOut, 2, 1, 100, c.position})));
      EXPECT_EQ(dd.checked(c.radio), BST_CHECKED);
      EXPECT_EQ(slider(dd, CZelMonoDlg::IdSlider)->toolTip().toStdString(), c.tip);
      // The slider works only with the threshold method and the pattern list only with dithering.
      // The list keeps its selection even while disabled.
      EXPECT_EQ(dd.enabled(CZelMonoDlg::IdSlider), c.methodOut == 0);
      EXPECT_EQ(dd.enabled(CZelMonoDlg::IdPatterns), c.methodOut == 1);
      EXPECT_EQ(dd.selection(CZelMonoDlg::IdPatterns), 2);
      EXPECT_FALSE(dd.visible(CZelMonoDlg::IdModes));
      dd.click(IDOK);
    });
    // This entry answers 1 for OK and 0 for Cancel, the opposite of the slider dialogs' entries.
    EXPECT_EQ(ZelDLOpenMonochrome(&r), 1);
    EXPECT_EQ(std::vector<int32_t>({r.method, r.pattern, r.mode, r.position, r.minimum, r.maximum, r.step, r.preview}),
              std::vector<int32_t>({c.methodOut, 2, 1, c.position, 0, 100, 20, 1}));
  }

  // Without the preview flag every method click ends the preview; a drag
  // with the flag on asks once, at the release.
  ZelMonoInfo r{0, 0, 1, 50, 0, 100, 20, 0, host.handle()};
  // The last case's requests are still in the host and would spoil the empty check below.
  host.clear();
  script::Script s;
  s.dialog(caption(zelmain::dlgsec::Mono), [&](script::DialogDriver& dd) {
    EXPECT_TRUE(previews().empty());
    dd.click(CZelMonoDlg::IdDither);
    dd.click(CZelMonoDlg::IdThreshold);
    ASSERT_EQ(previews().size(), 2u);
    for (const Notice& n : previews()) EXPECT_EQ(std::make_pair(n.wParam, n.lParam), std::make_pair(uint64_t(0), int64_t(0)));
    // Switching the box on sends a request of its own, which clear() drops so that only the drag's
    // are counted.
    dd.click(CZelMonoDlg::IdPreview);
    host.clear();
    Trackbar* t = slider(dd, CZelMonoDlg::IdSlider);
    script::dragThumb(t, 90, 4);
    ASSERT_FALSE(previews().empty());
    EXPECT_LE(previews().size(), 2u);
    // The position is the fifth word of the block, after method, pattern, mode and maximum, hence
    // byte 16.
    EXPECT_EQ(int32_t(plat::bytes::le32(previews().back().block.data() + 16)), t->pos());
    EXPECT_EQ(t->toolTip().toStdString(), std::to_string(t->pos() - 50));
    dd.click(IDCANCEL);
  });
  // Kept to show that Cancel leaves the caller's record as it was, although the slider moved and
  // the preview box was switched on.
  const ZelMonoInfo before = r;
  EXPECT_EQ(ZelDLOpenMonochrome(&r), 0);
  EXPECT_EQ(std::memcmp(&r, &before, sizeof r), 0);
  EXPECT_EQ(zelmain::MissingDialogKeys(), std::vector<std::string>{});
}

// ---- slant

TEST_F(CorrectionDialogs, SlantTenthsAndTooltips) {
  // Rounds to the nearest tenth with halves away from zero: 1.25 degrees is 12.5 tenths and gives
  // 13, -1.25 gives -13. The result is not held to a slider's range, as 35 degrees gives 350.
  for (const auto& [degrees, tenths] : std::vector<std::pair<double, int32_t>>{{1.25, 13}, {-1.25, -13}, {0.04, 0}, {35.0, 350}})
    EXPECT_EQ(zelmain::SlantTenths(degrees), tenths) << degrees;
  // Not a real image. The test must not press the dialog's automatic button, which would need the
  // page's pixels.
  auto* image = reinterpret_cast<ZelImgHandle*>(&host);
  ZelSlantInfo in{image, 1, host.handle(), -35, -200, 200, 50, 1};
  script::Script s;
  s.dialog(caption(zelmain::dlgsec::AutoSlant), [&](script::DialogDriver& dd) {
    ASSERT_EQ(previews().size(), 1u);
    EXPECT_EQ(previews()[0].wParam, zelmain::preview::Slant);
    double sent = 0;
    // The slant block begins with a double, not with 32-bit words, so blockIs cannot read it. The
    // size is checked before the copy.
    ASSERT_GE(previews()[0].block.size(), sizeof sent);
    std::memcpy(&sent, previews()[0].block.data(), sizeof sent);
    // The request carries tenths of a degree as a double: -35.0 stands for -3.5 degrees.
    EXPECT_EQ(sent, -35.0);
    Trackbar* t = slider(dd, zelmain::CZelSlantDlg::IdSlider);
    // The opening tip shows tenths, while a move of the slider shows degrees: one step right gives
    // -34 tenths, shown as -3.4.
    EXPECT_EQ(t->toolTip().toStdString(), "-35");
    host.clear();
    t->setFocus();
    dd.press(vk::Right);
    EXPECT_EQ(t->toolTip().toStdString(), "-3.4");
    ASSERT_EQ(previews().size(), 1u);
    host.clear();
    script::dragThumb(t, 120, 4);
    EXPECT_LE(previews().size(), 2u);
    ASSERT_FALSE(previews().empty());
    // The box was on, so this click switches it off, and the result's preview flag is 0 although
    // OK is pressed.
    dd.click(zelmain::CZelSlantDlg::IdPreview);
    dd.click(IDOK);
  });
  ZelSlantResult r{};
  EXPECT_EQ(ZelDLOpenAdjustAngle(&r, &in), 0);
  // The drag aims at 120 tenths. The looser bound lets the thumb land a little short.
  EXPECT_GT(r.angle, 100);
  EXPECT_EQ(r.preview, 0);
  EXPECT_EQ(zelmain::MissingDialogKeys(), std::vector<std::string>{});
}

// A page of black bars rising 2 degrees to the right.
testkit::Page slantedBars() {
  testkit::Page p = testkit::blankPage(800, 600, 1);
  // The tangent is about 0.035, so over its 720 columns a bar climbs 25 rows.
  const double rise = std::tan(2.0 * 3.14159265358979 / 180);
  for (int bar = 0; bar < 12; ++bar)
    for (int x = 40; x < 760; ++x)
      for (int t = 0; t < 6; ++t) {
        // Rows count downwards, so taking the rise away lifts the bar towards the right. The rows
        // used run from 60 - 25 = 35 to 60 + 440 + 5 = 505, well inside the page.
        const int y = 60 + bar * 40 + t - int(std::lround((x - 40) * rise));
        if (y >= 0 && y < p.height) p.setBlack(x, y);
      }
  return p;
}

TEST_F(HueBars, DetectionMovesTheSliderAndKeepsAnAngleBeyondIt) {
  ZelImgHandle* image = document({slantedBars()}, 200, 200);
  double detected = 0;
  // The library's own result is the measure here, not the 2 degrees drawn, so the test does not
  // depend on how exactly the detection hits them.
  ASSERT_EQ(ZelILDetectionSlantAngle(image, 1, &detected, nullptr), 0);
  const int32_t tenths = zelmain::SlantTenths(detected);
  // An angle of 5 tenths or less would fit the slider, and the test would prove nothing.
  ASSERT_GT(std::abs(tenths), 5);
  // A slider of -5 to 5 tenths: the detected angle lies beyond it.
  const ZelSlantInfo in{image, 1, hostWindow->handle(), 0, -5, 5, 1, 1};
  script::Script s;
  s.dialog(zelmain::DialogText(zelmain::dlgsec::AutoSlant, "Caption"), [&](script::DialogDriver& dd) {
    // The dialog opens with its preview on and has already sent a request, which must not be
    // counted with the button's.
    hostWindow->clear();
    dd.click(zelmain::CZelSlantDlg::IdAuto);
    auto* t = dd.dialog()->GetDlgItem<Trackbar>(zelmain::CZelSlantDlg::IdSlider);
    // The slider stops at its end in the angle's direction, but tip, request and result carry the
    // full angle. The position alone is therefore not the dialog's value.
    EXPECT_EQ(t->pos(), tenths > 0 ? 5 : -5);
    EXPECT_EQ(t->toolTip().toStdString(), std::to_string(tenths));
    EXPECT_EQ(previews().size(), 1u);
    double sent = 0;
    // The count above is only an EXPECT and goes on after a failure, so an empty list has to be
    // caught here.
    if (!previews().empty()) std::memcpy(&sent, previews()[0].block.data(), sizeof sent);
    EXPECT_EQ(sent, double(tenths));
    // The same angle again sends nothing.
    hostWindow->clear();
    dd.click(zelmain::CZelSlantDlg::IdAuto);
    EXPECT_TRUE(previews().empty());
    dd.click(IDOK);
  });
  ZelSlantResult r{};
  EXPECT_EQ(ZelDLOpenAdjustAngle(&r, &in), 0);
  // OK gives the detected angle back, not the 5 or -5 the slider shows.
  EXPECT_EQ(r.angle, tenths);
  EXPECT_EQ(r.preview, 1);
}

// With the page view as the owner's preview: one picture per kind, each
// dialog opened with its preview flag set and values that change the page.
TEST_F(HueBars, EachKindPreviewsThePageView) {
  ZelImgHandle* image = document({testkit::colourPage(200, 150, 3)}, 100, 100);
  ZelPageScrollInfo info = zelmaintest::shellDefaults();
  info.flags |= zelpsi::Image;
  info.image = image;
  info.zoom = 5000;
  QWidget* window = zelmaintest::makePageScroll(*hostWindow, 128, 96, info);
  ASSERT_NE(window, nullptr);
  // The owner turns each request into the view's preview, as the frame does.
  hostWindow->answer = [window](uint32_t m, uint64_t kind, int64_t l) {
    // Requests that end a preview have no block and are passed over, like all other messages.
    if (m != zelmain::UM_CORRECTION_PREVIEW || !l) return;
    const auto* b = reinterpret_cast<const uint8_t*>(intptr_t(l));
    ZelPageScrollInfo p{};
    p.flags = zelpsi::Preview;
    // Copies n little-endian words from the start of the block into consecutive fields of the
    // view's record.
    auto words = [b](int32_t* to, int n) {
      for (int k = 0; k < n; ++k) to[k] = int32_t(plat::bytes::le32(b + 4 * k));
    };
    p.preview.kind = int32_t(kind);
    // The sizes follow the blocks: ten words are the five contrast pairs, six the three colour
    // pairs, two the edge kind and value. Whatever is not 1 to 5 is taken as black and white with
    // its five words.
    switch (p.preview.kind) {
      case 1: words(p.preview.tone, 10); break;
      case 2: words(p.preview.colour, 6); break;
      case 3: words(p.preview.edge, 2); break;
      case 4: words(&p.preview.noise, 1); break;
      // The slant block is a double, so its bytes are copied whole instead of being read as words.
      case 5: std::memcpy(&p.preview.rotation, b, sizeof(double)); break;
      default: words(p.preview.bw, 5); break;
    }
    ZelPageScrollSetInfo(window, &p);
    // Painted at once, so the picture is ready when the dialog's script step compares it.
    window->repaint();
  };
  auto shot = [&](const char* golden) {
    // The returned step runs long after shot has returned, so it takes copies of the golden's name
    // and the window pointer.
    return [golden, window](script::DialogDriver& dd) {
      EXPECT_TRUE(zelmaintest::matchesGolden(zelmain::pageScrollOf(window)->Picture(), golden));
      dd.click(IDCANCEL);
    };
  };
  script::Script s;
  const plat::message::HWND owner = hostWindow->handle();
  const ZelSliderSpec none{0, -100, 100, 20};
  // Each step is queued before its dialog opens and is found by caption. The step takes the
  // picture and cancels, so the sliders' opening values alone make the preview.
  s.dialog(zelmain::DialogText(zelmain::dlgsec::Contrast, "Caption"), shot("preview_contrast"));
  ZelContrastResult contrast{};
  const ZelContrastInfo ci{owner, {50, -100, 100, 20}, {40, -100, 100, 20}, none, none, none, 1};
  ZelDLOpenAdjustContrast(&contrast, &ci);
  s.dialog(zelmain::DialogText(zelmain::dlgsec::Color, "Caption"), shot("preview_colour"));
  ZelColorResult colour{};
  const ZelColorInfo co{owner, {50, -100, 100, 20}, {-60, -100, 100, 20}, none, 1};
  ZelDLOpenAdjustColor(&colour, &co);
  s.dialog(zelmain::DialogText(zelmain::dlgsec::Edge, "Caption"), shot("preview_edge"));
  ZelEdgeResult edge{};
  const ZelEdgeInfo ei{owner, {150, 0, 200, 20}, 0, 1};
  ZelDLOpenAdjustEdge(&edge, &ei);
  s.dialog(zelmain::DialogText(zelmain::dlgsec::MedianFilter, "Caption"), shot("preview_noise"));
  ZelNoiseResult noise{};
  const ZelNoiseInfo ni{owner, {10, 0, 20, 1}, 1};
  ZelDLOpenRemoveNoise(&noise, &ni);
  s.dialog(zelmain::DialogText(zelmain::dlgsec::AutoSlant, "Caption"), shot("preview_slant"));
  ZelSlantResult slant{};
  const ZelSlantInfo si{image, 1, owner, 100, -200, 200, 50, 1};
  ZelDLOpenAdjustAngle(&slant, &si);
  s.dialog(zelmain::DialogText(zelmain::dlgsec::Mono, "Caption"), shot("preview_mono"));
  ZelMonoInfo mono{0, 0, 1, 30, 0, 100, 20, 1, owner};
  ZelDLOpenMonochrome(&mono);
  EXPECT_EQ(s.unanswered(), 0u);
  // Six dialogs, one request each: opening sends it and Cancel adds none.
  EXPECT_EQ(previews().size(), 6u);
  // The callback holds the window's pointer, so it is removed before the window is deleted.
  hostWindow->answer = nullptr;
  delete window;
}

}  // namespace correction_dialogs_test
