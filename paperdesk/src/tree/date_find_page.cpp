// The Date page: a range of update dates given by two dates, the past
// months or the past days up to today.  From MajorVer 2 "All Documents"
// (no date condition) comes first and the dates are chosen with date
// pickers; below 2 they are typed in the order of the DateFormat setting.
#include <paperdesk/app.h>
#include <paperdesk/ui_text_table.h>
#include <plat/ui/metrics.h>

#include <QApplication>
#include <QDateTimeEdit>
#include <QFontMetrics>
#include <QLabel>
#include <QScrollBar>
#include <QSignalBlocker>

#include <algorithm>
#include <ctime>

#include "doc_find_dlg.h"
#include "find_dates.h"
#include "find_pages.h"

namespace paperdesk {

// The page's texts, filled from kTable in the constructor. They live behind t_, so the type stays
// private to this source file and the header needs only its name.
struct CDateFindPg::Texts {
  std::string title, all, period, specification, pastMonths, pastDays, from1, from2, to1, to2, months1, months2,
      days1, days2, dateError, pastError, dateFormat;
  static constexpr const char* kSection = "Find Dialog";
  // A row gives the section, the key, the default text and the member that receives the text. An
  // ampersand in a text marks the mnemonic letter. A new text needs both a member and a row, or
  // the member stays empty.
  static constexpr UIText<Texts> kTable[] = {
      {kSection, "DateFindPageTagName", "Date", &Texts::title},
      {kSection, "DateFindAllDate", "&All Documents", &Texts::all},
      {kSection, "DateFindPeriodDate", "Document updated with in a &period a date", &Texts::period},
      {kSection, "DateFindDateSpecification", "Date &specification", &Texts::specification},
      {kSection, "DateFindPastMonths", "Past &months", &Texts::pastMonths},
      {kSection, "DateFindPastDays", "Past &days", &Texts::pastDays},
      {kSection, "DateFindDateSpecificationFrom1", "between", &Texts::from1},
      {kSection, "DateFindDateSpecificationFrom2", "", &Texts::from2},
      {kSection, "DateFindDateSpecificationTo1", "and", &Texts::to1},
      {kSection, "DateFindDateSpecificationTo2", "", &Texts::to2},
      {kSection, "DateFindMonths1", "in the last", &Texts::months1},
      {kSection, "DateFindMonths2", "months", &Texts::months2},
      {kSection, "DateFindDays1", "in the last", &Texts::days1},
      {kSection, "DateFindDays2", "days", &Texts::days2},
      {kSection, "DateFindDateConditionErrorMessage", "You must specify a valid date or date range.",
       &Texts::dateError},
      {kSection, "DateFindPastConditionErrorMessage", "Please specify the effective number to 1-999.",
       &Texts::pastError},
      {kSection, "DateFormat", "M/D/Y", &Texts::dateFormat},
  };
};

namespace {

using plat::ui::Ctl;
namespace ss = plat::ui::ss;

// The accepted range of both counts. It has to agree with the three-digit limit set on the count
// fields and with the range named in the pastError text.
constexpr int kLeastCount = 1, kMostCount = 999;

// The widths of the page's texts and rows (Sizes of the page).
struct DateSizes {
  // Widths in pixels. onInitDialog places the controls by these same numbers, so the page size and
  // the layout come from one calculation.
  int all, choice, from1, from2, to1, to2, months1, months2, days1, days2, field;
  QSize page;
};
// Works out the widths for one character cell and one font. `t` is read by position: 0 and 1 are
// the upper choices, 2 to 4 the lower ones, 5 to 8 the texts around the dates and 9 to 12 those
// around the counts. Both callers must pass all thirteen in that order; a swapped pair compiles
// but gives wrong widths.
DateSizes dateSizes(const CharCell& c, const TextMeasure& m, bool second, const std::string& today,
                    const std::vector<const std::string*>& t) {
  const int cw = c.width, ch = c.height;
  // A text gets one cell of room on either side, so 40 pixels with an 8 pixel cell become 56. An
  // empty text, as from2 and to2 are by default, takes no room at all.
  const auto padded = [&](const std::string& s) {
    const int w = m.width(s);
    return w > 0 ? w + 2 * cw : 0;
  };
  DateSizes s{};
  s.all = std::max(m.width(*t[0]), m.width(*t[1])) + markRoom(c);
  s.choice = std::max({m.width(*t[2]), m.width(*t[3]), m.width(*t[4])}) + markRoom(c);
  s.from1 = padded(*t[5]);
  s.from2 = padded(*t[6]);
  s.to1 = padded(*t[7]);
  s.to2 = padded(*t[8]);
  s.months1 = padded(*t[9]);
  s.months2 = padded(*t[10]);
  s.days1 = padded(*t[11]);
  s.days2 = padded(*t[12]);
  // Sized by today's date as text, with one spare cell for an edit field and two for a picker. A
  // date of ten characters with 8 pixel cells gives 88 or 96.
  s.field = (int(QString::fromStdString(today).size()) + (second ? 2 : 1)) * cw;
  // The date picker shows the whole date beside its drop-down button: the
  // date's width and what the style's picker takes around its text.
  if (second && qobject_cast<QApplication*>(QCoreApplication::instance())) {
    QDateTimeEdit probe;
    probe.setCalendarPopup(true);
    probe.setFont(qtFont(guiFont()));
    const QFontMetrics fm(probe.font());
    // The probe shows some other date, perhaps in another format, so its own text width is taken
    // off its size hint. What is left is the frame and button, to which the width of today's text
    // is added.
    const int around = probe.sizeHint().width() - fm.horizontalAdvance(probe.text());
    s.field = std::max(s.field, fm.horizontalAdvance(QString::fromStdString(today)) + around);
  }
  const int dates = s.from1 + s.from2 + s.to1 + s.to2 + 2 * s.field;
  const int months = s.months1 + s.months2 + 5 * cw, days = s.days1 + s.days2 + 5 * cw;
  const int rows = std::max({0, dates, months, days});
  const int track = plat::ui::metrics::systemMetric(plat::ui::metrics::SM_CYMINTRACK);
  // The outer 4 * cw from MajorVer 2 matches the indent of the lower choices in onInitDialog. With
  // cw 8, choice 120, rows 300 and all 200, the width is max(452, 200) + 32 = 484, and below 2 it
  // is 452.
  s.page = second ? QSize(std::max(s.choice + 4 * cw + rows, s.all) + 4 * cw, 7 * ch + track)
                  : QSize(s.choice + 4 * cw + rows, 5 * ch + track);
  return s;
}

// Takes the time of day from the picker too, which setDates starts at the current clock time;
// today() by contrast gives a time of zero. A missing picker gives an all-zero date.
DocumentDate dateOfPicker(const QDateTimeEdit* p) {
  if (!p) return {};
  const QDateTime t = p->dateTime();
  return {uint16_t(t.date().year()), uint16_t(t.date().month()), uint16_t(t.date().day()), uint16_t(t.time().hour()),
          uint16_t(t.time().minute()), uint16_t(t.time().second()), 0};
}

}  // namespace

CDateFindPg::CDateFindPg(CDocFindDlg& sheet) : CFindPage(sheet), t_(std::make_unique<Texts>()) {
  fillTexts(*t_, Texts::kTable);
  setWindowTitle(QString::fromStdString(t_->title));
}
// Defined here because the unique_ptr to Texts can only be destroyed where Texts is a complete
// type.
CDateFindPg::~CDateFindPg() = default;

const std::string& CDateFindPg::dateFormat() const { return t_->dateFormat; }

// The local calendar day with a zero time. std::tm counts years from 1900 and months from 0, hence
// the two additions.
DocumentDate CDateFindPg::today() {
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  ::localtime_r(&now, &tm);
  return {uint16_t(tm.tm_year + 1900), uint16_t(tm.tm_mon + 1), uint16_t(tm.tm_mday), 0, 0, 0, 0};
}

int CDateFindPg::ParseDateText(const std::string& text, const std::string& dateFormat, DocumentDate& out) {
  return find::ParseDateText(text, dateFormat, out) ? 1 : 0;
}

// Needs only the measured cell and the texts, not the controls. An unmeasured cell returns 0 and
// leaves `out` untouched.
int CDateFindPg::CalcPageSize(QSize& out, const TextMeasure& dc) const {
  if (cell_.width <= 0 || cell_.height <= 0) return 0;
  const Texts& t = *t_;
  out = dateSizes(cell_, dc, majorVer() >= 2, find::dateText(today(), t.dateFormat),
                  {&t.all, &t.period, &t.specification, &t.pastMonths, &t.pastDays, &t.from1, &t.from2, &t.to1,
                   &t.to2, &t.months1, &t.months2, &t.days1, &t.days2})
            .page;
  return 1;
}

// Builds the controls from top to bottom, then gives them their first values, then their enabled
// states, and connects the handlers last, when fields and choices already agree.
void CDateFindPg::onInitDialog() {
  using plat::ui::ws::Group;
  using plat::ui::ws::TabStop;
  const Texts& t = *t_;
  const bool second = majorVer() >= 2;
  measureCell();
  const TextMeasure gui(guiFont());
  // Kept as a member because it serves twice: it sets the field width here and is the text
  // setDates puts in the edit fields.
  todayText_ = find::dateText(today(), t.dateFormat);
  const DateSizes s = dateSizes(cell_, gui, second, todayText_,
                                {&t.all, &t.period, &t.specification, &t.pastMonths, &t.pastDays, &t.from1, &t.from2,
                                 &t.to1, &t.to2, &t.months1, &t.months2, &t.days1, &t.days2});
  const int cw = cell_.width, ch = cell_.height;

  // The choices.
  const QRect all(2 * cw, ch / 2, s.all, ch);
  const QRect period(2 * cw, all.bottom() + 1 + ch / 4, s.all, ch);
  add({Ctl::AutoRadioButton, IdAll, t.all.c_str(), {}, Group | TabStop}, all);
  add({Ctl::AutoRadioButton, IdPeriod, t.period.c_str(), {}, 0}, period);
  // From MajorVer 2 the three lower choices are indented by four cells, as they belong to the
  // period choice above them.
  const int column = second ? 6 * cw : 2 * cw;
  const int first = second ? period.bottom() + 1 + ch / 2 : 2 * (ch / 2);
  // Rows are one and a half cells apart. Below MajorVer 2 with ch 16, they start at 16, 40 and 64,
  // and the last ends at 80, the 5 * ch that dateSizes allows.
  const auto rowTop = [&](int row) { return first + row * (ch + ch / 2); };
  const int choiceIds[3] = {IdSpecification, IdPastMonths, IdPastDays};
  const std::string* choiceTexts[3] = {&t.specification, &t.pastMonths, &t.pastDays};
  // Group on the first row starts a second radio group, so checking one of these three does not
  // clear the upper pair.
  for (int row = 0; row < 3; ++row)
    add({Ctl::AutoRadioButton, choiceIds[row], choiceTexts[row]->c_str(), {}, row == 0 ? Group | TabStop : 0u},
        {column, rowTop(row), s.choice, ch});

  // The date specification row, right after its radio button.
  int x = column + s.choice + cw;
  // Moves `x` past the label, so the calls below must stay in left-to-right order.
  const auto label = [&](int id, const std::string& text, int width, int top) {
    add({Ctl::LText, id, text.c_str(), {}, ss::NoWrap}, {x, top, width, ch});
    x += width;
  };
  // Does not move `x`: the picker lies exactly over the edit field added before it, and the caller
  // steps past both once.
  const auto picker = [&](int id, int top) {
    auto* p = new QDateTimeEdit;
    p->setCalendarPopup(true);
    addPlacedItem(id, p, {x, top, s.field, ch})->setFont(qtFont(guiFont()));
    p->show();
  };
  label(IdFromBefore, t.from1, s.from1, rowTop(0));
  add({Ctl::EditText, IdFrom, "", {}, TabStop}, {x, rowTop(0), s.field, ch});
  picker(IdFromPicker, rowTop(0));
  x += s.field;
  label(IdFromAfter, t.from2, s.from2, rowTop(0));
  label(IdToBefore, t.to1, s.to1, rowTop(0));
  // A text after a field keeps a character's room from it.
  for (int id : {IdFromAfter, IdToBefore}) GetDlgItem<QLabel>(id)->setContentsMargins(cw, 0, 0, 0);
  add({Ctl::EditText, IdTo, "", {}, TabStop}, {x, rowTop(0), s.field, ch});
  picker(IdToPicker, rowTop(0));
  x += s.field;
  label(IdToAfter, t.to2, s.to2, rowTop(0));

  // The two count rows; their labels as wide, so that the counts line up.
  const int lead = std::max(s.months1, s.days1);
  // Months come before days, matching rows 1 and 2 of the choices above; row 0 is the date
  // specification, hence the row + 1 below.
  const struct {
    int before, count, spin, after;
    const std::string *beforeText, *afterText;
    int afterWidth;
  } counts[2] = {{IdMonthsBefore, IdMonths, IdMonthsSpin, IdMonthsAfter, &t.months1, &t.months2, s.months2},
                 {IdDaysBefore, IdDays, IdDaysSpin, IdDaysAfter, &t.days1, &t.days2, s.days2}};
  for (int row = 0; row < 2; ++row) {
    const auto& c = counts[row];
    x = column + s.choice + cw;
    label(c.before, *c.beforeText, lead, rowTop(row + 1));
    add({Ctl::EditText, c.count, "", {}, TabStop | plat::ui::es::Number}, {x, rowTop(row + 1), 5 * cw, ch});
    x += 5 * cw;
    auto* spin = static_cast<QScrollBar*>(add({Ctl::UpDown, c.spin, ""}, {x, rowTop(row + 1), 2 * cw, ch}));
    x += 2 * cw;
    label(c.after, *c.afterText, c.afterWidth, rowTop(row + 1));
    GetDlgItem<QLabel>(c.after)->setContentsMargins(cw, 0, 0, 0);
    // The arrows set their count field's text to their position.
    const int count = c.count;
    // `count` is captured by value because the table it comes from is gone once this method
    // returns.
    QObject::connect(spin, &QScrollBar::valueChanged, this, [this, count](int v) { SetDlgItemInt(count, v); });
  }
  // Must stay in the same order as choices_, since the two are paired by index.
  const int mnemonicIds[5] = {IdAll, IdPeriod, IdSpecification, IdPastMonths, IdPastDays};
  for (int i = 0; i < 5; ++i) attachMnemonic(choices_[i], mnemonicIds[i]);

  setDates(today());
  for (int id : {IdMonths, IdDays}) LimitText(id, 3);
  for (int id : {IdMonthsSpin, IdDaysSpin}) {
    auto* spin = GetDlgItem<QScrollBar>(id);
    spin->setRange(kLeastCount, kMostCount);
    spin->setValue(kLeastCount);
    // Written directly as well, since the scroll bar signals only a change of value and may
    // already stand at 1.
    SetDlgItemInt(id == IdMonthsSpin ? IdMonths : IdDays, kLeastCount);
  }
  // Both kinds of date field exist in either version and only one is shown, so the code below may
  // address either set without checking which was created.
  if (!second)
    for (int id : {IdAll, IdPeriod, IdFromPicker, IdToPicker}) ShowDlgItem(id, false);
  else
    for (int id : {IdFrom, IdTo}) ShowDlgItem(id, false);
  setChoices();
  enableStates();
  setMinimumSize(s.page);

  onClicked(IdAll, [this] { OnAll(); });
  onClicked(IdPeriod, [this] { OnPeriod(); });
  onClicked(IdSpecification, [this] { OnSpecification(); });
  onClicked(IdPastMonths, [this] { OnPastMonths(); });
  onClicked(IdPastDays, [this] { OnPastDays(); });
  for (int id : {IdFrom, IdTo}) onCommand(id, plat::ui::en::Change, [this] { datesChanged(); });
  onCommand(IdMonths, plat::ui::en::Change, [this] { countChanged(IdMonths, IdMonthsSpin); });
  onCommand(IdDays, plat::ui::en::Change, [this] { countChanged(IdDays, IdDaysSpin); });
}

// Today in the edit fields (below MajorVer 2) or the pickers (from 2).
void CDateFindPg::setDates(const DocumentDate& day) {
  // This branch shows todayText_ and does not use `day`, so the caller must have refreshed
  // todayText_ first. The limit of 10 just fits a date such as 12/31/2025.
  if (majorVer() < 2) {
    for (int id : {IdFrom, IdTo}) {
      SetDlgItemText(id, todayText_);
      LimitText(id, 10);
    }
    return;
  }
  const QString picture = QString::fromStdString(find::pickerPicture(t_->dateFormat));
  const QDateTime now(QDate(day.year, day.month, day.day), QTime::currentTime());
  for (int id : {IdFromPicker, IdToPicker}) {
    auto* p = GetDlgItem<QDateTimeEdit>(id);
    p->setDisplayFormat(picture);
    p->setDateTime(now);
  }
  for (int id : {IdFrom, IdTo}) SetDlgItemText(id, "");
}

// The date specification is checked even from MajorVer 2, where it is still disabled, so that
// OnPeriod finds a choice to open.
void CDateFindPg::setChoices() {
  CheckDlgButton(IdAll, majorVer() >= 2 ? plat::ui::BST_CHECKED : plat::ui::BST_UNCHECKED);
  CheckDlgButton(IdPeriod, plat::ui::BST_UNCHECKED);
  CheckRadioButton(IdSpecification, IdPastDays, IdSpecification);
}

void CDateFindPg::enable(std::initializer_list<int> ids, bool on) {
  for (int id : ids) EnableDlgItem(id, on);
}

// Matches the checks made by setChoices and should run after it. Below MajorVer 2 the typed dates
// are open at once; from 2 everything under the period choice waits for OnPeriod.
void CDateFindPg::enableStates() {
  const bool second = majorVer() >= 2;
  enable({IdAll, IdPeriod}, second);
  enable({IdSpecification, IdPastMonths, IdPastDays}, !second);
  enable({IdFromBefore, IdFromAfter, IdToBefore, IdToAfter, IdFrom, IdTo}, !second);
  enable({IdFromPicker, IdToPicker}, false);
  enable({IdMonthsBefore, IdMonths, IdMonthsSpin, IdMonthsAfter, IdDaysBefore, IdDays, IdDaysSpin, IdDaysAfter}, false);
}

// Disables the lower choices but leaves their check marks, so a later OnPeriod returns to the one
// used before.
void CDateFindPg::OnAll() {
  CheckDlgButton(IdAll, plat::ui::BST_CHECKED);
  CheckDlgButton(IdPeriod, plat::ui::BST_UNCHECKED);
  enable({IdSpecification, IdPastMonths, IdPastDays, IdFromBefore, IdFromAfter, IdToBefore, IdToAfter, IdFromPicker,
          IdToPicker, IdMonthsBefore, IdMonths, IdMonthsSpin, IdMonthsAfter, IdDaysBefore, IdDays, IdDaysSpin,
          IdDaysAfter},
         false);
  enableFind(true);
}

void CDateFindPg::OnPeriod() {
  CheckDlgButton(IdAll, plat::ui::BST_UNCHECKED);
  CheckDlgButton(IdPeriod, plat::ui::BST_CHECKED);
  enable({IdSpecification, IdPastMonths, IdPastDays}, true);
  // Runs the checked choice's own handler, which opens its row, closes the other two and decides
  // whether Find is enabled. With none checked the page falls back to all documents.
  if (IsDlgButtonChecked(IdSpecification)) OnSpecification();
  else if (IsDlgButtonChecked(IdPastMonths)) OnPastMonths();
  else if (IsDlgButtonChecked(IdPastDays)) OnPastDays();
  else OnAll();
}

void CDateFindPg::OnSpecification() {
  const bool second = majorVer() >= 2;
  CheckRadioButton(IdSpecification, IdPastDays, IdSpecification);
  enable({IdFromBefore, IdFromAfter, IdToBefore, IdToAfter}, true);
  if (second) enable({IdFromPicker, IdToPicker}, true);
  else enable({IdFrom, IdTo}, true);
  enable({IdMonthsBefore, IdMonths, IdMonthsSpin, IdMonthsAfter, IdDaysBefore, IdDays, IdDaysSpin, IdDaysAfter}, false);
  // A picker holds a date at all times, so Find needs no test there; typed fields may be
  // incomplete.
  enableFind(second || datesTyped());
}

void CDateFindPg::OnPastMonths() {
  CheckRadioButton(IdSpecification, IdPastDays, IdPastMonths);
  enable({IdFromBefore, IdFromAfter, IdToBefore, IdToAfter, IdFrom, IdTo, IdFromPicker, IdToPicker}, false);
  enable({IdMonthsBefore, IdMonths, IdMonthsSpin, IdMonthsAfter}, true);
  enable({IdDaysBefore, IdDays, IdDaysSpin, IdDaysAfter}, false);
  // Testing for an empty field is enough here, as countChanged brings any other entry into range
  // while it is typed.
  enableFind(!empty(IdMonths));
}

void CDateFindPg::OnPastDays() {
  CheckRadioButton(IdSpecification, IdPastDays, IdPastDays);
  enable({IdFromBefore, IdFromAfter, IdToBefore, IdToAfter, IdFrom, IdTo, IdFromPicker, IdToPicker, IdMonthsBefore,
          IdMonths, IdMonthsSpin, IdMonthsAfter},
         false);
  enable({IdDaysBefore, IdDays, IdDaysSpin, IdDaysAfter}, true);
  enableFind(!empty(IdDays));
}

// Works Find out again from this page's input when the page is shown. Below MajorVer 2 that
// depends on the checked choice and its own fields.
void CDateFindPg::onSetActive() {
  enableFind(majorVer() >= 2 || (IsDlgButtonChecked(IdSpecification) && datesTyped()) ||
             (IsDlgButtonChecked(IdPastMonths) && !empty(IdMonths)) ||
             (IsDlgButtonChecked(IdPastDays) && !empty(IdDays)));
}

void CDateFindPg::datesChanged() { enableFind(datesTyped()); }

// Runs on each change of a count field and keeps the number in range. An empty field is left empty
// with Find off, so that a user can clear it and type a new number; 0 becomes 1.
void CDateFindPg::countChanged(int id, int spin) {
  if (empty(id)) {
    enableFind(false);
    return;
  }
  bool translated = false;
  const int n = GetDlgItemInt(id, &translated, false);
  if (!translated || n > kMostCount) {
    // The nested call sees 999, passes both tests, moves the arrows and enables Find, so this
    // outer call has nothing left to do.
    SetDlgItemInt(id, kMostCount);  // comes back here
    return;
  }
  if (n < kLeastCount) {
    SetDlgItemInt(id, kLeastCount);
    return;
  }
  if (auto* arrows = GetDlgItem<QScrollBar>(spin)) {
    // Without the blocker, valueChanged would write the number back into the field being typed in:
    // an entry of 05 would turn into 5 under the user's cursor and start this handler again.
    const QSignalBlocker quiet(arrows);
    arrows->setValue(n);
  }
  enableFind(true);
}

// Checks the number once more when the search is asked for. An empty field leaves `translated`
// false, so it gets the error message just as an unreadable number does.
bool CDateFindPg::count(int id, int& n) {
  bool translated = false;
  n = empty(id) ? 0 : GetDlgItemInt(id, &translated, false);
  if (translated && n >= kLeastCount && n <= kMostCount) return true;
  inform(t_->pastError);
  return false;
}

// Returns 1 with both dates set. 0 means either that no date condition applies or that an entry
// was refused, in which case the user has already seen a message; `from` and `to` are then
// unchanged.
int CDateFindPg::GetDateCondition(DocumentDate& from, DocumentDate& to) {
  if (!windowExists()) return 0;
  const bool second = majorVer() >= 2;
  if (second && IsDlgButtonChecked(IdAll)) return 0;
  if (IsDlgButtonChecked(IdSpecification)) {
    if (second) {
      from = dateOfPicker(GetDlgItem<QDateTimeEdit>(IdFromPicker));
      to = dateOfPicker(GetDlgItem<QDateTimeEdit>(IdToPicker));
      return 1;
    }
    const std::string fromText = GetDlgItemText(IdFrom), toText = GetDlgItemText(IdTo);
    const auto refuse = [this](int focus) {
      inform(t_->dateError);
      GotoDlgCtrl(focus);
      return 0;
    };
    // With both fields empty the focus goes to the first.
    if (fromText.empty() || toText.empty()) return refuse(fromText.empty() ? IdFrom : IdTo);
    // Parsed into locals, so that a bad second date does not leave the caller with only `from`
    // replaced.
    DocumentDate a{}, b{};
    if (!find::ParseDateText(fromText, t_->dateFormat, a)) return refuse(IdFrom);
    if (!find::ParseDateText(toText, t_->dateFormat, b)) return refuse(IdTo);
    from = a;
    to = b;
    return 1;
  }
  const bool months = IsDlgButtonChecked(IdPastMonths) != 0;
  if (!months && !IsDlgButtonChecked(IdPastDays)) return 0;
  int n = 0;
  if (!count(months ? IdMonths : IdDays, n)) return 0;
  // Read once, so that both ends of the range count from the same day even if midnight passes in
  // between.
  const DocumentDate now = today();
  to = now;
  from = months ? find::monthsBefore(now, n) : find::daysBefore(now, n);
  return 1;
}

int CDateFindPg::ResetConditions() {
  if (!windowExists()) return 0;
  // Comes before setDates, which shows this text below MajorVer 2; the day may have changed since
  // the page was built.
  todayText_ = find::dateText(today(), t_->dateFormat);
  setDates(today());
  for (int id : {IdMonthsSpin, IdDaysSpin}) GetDlgItem<QScrollBar>(id)->setValue(kLeastCount);
  // Needed besides the arrows: a field the user has emptied leaves its arrows where they were, so
  // if they stand at 1, setting them to 1 signals nothing and the field would stay empty.
  for (int id : {IdMonths, IdDays}) SetDlgItemInt(id, kLeastCount);
  setChoices();
  enableStates();
  // Has to come last, because refilling the fields above runs datesChanged and countChanged, which
  // set Find themselves.
  enableFind(majorVer() >= 2 || datesTyped());
  return 1;
}

}  // namespace paperdesk
