// The Text page: a character sequence looked for in the text of text
// annotations, tag annotations or both.
#include <paperdesk/app.h>
#include <paperdesk/ui_text_table.h>
#include <plat/ui/metrics.h>

#include <QLineEdit>

#include <algorithm>

#include "doc_find_dlg.h"
#include "find_pages.h"

namespace paperdesk {

struct CTextFindPg::Texts {
  std::string title, sequence, inText, inTag, inBoth, missing;
  static constexpr const char* kSection = "Find Dialog";
  static constexpr UIText<Texts> kTable[] = {
      {kSection, "TextFindPageTagName", "Text", &Texts::title},
      {kSection, "TextFindCharacterSequence", "&Character sequence :", &Texts::sequence},
      {kSection, "TextFindFromTextAnnotation", "Find from &text annotation.", &Texts::inText},
      {kSection, "TextFindFromTagAnnotation", "Find from ta&g annotation.", &Texts::inTag},
      {kSection, "TextFindFromTextAndTagAnnotation", "Find from tag/text &annotation.", &Texts::inBoth},
      {kSection, "TextFindConditionErrorMessage", "You must specify a character sequence.", &Texts::missing},
  };
};

namespace {

struct TextSizes {
  int label, field;
  QSize page;
};
TextSizes textSizes(const CharCell& c, const TextMeasure& m, const std::string& label,
                    std::initializer_list<const std::string*> radios) {
  const int cw = c.width;
  TextSizes s{};
  s.label = m.width(label) + cw;
  s.field = 40 * cw;
  for (const std::string* r : radios) s.field = std::max(s.field, m.width(*r) + 3 * cw);
  s.page = QSize(s.label + s.field + 4 * cw,
                 5 * c.height + plat::ui::metrics::systemMetric(plat::ui::metrics::SM_CYMINTRACK));
  return s;
}

}  // namespace

CTextFindPg::CTextFindPg(CDocFindDlg& sheet) : CFindPage(sheet), t_(std::make_unique<Texts>()) {
  fillTexts(*t_, Texts::kTable);
  setWindowTitle(QString::fromStdString(t_->title));
}
CTextFindPg::~CTextFindPg() = default;

int CTextFindPg::CalcPageSize(QSize& out, const TextMeasure& dc) const {
  if (cell_.width <= 0 || cell_.height <= 0) return 0;
  out = textSizes(cell_, dc, t_->sequence, {&t_->inText, &t_->inTag, &t_->inBoth}).page;
  return 1;
}

void CTextFindPg::onInitDialog() {
  using plat::ui::Ctl;
  using plat::ui::ws::TabStop;
  measureCell();
  const TextSizes s = textSizes(cell_, TextMeasure(guiFont()), t_->sequence, {&t_->inText, &t_->inTag, &t_->inBoth});
  const int cw = cell_.width, ch = cell_.height;
  add({Ctl::LText, IdLabel, t_->sequence.c_str(), {}, plat::ui::ss::NoWrap}, {2 * cw, ch / 2, s.label, ch});
  add({Ctl::EditText, IdSequence, "", {}, TabStop}, {2 * cw + s.label, ch / 2, s.field, ch});
  const int left = 2 * cw + s.label + 4 * cw;
  add({Ctl::AutoRadioButton, IdInText, t_->inText.c_str(), {}, plat::ui::ws::Group | TabStop},
      {left, ch + ch / 2, s.field, ch});
  add({Ctl::AutoRadioButton, IdInTag, t_->inTag.c_str(), {}, 0}, {left, 2 * ch + ch / 2, s.field, ch});
  add({Ctl::AutoRadioButton, IdInBoth, t_->inBoth.c_str(), {}, 0}, {left, 3 * ch + ch / 2, s.field, ch});
  // The sequence field takes the control's largest text.
  GetDlgItem<QLineEdit>(IdSequence)->setMaxLength(32767);
  CheckRadioButton(IdInText, IdInBoth, IdInText);
  const int ids[3] = {IdInText, IdInTag, IdInBoth};
  for (int i = 0; i < 3; ++i) {
    attachMnemonic(kinds_[i], ids[i]);
    onClicked(ids[i], [this, id = ids[i]] { CheckRadioButton(IdInText, IdInBoth, id); });
  }
  setMinimumSize(s.page);
  onCommand(IdSequence, plat::ui::en::Change, [this] { enableFind(!empty(IdSequence)); });
}

void CTextFindPg::onSetActive() { enableFind(majorVer() >= 2 || !empty(IdSequence)); }

int CTextFindPg::GetTextCondition(std::string& sequence, int& inText, int& inTag) {
  if (!windowExists()) return 0;
  sequence = GetDlgItemText(IdSequence);
  if (sequence.empty()) {
    if (majorVer() < 2) {
      inform(t_->missing);
      GotoDlgCtrl(IdSequence);
    }
    return 0;
  }
  inText = IsDlgButtonChecked(IdInText) || IsDlgButtonChecked(IdInBoth) ? 1 : 0;
  inTag = IsDlgButtonChecked(IdInTag) || IsDlgButtonChecked(IdInBoth) ? 1 : 0;
  return 1;
}

int CTextFindPg::ResetConditions() {
  if (!windowExists()) return 0;
  SetDlgItemText(IdSequence, "");
  CheckRadioButton(IdInText, IdInBoth, IdInText);
  enableFind(majorVer() >= 2 || !empty(IdSequence));
  return 1;
}

}  // namespace paperdesk
