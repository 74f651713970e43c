// The items of a form: controls made from template lines, their
// notifications as WM_COMMAND codes, and the by-number access.
#include <plat/ui/control_notify.h>
#include <plat/ui/dialog_form.h>
#include <plat/ui/scroll_bar.h>
#include <plat/ui/group_frame.h>

#include <QAbstractButton>
#include <QApplication>
#include <QTextEdit>
#include <QAbstractSpinBox>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QScrollBar>
#include <QShortcutEvent>
#include <QSlider>
#include <QTabBar>
#include <QTreeWidget>

#include <cerrno>
#include <climits>
#include <cstdlib>

namespace plat::ui {

namespace {

// Turns template lines into Qt controls and lets the program work with them by number, as in a
// Win32 dialog. An item passes through makeItemControl, which builds the bare control, and adopt,
// which parents, numbers, records, connects and places it. From then on a Qt signal or focus event
// comes in through the Reporter's connections, becomes a number and a code in SendCommand, and
// runs the handler kept for that pair. The by-number calls look the control up and branch on its
// Qt class. Two pieces of state tie this together: items_, whose order decides buddies and arrows,
// and quiet_, which mutes list notices while the program changes a list.
QString qs(std::string_view s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }

// A button whose caption key clicks it at once, in the order of the keys.
// Qt's own shows the button down and clicks it a tenth of a second later,
// so a key typed right after (Enter for the default button) acted first
// and the choice was lost.
template <class Button>
class KeyClickButton : public Button {
 public:
  using Button::Button;

 protected:
  // An ambiguous key (two controls sharing a letter) or a key that is not this button's shortcut
  // falls through to Qt's own handling.
  bool event(QEvent* e) override {
    if (e->type() == QEvent::Shortcut) {
      const auto* key = static_cast<QShortcutEvent*>(e);
      if (!key->isAmbiguous() && key->key() == this->shortcut()) {
        // Check boxes and radio buttons take the focus with the key; a push button leaves it where
        // it was.
        if (this->isCheckable() && (this->focusPolicy() & Qt::TabFocus)) this->setFocus(Qt::ShortcutFocusReason);
        this->click();
        return true;
      }
    }
    return Button::event(e);
  }
};

// Buttons the program checks itself: a click reports, the state stays.
class ManualCheckBox : public KeyClickButton<QCheckBox> {
 public:
  using KeyClickButton::KeyClickButton;

 protected:
  // The click still emits clicked(), so bn::Clicked is sent; the mark moves when the program calls
  // CheckDlgButton, which sets the state directly and does not pass through here.
  void nextCheckState() override {}
};

class ManualRadioButton : public KeyClickButton<QRadioButton> {
 public:
  using KeyClickButton::KeyClickButton;

 protected:
  void nextCheckState() override {}
};

bool isStaticText(Ctl c) { return c == Ctl::LText || c == Ctl::CText || c == Ctl::RText; }

// "&&" is a literal ampersand and is skipped as a pair, and a lone "&" at the end marks nothing.
// So "Save && &Close" has a mnemonic, while "Save && Close" and "Save &" have none.
bool hasMnemonic(std::string_view t) {
  for (size_t i = 0; i < t.size(); ++i) {
    if (t[i] != '&') continue;
    if (i + 1 < t.size() && t[i + 1] != '&') return true;
    ++i;
  }
  return false;
}

bool hasMnemonic(const DialogItem& item) {
  if (!isStaticText(item.ctl) || (item.style & ss::NoPrefix)) return false;
  return hasMnemonic(item.text ? item.text : "");
}

// Lines of a multi-line edit as Win32 gives them.
std::string withCrLf(const QString& text) {
  // "a\nb" becomes "a\r\nb". withoutCr undoes this on the way in, so a text read with
  // GetDlgItemText can be set back without gaining line ends.
  std::string out;
  for (char c : text.toStdString()) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

QString withoutCr(std::string_view text) {
  QString t = qs(text);
  t.remove(QLatin1Char('\r'));
  return t;
}

}  // namespace

// The context of every notice the form's controls send it: reports focus
// changes of edits, combo and list boxes as their codes, and carries the
// connections of the other notices. The form deletes it first when it goes,
// so that controls dying after it (a focused edit losing its focus while its
// window is taken down) reach nothing.
struct DialogForm::Reporter : QObject {
  // Being a child of the form's widget, it dies with the window; connections made with it as
  // context end at that moment, so their lambdas do not run on a form that is gone.
  explicit Reporter(DialogForm& f) : QObject(f.form_), form(f) {}
  bool eventFilter(QObject* watched, QEvent* e) override {
    // The form itself: only its size is watched.
    if (watched == form.form_) {
      if (e->type() == QEvent::Resize) form.programSized();
      return false;
    }
    // Each path returns false: the filter watches events and lets them go on to the control.
    if (e->type() != QEvent::FocusIn && e->type() != QEvent::FocusOut) return false;
    const bool in = e->type() == QEvent::FocusIn;
    auto* w = qobject_cast<QWidget*>(watched);
    // An editable combo box's edit speaks for its box.
    if (w && qobject_cast<QComboBox*>(w->parentWidget())) w = w->parentWidget();
    const int id = controlId(w);
    if (id <= 0) return false;
    if (qobject_cast<QComboBox*>(w)) form.SendCommand(id, in ? cbn::SetFocus : cbn::KillFocus);
    else if (qobject_cast<QListWidget*>(w)) form.SendCommand(id, in ? lbn::SetFocus : lbn::KillFocus);
    else form.SendCommand(id, in ? en::SetFocus : en::KillFocus);
    return false;
  }
  DialogForm& form;
};

// The reporter is made in the body because its constructor already reads form_. The units come
// from the font the form has now; applyTemplate and finishLayout work them out again.
DialogForm::DialogForm(QWidget* form) : form_(form), units_(fontDialogUnits(form->font())) {
  reporter_ = new Reporter(*this);
  form_->installEventFilter(reporter_);
}

// When the window goes first, it has taken the reporter with it.
DialogForm::~DialogForm() { delete reporter_.data(); }

DialogForm::Item* DialogForm::itemOf(const QWidget* w) {
  for (Item& i : items_) {
    if (i.widget == w) return &i;
  }
  return nullptr;
}

// Gives back a control without parent, number or place; adopt adds those. A null result means
// there is nothing to add.
QWidget* DialogForm::makeItemControl(const DialogItem& item) {
  const QString text = qs(item.text ? item.text : "");
  switch (item.ctl) {
    case Ctl::LText:
    case Ctl::CText:
    case Ctl::RText: {
      auto* l = new QLabel(text);
      l->setTextFormat(Qt::PlainText);
      // The test asks for all bits of NoWrap, since a static's kind is a value and not a set of
      // flags. The layout measures wrapping with the same test, so the two must change together.
      l->setWordWrap((item.style & ss::NoWrap) != ss::NoWrap);
      const Qt::Alignment h = item.ctl == Ctl::CText   ? Qt::AlignHCenter
                              : item.ctl == Ctl::RText ? Qt::AlignRight
                                                       : Qt::AlignLeft;
      l->setAlignment(h | Qt::AlignTop);
      if (item.style & ws::Border) l->setFrameStyle(QFrame::Box | QFrame::Plain);
      // Comes after the border test, so a static with both styles ends up sunken.
      if (item.style & ss::Sunken) l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
      return l;
    }
    case Ctl::Picture: {
      auto* l = new QLabel;
      if (item.style & ss::CenterImage) l->setAlignment(Qt::AlignCenter);
      if (item.style & ss::Sunken) l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
      return l;
    }
    case Ctl::EtchedHorz:
    case Ctl::EtchedFrame: {
      auto* f = new QFrame;
      f->setFrameShape(item.ctl == Ctl::EtchedHorz ? QFrame::HLine : QFrame::Box);
      f->setFrameShadow(QFrame::Sunken);
      return f;
    }
    case Ctl::GroupBox: {
      auto* g = new QGroupBox(text);
      frameThroughTitle(g);
      return g;
    }
    case Ctl::PushButton:
    case Ctl::DefPushButton: {
      auto* b = new KeyClickButton<QPushButton>(text);
      if (item.ctl == Ctl::DefPushButton) b->setDefault(true);
      return b;
    }
    case Ctl::CheckBox:
    case Ctl::AutoCheckBox: {
      QCheckBox* c = item.ctl == Ctl::CheckBox ? new ManualCheckBox(text) : new KeyClickButton<QCheckBox>(text);
      if (item.style & bs::LeftText) c->setLayoutDirection(Qt::RightToLeft);
      return c;
    }
    case Ctl::RadioButton:
    case Ctl::AutoRadioButton: {
      QRadioButton* r =
          item.ctl == Ctl::RadioButton ? new ManualRadioButton(text) : new KeyClickButton<QRadioButton>(text);
      // Win32 groups the buttons, not the parent.
      r->setAutoExclusive(false);
      if (item.style & bs::LeftText) r->setLayoutDirection(Qt::RightToLeft);
      return r;
    }
    case Ctl::EditText: {
      if (item.style & es::Multiline) {
        auto* e = new QPlainTextEdit(text);
        e->setReadOnly(item.style & es::ReadOnly);
        // Tab leaves the field, as in a dialog, and does not type a tab character.
        e->setTabChangesFocus(true);
        return e;
      }
      auto* e = new QLineEdit(text);
      if (item.style & es::Password) e->setEchoMode(QLineEdit::Password);
      e->setReadOnly(item.style & es::ReadOnly);
      if (item.style & es::Number) {
        // The validator holds back what the user types; the empty text passes. A text set by the
        // program is not filtered by it. The edit owns the validator.
        e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), e));
      }
      if (item.style & es::Center) e->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
      else if (item.style & es::Right) e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
      return e;
    }
    case Ctl::ComboBox: {
      auto* c = new QComboBox;
      // The low two bits hold the kind as one number, so it is compared whole and not tested bit
      // by bit.
      const uint32_t kind = item.style & 0x3;
      c->setEditable(kind == cbs::Simple || kind == cbs::DropDown);
      // Enter in an editable box would otherwise add the typed text to the list; here entries come
      // from AddString and InsertString.
      c->setInsertPolicy(QComboBox::NoInsert);
      return c;
    }
    case Ctl::ListBox: {
      auto* l = new QListWidget;
      // Extended selection is tested first and wins when both styles are given. With neither, the
      // list keeps Qt's single selection, which GetCurSel relies on.
      if (item.style & lbs::ExtendedSel) l->setSelectionMode(QAbstractItemView::ExtendedSelection);
      else if (item.style & lbs::MultipleSel) l->setSelectionMode(QAbstractItemView::MultiSelection);
      return l;
    }
    case Ctl::ListView: {
      auto* v = new QTreeWidget;
      v->setRootIsDecorated(false);
      v->setUniformRowHeights(true);
      v->setAllColumnsShowFocus(true);
      v->setHeaderHidden(item.style & lvs::NoColumnHeader);
      v->setSelectionMode((item.style & lvs::SingleSel) ? QAbstractItemView::SingleSelection
                                                        : QAbstractItemView::ExtendedSelection);
      return v;
    }
    case Ctl::TreeView: {
      auto* v = new QTreeWidget;
      // List views and tree views are both QTreeWidget; this property tells them apart.
      v->setProperty(kTreeViewProperty, true);
      v->setHeaderHidden(true);
      v->setRootIsDecorated(item.style & (tvs::LinesAtRoot | tvs::HasButtons));
      return v;
    }
    case Ctl::TabControl: return new QTabBar;
    case Ctl::UpDown: {
      auto* s = new UpDownArrows;
      s->setRange(0, 100);
      return s;
    }
    case Ctl::Progress: {
      auto* p = new QProgressBar;
      p->setRange(0, 100);
      p->setTextVisible(false);
      return p;
    }
    case Ctl::Trackbar: return new QSlider((item.style & tbs::Vertical) ? Qt::Vertical : Qt::Horizontal);
    case Ctl::Custom: return item.make ? item.make() : nullptr;
  }
  return nullptr;
}

QWidget* DialogForm::addItem(const DialogItem& item) { return adopt(item, makeItemControl(item)); }

// The order of steps matters: the number is set before anything looks the control up by it, the
// arrows' buddy is read before this item is recorded, and notices are connected after the first
// text is in, so making an item sends no en::Change. A null control is not recorded and does not
// open a group.
QWidget* DialogForm::adopt(const DialogItem& item, QWidget* w) {
  if (!w) return nullptr;
  // The first item opens a group even without the style. With radio buttons A (Group), B, C
  // (Group), D, the first two share one number and the last two the next, so choosing D leaves A
  // and B alone.
  if (item.style & ws::Group || items_.empty()) ++groupNumber_;
  w->setParent(form_);
  if (item.id > 0) setControlId(w, item.id);
  // makeItemControl hands a custom maker no text, so it is set here, by number.
  if (item.ctl == Ctl::Custom && item.text && *item.text) SetDlgItemText(item.id, item.text);
  if (item.style & ws::Disabled) w->setEnabled(false);
  // A maker that has itself hidden or shown its control is respected: the explicit mark keeps the
  // branch below from showing it.
  if (item.style & ws::Hidden) w->setVisible(false);
  // An item added while the form is being shown (from OnInitDialog of a
  // dialog shown with show()) shows with it, as the ones made before.
  else if (form_->isVisible() && !w->testAttribute(Qt::WA_WState_ExplicitShowHide)) w->setVisible(true);
  // A group box lies under the controls it frames.
  if (item.ctl == Ctl::GroupBox) w->lower();
  // A static's mnemonic moves the focus to the next control that takes it.
  if (pendingBuddy_ && w->focusPolicy() != Qt::NoFocus) {
    // The label waits across items that take no focus, such as pictures and frames, until the
    // first one that does.
    pendingBuddy_->setBuddy(w);
    pendingBuddy_ = nullptr;
  }
  // Done after the step above, so the label waits for a later item. A second static with a
  // mnemonic replaces one still waiting.
  if (hasMnemonic(item)) pendingBuddy_ = static_cast<QLabel*>(w);
  if (item.ctl == Ctl::AutoRadioButton) joinRadioGroup(w, item);
  if (item.ctl == Ctl::UpDown && (item.style & uds::AutoBuddy) && !items_.empty()) {
    // The arrows count the number of the item before them.
    const int buddy = controlId(items_.back().widget);
    auto* s = static_cast<QScrollBar*>(w);
    if (buddy > 0 && (item.style & uds::SetBuddyInt)) {
      // One direction only: the arrows write into the buddy, while a number typed into the buddy
      // does not move the arrows.
      QObject::connect(s, &QScrollBar::valueChanged, reporter_, [this, buddy](int v) { SetDlgItemInt(buddy, v); });
    }
  }
  // Adding may move the whole vector, so pointers and references to earlier items do not outlive
  // this line; the one taken next is used up before adopt returns.
  items_.push_back(Item{w, item, false, {}});
  Item& made = items_.back();
  made.line.text = "";  // the text lives in the control
  if (item.id > 0) connectNotifications(w, item);
  place(made);
  return w;
}

void DialogForm::addItems(const std::vector<DialogItem>& items) {
  for (const DialogItem& i : items) addItem(i);
}

// The group is made at the first automatic radio button of its number and is owned by the form's
// widget. Buttons the program checks itself do not come here, so nothing clears their neighbours
// but CheckRadioButton or the handler.
void DialogForm::joinRadioGroup(QWidget* w, const DialogItem&) {
  QButtonGroup*& group = radioGroups_[groupNumber_];
  if (!group) {
    group = new QButtonGroup(form_);
    group->setExclusive(true);
  }
  group->addButton(static_cast<QAbstractButton*>(w));
}

// The signals chosen decide whether the program's own changes are reported. clicked, activated and
// textEdited come from the user's acts, so CheckDlgButton and a combo's SetCurSel are silent.
// textChanged also fires for SetDlgItemText, so an edit's en::Change handler that sets its own
// text runs again. The list's selection signal fires for both and is muted through quiet_.
void DialogForm::connectNotifications(QWidget* w, const DialogItem& item) {
  const int id = item.id;
  if (auto* b = qobject_cast<QAbstractButton*>(w)) {
    QObject::connect(b, &QAbstractButton::clicked, reporter_, [this, id] { SendCommand(id, bn::Clicked); });
    return;
  }
  if (auto* e = qobject_cast<QLineEdit*>(w)) {
    QObject::connect(e, &QLineEdit::textChanged, reporter_, [this, id] { SendCommand(id, en::Change); });
    e->installEventFilter(reporter_);
  } else if (auto* e = qobject_cast<QPlainTextEdit*>(w)) {
    QObject::connect(e, &QPlainTextEdit::textChanged, reporter_, [this, id] { SendCommand(id, en::Change); });
    e->installEventFilter(reporter_);
  } else if (auto* c = qobject_cast<QComboBox*>(w)) {
    QObject::connect(c, &QComboBox::activated, reporter_, [this, id] { SendCommand(id, cbn::SelChange); });
    if (QLineEdit* edit = c->lineEdit()) {
      QObject::connect(edit, &QLineEdit::textEdited, reporter_, [this, id] { SendCommand(id, cbn::EditChange); });
      // An editable combo's focus sits in its inner edit, so that is what is watched; the reporter
      // maps it back to the box's number.
      edit->installEventFilter(reporter_);
    } else {
      c->installEventFilter(reporter_);
    }
  } else if (auto* l = qobject_cast<QListWidget*>(w)) {
    QObject::connect(l, &QListWidget::itemSelectionChanged, reporter_, [this, id] {
      if (quiet_ == 0) SendCommand(id, lbn::SelChange);
    });
    QObject::connect(l, &QListWidget::itemDoubleClicked, reporter_, [this, id] { SendCommand(id, lbn::DblClk); });
    l->installEventFilter(reporter_);
  }
}

// The size is in dialog units, not pixels. sizeForm turns it into pixels with the current units
// and may make the form larger to hold its items, so it is worth calling again once items are
// added; finishLayout does so.
void DialogForm::setDialogSize(int cx, int cy) {
  cx_ = cx;
  cy_ = cy;
  sizeForm();
}

// One handler for each pair of number and code: a second call replaces the first, and an empty
// function switches the notice off, as OnCommand takes it for no handler.
void DialogForm::onCommand(int id, int code, std::function<void()> handler) {
  handlers_[{id, code}] = std::move(handler);
}

bool DialogForm::OnCommand(int id, int code) {
  auto it = handlers_.find({id, code});
  if (it == handlers_.end() || !it->second) return false;
  // A copy: the handler may replace itself.
  std::function<void()> run = it->second;
  run();
  return true;
}

void DialogForm::SendCommand(int id, int code) { OnCommand(id, code); }

// --- texts and numbers -------------------------------------------------------

std::string DialogForm::GetDlgItemText(int id) const {
  QWidget* w = GetDlgItem(id);
  if (!w) return {};
  if (auto* e = qobject_cast<QLineEdit*>(w)) return e->text().toStdString();
  if (auto* e = qobject_cast<QPlainTextEdit*>(w)) return withCrLf(e->toPlainText());
  if (auto* c = qobject_cast<QComboBox*>(w)) return c->currentText().toStdString();
  if (auto* b = qobject_cast<QAbstractButton*>(w)) return b->text().toStdString();
  if (auto* l = qobject_cast<QLabel*>(w)) return l->text().toStdString();
  if (auto* g = qobject_cast<QGroupBox*>(w)) return g->title().toStdString();
  if (qobject_cast<QListWidget*>(w)) return {};
  // Custom controls and others without a text of their own keep it as the window title;
  // SetDlgItemText writes to the same place.
  return w->windowTitle().toStdString();
}

// A static given a mnemonic after it was made moves the focus, as one of
// the template does, to the next item that takes it.
void DialogForm::buddyToNextControl(QLabel* label) {
  // Works from the item's place in items_: for the third item, index 2, the search starts at index
  // 3. If no later item takes the focus, the label stays without a buddy and a later
  // SetDlgItemText tries again.
  const Item* item = itemOf(label);
  if (!item || !isStaticText(item->line.ctl) || (item->line.style & ss::NoPrefix)) return;
  for (auto i = items_.begin() + (item - items_.data()) + 1; i != items_.end(); ++i) {
    if (i->widget && i->widget->focusPolicy() != Qt::NoFocus) {
      label->setBuddy(i->widget);
      return;
    }
  }
}

void DialogForm::SetDlgItemText(int id, std::string_view text) {
  QWidget* w = GetDlgItem(id);
  if (!w) return;
  const QString t = qs(text);
  if (auto* e = qobject_cast<QLineEdit*>(w)) e->setText(t);
  else if (auto* e = qobject_cast<QPlainTextEdit*>(w)) e->setPlainText(withoutCr(text));
  else if (auto* c = qobject_cast<QComboBox*>(w)) {
    // A drop-down list has no field to write in, so the text is dropped; choose an entry with
    // SetCurSel.
    if (c->isEditable()) c->setEditText(t);
  } else if (auto* b = qobject_cast<QAbstractButton*>(w)) b->setText(t);
  else if (auto* l = qobject_cast<QLabel*>(w)) {
    l->setText(t);
    if (!l->buddy() && hasMnemonic(text)) buddyToNextControl(l);
  } else if (auto* g = qobject_cast<QGroupBox*>(w)) g->setTitle(t);
  else if (!qobject_cast<QListWidget*>(w)) w->setWindowTitle(t);
}

// Returns 0 both for the number 0 and for failure; `translated` tells them apart. Blanks in front
// are skipped and reading stops at the first character that is no digit, so "  12 cm" gives 12.
int DialogForm::GetDlgItemInt(int id, bool* translated, bool isSigned) const {
  if (translated) *translated = false;
  const std::string text = GetDlgItemText(id);
  const char* p = text.c_str();
  while (*p == ' ' || *p == '\t') ++p;
  // A minus sign is accepted for signed reading only: "-5" read unsigned stops here, as '-' is no
  // digit.
  const char* digits = p + ((*p == '-' && isSigned) || *p == '+' ? 1 : 0);
  if (*digits < '0' || *digits > '9') return 0;
  errno = 0;
  char* end = nullptr;
  const long long v = std::strtoll(p, &end, 10);
  // errno catches what overflows even long long, the ranges what overflows 32 bits. Unsigned
  // "4294967295" passes and returns as -1, the same bits; SetDlgItemInt with isSigned false turns
  // -1 back into that text.
  const bool fits = errno == 0 && (isSigned ? v >= INT_MIN && v <= INT_MAX : v >= 0 && v <= UINT_MAX);
  if (!fits) return 0;
  if (translated) *translated = true;
  return static_cast<int>(static_cast<uint32_t>(v));
}

void DialogForm::SetDlgItemInt(int id, int value, bool isSigned) {
  SetDlgItemText(id, isSigned ? std::to_string(value) : std::to_string(static_cast<uint32_t>(value)));
}

void DialogForm::LimitText(int id, int chars) {
  QWidget* w = GetDlgItem(id);
  // Zero or less asks for the default limit. Multi-line edits are left without one.
  const int n = chars > 0 ? chars : 32767;
  if (auto* e = qobject_cast<QLineEdit*>(w)) e->setMaxLength(n);
  else if (auto* c = qobject_cast<QComboBox*>(w); c && c->lineEdit()) c->lineEdit()->setMaxLength(n);
}

// --- buttons -------------------------------------------------------------------

void DialogForm::CheckDlgButton(int id, int check) {
  auto* b = GetDlgItem<QAbstractButton>(id);
  if (!b) return;
  if (auto* c = qobject_cast<QCheckBox*>(b)) {
    if (check == BST_INDETERMINATE) c->setTristate(true);
    c->setCheckState(check == BST_INDETERMINATE ? Qt::PartiallyChecked : check ? Qt::Checked : Qt::Unchecked);
    return;
  }
  // An exclusive group keeps one button checked; Win32 lets the program
  // clear them all.
  QButtonGroup* group = b->group();
  const bool exclusive = group && group->exclusive();
  // Lifted just for the unchecking, as the group would refuse to let go of its checked button.
  // Checking needs no such step: the group then clears the others itself.
  if (exclusive && !check) group->setExclusive(false);
  b->setChecked(check != 0);
  if (exclusive && !check) group->setExclusive(true);
}

int DialogForm::IsDlgButtonChecked(int id) const {
  auto* b = GetDlgItem<QAbstractButton>(id);
  if (!b) return BST_UNCHECKED;
  // A partly checked box must be asked for first, as isChecked() alone would call it checked.
  if (auto* c = qobject_cast<QCheckBox*>(b); c && c->checkState() == Qt::PartiallyChecked) return BST_INDETERMINATE;
  return b->isChecked() ? BST_CHECKED : BST_UNCHECKED;
}

void DialogForm::CheckRadioButton(int first, int last, int check) {
  // Clears the range by hand because the buttons need not share a group. CheckRadioButton(10, 13,
  // 12) clears 10, 11 and 13, then checks 12; numbers without a button are passed over.
  for (int id = first; id <= last; ++id) {
    if (id != check && GetDlgItem<QAbstractButton>(id)) CheckDlgButton(id, BST_UNCHECKED);
  }
  CheckDlgButton(check, BST_CHECKED);
}

// --- state ---------------------------------------------------------------------

void DialogForm::EnableDlgItem(int id, bool enable) {
  if (QWidget* w = GetDlgItem(id)) w->setEnabled(enable);
}

bool DialogForm::IsDlgItemEnabled(int id) const {
  QWidget* w = GetDlgItem(id);
  return w && w->isEnabled();
}

void DialogForm::ShowDlgItem(int id, bool show) {
  if (QWidget* w = GetDlgItem(id)) w->setVisible(show);
}

bool DialogForm::IsDlgItemVisible(int id) const {
  QWidget* w = GetDlgItem(id);
  // Asks for the control's own state, so a control on a form not yet shown counts as visible
  // unless it was hidden itself.
  return w && !w->isHidden();
}

// --- list and combo boxes ------------------------------------------------------

namespace {

// Goes behind equal texts, so they keep the order they were added in: "PEAR" into {"Apple",
// "pear"} gives 2, "Banana" gives 1.
int sortedIndex(const QStringList& texts, const QString& t) {
  int i = 0;
  while (i < texts.size() && QString::compare(texts[i], t, Qt::CaseInsensitive) <= 0) ++i;
  return i;
}

QStringList comboTexts(const QComboBox& c) {
  QStringList out;
  for (int i = 0; i < c.count(); ++i) out << c.itemText(i);
  return out;
}

QStringList listTexts(const QListWidget& l) {
  QStringList out;
  for (int i = 0; i < l.count(); ++i) out << l.item(i)->text();
  return out;
}

}  // namespace

// The sort style is read from the recorded template line, as the Qt control does not know it. -1
// asks InsertString to append.
int DialogForm::AddString(int id, std::string_view text) {
  QWidget* w = GetDlgItem(id);
  const Item* item = itemOf(w);
  const uint32_t style = item ? item->line.style : 0;
  const QString t = qs(text);
  if (auto* c = qobject_cast<QComboBox*>(w)) {
    return InsertString(id, (style & cbs::Sort) ? sortedIndex(comboTexts(*c), t) : -1, text);
  }
  if (auto* l = qobject_cast<QListWidget*>(w)) {
    return InsertString(id, (style & lbs::Sort) ? sortedIndex(listTexts(*l), t) : -1, text);
  }
  return -1;
}

// A negative index appends, one equal to the count does too, and a larger one fails with -1. The
// sort styles are not looked at, so this can break the order AddString keeps.
int DialogForm::InsertString(int id, int index, std::string_view text) {
  QWidget* w = GetDlgItem(id);
  const QString t = qs(text);
  if (auto* c = qobject_cast<QComboBox*>(w)) {
    if (index > c->count()) return -1;
    const int at = index < 0 ? c->count() : index;
    // Win32 leaves a box without a selection until one is chosen.
    const bool wasEmpty = c->count() == 0;
    c->insertItem(at, t);
    // Qt makes the first entry put into an empty box the current one, which is undone here.
    if (wasEmpty) c->setCurrentIndex(-1);
    return at;
  }
  if (auto* l = qobject_cast<QListWidget*>(w)) {
    if (index > l->count()) return -1;
    const int at = index < 0 ? l->count() : index;
    ++quiet_;
    l->insertItem(at, t);
    --quiet_;
    return at;
  }
  return -1;
}

int DialogForm::DeleteString(int id, int index) {
  QWidget* w = GetDlgItem(id);
  if (auto* c = qobject_cast<QComboBox*>(w)) {
    if (index < 0 || index >= c->count()) return -1;
    c->removeItem(index);
    return c->count();
  }
  if (auto* l = qobject_cast<QListWidget*>(w)) {
    if (index < 0 || index >= l->count()) return -1;
    ++quiet_;
    // takeItem hands the item over to the caller, so it is deleted here. Removing a chosen row
    // changes the selection, which quiet_ keeps from being reported.
    delete l->takeItem(index);
    --quiet_;
    return l->count();
  }
  return -1;
}

void DialogForm::ResetContent(int id) {
  QWidget* w = GetDlgItem(id);
  if (auto* c = qobject_cast<QComboBox*>(w)) {
    c->clear();
  } else if (auto* l = qobject_cast<QListWidget*>(w)) {
    ++quiet_;
    l->clear();
    --quiet_;
  }
}

int DialogForm::GetCount(int id) const {
  QWidget* w = GetDlgItem(id);
  if (auto* c = qobject_cast<QComboBox*>(w)) return c->count();
  if (auto* l = qobject_cast<QListWidget*>(w)) return l->count();
  return -1;
}

int DialogForm::GetCurSel(int id) const {
  QWidget* w = GetDlgItem(id);
  if (auto* c = qobject_cast<QComboBox*>(w)) return c->currentIndex();
  if (auto* l = qobject_cast<QListWidget*>(w)) {
    const QList<QListWidgetItem*> chosen = l->selectedItems();
    // In a single-selection list the current row can exist without being chosen, so the selection
    // is asked. In the other modes the result is the current row, chosen or not.
    if (l->selectionMode() == QAbstractItemView::SingleSelection) return chosen.isEmpty() ? -1 : l->row(chosen[0]);
    return l->currentRow();
  }
  return -1;
}

int DialogForm::SetCurSel(int id, int index) {
  QWidget* w = GetDlgItem(id);
  if (auto* c = qobject_cast<QComboBox*>(w)) {
    // An index out of range clears the selection, as -1 does, and the result is -1 in both cases.
    if (index >= c->count() || index < -1) index = -1;
    c->setCurrentIndex(index);
    return index;
  }
  if (auto* l = qobject_cast<QListWidget*>(w)) {
    if (index >= l->count() || index < -1) index = -1;
    ++quiet_;
    // Needed for the multiple modes, where earlier rows could stay chosen beside the new one.
    l->clearSelection();
    l->setCurrentRow(index);
    if (index >= 0) l->item(index)->setSelected(true);
    --quiet_;
    return index;
  }
  return -1;
}

std::string DialogForm::GetItemText(int id, int index) const {
  QWidget* w = GetDlgItem(id);
  if (auto* c = qobject_cast<QComboBox*>(w); c && index >= 0 && index < c->count()) {
    return c->itemText(index).toStdString();
  }
  if (auto* l = qobject_cast<QListWidget*>(w); l && index >= 0 && index < l->count()) {
    return l->item(index)->text().toStdString();
  }
  return {};
}

int DialogForm::FindStringExact(int id, std::string_view text, int after) const {
  QWidget* w = GetDlgItem(id);
  QStringList texts;
  if (auto* c = qobject_cast<QComboBox*>(w)) texts = comboTexts(*c);
  else if (auto* l = qobject_cast<QListWidget*>(w)) texts = listTexts(*l);
  const QString t = qs(text);
  // Win32 searches from after `after` to the end, then from the start.
  const int n = int(texts.size());
  for (int k = 0; k < n; ++k) {
    // With 3 entries and `after` 1 the order is 2, 0, 1; with -1 it is 0, 1, 2. The entry at
    // `after` itself comes last. An empty list does not enter the loop, so nothing is divided by
    // zero.
    const int i = (after + 1 + k + n) % n;
    if (QString::compare(texts[i], t, Qt::CaseInsensitive) == 0) return i;
  }
  return -1;
}

void DialogForm::SetItemData(int id, int index, int64_t data) {
  QWidget* w = GetDlgItem(id);
  if (auto* c = qobject_cast<QComboBox*>(w); c && index >= 0 && index < c->count()) {
    c->setItemData(index, QVariant::fromValue<qlonglong>(data));
  } else if (auto* l = qobject_cast<QListWidget*>(w); l && index >= 0 && index < l->count()) {
    l->item(index)->setData(Qt::UserRole, QVariant::fromValue<qlonglong>(data));
  }
}

// An entry without data gives 0, and a wrong number or index gives -1, which looks the same as a
// stored -1.
int64_t DialogForm::GetItemData(int id, int index) const {
  QWidget* w = GetDlgItem(id);
  if (auto* c = qobject_cast<QComboBox*>(w); c && index >= 0 && index < c->count()) {
    return c->itemData(index).toLongLong();
  }
  if (auto* l = qobject_cast<QListWidget*>(w); l && index >= 0 && index < l->count()) {
    return l->item(index)->data(Qt::UserRole).toLongLong();
  }
  return -1;
}

// --- focus ----------------------------------------------------------------------

namespace {

// A field the user types a text into (a name, a number, a condition); the
// line edit inside a combo counts as its owner.  Spin boxes are settings
// stepped more than typed and do not count.
bool isTextField(const QWidget* w) {
  if (auto* e = qobject_cast<const QLineEdit*>(w))
    return !e->isReadOnly() && !qobject_cast<QComboBox*>(w->parentWidget()) &&
           !qobject_cast<QAbstractSpinBox*>(w->parentWidget());
  if (auto* e = qobject_cast<const QPlainTextEdit*>(w)) return !e->isReadOnly();
  if (auto* e = qobject_cast<const QTextEdit*>(w)) return !e->isReadOnly();
  if (auto* c = qobject_cast<const QComboBox*>(w)) return c->isEditable();
  return false;
}

// Visibility is asked relative to the form, so this works before the form is shown.
bool takesTyping(const QWidget* w, const QWidget& form) {
  return w && form.isAncestorOf(w) && isTextField(w) && w->isEnabled() && w->isVisibleTo(&form) &&
         (w->focusPolicy() & Qt::TabFocus);
}

}  // namespace

QWidget* firstTextField(QWidget& form) {
  // The focus chain is a ring through the whole window; coming back to the form ends the search,
  // and takesTyping passes over widgets outside it.
  for (QWidget* w = form.nextInFocusChain(); w && w != &form; w = w->nextInFocusChain())
    if (takesTyping(w, form)) return w;
  return nullptr;
}

bool typingFieldHasFocus(QWidget& form) {
  QWidget* focused = form.focusWidget();
  if (focused && focused->focusProxy()) focused = focused->focusProxy();
  // Climbs from the focused widget to the form, so focus inside a part of a field counts for the
  // field that holds it.
  for (QWidget* w = focused; w && w != &form; w = w->parentWidget())
    if (takesTyping(w, form)) return true;
  return false;
}

bool focusFirstTextField(QWidget& form) {
  // A field already being typed in keeps the focus and its selection.
  if (typingFieldHasFocus(form)) return true;
  QWidget* w = firstTextField(form);
  if (!w) return false;
  w->setFocus(Qt::OtherFocusReason);
  if (auto* e = qobject_cast<QLineEdit*>(w)) e->selectAll();
  else if (auto* c = qobject_cast<QComboBox*>(w); c && c->lineEdit()) c->lineEdit()->selectAll();
  return true;
}

void DialogForm::GotoDlgCtrl(QWidget* control) {
  if (!control) return;
  control->setFocus(Qt::OtherFocusReason);
  if (auto* e = qobject_cast<QLineEdit*>(control)) e->selectAll();
  else if (auto* e = qobject_cast<QPlainTextEdit*>(control)) e->selectAll();
}

void DialogForm::NextDlgCtrl() {
  // Starts after the focused control, or after the form when nothing has the focus. Coming back
  // round to the starting control ends the search and leaves the focus there.
  QWidget* from = form_->focusWidget();
  QWidget* next = from ? from->nextInFocusChain() : form_->nextInFocusChain();
  while (next && next != from &&
         (next == form_ || !form_->isAncestorOf(next) || !next->isEnabled() || !(next->focusPolicy() & Qt::TabFocus) ||
          next->isHidden())) {
    next = next->nextInFocusChain();
  }
  if (next && next != from) GotoDlgCtrl(next);
}

}  // namespace plat::ui
