// The dialogs' common ground on a sample correction dialog: texts from its
// cfg section (an empty text and a noted key for a missing one), the layout
// that grows with long texts and keeps ten "X" for short buttons, the combo
// box extents, and the preview requests that real slider drags, keys and
// clicks send to a recording owner.
#include <gtest/gtest.h>
#include <plat/ui/metrics.h>
#include <plat/ui/script.h>
#include <plat/ui/script_controls.h>
#include <testkit/fixture.h>

#include <QComboBox>
#include <QFontMetrics>
#include <QLabel>

#include <algorithm>
#include <string>
#include <vector>

#include "ant_property_dlg.h"
#include "bookmark_dlg.h"
#include "cfg_texts.h"
#include "ant_kind_rules.h"
#include "correction_preview.h"
#include "dialog_test_support.h"
#include "dialog_texts.h"
#include "gui_font.h"
#include "text_fit.h"
#include "zel_dialog.h"
#include "zelmain_test_support.h"

namespace dialog_base_test {

namespace metrics = plat::ui::metrics;
namespace script = plat::ui::script;
namespace vk = plat::ui::vk;
namespace ws = plat::ui::ws;
using plat::ui::BST_CHECKED;
using plat::ui::BST_UNCHECKED;
using plat::ui::Ctl;
using plat::ui::Dialog;
using plat::ui::IDCANCEL;
using plat::ui::IDOK;
using plat::ui::makeControl;
using plat::ui::Trackbar;
using zelmain::Extent;
using zelmaintest::DialogCfg;
using zelmaintest::Host;

enum { IdSlider = 1001, IdPreview = 1002, IdLevel = 1003 };

// A slider, its label, a preview box and OK and Cancel, laid out in rows
// from the measured texts as the viewer's correction dialogs are.
class SampleDlg : public zelmain::CZelDialog {
 public:
  SampleDlg(plat::message::HWND owner, bool preview)
      : CZelDialog(zelmain::dlgsec::Mono,
                   {{},
                    {{Ctl::LText, IdLevel, ""},
                     {Ctl::Custom, IdSlider, "", {}, ws::TabStop, makeControl<Trackbar>},
                     {Ctl::AutoCheckBox, IdPreview, "", {}, ws::TabStop},
                     {Ctl::DefPushButton, IDOK, ""},
                     {Ctl::PushButton, IDCANCEL, ""}}}),
        preview_(owner, zelmain::preview::Mono, [this] { return values(); }, preview),
        slider_(GetDlgItem<Trackbar>(IdSlider), [](int32_t p) { return std::to_string(p); },
                [this](int, int32_t, bool acts) {
                  tips.push_back(slider_.TipText());
                  if (acts) preview_.Changed();
                }) {
    onClicked(IdPreview, [this] { preview_.Switch(IsDlgButtonChecked(IdPreview) == BST_CHECKED); });
  }
  std::vector<std::string> tips;
  zelmain::CZelValueSlider& slider() { return slider_; }

 protected:
  bool OnInitDialog() override {
    SetCaptionText();
    SetTexts({{IdLevel, "Level"}, {IdPreview, "Preview"}, {IDOK, "OkButton"}, {IDCANCEL, "CancelButton"}});
    slider_.SetUp(0, 255, 16, 128);
    CheckDlgButton(IdPreview, preview_.On() ? BST_CHECKED : BST_UNCHECKED);
    const Extent label = TextExtent(IdLevel);
    const Extent slider = TextExtent(IdSlider, zelmain::kTwentyX);
    const Extent check = zelmain::CheckExtent(GetDlgItem(IdPreview));
    const Extent ok = zelmain::ButtonExtent(GetDlgItem(IDOK), zelmain::kTenX);
    const Extent cancel = zelmain::ButtonExtent(GetDlgItem(IDCANCEL), zelmain::kTenX);
    const int button = std::max(ok.cx, cancel.cx);
    const int width = std::max({label.cx + 20 + slider.cx, check.cx, 2 * button + 10}) + 20;
    Place(IdLevel, 10, 10, label.cx, label.cy);
    Place(IdSlider, 10 + label.cx + 20, 8, slider.cx, 24);
    Place(IdPreview, 10, 40, check.cx, check.cy);
    const int y = 40 + check.cy + 10;
    Place(IDOK, width - 2 * button - 20, y, button, ok.cy);
    Place(IDCANCEL, width - button - 10, y, button, cancel.cy);
    SetClientSize(width, y + ok.cy + 15);
    preview_.Opened();
    return true;
  }

 private:
  std::vector<uint8_t> values() const {
    const int32_t v[5] = {1, 2, 3, 255, slider_.Slider()->pos()};
    const auto* b = reinterpret_cast<const uint8_t*>(v);
    return {b, b + sizeof v};
  }
  zelmain::CZelPreviewSwitch preview_;
  zelmain::CZelValueSlider slider_;
};

class DialogBase : public testkit::SuiteRootTest {
 protected:
  std::string cfg(const std::string& sections) {
    return zelmaintest::writeDialogCfg(rootPath("ZelSet.cfg"), sections);
  }
};

int buttonWidth(Dialog* d) { return d->GetDlgItem(IDOK)->width(); }

TEST_F(DialogBase, TextsComeFromTheSectionAndTheLayoutFitsThemWhole) {
  Host host;
  const std::string longOk(60, 'W');
  struct Case {
    std::string ok;
    bool widest;
  };
  int shortWidth = 0;
  for (const Case& c : {Case{"", false}, Case{"OK", false}, Case{longOk, true}}) {
    SCOPED_TRACE(c.ok);
    DialogCfg texts(cfg("[DialogMono]\r\nCaption=Black and white\r\nLevel=&Level\r\nPreview=Pre&view\r\n" +
                        (c.ok.empty() ? std::string() : "OkButton=" + c.ok + "\r\n")));
    ASSERT_EQ(texts.result, 0);
    SampleDlg d(host.handle(), false);
    int okWidth = 0, dialogWidth = 0;
    script::Script script;
    script.dialog("Black and white", [&](script::DialogDriver& dd) {
      EXPECT_EQ(dd.text(IdLevel), "&Level");
      EXPECT_EQ(dd.text(IDOK), c.ok);
      // A key the section lacks gives an empty text.
      EXPECT_EQ(dd.text(IDCANCEL), "");
      okWidth = buttonWidth(dd.dialog());
      dialogWidth = dd.dialog()->width();
      dd.click(IDCANCEL);
    });
    EXPECT_EQ(d.DoModal(), IDCANCEL);
    const QFontMetrics fm(zelmain::DefaultGuiFont());
    EXPECT_EQ(d.GetDlgItem(IDOK)->font(), zelmain::DefaultGuiFont());
    if (c.widest) {
      // The long text is shown whole: the button and the dialog grow.
      EXPECT_EQ(okWidth, fm.horizontalAdvance(QString::fromStdString(c.ok)) + 8);
      EXPECT_GT(dialogWidth, okWidth * 2);
      EXPECT_GT(dialogWidth, shortWidth);
    } else {
      // Short texts keep the buttons ten "X" wide.
      EXPECT_EQ(okWidth, fm.horizontalAdvance(zelmain::kTenX));
      shortWidth = dialogWidth;
    }
    const std::vector<std::string> missing = zelmain::MissingDialogKeys();
    EXPECT_NE(std::find(missing.begin(), missing.end(), "9/CancelButton"), missing.end());
    EXPECT_EQ(std::find(missing.begin(), missing.end(), "9/Level"), missing.end());
  }
}

TEST_F(DialogBase, ComboExtentsMeasureTheItemsInTheGuiFont) {
  zelmaintest::QtAppFirst app;
  QComboBox box;
  const QFontMetrics fm(zelmain::DefaultGuiFont());
  const int bar = metrics::systemMetric(metrics::SM_CXVSCROLL);
  box.addItem("a");
  box.addItem("A much wider item");
  const int row = fm.height() + 4;
  EXPECT_EQ(zelmain::GetComboExtent(&box, -1), (Extent{fm.horizontalAdvance("A much wider item") + bar + 20, row}));
  EXPECT_EQ(zelmain::GetComboExtent(&box, 0).cy, row * 3 + 8);
  for (int i = 0; i < 6; ++i) box.addItem("x");
  EXPECT_EQ(zelmain::GetComboExtent(&box, 1).cy, row * 5 + 8);
  EXPECT_EQ(box.font(), zelmain::DefaultGuiFont());
  zelmain::FitComboItemHeights(&box);
  EXPECT_EQ(box.height(), row);
  QComboBox empty;
  EXPECT_EQ(zelmain::GetComboExtent(&empty, -1), (Extent{bar + 20, 4}));
  // A check box: text + a caption button; at least a small one + 4 high.
  QLabel label("Preview");
  EXPECT_EQ(zelmain::CheckExtent(&label),
            (Extent{fm.horizontalAdvance("Preview") + metrics::systemMetric(metrics::SM_CXSIZE),
                    std::max(fm.height(), metrics::systemMetric(metrics::SM_CYSMSIZE) + 4)}));
}

TEST_F(DialogBase, PreviewsFollowTheBoxAndEverySliderMoveButThumbTracking) {
  Host host;
  DialogCfg texts(cfg("[DialogMono]\r\nCaption=Black and white\r\nPreview=Preview\r\n"));
  auto previews = [&] { return host.of(zelmain::UM_CORRECTION_PREVIEW); };
  SampleDlg d(host.handle(), true);
  script::Script script;
  script.dialog("Black and white", [&](script::DialogDriver& dd) {
    // Opened with the flag set: the current values at once.
    ASSERT_EQ(previews().size(), 1u);
    EXPECT_EQ(previews()[0].wParam, zelmain::preview::Mono);
    EXPECT_EQ(previews()[0].words, (std::array<int32_t, 5>{1, 2, 3, 255, 128}));
    EXPECT_EQ(d.slider().TipText(), "128");

    // A drag changes the tip on the way and asks once, at the release.
    auto* slider = dd.dialog()->GetDlgItem<Trackbar>(IdSlider);
    host.clear();
    script::dragThumb(slider, 200, 4);
    EXPECT_EQ(d.slider().TipText(), std::to_string(slider->pos()));
    EXPECT_GE(d.tips.size(), 4u);
    EXPECT_NE(d.tips.front(), d.tips.back());
    ASSERT_FALSE(previews().empty());
    for (const auto& p : previews()) EXPECT_EQ(p.words[4], slider->pos());
    EXPECT_LE(previews().size(), 2u);  // the release and its end of tracking

    // A key step asks at once.
    host.clear();
    slider->setFocus();
    dd.press(vk::Right);
    ASSERT_FALSE(previews().empty());
    EXPECT_EQ(previews().front().words[4], slider->pos());

    // The box off ends the preview without a block; on sends the values.
    host.clear();
    dd.click(IdPreview);
    ASSERT_EQ(previews().size(), 1u);
    EXPECT_EQ(previews()[0].wParam, zelmain::preview::End);
    EXPECT_EQ(previews()[0].lParam, 0);
    slider->setFocus();
    dd.press(vk::Left);  // no request while off
    EXPECT_EQ(previews().size(), 1u);
    dd.click(IdPreview);
    ASSERT_EQ(previews().size(), 2u);
    EXPECT_EQ(previews()[1].wParam, zelmain::preview::Mono);
    EXPECT_EQ(previews()[1].words[4], slider->pos());
    host.clear();
    dd.click(IDOK);
  });
  EXPECT_EQ(d.DoModal(), IDOK);
  // Closing asks for nothing: the caller ends the preview.
  EXPECT_TRUE(previews().empty());

  // Without a preview window nothing is sent, and a failed send frees its block.
  EXPECT_FALSE(zelmain::SendCorrectionPreview(0, zelmain::preview::Slant, "12345678", 8));
}

// Every dialog of the annotation editor opened over each shipped file finds
// every text it asks for.
TEST(ShippedDialogTexts, TheFilesHoldEveryKeyTheDialogsAskFor) {
  zelmaintest::QtAppFirst app;
  for (int mode = 0; mode <= 5; ++mode) {
    SCOPED_TRACE(mode);
    DialogCfg texts(zelmaintest::shippedCfg(mode), mode != 0 && mode != 4);
    ASSERT_EQ(texts.result, 0);
    script::Script s;
    for (int kind = 1; kind <= 13; ++kind) {
      ZelAntPropertyInfo r{};
      r.kind = r.drawKind = r.textKind = r.stampKind = r.linkKind = kind;
      r.linkTab = 1;
      zelmain::CZelAntPropertyDlg d;
      d.ExchangeAntInfo(r, 1);
      s.dialog(zelmain::DialogText(zelmain::dlgsec::Annotation, "Caption") + " : " +
                   zelmain::DialogText(zelmain::dlgsec::AnnotationCaption, zelmain::AntKindRules(kind, true)->name),
               [](script::DialogDriver& dd) { dd.click(IDCANCEL); });
      d.DoModal();
    }
    zelmain::CZelBookmarkDlg bookmark;
    ZelBookmarkTitleInfo title{0, 1, "t"};
    bookmark.ExchangeBookmarkInfo(title, 1);
    s.dialog("Bookmark", [](script::DialogDriver& dd) { dd.click(IDCANCEL); });
    bookmark.DoModal();
    zelmain::CZelOcrBookmarkDlg ocr;
    s.dialog(zelmain::DialogText(zelmain::dlgsec::OcrBookmark, "Caption"), [](script::DialogDriver& dd) { dd.click(IDCANCEL); });
    ocr.DoModal();
    EXPECT_EQ(s.unanswered(), 0u);
    EXPECT_EQ(zelmain::MissingDialogKeys(), std::vector<std::string>{});
    for (const char* key : {"NonSupportFile"}) EXPECT_GT(texts.texts->GetErrorText(key, nullptr), 0) << key;
    for (const char* key : {"DeleteStamp"}) EXPECT_GT(texts.texts->GetNoticeText(key, nullptr), 0) << key;
  }
}

}  // namespace dialog_base_test
