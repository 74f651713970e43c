// The five write option dialogs.  Each takes its texts from the
// configuration and lays its controls out from the measured texts of the
// GUI font, so that a translated configuration needs no new layout.
#include "dialogs.h"

#include <plat/ui/metrics.h>
#include <plat/ui/dialog.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QStyle>

#include <algorithm>
#include <cmath>

namespace scribe {

namespace {

// Runs modal dialogs that let the user pick compression, paper, resolution and quality for a file
// about to be written. A dialog's constructor does all the work: it measures the texts, places the
// controls, preselects from the incoming setting byte and calls finish() last to add the buttons
// and fix the size. The run functions at the end show the dialog and write the caller's values
// only after OK. The setting byte is read back from the controls, whereas the quality is written
// by the slider while the dialog is open, so the run functions lend it a local copy that Cancel
// simply drops.
QString qtext(const std::string& s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }

// The control numbers of a quality row.
struct QualityIds {
  int label, slider, low, high;
};

// A dialog of the library: the texts of its section, the units of the GUI
// font and the controls placed in rows.
class OptionDialog : public plat::ui::Dialog {
 public:
  // The font is set before anything is measured, because width(), u_ and h_ must all refer to the
  // font the controls will show. The layout of the derived constructors depends on these units, so
  // they are ready before those bodies run.
  OptionDialog(Frame& f, const char* section) : Dialog(dialogOwner(f, 0)), f_(f), section_(section) {
    setFont(QApplication::font());
    QFontMetrics fm(font());
    int running = fm.horizontalAdvance(QLatin1Char('A'));
    // A running mean that halves at every step, so Z counts for half, Y for a quarter and the
    // early letters for almost nothing. The smaller of this and the font's average width becomes
    // the horizontal unit, at least 1.
    for (char c = 'A'; c <= 'Z'; ++c) running = (running + fm.horizontalAdvance(QLatin1Char(c))) / 2;
    u_ = std::max(1, std::min(fm.averageCharWidth(), running));
    // Row height: with an ascent of 12 and a descent of 3 a row is 18 pixels.
    h_ = fm.ascent() + 2 * fm.descent();
    setWindowTitle(qtext(text("Caption")));
  }

  int u() const { return u_; }
  int h() const { return h_; }
  // The room below a group box's last row, so that the row's text stays
  // clear of the frame's bottom line.
  int groupFoot() const { return h_ / 4; }
  // A missing section or key yields a shared empty string, so callers may measure and show the
  // result without a test. The reference points into the configuration, which must not drop the
  // entry while it is in use.
  const std::string& text(const char* key) const {
    static const std::string none;
    auto s = f_.config.dialogTexts.find(section_);
    if (s == f_.config.dialogTexts.end()) return none;
    auto k = s->second.find(key);
    return k == s->second.end() ? none : k->second;
  }
  int width(const std::string& s) const { return QFontMetrics(font()).horizontalAdvance(qtext(s)); }
  // An item at a place of the measured layout, in pixels.
  template <class W = QWidget>
  W* put(plat::ui::Ctl ctl, int id, const std::string& text, const QRect& r) {
    // Labels get rectangles exactly as wide as their measured text, with no slack, so wrapping is
    // turned off.
    const uint32_t style = ctl == plat::ui::Ctl::LText ? plat::ui::ss::NoWrap : 0;
    // The item is added with an empty rectangle and placed afterwards, since the layout here is
    // counted in pixels.
    auto* w = addItem<W>({ctl, id, text.c_str(), {}, style});
    placeItem(w, r);
    return w;
  }

 protected:
  // The OK button at the top right of a dialog `total` wide, Cancel below
  // it (the choice is left as it was and the file dialog comes again).
  void placeOk(int total) {
    // The constructors reserve okWidth() when they compute their total, so the buttons must use
    // the same width or they would run into the rows. With total 300, u_ 6 and w 80 both buttons
    // start at 208.
    const int w = okWidth();
    QPushButton* ok = put<QPushButton>(plat::ui::Ctl::DefPushButton, plat::ui::IDOK, text("OKButton"),
                                       QRect(total - 2 * u_ - w, h_ / 2, w, h_));
    put<QPushButton>(plat::ui::Ctl::PushButton, plat::ui::IDCANCEL, cancelText(),
                     QRect(total - 2 * u_ - w, h_ / 2 + h_ + h_ / 4, w, h_));
    ok->setFocus();
    okButton_ = ok;
  }
  // The configuration names no Cancel text: the plain word.
  std::string cancelText() const { return text("CancelButton").empty() ? "Cancel" : text("CancelButton"); }
  // Both buttons take the width of the longer text, so they line up.
  int okWidth() const { return std::max(width(text("OKButton")), width(cancelText())) + 5 * u_; }
  // Call this last in a constructor, with the same total the rows were laid out for.
  void finish(int total, int rowsHeight) {
    placeOk(total);
    // Cancel ends at 2.75 rows (0.5 + 1 + 0.25 + 1), so three rows hold it.
    rowsHeight = std::max(rowsHeight, 3 * h_);  // room for both buttons
    setFixedSize(total, plat::ui::metrics::systemMetric(plat::ui::metrics::SM_CYMINTRACK) + rowsHeight);
  }
  // Puts the focus on OK again when the dialog opens; okButton_ is null if finish() was never
  // called.
  bool OnInitDialog() override {
    if (okButton_) okButton_->setFocus();
    return true;
  }

  // A quality row at (x, y): label, slider, end labels one row below.
  int qualityRowWidth() const {
    // The end labels are centred on the slider's ends, so half of each lies over the slider. With
    // both 40 wide and a gap of 3, the slider gets 97 pixels and 57 stay free between the labels.
    int ends = std::max(width(text("LowQuality")), width(text("HiQuality")));
    return width(text("Quality")) + int(std::lround(2.5 * ends));
  }
  // The room a quality row takes: its width and the half of the high end
  // label that stands out past the slider's right end.
  int qualityExtent() const { return qualityRowWidth() + (width(text("HiQuality")) + 1) / 2; }
  // The room the mark of a check box or radio button and its gap take
  // beside the text.
  int markWidth(bool radio) const {
    const QStyle* s = style();
    return radio ? s->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth) +
                       s->pixelMetric(QStyle::PM_RadioButtonLabelSpacing)
                 : s->pixelMetric(QStyle::PM_IndicatorWidth) + s->pixelMetric(QStyle::PM_CheckBoxLabelSpacing);
  }
  // Both connections keep a reference to the caller's quality byte, so that byte must outlive the
  // slider.
  QSlider* placeQuality(const QualityIds& ids, int x, int y, uint8_t& quality) {
    // Half a character between the label and the slider's start.
    int labelW = width(text("Quality")), gap = (u_ + 1) / 2;
    int rowW = qualityRowWidth();
    put(plat::ui::Ctl::LText, ids.label, text("Quality"), QRect(x, y, labelW, h_));
    auto* slider =
        put<QSlider>(plat::ui::Ctl::Trackbar, ids.slider, "", QRect(x + labelW + gap, y, rowW - labelW - gap, h_));
    // The scale is reversed: quality 2 stands at the right end (255) and quality 255 at the left
    // (2). The slider clamps a value outside its range, so quality 0 also shows at the right end.
    // The connections are made after setValue, so opening the dialog does not change the byte.
    slider->setRange(2, 255);
    slider->setValue(257 - quality);
    int lowW = width(text("LowQuality")), hiW = width(text("HiQuality"));
    put(plat::ui::Ctl::LText, ids.low, text("LowQuality"), QRect(x + labelW + gap - lowW / 2, y + h_, lowW, h_));
    // Halving rounds down here and up in qualityExtent(): a label 25 wide starts 12 before the
    // slider's end and reaches 13 past it, which is just the 13 reserved.
    put(plat::ui::Ctl::LText, ids.high, text("HiQuality"), QRect(x + rowW - hiW / 2, y + h_, hiW, h_));
    // The quality follows every move but the drag of the thumb, and the
    // thumb's place when it is let go.
    QObject::connect(slider, &QSlider::valueChanged, this, [slider, &quality](int v) {
      if (!slider->isSliderDown()) quality = uint8_t(257 - v);
    });
    QObject::connect(slider, &QSlider::sliderReleased, this,
                     [slider, &quality] { quality = uint8_t(257 - slider->value()); });
    return slider;
  }
  // The slider and its three labels are switched together, so no label looks active beside a dead
  // slider.
  void enableQuality(const QualityIds& ids, bool on) {
    for (int id : {ids.label, ids.slider, ids.low, ids.high}) EnableDlgItem(id, on);
  }
  void showQuality(const QualityIds& ids, bool on) {
    for (int id : {ids.label, ids.slider, ids.low, ids.high}) ShowDlgItem(id, on);
  }

  Frame& f_;
  // Only the pointer is kept, so the section name must live as long as the dialog; the derived
  // classes pass literals.
  const char* section_;
  int u_ = 1;
  int h_ = 1;
  QPushButton* okButton_ = nullptr;
};

class BitmapDialog : public OptionDialog {
 public:
  BitmapDialog(Frame& f, uint8_t setting) : OptionDialog(f, "Bitmap Option Dialog") {
    int boxW = markWidth(false) + width(text("RLECompression")) + 2 * u();
    // The six units are the left margin, the space between box and button, and the right margin,
    // two each.
    int total = boxW + okWidth() + 6 * u();
    box_ = put<QCheckBox>(plat::ui::Ctl::AutoCheckBox, 4100, text("RLECompression"), QRect(2 * u(), h(), boxW, h()));
    // Only 1 ticks the box. Any other value shows it clear and comes back as 0 after OK.
    box_->setChecked(setting == 1);
    finish(total, 2 * h() + h() / 2);
  }
  uint8_t setting() const { return box_->isChecked() ? 1 : 0; }

 private:
  QCheckBox* box_;
};

// One row per button, in the order shown. `bit` is tested against both the configured mask (is the
// button shown) and the caller's allowed mask (can it be chosen), while `code` is what the setting
// byte holds. The two do not run in parallel: bit 0x10 belongs to code 6. The ids must stay
// contiguous after 4201, since the dialog connects them in a counting loop.
constexpr struct {
  int id;
  const char* key;
  uint32_t bit;
  uint8_t code;
} kTiffButtons[] = {
    {4202, "MHCompression", 0x01, 1},     {4203, "T4MHCompression", 0x04, 3},     {4204, "T4MRCompression", 0x08, 4},
    {4205, "T6M2RCompression", 0x10, 6},  {4206, "PackBitsCompression", 0x02, 2}, {4207, "JpegCompression", 0x20, 7},
};
constexpr QualityIds kTiffQuality{4208, 4209, 4210, 4211};

class TiffDialog : public OptionDialog {
 public:
  TiffDialog(Frame& f, uint8_t setting, uint8_t& quality, uint32_t allowed) : OptionDialog(f, "Tiff Option Dialog") {
    const uint32_t mask = f.config.format(kSecTiff).compMask;
    const bool jpegShown = mask & 0x20;
    // Starts at 1 for the "no compression" button, which is shown whatever the mask says.
    int rows = 1;
    const int mark = markWidth(true);
    int widest = mark + width(text("NoCompression"));
    for (const auto& b : kTiffButtons) {
      if (!(mask & b.bit)) continue;
      // JPEG takes three rows: its button, the slider and the end labels. A mask of 0x31 gives 1 +
      // 1 + 1 + 3 = 6 rows.
      rows += b.code == 7 ? 3 : 1;
      widest = std::max(widest, mark + width(text(b.key)));
    }
    // The quality row stands 2u further right than the buttons.
    if (jpegShown) widest = std::max(widest, qualityExtent() + 2 * u());
    // With widest 200, u 6 and a button width of 80, total is 340, the group ends at 236 and a row
    // is 206 wide. OK then starts at 248, two units right of the frame.
    int total = std::max(widest, width(text("CompressForm"))) + 10 * u() + okWidth();
    int groupRight = total - 2 * u() - okWidth() - 2 * u();
    put<QGroupBox>(plat::ui::Ctl::GroupBox, 4200, text("CompressForm"),
                   QRect(2 * u(), h(), groupRight - 2 * u(), (rows + 1) * h() + groupFoot()));
    int x = 4 * u(), y = 2 * h(), rowW = groupRight - x - u();
    auto* none = put<QRadioButton>(plat::ui::Ctl::AutoRadioButton, 4201, text("NoCompression"), QRect(x, y, rowW, h()));
    y += h();
    for (const auto& b : kTiffButtons) {
      // Buttons outside the mask are created too, then hidden without advancing y. Later code
      // looks up every id, so all of them must exist.
      auto* r = put<QRadioButton>(plat::ui::Ctl::AutoRadioButton, b.id, text(b.key), QRect(x, y, rowW, h()));
      bool shown = mask & b.bit;
      r->setVisible(shown);
      if (shown) y += h();
      if (b.code == 7) {
        placeQuality(kTiffQuality, x + 2 * u(), y, quality);
        showQuality(kTiffQuality, shown);
        if (shown) y += 2 * h();
      }
      // JPEG is left out here because its setting may still be any of 7 to 14; it is tested once
      // those are folded into 7.
      if (b.code != 7 && !(allowed & b.bit)) {
        r->setEnabled(false);
        if (setting == b.code) setting = 0;
      }
    }
    // This must come before the JPEG test below: a setting of 9 becomes 7, and then 0 if JPEG is
    // not allowed.
    if (setting >= 7 && setting <= 14) setting = 7;
    if (!(allowed & 0x20)) {
      EnableDlgItem(4207, false);
      if (setting == 7) setting = 0;
    }
    // A setting that matches no button falls back to "no compression".
    QRadioButton* checked = none;
    for (const auto& b : kTiffButtons) {
      if (b.code == setting) checked = GetDlgItem<QRadioButton>(b.id);
    }
    checked->setChecked(true);
    // Setting a button by code emits no clicked signal, so the first state of the quality row is
    // set here and later changes come from the connections below.
    enableQuality(kTiffQuality, checked->objectName() == QLatin1String("4207"));
    for (int id = 4201; id <= 4207; ++id) {
      QObject::connect(GetDlgItem<QRadioButton>(id), &QRadioButton::clicked, this,
                       [this, id] { enableQuality(kTiffQuality, id == 4207); });
    }
    finish(total, (rows + 2) * h() + h() / 2);
  }
  // No match means the first button is checked, which is 0. A setting that came in as 8 to 14 is
  // returned as 7.
  uint8_t setting() const {
    for (const auto& b : kTiffButtons) {
      if (GetDlgItem<QRadioButton>(b.id)->isChecked()) return b.code;
    }
    return 0;
  }
};

// A drop-down list of named choices, starting on `current`.
QComboBox* fillChoices(QComboBox* list, const std::vector<std::pair<uint32_t, std::string>>& choices,
                       uint32_t current) {
  // If no entry matches `current`, the list stays on its first entry, as a combo box selects the
  // first item added to it. The order of the choices therefore decides the fallback.
  for (const auto& [code, name] : choices) {
    list->addItem(qtext(name), QVariant(uint32_t(code)));
    if (code == current) list->setCurrentIndex(list->count() - 1);
  }
  return list;
}

// Keeps the order of `rows` and drops those whose bit is not in the mask: mask 0x05 with the
// compression rows below gives codes 0 and 2. A code without a configured name is still offered,
// with an empty text.
std::vector<std::pair<uint32_t, std::string>> offeredChoices(const std::map<uint32_t, std::string>& names,
                                                             uint32_t mask,
                                                             std::initializer_list<std::pair<uint32_t, uint32_t>> rows) {
  std::vector<std::pair<uint32_t, std::string>> out;
  for (auto [bit, code] : rows) {
    if (!(mask & bit)) continue;
    auto it = names.find(code);
    out.emplace_back(code, it == names.end() ? std::string() : it->second);
  }
  return out;
}

int widestChoice(const OptionDialog& d, const std::vector<std::pair<uint32_t, std::string>>& choices) {
  int w = 0;
  for (const auto& c : choices) w = std::max(w, d.width(c.second));
  return w;
}

// Packs three choices into one byte: compression in bits 0 and 1, resolution in bits 2 to 4, paper
// in bits 5 to 7. Setting 0x46 splits into compression 2, resolution 4 and paper 64.
class TiffFxDialog : public OptionDialog {
 public:
  TiffFxDialog(Frame& f, uint8_t setting) : OptionDialog(f, "Tiff-fx Option Dialog") {
    const FormatConfig& x = f.config.format(kSecTiffFx);
    auto comps = offeredChoices(x.compNames, x.compMask, {{0x01, 0}, {0x02, 1}, {0x04, 2}, {0x08, 3}});
    // The default paper only changes the order: 32 and 64 lead if it is one of them. The first
    // entry is also the one selected when the paper in the setting is not offered.
    bool american = x.defaultPaper == 32 || x.defaultPaper == 64;
    auto papers = american ? offeredChoices(x.paperNames, x.paperMask,
                                            {{0x02, 32}, {0x04, 64}, {0x01, 0}, {0x08, 96}, {0x10, 128}})
                           : offeredChoices(x.paperNames, x.paperMask,
                                            {{0x01, 0}, {0x08, 96}, {0x10, 128}, {0x02, 32}, {0x04, 64}});
    auto resolutions = offeredChoices(x.resNames, x.resMask,
                                      {{0x01, 0}, {0x02, 4}, {0x04, 8}, {0x08, 12}, {0x10, 16}, {0x20, 20}, {0x40, 24},
                                       {0x80, 28}});
    int labelW = std::max({width(text("CompressForm")), width(text("PaperSize")), width(text("Resolution"))});
    // The scroll bar width leaves room for the list's arrow beside the longest name.
    int listW = std::max({widestChoice(*this, comps), widestChoice(*this, papers), widestChoice(*this, resolutions)}) +
                plat::ui::metrics::systemMetric(plat::ui::metrics::SM_CXVSCROLL) + 2 * u();
    int rowW = labelW + 2 * u() + listW;
    int total = std::max(rowW, width(text("SaveForm"))) + 10 * u() + okWidth();
    int groupRight = total - 4 * u() - okWidth();
    put<QGroupBox>(plat::ui::Ctl::GroupBox, 4502, text("SaveForm"),
                   QRect(2 * u(), h(), groupRight - 2 * u(), 4 * h() + groupFoot()));
    int lx = 4 * u(), y = 2 * h();
    // The rows point at the local vectors above, which is enough because the lists are filled
    // before the constructor returns.
    struct Row {
      int labelId, listId;
      const char* key;
      const std::vector<std::pair<uint32_t, std::string>>* choices;
      uint32_t current;
    } rows[] = {{4300, 4503, "CompressForm", &comps, setting & 0x03u},
                {4504, 4505, "PaperSize", &papers, setting & 0xE0u},
                {4506, 4507, "Resolution", &resolutions, setting & 0x1Cu}};
    for (const Row& r : rows) {
      put(plat::ui::Ctl::LText, r.labelId, text(r.key), QRect(lx, y, labelW, h()));
      fillChoices(put<QComboBox>(plat::ui::Ctl::ComboBox, r.listId, "", QRect(lx + labelW + 2 * u(), y, listW, h())),
                  *r.choices, r.current);
      y += h();
    }
    finish(total, 6 * h());
  }
  uint8_t setting() const {
    uint32_t byte = 0;
    // The codes occupy separate bits, so adding them equals or-ing them and the sum cannot pass
    // 255. An empty list has no current data and adds 0.
    for (int id : {4503, 4505, 4507}) byte += GetDlgItem<QComboBox>(id)->currentData().toUInt();
    return uint8_t(byte);
  }
};

constexpr QualityIds kJpegQuality{4401, 4402, 4403, 4404};

// Has no setting byte; its whole result is the quality the slider writes through the reference.
class JpegDialog : public OptionDialog {
 public:
  JpegDialog(Frame& f, uint8_t& quality) : OptionDialog(f, "Jpeg Option Dialog") {
    int rowW = qualityExtent();
    int total = std::max(rowW, width(text("Option"))) + 10 * u() + okWidth();
    int groupRight = total - 4 * u() - okWidth();
    put<QGroupBox>(plat::ui::Ctl::GroupBox, 4400, text("Option"),
                   QRect(2 * u(), h(), groupRight - 2 * u(), 3 * h() + groupFoot()));
    placeQuality(kJpegQuality, 4 * u(), 2 * h(), quality);
    finish(total, 4 * h() + h() / 2);
  }
};

constexpr QualityIds kPdfQuality{4513, 4514, 4515, 4516};

// The setting holds two choices: black and white in the low four bits, grey and colour in the high
// four. 0x23 selects code 3 in the first list and 0x20 in the second.
class PdfDialog : public OptionDialog {
 public:
  PdfDialog(Frame& f, uint8_t setting, uint8_t& quality) : OptionDialog(f, "Adobe Acrobat PDF Option Dialog") {
    const FormatConfig& p = f.config.format(kSecPdf);
    auto named = [&](uint32_t code) {
      auto it = p.compNames.find(code);
      return it == p.compNames.end() ? std::string() : it->second;
    };
    // Code 0 heads both lists whatever the mask, so neither is ever empty.
    std::vector<std::pair<uint32_t, std::string>> bw{{0, named(0)}}, grey{{0, named(0)}};
    for (auto [bit, code] : {std::pair<uint32_t, uint32_t>{0x01, 1}, {0x02, 2}, {0x04, 3}, {0x20, 4}}) {
      if (p.compMask & bit) bw.emplace_back(code, named(code));
    }
    if (p.compMask & 0x10) grey.emplace_back(0x10, named(0x10));
    // Mask bit 0x20 offers the same method in both lists, as code 4 above and as 0x20 here, so the
    // name is looked up under 4.
    if (p.compMask & 0x20) grey.emplace_back(0x20, named(4));
    const bool jpeg = p.compMask & 0x10;
    int labelW = std::max(width(text("BWCompress")), width(text("GrayRGBCompress")));
    int listW = std::max(widestChoice(*this, bw), widestChoice(*this, grey)) +
                plat::ui::metrics::systemMetric(plat::ui::metrics::SM_CXVSCROLL) + 2 * u();
    int rowW = std::max(labelW + 2 * u() + listW, jpeg ? qualityExtent() + 2 * u() : 0);
    int total = std::max(rowW, width(text("CompressForm"))) + 10 * u() + okWidth();
    int groupRight = total - 4 * u() - okWidth();
    // JPEG adds three rows to the frame. The quality row starts at 5 rows, its end labels finish
    // at 7 and the frame at 8.
    int rows = jpeg ? 6 : 3;
    put<QGroupBox>(plat::ui::Ctl::GroupBox, 4508, text("CompressForm"),
                   QRect(2 * u(), h(), groupRight - 2 * u(), (rows + 1) * h()));
    int x = 4 * u(), y = 2 * h();
    put(plat::ui::Ctl::LText, 4509, text("BWCompress"), QRect(x, y, labelW, h()));
    fillChoices(put<QComboBox>(plat::ui::Ctl::ComboBox, 4510, "", QRect(x + labelW + 2 * u(), y, listW, h())), bw,
                setting & 0x0Fu);
    y += h() + h() / 2;
    put(plat::ui::Ctl::LText, 4511, text("GrayRGBCompress"), QRect(x, y, labelW, h()));
    auto* greyList =
        fillChoices(put<QComboBox>(plat::ui::Ctl::ComboBox, 4512, "", QRect(x + labelW + 2 * u(), y, listW, h())), grey,
                    setting & 0xF0u);
    y += h() + h() / 2;
    placeQuality(kPdfQuality, x + 2 * u(), y, quality);
    // The quality row is created even without JPEG and then hidden, so its ids exist for
    // enableQuality().
    showQuality(kPdfQuality, jpeg);
    // JPEG, if offered, is always the second entry. The code is compared as well, since without
    // JPEG the second entry may be 0x20.
    enableQuality(kPdfQuality, jpeg && greyList->currentIndex() == 1 && greyList->currentData().toUInt() == 0x10);
    QObject::connect(greyList, &QComboBox::currentIndexChanged, this, [this, greyList, jpeg](int index) {
      enableQuality(kPdfQuality, jpeg && index == 1 && greyList->currentData().toUInt() == 0x10);
    });
    finish(total, jpeg ? 9 * h() + h() / 2 : 6 * h() + h() / 2);
  }
  uint8_t setting() const {
    return uint8_t(GetDlgItem<QComboBox>(4510)->currentData().toUInt() |
                   GetDlgItem<QComboBox>(4512)->currentData().toUInt());
  }
  bool jpegChosen() const { return GetDlgItem<QComboBox>(4512)->currentData().toUInt() == 0x10; }
};

// Any code other than OK counts as Cancel.
int resultOfDialog(int code) { return code == plat::ui::IDOK ? kOptionOk : kOptionCancel; }

}  // namespace

int runBitmapOptions(Frame& f, uint8_t& setting) {
  BitmapDialog d(f, setting);
  int r = resultOfDialog(d.DoModal());
  if (r == kOptionOk) setting = d.setting();
  return r;
}

int runTiffOptions(Frame& f, uint8_t& setting, uint8_t& quality, uint32_t allowed) {
  // The slider writes into q, so the caller's quality is untouched until OK. q is declared before
  // the dialog and so outlives it.
  uint8_t q = quality;
  TiffDialog d(f, setting, q, allowed);
  int r = resultOfDialog(d.DoModal());
  if (r != kOptionOk) return r;
  setting = d.setting();
  // Quality has a meaning only with JPEG; for the other codes the caller gets 0, wherever the
  // slider stood.
  quality = setting == 7 ? q : 0;
  return r;
}

int runTiffFxOptions(Frame& f, uint8_t& setting) {
  TiffFxDialog d(f, setting);
  int r = resultOfDialog(d.DoModal());
  if (r == kOptionOk) setting = d.setting();
  return r;
}

int runJpegOptions(Frame& f, uint8_t& quality) {
  uint8_t q = quality;
  JpegDialog d(f, q);
  int r = resultOfDialog(d.DoModal());
  if (r == kOptionOk) quality = q;
  return r;
}

int runPdfOptions(Frame& f, uint8_t& setting, uint8_t& quality) {
  uint8_t q = quality;
  PdfDialog d(f, setting, q);
  int r = resultOfDialog(d.DoModal());
  if (r != kOptionOk) return r;
  setting = d.setting();
  // Decided by the grey and colour list alone; the black and white choice does not affect the
  // quality.
  quality = d.jpegChosen() ? q : 0;
  return r;
}

}  // namespace scribe
