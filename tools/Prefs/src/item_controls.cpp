// The window classes of the setting items and the checks of their edits.
#include <prefs/cfg_check.h>
#include <toollib/busy_close.h>
#include <prefs/item_controls.h>
#include <prefs/setting_cfg.h>
#include <prefs/setting_item.h>
#include <toollib/cfg_text.h>
#include <toollib/tool_dialogs.h>

#include <plat/ui/group_frame.h>
#include <plat/ui/message_box.h>

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>

#include <algorithm>
#include <cmath>
#include <optional>
#include <cstdio>
#include <cstdlib>

#include "item_measure.h"

namespace prefs {

namespace {

int lastCheckPassed = 1;

constexpr int kLargestLimit = 32767;

// A decimal text times the scale, truncated toward zero; a hair of slack
// keeps 0.3 × 10 at 3 rather than 2.9999….
long long scaled(const std::string& text, int scale) {
  const double v = std::strtod(text.c_str(), nullptr) * scale;
  if (!std::isfinite(v)) return 0;
  const double slack = v >= 0 ? 1e-9 : -1e-9;
  return static_cast<long long>(std::clamp(v + slack, -9.0e15, 9.0e15));
}

std::string fixed(double value, int decimals) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, value);
  return buf;
}

}  // namespace

int LastCheckPassed() { return lastCheckPassed; }

CItemLabel::CItemLabel(const std::string& text, QWidget* parent) : QLabel(qs(text), parent) {
  setTextFormat(Qt::PlainText);
  setWordWrap(false);
  setMargin(0);
  setAlignment(Qt::AlignLeft | Qt::AlignTop);
  hide();
}

CItemGroupBox::CItemGroupBox(const std::string& caption, QWidget* parent) : QGroupBox(qs(caption), parent) {
  plat::ui::frameThroughTitle(this);
  hide();
}

CItemComboBox::CItemComboBox(QWidget* parent) : QComboBox(parent) {
  setEditable(false);
  setFocusPolicy(Qt::StrongFocus);
  hide();
}

// --- checked edit ------------------------------------------------------------------

CCheckedEdit::CCheckedEdit(const ItemContext& context, QWidget* parent) : QLineEdit(parent), context_(context) {
  setFocusPolicy(Qt::StrongFocus);
  toollib::MfpCodePageCheck(this, 0);
  hide();
}

void CCheckedEdit::SetLimit(int chars) {
  limit_ = chars;
  // The limit counts bytes of the device's code page, as the device does;
  // the validator holds it (and beeps), the edit's own length never cuts.
  if (auto* v = dynamic_cast<toollib::CCodePageValidator*>(const_cast<QValidator*>(validator()))) v->SetLimit(chars);
  setMaxLength(kLargestLimit);
}

void CCheckedEdit::ShowText(const QString& shown) {
  // The limit is for typing: a longer text shown stays whole.
  setText(shown);
}

int CCheckedEdit::runChecks(int need) {
  if (isReadOnly()) return 1;
  if (CMfpItemValidator::IsBusy()) return -1;
  lastCheckPassed = 0;
  const std::optional<bool> passed = CMfpItemValidator::ValidateOnce(
      context_.setting, text().toStdString(), checks_, limit_ > 0 ? limit_ : kLargestLimit, need, context_.caption);
  if (!passed) return -1;
  if (!*passed) {
    // Back into the field while the check still counts as running, so that
    // the field the focus leaves starts no check of its own.
    CMfpItemValidator::SetBusy(1);
    refocus();
    CMfpItemValidator::SetBusy(0);
    return 0;
  }
  lastCheckPassed = 1;
  return 1;
}

void CCheckedEdit::refocus() {
  setFocus(Qt::OtherFocusReason);
  selectAll();
}

int CCheckedEdit::Check() { return runChecks(1) != 0; }

int CCheckedEdit::CheckWith(const std::string& extra) {
  checks_.push_back(extra);
  const int passed = Check();
  checks_.pop_back();
  return passed;
}

int CCheckedEdit::leaveCheck() { return runChecks(0); }

void CCheckedEdit::focusOutEvent(QFocusEvent* e) {
  QLineEdit::focusOutEvent(e);
  // Only when the focus goes to another control of the page: not when the
  // window loses it (a message box) or it goes to the page's window itself.
  const QWidget* to = QApplication::focusWidget();
  if (!to || to == parentWidget() || to->window() != window()) return;
  leaveCheck();
}

void CCheckedEdit::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
    // Enter checks the field instead of pressing the dialog's default button.
    leaveCheck();
    e->accept();
    return;
  }
  QLineEdit::keyPressEvent(e);
}

// --- number edit and its arrows ---------------------------------------------------

CRangeSpinButton::CRangeSpinButton(QWidget* parent) : UpDownArrows(parent) {
  setFocusPolicy(Qt::NoFocus);
  connect(this, &QAbstractSlider::valueChanged, this, [this](int position) { arrowsMoved(position); });
  hide();
}

void CRangeSpinButton::SetRange(const std::string& minimum, const std::string& maximum, const std::string& step) {
  const size_t dot = step.find('.');
  decimals_ = dot == std::string::npos ? 0 : static_cast<int>(std::min<size_t>(step.size() - dot - 1, 9));
  scale_ = 1;
  for (int i = 0; i < decimals_; ++i) scale_ *= 10;
  // A step of nothing would divide by zero: the smallest step of the scale.
  step_ = std::max(scaled(step, scale_), 1LL);
  const long long lo = scaled(minimum, scale_) / step_, hi = scaled(maximum, scale_) / step_;
  const QSignalBlocker quiet(this);
  setRange(static_cast<int>(std::clamp(std::min(lo, hi), -2147483647LL, 2147483647LL)),
           static_cast<int>(std::clamp(std::max(lo, hi), -2147483647LL, 2147483647LL)));
}

long long CRangeSpinButton::PositionOf(const std::string& value) const { return scaled(value, scale_) / step_; }

std::string CRangeSpinButton::ValueText(long long position) const {
  return fixed(static_cast<double>(step_ * position) / scale_, decimals_);
}

void CRangeSpinButton::SetPosFromText(const std::string& value) {
  // A value outside the range, above it as well as below, shows as its lower bound.
  long long position = PositionOf(value);
  if (position < minimum() || position > maximum()) position = minimum();
  {
    const QSignalBlocker quiet(this);
    setValue(static_cast<int>(position));
  }
  if (edit_) edit_->SetValueText(position);
}

void CRangeSpinButton::SetPos(long long scaledValue) {
  if (updating_) return;
  const QSignalBlocker quiet(this);
  setValue(static_cast<int>(std::clamp(scaledValue / step_, static_cast<long long>(minimum()),
                                       static_cast<long long>(maximum()))));
}

void CRangeSpinButton::arrowsMoved(int position) {
  // The arrows keep the position inside the range.
  updating_ = true;
  if (edit_) edit_->SetValueText(position);
  updating_ = false;
}

CSpinEdit::CSpinEdit(const ItemContext& context, QWidget* parent) : CCheckedEdit(context, parent) {
  connect(this, &QLineEdit::textEdited, this, [this](const QString& text) { textFollows(text); });
}

void CSpinEdit::SetChecks(std::vector<std::string> checks) {
  checks.push_back(spin_ && spin_->Scale() != 1 ? "FLOAT" : "NUMBER");
  CCheckedEdit::SetChecks(std::move(checks));
}

void CSpinEdit::SetValueText(long long position) {
  if (spin_) ShowText(qs(spin_->ValueText(position)));
}

void CSpinEdit::textFollows(const QString& text) {
  if (!spin_) return;
  const std::string value = text.toStdString();
  const bool passes =
      CMfpItemValidator::CheckValue(context_.setting, value, Checks(), Limit() > 0 ? Limit() : 32767, 0, false, "");
  const long long position = spin_->PositionOf(value);
  if (passes && position >= spin_->Lower() && position <= spin_->Upper())
    spin_->SetPos(position * spin_->Step());
  else
    spin_->SetPos(static_cast<long long>(spin_->Lower()) * spin_->Step());
}

int CSpinEdit::CheckRange() {
  if (!spin_) return 1;
  const std::string typed = text().toStdString();
  if (typed.empty()) return 1;
  const long long position = spin_->PositionOf(typed);
  if (position < spin_->Lower() || position > spin_->Upper()) {
    const std::string lo = spin_->ValueText(spin_->Lower()), hi = spin_->ValueText(spin_->Upper());
    std::string message;
    // The model's text has its bounds put in by name, never used as a format.
    if (context_.setting.GetCheckText("MIN_MAX", message) >= 0) {
      toollib::MfpReplaceAll(message, "%MIN", lo);
      toollib::MfpReplaceAll(message, "%MAX", hi);
    } else {
      message = "It is range from " + lo + " to " + hi + ".";
    }
    plat::ui::messageBox(window(), message, context_.caption, plat::ui::mb::Ok);
    refocus();
    return 0;
  }
  const std::string normal = spin_->ValueText(position);
  if (normal != typed) ShowText(qs(normal));  // down to a whole number of steps
  return 1;
}

int CSpinEdit::checkAndRange(int need) {
  if (isReadOnly()) return 1;  // a value shown only is never checked
  const int checked = runChecks(need);
  if (checked <= 0) return checked;
  CMfpItemValidator::SetBusy(1);
  const int inRange = CheckRange();
  CMfpItemValidator::SetBusy(0);
  lastCheckPassed = inRange;
  return inRange;
}

int CSpinEdit::Check() { return checkAndRange(1) != 0; }

int CSpinEdit::leaveCheck() { return checkAndRange(0); }

}  // namespace prefs
