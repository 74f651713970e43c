// The option dialogs lay themselves out from their measured texts: every
// control inside the dialog, none over another, every text whole, the
// heights by the rows, and OK with the focus; also with long texts and a
// Japanese configuration.
#include "dialog_support.h"
#include "dialogs.h"

#include <plat/ui/metrics.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionButton>

#include <map>
#include <string>

namespace {

using scribetest::control;
using scribetest::pagesOf;
using scribetest::whenShown;

using Texts = std::map<std::string, std::map<std::string, std::string>>;

// Texts of the option dialogs, as a translation would give them.
const Texts kJapanese = {
    {"Bitmap Option Dialog",
     {{"Caption", "ビットマップのオプション"}, {"RLECompression", "RLE 圧縮(&R)"}, {"OKButton", "了解"}}},
    {"Tiff Option Dialog",
     {{"Caption", "TIFF オプション"},
      {"CompressForm", "圧縮形式"},
      {"NoCompression", "圧縮しない(&N)"},
      {"MHCompression", "MH 圧縮(&M)"},
      {"T4MHCompression", "ITU-T T.4 MH 圧縮(&H)"},
      {"T4MRCompression", "ITU-T T.4 MR 圧縮(&R)"},
      {"T6M2RCompression", "ITU-T T.6 MMR 圧縮(&T)"},
      {"PackBitsCompression", "パックビッツ圧縮(&P)"},
      {"JpegCompression", "JPEG 圧縮(&J)"},
      {"Quality", "画質"},
      {"LowQuality", "低画質"},
      {"HiQuality", "高画質"},
      {"OKButton", "了解"}}},
    {"Tiff-fx Option Dialog",
     {{"Caption", "TIFF-FX オプション"},
      {"SaveForm", "保存形式"},
      {"CompressForm", "圧縮形式"},
      {"PaperSize", "用紙サイズ"},
      {"Resolution", "解像度"},
      {"OKButton", "了解"}}},
    {"Jpeg Option Dialog",
     {{"Caption", "JPEG オプション"},
      {"Option", "オプション"},
      {"Quality", "画質"},
      {"LowQuality", "低画質"},
      {"HiQuality", "高画質"},
      {"OKButton", "了解"}}},
    {"Adobe Acrobat PDF Option Dialog",
     {{"Caption", "PDF オプション"},
      {"CompressForm", "圧縮形式"},
      {"BWCompress", "白黒ページの圧縮"},
      {"GrayRGBCompress", "グレーとカラーのページの圧縮"},
      {"Quality", "画質"},
      {"LowQuality", "低画質"},
      {"HiQuality", "高画質"},
      {"OKButton", "了解"}}},
};

// Every text of the shipped configuration made long.
Texts longTexts(const scribetest::CfgText&) {
  Texts t;
  const std::string tail = " with a much longer text than the shipped one";
  // at() throws on a section the table lacks, so each name listed here must also be a section of
  // kJapanese.
  for (const char* section : {"Bitmap Option Dialog", "Tiff Option Dialog", "Tiff-fx Option Dialog",
                              "Jpeg Option Dialog", "Adobe Acrobat PDF Option Dialog"}) {
    // kJapanese supplies only the keys here; the long text is the key's own name with the tail, so
    // "Quality" becomes "Quality with a much longer text than the shipped one".
    for (const auto& [key, value] : kJapanese.at(section)) t[section][key] = key + tail;
  }
  return t;
}

// What measure() reads from a shown dialog: h is the row unit in pixels, height the dialog's
// height, and faults holds one sentence for each broken rule. The tests turn the faults into
// failures after the dialog has closed.
struct Measured {
  int h = 0;
  int height = 0;
  std::vector<std::string> faults;
};

// Controls carry their number as object name, so a fault about OK reads like "1 (QPushButton) ..."
// and can be traced to the control.
std::string nameOf(const QWidget* w) {
  return w->objectName().toStdString() + " (" + w->metaObject()->className() + ")";
}

// The width a control needs to show its text whole.
int neededWidth(const QWidget* w) {
  if (auto* b = qobject_cast<const QAbstractButton*>(w)) {
    // A push button only has to hold its text, while a check box or radio button also needs its
    // mark, which sizeHint() includes. The & of a shortcut takes no width, so it is removed from
    // the copy that text() returns.
    if (qobject_cast<const QPushButton*>(w)) return w->fontMetrics().horizontalAdvance(b->text().remove('&'));
    return b->sizeHint().width();
  }
  if (auto* l = qobject_cast<const QLabel*>(w)) return l->fontMetrics().horizontalAdvance(l->text().remove('&'));
  if (auto* c = qobject_cast<const QComboBox*>(w)) return c->sizeHint().width();
  if (auto* g = qobject_cast<const QGroupBox*>(w)) return g->fontMetrics().horizontalAdvance(g->title()) + 8;
  // Sliders and other controls without a text need no width, so 0 passes the caller's check.
  return 0;
}

// Checks the layout rules on a shown dialog.
Measured measure(QDialog& d) {
  Measured m;
  QFontMetrics fm(d.font());
  // The row unit is one descent more than the font's height: an ascent of 12 and a descent of 3
  // give 18. HeightsFollowTheRows multiplies its row counts by it.
  m.h = fm.ascent() + 2 * fm.descent();
  m.height = d.height();
  auto fault = [&](std::string s) { m.faults.push_back(std::move(s)); };
  QGroupBox* group = nullptr;
  std::vector<QWidget*> shown;
  // Only direct children count: the group box and the controls it frames are siblings, and the
  // inner widgets of a combo box are left out. Their geometry is therefore in the dialog's own
  // coordinates and can be compared with rect().
  for (QWidget* w : d.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
    if (w->isHidden()) continue;
    if (auto* g = qobject_cast<QGroupBox*>(w)) group = g;
    shown.push_back(w);
    if (!d.rect().contains(w->geometry())) fault(nameOf(w) + " lies outside the dialog");
    int need = neededWidth(w);
    if (need > w->width()) {
      fault(nameOf(w) + " needs " + std::to_string(need) + " pixels and has " + std::to_string(w->width()));
    }
    // Two pixels are tolerated: a font height of 15 passes in a control 13 high and fails at 12. A
    // slider has no text to hold.
    if (!qobject_cast<QSlider*>(w) && fm.height() > w->height() + 2) fault(nameOf(w) + " is lower than its text");
  }
  for (size_t i = 0; i < shown.size(); ++i) {
    for (size_t j = i + 1; j < shown.size(); ++j) {
      // The group box lies under the controls it frames, so its pairs would overlap by design.
      // Starting j after i tests each other pair once.
      if (shown[i] == group || shown[j] == group) continue;
      if (shown[i]->geometry().intersects(shown[j]->geometry())) {
        fault(nameOf(shown[i]) + " overlaps " + nameOf(shown[j]));
      }
    }
  }
  auto* ok = d.findChild<QPushButton*>("1", Qt::FindDirectChildrenOnly);
  // The dialog's focusWidget() names the child last given the focus, so this holds even when the
  // window is not the active one.
  if (!ok || d.focusWidget() != ok) fault("OK has not the focus");
  // OK and Cancel stand beside the group box.
  auto* cancel = d.findChild<QPushButton*>("2", Qt::FindDirectChildrenOnly);
  if (!cancel) fault("no Cancel");
  for (QWidget* w : shown) {
    if (!group || w == group || w == ok || w == cancel) continue;
    if (!group->geometry().contains(w->geometry())) fault(nameOf(w) + " lies outside the group box");
  }
  // right() is the last pixel column inside the box: at left 10 and width 200 it is 209, so OK may
  // start at 210 but not at 209.
  if (group && ok && group->geometry().right() >= ok->geometry().left()) fault("the group box runs under OK");
  return m;
}

// Each dialog is measured in a fixed order: settings go into cfg_, start() adds the texts and
// initialises the library, and open() shows the dialog.
class DialogLayout : public scribetest::DialogTest {
 protected:
  void start(const Texts& texts) {
    for (const auto& [section, keys] : texts) {
      for (const auto& [key, value] : keys) cfg_.set(section, key, value);
    }
    ASSERT_EQ(init(), 1u);
  }
  // Opens the dialog of `format` for `bpp` pages, measures it and closes it.
  Measured open(uint8_t format, uint32_t bpp) {
    auto pages = pagesOf(1, bpp);
    Measured m;
    // fioSelectWriteOption() blocks until its dialog closes, so the measuring is queued
    // beforehand. reject() ends the dialog, which makes the call return kOptionCancel.
    whenShown([&](QDialog& d) {
      m = measure(d);
      d.reject();
    });
    uint8_t c = 0, q = 0, a = 0, p = 0;
    EXPECT_EQ(scribe::fioSelectWriteOption(scribe::frame(), 1, pages.data(), format, c, q, a, p),
              scribe::kOptionCancel);
    return m;
  }
};

TEST_F(DialogLayout, EveryTextFitsInEveryConfiguration) {
  struct Config {
    const char* what;
    Texts texts;
  } configs[] = {{"shipped", {}}, {"long texts", longTexts(cfg_)}, {"Japanese", kJapanese}};
  struct Dialog {
    const char* what;
    uint8_t format;
    uint32_t bpp;
    std::vector<std::tuple<std::string, std::string, std::string>> settings;
  } dialogs[] = {
      {"Bitmap", CFILEFRM_BMP, 8, {{"Bitmap", "DefaultCompression", "1"}}},
      {"Tiff", CFILEFRM_TIFF, 24, {}},
      {"Tiff-fx", CFILEFRM_FxPages, 1, {}},
      {"Jpeg", CFILEFRM_JPEG, 8, {}},
      {"PDF", CFILEFRM_PDF, 24, {}},
  };
  for (const Config& c : configs) {
    for (const Dialog& d : dialogs) {
      SCOPED_TRACE(std::string(c.what) + ", " + d.what);
      // Texts and settings of the previous round would stay in cfg_, so each of the 15 rounds
      // begins from the shipped configuration.
      restart();
      for (const auto& [section, key, value] : d.settings) cfg_.set(section, key, value);
      start(c.texts);
      Measured m = open(d.format, d.bpp);
      for (const std::string& f : m.faults) ADD_FAILURE() << f;
    }
  }
}

// The heights follow the rows: the Tiff dialog one row for no compression,
// one for each shown compression and three for JPEG; the PDF dialog three
// rows more with its quality controls; never lower than OK and Cancel
// stacked (three rows).
TEST_F(DialogLayout, HeightsFollowTheRows) {
  const int minimum = plat::ui::metrics::systemMetric(plat::ui::metrics::SM_CYMINTRACK);
  struct Case {
    const char* what;
    std::vector<std::tuple<std::string, std::string, std::string>> settings;
    uint8_t format;
    // Half rows keep the table in whole numbers: 9 stands for four and a half rows, and the Tiff
    // dialog with every compression comes to 2 * 11 + 1 = 23, eleven and a half.
    int rowsTimesTwo;  // the height in half rows
  } cases[] = {
      {"Bitmap", {{"Bitmap", "DefaultCompression", "1"}}, CFILEFRM_BMP, 6},
      {"Tiff, every compression", {}, CFILEFRM_TIFF, 2 * (1 + 5 + 3 + 2) + 1},
      {"Tiff, MH only",
       {{"Tiff", "T4MHCompression", "0"},
        {"Tiff", "T4MRCompression", "0"},
        {"Tiff", "T6M2RCompression", "0"},
        {"Tiff", "PackBitsCompression", "0"},
        {"Tiff", "JpegYUV444Compression", "0"},
        {"Tiff", "JpegYUV422Compression", "0"},
        {"Tiff", "JpegYUV411Compression", "0"}},
       CFILEFRM_TIFF,
       2 * (1 + 1 + 2) + 1},
      {"Tiff-fx", {}, CFILEFRM_FxPages, 12},
      {"Jpeg", {}, CFILEFRM_JPEG, 9},
      {"PDF with JPEG", {}, CFILEFRM_PDF, 19},
      {"PDF without JPEG",
       {{"Adobe Acrobat PDF", "JpegCompression", "0"}, {"Adobe Acrobat PDF", "DefaultCompression", "1"}},
       CFILEFRM_PDF,
       13},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    restart();
    for (const auto& [section, key, value] : c.settings) cfg_.set(section, key, value);
    start({});
    Measured m = open(c.format, c.format == CFILEFRM_FxPages ? 1 : 8);
    // The division comes first, so only whole rows are multiplied and an odd count adds half a
    // row: with h = 18, the Jpeg dialog's 9 gives 4 * 18 + 9 = 81 pixels above the minimum.
    EXPECT_EQ(m.height, minimum + c.rowsTimesTwo / 2 * m.h + (c.rowsTimesTwo % 2 ? m.h / 2 : 0));
    for (const std::string& f : m.faults) ADD_FAILURE() << f;
  }
}

}  // namespace
