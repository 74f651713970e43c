// The annotation property dialog's window.
#include "ant_property_window.h"

#include <plat/gfx/fonts.h>
#include <plat/text.h>
#include <plat/ui/message_box.h>
#include <plat/ui/metrics.h>

#include <QColor>
#include <QDateTimeEdit>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTabBar>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <set>

#include "ant_kind_rules.h"
#include "attr_combos.h"
#include "attr_statics.h"
#include "dialog_texts.h"
#include "gui_font.h"

namespace zelmain {

namespace ant_property_window {

using plat::ui::Ctl;
using D = CZelAntPropertyDlg;
namespace fonts = plat::gfx::fonts;
namespace m = plat::ui::metrics;

// The tab row: a change the dialog refuses does not happen.  A click
// changes to the tab under the pointer, the arrow keys to the next tab.
class AntTabBar : public QTabBar {
 public:
  // Asked with the index of the wanted tab before the bar changes to it. False leaves the current
  // tab in place, and an empty function lets every change through.
  std::function<bool(int)> allow;

 protected:
  void mousePressEvent(QMouseEvent* e) override {
    // tabAt gives -1 beside the tabs. Such a press, a press on the current tab and one of another
    // button raise no question and go straight to the base class.
    const int target = tabAt(e->position().toPoint());
    // Returning before the base class sees the press is what refuses the change: the index stays,
    // so currentChanged is not sent and ShowTab does not run.
    if (e->button() == Qt::LeftButton && target >= 0 && target != currentIndex() && allow && !allow(target)) return;
    QTabBar::mousePressEvent(e);
  }
  void keyPressEvent(QKeyEvent* e) override {
    const int step = e->key() == Qt::Key_Left ? -1 : e->key() == Qt::Key_Right ? 1 : 0;
    if (step == 0) return QTabBar::keyPressEvent(e);
    // Just the neighbouring tab is tried. With four tabs, Right on index 3 gives 4 and does
    // nothing, and a refused neighbour is not skipped, so the arrow keys cannot get past it.
    const int target = currentIndex() + step;
    if (target < 0 || target >= count()) return;
    if (!allow || allow(target)) setCurrentIndex(target);
  }
  // The base class would change tabs on the wheel without asking allow, so the event is left to
  // the parent.
  void wheelEvent(QWheelEvent* e) override { e->ignore(); }
};

QWidget* tabBar() { return new AntTabBar; }
QWidget* colourCombo() { return new CZelColorCombo; }
QWidget* alignCombo() { return new CZelAlignCombo; }
QWidget* sampleStatic() { return new CZelSampleStatic; }
QWidget* datePicker() {
  auto* e = new QDateTimeEdit;
  e->setCalendarPopup(true);
  e->setDisplayFormat(QStringLiteral("yyyy/MM/dd"));
  // A date the parser could not read shows today.
  e->setDateTime(QDateTime::currentDateTime());
  return e;
}

const std::vector<plat::ui::DialogItem>& items() {
  using plat::ui::ws::TabStop;
  // Built on the first call and kept, so the returned reference stays good. The captions are empty
  // here because OnInitDialog sets them with SetTexts. The size list is a DropDown, which lets the
  // user type a size; that is why EditChange is handled and the number is range-checked.
  static const std::vector<plat::ui::DialogItem> kItems = {
      {Ctl::Custom, D::IdTabs, "", {}, TabStop, tabBar},
      {Ctl::GroupBox, D::IdFontGroup, ""},
      {Ctl::LText, D::IdFaceLabel, ""},
      {Ctl::ComboBox, D::IdFace, "", {}, TabStop | plat::ui::cbs::DropDownList},
      {Ctl::LText, D::IdStyleLabel, ""},
      {Ctl::ComboBox, D::IdStyle, "", {}, TabStop | plat::ui::cbs::DropDownList},
      {Ctl::LText, D::IdSizeLabel, ""},
      {Ctl::ComboBox, D::IdSize, "", {}, TabStop | plat::ui::cbs::DropDown},
      {Ctl::LText, D::IdColourLabel, ""},
      {Ctl::Custom, D::IdColour, "", {}, TabStop, colourCombo},
      {Ctl::GroupBox, D::IdSampleGroup, ""},
      {Ctl::Custom, D::IdSample, "", {}, 0, sampleStatic},
      {Ctl::PushButton, D::IdSetDefault, "", {}, TabStop},
      {Ctl::PushButton, D::IdRestoreDefault, "", {}, TabStop},
      {Ctl::GroupBox, D::IdDateGroup, ""},
      {Ctl::LText, D::IdDateLabel, ""},
      {Ctl::Custom, D::IdDate, "", {}, TabStop, datePicker},
      {Ctl::LText, D::IdDateStyleLabel, ""},
      {Ctl::ComboBox, D::IdDateStyle, "", {}, TabStop | plat::ui::cbs::DropDownList},
      {Ctl::LText, D::IdAlignLabel, ""},
      {Ctl::Custom, D::IdAlign, "", {}, TabStop, alignCombo},
      {Ctl::DefPushButton, plat::ui::IDOK, "", {}, TabStop},
      {Ctl::PushButton, plat::ui::IDCANCEL, "", {}, TabStop},
  };
  return kItems;
}

// What ShowTab shows on the text tab and hides on the others. The tab row, OK and Cancel are left
// out because they stay visible on all tabs. A control added to the text part has to be added here
// too, or it shows through the pages.
constexpr int kTextControls[] = {D::IdFontGroup, D::IdFaceLabel, D::IdFace,       D::IdStyleLabel,  D::IdStyle,
                                 D::IdSizeLabel, D::IdSize,      D::IdSampleGroup, D::IdSample,     D::IdColourLabel,
                                 D::IdColour,    D::IdDateGroup, D::IdDateLabel,   D::IdDate,       D::IdDateStyleLabel,
                                 D::IdDateStyle, D::IdAlignLabel, D::IdAlign,      D::IdSetDefault, D::IdRestoreDefault};

constexpr int kSizes[] = {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72};
// The styles of the style list, by the keys of their names.
constexpr const char* kStyleKeys[] = {"StyleRegular", "StyleItalic", "StyleBold", "StyleBoldItalic"};

// The result is an index into kStyleKeys, with bold worth 2 and italic 1: weight 700 with italic
// gives 3, "StyleBoldItalic", and weight 500 upright gives 0. The order of the keys and this sum
// must stay in step.
int styleOf(const fonts::LogFontA& f) { return (f.lfWeight >= 600 ? 2 : 0) + (f.lfItalic ? 1 : 0); }
// An annotation's font keeps its character height in points: the size list
// shows it as it stands, and only the sample turns it into screen pixels.
int pointsOf(const fonts::LogFontA& f) { return std::abs(f.lfHeight); }
fonts::LogFontA onScreen(fonts::LogFontA f) {
  // Points to pixels at 96 to the inch, where adding half of 72 rounds to the nearest: 11 points
  // give (1056 + 36) / 72 = 15. The minus sign marks a character height. The font comes in by
  // value, so the caller's keeps its points.
  f.lfHeight = -((pointsOf(f) * 96 + 36) / 72);
  return f;
}

// A colour the list does not offer is added, so that it comes back as it went in.
void selectColour(CZelAttrCombo* combo, uint32_t colour) {
  // kNoColour is never added as an entry, and if the list has none for it the selection is left
  // alone.
  if (!combo->SelectValue(colour) && colour != kNoColour && combo->AddItem(colour, {})) combo->SelectValue(colour);
}

// Parts that form no real date, such as month 13, give an invalid QDateTime, which TextToControls
// tests for.
QDateTime qtDate(const ZelDate& d) {
  return QDateTime(QDate(d.year, d.month, d.day), QTime(d.hour, d.minute, d.second));
}

}  // namespace ant_property_window

ZelDate NowDate() {
  const std::time_t t = std::time(nullptr);
  std::tm local{};
  // localtime_r fills the caller's own struct, so no static buffer is shared between threads.
  localtime_r(&t, &local);
  // tm counts years from 1900 and months from 0, so 124 becomes 2024 and January's 0 becomes 1.
  return ZelDate{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec};
}

bool FormatDate(const std::string& style, const ZelDate& date, std::string& out) {
  char text[48];
  const int32_t r = ZelDateGetText(text, sizeof text, style.c_str(), &date);
  // ZEL_DATE_CUT still counts as a result, and the text is used as it stands in the buffer.
  // Anything else returns before out is written, so callers that ignore the result keep their
  // former text.
  if (r != ZEL_DATE_OK && r != ZEL_DATE_CUT) return false;
  out = text;
  return true;
}

// The window works directly on the owner's members through o_, so the owner has to outlive it.
CZelAntPropertyDlg::RunWindow::RunWindow(CZelAntPropertyDlg& owner)
    : CZelDialog(dlgsec::Annotation, {{}, ant_property_window::items()}), o_(owner) {}

bool CZelAntPropertyDlg::RunWindow::DateKind() const {
  // The rules are looked up with true here, while the tab checks pass newItem_ != 0. A kind
  // without rules counts as one without a date.
  const ZelAntKindRules* k = AntKindRules(o_.kind_, true);
  return k && k->date;
}

bool CZelAntPropertyDlg::RunWindow::OnInitDialog() {
  using namespace ant_property_window;
  // Cleared at the start of the run, so that just a RestoreDefault in this run can leave it set.
  o_.reopen_ = false;
  auto* tabs = GetDlgItem<AntTabBar>(IdTabs);
  // The order of adding fixes the indexes that ShowTab and AllowTabChange compare with the kTab
  // constants. The optional link tab comes last, so leaving it out shifts no other index.
  for (const char* key : {"TextTitle", "DrawTitle", "StampTitle"}) tabs->addTab(QString::fromStdString(Text(key)));
  if (o_.linkTab_) tabs->addTab(QString::fromStdString(Text("LinkTitle")));
  // A tab whose part the kind may not have shows its label in grey.
  const ZelAntKindRules* allowed = AntKindRules(o_.kind_, o_.newItem_ != 0);
  // The grey is just a look: the tab still takes clicks, and AllowTabChange is what turns them
  // down.
  for (int tab = 0; tab < tabs->count(); ++tab)
    tabs->setTabTextColor(tab, QColor(QRgb(0xFF000000u | (AntPartAllowed(allowed, tab) ? 0 : 0x808080u))));
  for (int id : {int(IdTabs), int(IdColour), int(IdDateStyle), int(IdDate)}) GetTextExtent(GetDlgItem(id));
  GetDlgItem<CZelColorCombo>(IdColour)->FillColors(false);
  // The items of the section count from 1, so the loop runs up to and including n.
  for (int i = 1, n = DialogItemCount(dlgsec::DateStyleItems); i <= n; ++i)
    AddString(IdDateStyle, DialogItemText(dlgsec::DateStyleItems, i));
  auto* align = GetDlgItem<CZelAttrCombo>(IdAlign);
  const std::pair<uint32_t, const char*> kAligns[] = {
      {kAlignLeftTop, "LeftTop"},       {kAlignCenterTop, "CenterTop"},       {kAlignRightTop, "RightTop"},
      {kAlignLeftCenter, "LeftCenter"}, {kAlignCenterCenter, "CenterCenter"}, {kAlignRightCenter, "RightCenter"},
      {kAlignLeftBottom, "LeftBottom"}, {kAlignCenterBottom, "CenterBottom"}, {kAlignRightBottom, "RightBottom"}};
  // Each entry carries its alignment value, so later code selects and reads by value and does not
  // depend on the order of this table.
  for (const auto& [value, key] : kAligns) align->AddItem(value, DialogText(dlgsec::TextAlignItems, key));
  // The font lists: the machine's families, four styles, the usual sizes.
  std::set<std::string> seen;
  for (const fonts::LogFontA& f : fonts::enumerateFamilies()) {
    // A family may be enumerated more than once, so the set lets each face name into the list a
    // single time; empty names are dropped.
    const std::string face(plat::text::terminatedText(f.lfFaceName));
    if (!face.empty() && seen.insert(face).second) AddString(IdFace, face);
  }
  for (const char* key : kStyleKeys) AddString(IdStyle, Text(key));
  for (int size : kSizes) AddString(IdSize, std::to_string(size));

  // May be null for a kind without rules: the caption then looks up an empty name and the dialog
  // starts on the text tab.
  const ZelAntKindRules* rules = AntKindRules(o_.kind_, true);
  setWindowTitle(QString::fromStdString(Text("Caption") + " : " +
                                        DialogText(dlgsec::AnnotationCaption, rules ? rules->name : "")));
  // The texts must be in place before LayOut, which measures them to size the columns and buttons.
  SetTexts({{IdFontGroup, "FontGroup"},
            {IdFaceLabel, "FontName", IdFace},
            {IdStyleLabel, "FontStyle", IdStyle},
            {IdSizeLabel, "FontSize", IdSize},
            {IdColourLabel, "TextColor", IdColour},
            {IdSampleGroup, "FontSample"},
            {IdSetDefault, "SaveDefaultFont"},
            {IdRestoreDefault, "LoadDefaultFont"},
            {IdDateGroup, "DateGroup"},
            {IdDateLabel, "Date", IdDate},
            {IdDateStyleLabel, "DateStyle", IdDateStyle},
            {IdAlignLabel, "TextAlign", IdAlign},
            {plat::ui::IDOK, "Ok"},
            {plat::ui::IDCANCEL, "Cancel"}});

  // The pages are created before LayOut because it asks for their minimum sizes, and the stamp
  // page can measure its controls only once it has a window.
  o_.draw_.Create(this);
  o_.stamp_.Create(this);
  o_.link_.Create(this);
  LayOut();
  TextToControls();
  RefreshSample();

  // The handlers are connected after TextToControls has filled the controls, so filling them does
  // not set off RefreshSample with half of the values in place.
  for (int id : {int(IdFace), int(IdStyle), int(IdSize), int(IdColour), int(IdDateStyle), int(IdAlign)})
    onCommand(id, plat::ui::cbn::SelChange, [this] { RefreshSample(); });
  onCommand(IdSize, plat::ui::cbn::EditChange, [this] { RefreshSample(); });
  QObject::connect(GetDlgItem<QDateTimeEdit>(IdDate), &QDateTimeEdit::dateTimeChanged, this,
                   [this] { RefreshSample(); });
  onClicked(IdSetDefault, [this] { SetDefault(); });
  onClicked(IdRestoreDefault, [this] { RestoreDefault(); });
  // Guards clicks and arrow keys. The setCurrentIndex below does not pass through it, so the first
  // tab opens without a question about adding a part.
  tabs->allow = [this](int target) { return AllowTabChange(target); };
  QObject::connect(tabs, &QTabBar::currentChanged, this, [this](int tab) { ShowTab(tab); });

  // Nothing shows until a tab whose part the kind allows is shown.
  for (int id : kTextControls) ShowDlgItem(id, false);
  for (QWidget* w : {static_cast<QWidget*>(o_.draw_.Window()), static_cast<QWidget*>(o_.stamp_.Window()),
                     static_cast<QWidget*>(o_.link_.Window())})
    if (w) w->hide();
  // startOnText_, which RestoreDefault sets, goes before the kind's own first tab, so the user
  // sees the restored font at once.
  const int initial = o_.startOnText_ ? int(kTabText) : rules ? rules->initialTab : int(kTabText);
  // The index can lie past the end when the link tab was not added; the bar then stays on the tab
  // it has.
  if (initial < tabs->count()) tabs->setCurrentIndex(initial);
  // Called directly because currentChanged is not sent when the index was already the wanted one.
  // If it was sent, the second call just repeats the same state.
  ShowTab(tabs->currentIndex());
  return true;
}

plat::gfx::fonts::LogFontA CZelAntPropertyDlg::RunWindow::FontFromControls() const {
  using namespace ant_property_window;
  // Only what the user changed changes: an untouched font comes back whole.
  fonts::LogFontA f = o_.font_;
  const std::string face = GetDlgItemText(IdFace);
  if (!face.empty() && face != plat::text::terminatedText(f.lfFaceName)) fonts::setFaceName(f, face);
  const int style = GetCurSel(IdStyle);
  // The comparison keeps weights the list cannot express: a font of weight 500 shows as regular
  // and stays 500 as long as that entry is selected. A changed style 3 gives weight 700 and italic
  // 1.
  if (style >= 0 && style != styleOf(f)) {
    f.lfWeight = style >= 2 ? 700 : 400;
    f.lfItalic = style % 2;
  }
  bool ok = false;
  const int points = GetDlgItemInt(IdSize, &ok, false);
  // An empty, unreadable or out-of-range size leaves the old height, so half-typed input does no
  // harm. Comparing points rather than heights also keeps the sign of an untouched height: 12
  // shows as "12" and stays 12, not -12.
  if (ok && points > 0 && points <= 999 && points != pointsOf(f)) f.lfHeight = -points;
  return f;
}

void CZelAntPropertyDlg::RunWindow::FontToControls(const plat::gfx::fonts::LogFontA& f) {
  using namespace ant_property_window;
  const std::string face(plat::text::terminatedText(f.lfFaceName));
  int i = FindStringExact(IdFace, face);
  // A face this machine does not have is put at the top of the list, so the annotation's font can
  // still be selected and is not lost.
  if (i < 0 && !face.empty()) i = InsertString(IdFace, 0, face);
  SetCurSel(IdFace, i);
  SetCurSel(IdStyle, styleOf(f));
  const std::string size = std::to_string(pointsOf(f));
  SetCurSel(IdSize, FindStringExact(IdSize, size));
  // Set after the selection, so a size the list lacks, such as 13, still shows in the edit field.
  SetDlgItemText(IdSize, size);
}

void CZelAntPropertyDlg::RunWindow::TextToControls() {
  using namespace ant_property_window;
  selectColour(GetDlgItem<CZelAttrCombo>(IdColour), o_.textColour_);
  const bool date = DateKind();
  if (date) {
    // Three ways to a date: no text means now, a style of fewer than two characters means the text
    // is read as an ISO date such as 2024-03-05, and otherwise the text is read by its style.
    if (o_.text_.empty()) {
      o_.date_ = NowDate();
    } else if (o_.dateStyle_.size() < 2) {
      const QDate d = QDate::fromString(QString::fromStdString(o_.text_), Qt::ISODate);
      // Text that is no ISO date leaves date_ as it was. A date that was read gets midnight as its
      // time, since the time is not taken from the text.
      o_.date_ = d.isValid() ? ZelDate{d.year(), d.month(), d.day(), 0, 0, 0} : o_.date_;
    } else {
      ZelDate d{};
      ZelDateGetDateByText(&d, o_.text_.c_str(), o_.dateStyle_.c_str());
      o_.date_ = ZelDate{d.year, d.month, d.day, 0, 0, 0};
    }
    // The first style is the fallback when the annotation's own is not in the list. dateStyle_ is
    // then read back from the selection, so list, style and text agree, and text_ is written anew
    // in that style.
    SetCurSel(IdDateStyle, 0);
    const int styleItem = FindStringExact(IdDateStyle, o_.dateStyle_);
    if (styleItem >= 0) SetCurSel(IdDateStyle, styleItem);
    if (GetCurSel(IdDateStyle) >= 0) o_.dateStyle_ = GetItemText(IdDateStyle, GetCurSel(IdDateStyle));
    FormatDate(o_.dateStyle_, o_.date_, o_.text_);
    const QDateTime shown = qtDate(o_.date_);
    // An invalid date is not handed to the picker, which then keeps the current time datePicker
    // gave it.
    if (shown.isValid()) GetDlgItem<QDateTimeEdit>(IdDate)->setDateTime(shown);
  }
  FontToControls(o_.font_);
  auto* sample = GetDlgItem<CZelSampleStatic>(IdSample);
  sample->SetTextColor(o_.textColour_);
  sample->SetAlignment(o_.alignment_);
  sample->SetText(SampleText(o_.text_));
  sample->SetSampleFont(ant_property_window::onScreen(o_.font_));
  GetDlgItem<CZelAttrCombo>(IdAlign)->SelectValue(uint32_t(o_.alignment_));
  for (int id : {int(IdFontGroup), int(IdFaceLabel), int(IdFace), int(IdStyleLabel), int(IdStyle), int(IdSizeLabel),
                 int(IdSize), int(IdAlignLabel), int(IdAlign)})
    EnableDlgItem(id, true);
  for (int id : {int(IdDateGroup), int(IdDateLabel), int(IdDate), int(IdDateStyleLabel), int(IdDateStyle)})
    EnableDlgItem(id, date);
}

void CZelAntPropertyDlg::RunWindow::DateFromControls() {
  // For kinds without a date text_ must stay untouched, as it is the annotation's own text.
  if (!DateKind()) return;
  const int styleItem = GetCurSel(IdDateStyle);
  if (styleItem >= 0) o_.dateStyle_ = GetItemText(IdDateStyle, styleItem);
  const QDateTime t = GetDlgItem<QDateTimeEdit>(IdDate)->dateTime();
  o_.date_ = ZelDate{t.date().year(), t.date().month(), t.date().day(), t.time().hour(), t.time().minute(),
                     t.time().second()};
  FormatDate(o_.dateStyle_, o_.date_, o_.text_);
}

void CZelAntPropertyDlg::RunWindow::TextFromControls() {
  // font_ is both the base and the result: FontFromControls starts from it and changes just what
  // differs, so a second call with the same controls changes nothing more.
  o_.font_ = FontFromControls();
  o_.textColour_ = GetDlgItem<CZelAttrCombo>(IdColour)->GetValue();
  DateFromControls();
  o_.alignment_ = int32_t(GetDlgItem<CZelAttrCombo>(IdAlign)->GetValue());
}

void CZelAntPropertyDlg::RunWindow::SaveParts() {
  TextFromControls();
  o_.draw_.Save();
  o_.stamp_.Save();
  o_.link_.Save();
}

void CZelAntPropertyDlg::RunWindow::RefreshSample() {
  // Works on local copies and writes nothing to o_, so trying out fonts and dates does not alter
  // the working form. If the date cannot be formatted, the sample keeps showing text_.
  std::string text = o_.text_;
  if (DateKind()) {
    const int styleItem = GetCurSel(IdDateStyle);
    const std::string style = styleItem >= 0 ? GetItemText(IdDateStyle, styleItem) : o_.dateStyle_;
    const QDateTime t = GetDlgItem<QDateTimeEdit>(IdDate)->dateTime();
    const ZelDate d{t.date().year(), t.date().month(), t.date().day(), t.time().hour(), t.time().minute(),
                    t.time().second()};
    FormatDate(style, d, text);
  }
  auto* sample = GetDlgItem<CZelSampleStatic>(IdSample);
  sample->SetTextColor(GetDlgItem<CZelAttrCombo>(IdColour)->GetValue());
  sample->SetAlignment(int32_t(GetDlgItem<CZelAttrCombo>(IdAlign)->GetValue()));
  sample->SetText(SampleText(text));
  sample->SetSampleFont(ant_property_window::onScreen(FontFromControls()));
}

void CZelAntPropertyDlg::RunWindow::ShowTab(int tab) {
  using namespace ant_property_window;
  // For a part the kind may not have, whatever is showing stays. At the start that is nothing,
  // since OnInitDialog has hidden all parts.
  if (!AntPartAllowed(AntKindRules(o_.kind_, o_.newItem_ != 0), tab)) return;
  for (int id : kTextControls) ShowDlgItem(id, tab == kTabText);
  if (auto* w = o_.draw_.Window()) w->setVisible(tab == kTabDraw);
  if (auto* w = o_.stamp_.Window()) w->setVisible(tab == kTabStamp);
  if (auto* w = o_.link_.Window()) w->setVisible(tab == kTabLink);
}

bool CZelAntPropertyDlg::RunWindow::AllowTabChange(int target) {
  const ZelAntKindRules* rules = AntKindRules(o_.kind_, o_.newItem_ != 0);
  // The kind's rules come first, so the user is not asked about adding a part that the kind cannot
  // have.
  if (!AntPartAllowed(rules, target)) return false;
  bool present = false;
  const char* question = "";
  switch (target) {
    case kTabText: present = o_.hasText_ != 0, question = "AddTextMsg"; break;
    case kTabDraw: present = o_.draw_.HasDraw(), question = "AddDrawMsg"; break;
    case kTabStamp: present = o_.stamp_.HasStamp(), question = "AddStampMsg"; break;
    case kTabLink: present = o_.link_.HasLink(), question = "AddActiveMsg"; break;
    default: return false;
  }
  // A part that is already there needs no question. Otherwise the user is asked, and any answer
  // but Yes keeps the current tab.
  if (present) return true;
  if (ShowDialogSectionBox(this, dlgsec::Annotation, question, plat::ui::mb::YesNo | plat::ui::mb::IconQuestion) !=
      plat::ui::id::Yes)
    return false;
  // The part is marked present as soon as the user agrees, before the tab changes, so coming back
  // to it later asks nothing. The default is the link part here, since the first switch has
  // already returned for any unknown target.
  switch (target) {
    case kTabText: o_.hasText_ = 1; break;
    case kTabDraw: o_.draw_.SetHasDraw(true); break;
    case kTabStamp: o_.stamp_.SetHasStamp(true); break;
    default: o_.link_.SetHasLink(true); break;
  }
  return true;
}

void CZelAntPropertyDlg::RunWindow::SetDefault() {
  // Taken from the controls, not from font_, so changes not yet saved become part of the default.
  o_.defaultFont_ = FontFromControls();
  o_.defaultColour_ = GetDlgItem<CZelAttrCombo>(IdColour)->GetValue();
}

void CZelAntPropertyDlg::RunWindow::RestoreDefault() {
  // Must come before the defaults are assigned: it writes the controls' font and colour to the
  // same members and would overwrite them. It also keeps the edits of the other parts for the next
  // run.
  SaveParts();
  o_.font_ = o_.defaultFont_;
  o_.textColour_ = o_.defaultColour_;
  o_.startOnText_ = true;
  // Sets this end apart from a plain cancel, which reports the same IDCANCEL but leaves reopen_
  // false.
  o_.reopen_ = true;
  EndDialog(plat::ui::IDCANCEL);
}

void CZelAntPropertyDlg::RunWindow::OnOK() {
  SaveParts();
  // Checked after SaveParts, which may have replaced the stamp's picture. A stamp part without a
  // picture keeps the dialog open, with the controls' values already in the working forms.
  if (o_.stamp_.HasStamp() && (!o_.stamp_.StampHeader() || !o_.stamp_.StampBits())) {
    ShowDialogSectionBox(this, dlgsec::Annotation, "ErrNoStamp", plat::ui::mb::Ok | plat::ui::mb::IconInformation);
    return;
  }
  o_.reopen_ = false;
  EndDialog(plat::ui::IDOK);
}

Extent CZelAntPropertyDlg::RunWindow::LayOutText(int ox, int oy, int width, bool place) {
  using namespace ant_property_window;
  // With place false nothing moves and just the size is worked out. LayOut makes such a pass with
  // width 0, then a second one with the final width.
  auto put = [&](int id, int x, int y, int cx, int cy) {
    if (place) Place(id, x, y, cx, cy);
  };
  const int th = TextExtent(IdFaceLabel).cy;
  // A column is as wide as its label or its list, whichever is wider. Lists are measured by a run
  // of X's, and the colour list, which has no such text, by its own Measure.
  auto column = [&](int label, int list, const char* measure) {
    const int l = TextExtent(label).cx;
    const int c = measure ? TextExtent(list, measure).cx : GetDlgItem<CZelAttrCombo>(list)->Measure(false).cx;
    return std::max(l, c);
  };
  const int c1 = column(IdFaceLabel, IdFace, "XXXXXXXXXXXXXXXXXXXXXXX");
  const int c2 = column(IdStyleLabel, IdStyle, "XXXXXXXXXXXXX");
  const int c3 = column(IdSizeLabel, IdSize, "XXXXXX");
  const int c4 = column(IdColourLabel, IdColour, nullptr);
  const int sum = c1 + c2 + c3 + c4;
  // The least width is the four columns, three gaps of 10 and a margin of 20 on each side; spare
  // width goes into the gaps. Columns of 390 in all need 460, and at a width of 520 each gap
  // becomes (520 - 40 - 390) / 3 = 30.
  const int W = std::max(width, sum + 30 + 40);
  const int gap = std::max(10, (W - 40 - sum) / 3);
  const int x1 = ox + 20, x2 = x1 + c1 + gap, x3 = x2 + c2 + gap, x4 = x3 + c3 + gap;
  const int labelY = oy + th + 15, listY = labelY + th;
  auto* colour = GetDlgItem<CZelAttrCombo>(IdColour);
  // Done in the measuring pass too, because the row height read next goes into the returned size.
  colour->FitItemHeight();
  // One height for all four lists keeps them in line even where the colour items are taller than
  // the text.
  const int row = std::max(GetComboExtent(GetDlgItem<QComboBox>(IdFace), -1).cy, colour->ItemHeight());
  const int fontRows[][3] = {{IdFaceLabel, IdFace, c1}, {IdStyleLabel, IdStyle, c2}, {IdSizeLabel, IdSize, c3}};
  const int xs[] = {x1, x2, x3};
  for (int i = 0; i < 3; ++i) {
    put(fontRows[i][0], xs[i], labelY, TextExtent(fontRows[i][0]).cx, th);
    if (place) PlaceCombo(fontRows[i][1], xs[i], listY, fontRows[i][2], row, GetComboExtent(GetDlgItem<QComboBox>(fontRows[i][1]), 0).cy);
  }
  put(IdColourLabel, x4, labelY, TextExtent(IdColourLabel).cx, th);
  if (place) {
    // Turns the open list's height into a number of rows: 208 high with rows of 20 gives (208 - 8)
    // / 20 - 1 = 9. The inner max avoids a division by zero, the outer one keeps at least one row.
    colour->setMaxVisibleItems(std::max(1, (colour->Measure(true).cy - 8) / std::max(row, 1) - 1));
    Place(colour, x4, listY, c4, row);
  }
  const int fontBottom = listY + row + 10;
  put(IdFontGroup, ox + 10, oy + 5, W - 20, fontBottom - (oy + 5));

  // The sample and the default buttons.
  const Extent setDefault = TextExtent(IdSetDefault), restore = TextExtent(IdRestoreDefault);
  const int bw = std::max(setDefault.cx, restore.cx) + 8, bh = th + 8;
  // The buttons end flush with the colour column, and the sample group takes the width left of
  // them.
  const int bx = x4 + c4 - bw;
  const int sampleY = fontBottom + 10, sampleH = 2 * bh + 40;
  put(IdSampleGroup, x1, sampleY, std::max(bx - 10 - x1, 20), sampleH);
  put(IdSample, x1 + 10, sampleY + th + 2, std::max(bx - 10 - x1 - 20, 1), std::max(sampleH - th - 2 - 5, 1));
  // Centres the two buttons and the 10 between them in the group. As sampleH is 2 * bh + 40, this
  // leaves 15 above and below.
  const int by = sampleY + (sampleH - 2 * bh - 10) / 2;
  put(IdSetDefault, bx, by, bw, bh);
  put(IdRestoreDefault, bx, by + bh + 10, bw, bh);

  // The date group: the picker and the style list.
  const int dateY = sampleY + sampleH + 20;
  const int picker = TextExtent(IdDate, "XXXX/XX/XX   ").cx + m::systemMetric(m::SM_CXVSCROLL);
  const int pickerH = std::max(th + 8, m::systemMetric(m::SM_CYHSCROLL) + 4);
  const Extent styles = GetComboExtent(GetDlgItem<QComboBox>(IdDateStyle), -1);
  const int d1 = std::max(TextExtent(IdDateLabel).cx, picker);
  const int d2 = std::max(TextExtent(IdDateStyleLabel).cx, styles.cx + m::systemMetric(m::SM_CXVSCROLL));
  // Spare width goes between the two columns, so the style list ends at the right margin: with W
  // 460, d1 110 and d2 150 the gap is 160.
  const int dgap = std::max(10, W - 40 - d1 - d2);
  const int dLabelY = dateY + th + 10, dListY = dLabelY + th;
  put(IdDateLabel, x1, dLabelY, TextExtent(IdDateLabel).cx, th);
  put(IdDate, x1, dListY, picker, pickerH);
  put(IdDateStyleLabel, x1 + d1 + dgap, dLabelY, TextExtent(IdDateStyleLabel).cx, th);
  if (place)
    PlaceCombo(IdDateStyle, x1 + d1 + dgap, dListY, d2, std::max(styles.cy, pickerH),
               GetComboExtent(GetDlgItem<QComboBox>(IdDateStyle), 0).cy);
  const int dateBottom = dListY + pickerH + 10;
  put(IdDateGroup, ox + 10, dateY, W - 20, dateBottom - dateY);

  // The alignment beside its label.
  auto* align = GetDlgItem<CZelAttrCombo>(IdAlign);
  align->FitItemHeight();
  const int alignY = dateBottom + 20;
  const Extent alignLabel = TextExtent(IdAlignLabel);
  put(IdAlignLabel, x1, alignY + 4, alignLabel.cx, th);
  if (place) {
    align->setMaxVisibleItems(std::max(1, (align->Measure(true).cy - 8) / std::max(align->ItemHeight(), 1) - 1));
    Place(align, x1 + alignLabel.cx + 20, alignY, align->Measure(false).cx, align->ItemHeight());
  }
  const int bottom = alignY + align->ItemHeight() + 10;
  // The height is taken relative to oy, so the measuring pass at 0 and the placing pass at the
  // part's corner return comparable sizes.
  return {W, bottom - oy};
}

void CZelAntPropertyDlg::RunWindow::LayOut() {
  auto* tabs = GetDlgItem<QTabBar>(IdTabs);
  const Extent text = LayOutText(0, 0, 0, false);
  const Extent draw = o_.draw_.MinimumSize(), stamp = o_.stamp_.MinimumSize(), link = o_.link_.MinimumSize();
  // All four parts share one area, as large as the largest needs, so changing tabs shows and hides
  // controls but never moves or resizes anything.
  const int cw = std::max({text.cx, draw.cx, stamp.cx, link.cx});
  const int ch = std::max({text.cy, draw.cy, stamp.cy, link.cy});
  const Extent ok = TextExtent(plat::ui::IDOK), cancel = TextExtent(plat::ui::IDCANCEL);
  const int bw = std::max({ok.cx, cancel.cx, TextExtent(plat::ui::IDOK, kTenX).cx});
  const int bh = ok.cy + 8;
  const int tabRow = tabs->sizeHint().height();
  Place(tabs, 5, 5, cw + 10, tabRow);
  const int top = 5 + tabRow;
  const QRect part(10, top + 10, cw, ch);
  LayOutText(part.x(), part.y(), cw, true);
  o_.draw_.Layout(part);
  o_.stamp_.Layout(part);
  o_.link_.Layout(part);
  const int y = top + ch + 25;
  // Spreads OK and Cancel with about equal space beside and between them: cw 460 and bw 80 give
  // 320 / 3 = 106, so OK starts at 106 and Cancel at 292. Never below 0, so wide captions do not
  // push OK off the left edge.
  const int g = std::max(0, (cw - 2 * bw + 20) / 3);
  Place(plat::ui::IDOK, g, y, bw, bh);
  Place(plat::ui::IDCANCEL, bw + 2 * g, y, bw, bh);
  SetClientSize(cw + 25, y + bh + 15);
}

}  // namespace zelmain
