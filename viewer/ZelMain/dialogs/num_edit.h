#pragma once
// The viewer dialogs' edit for a non-negative whole number: it keeps the
// number it shows, whether it holds one at all, and a range that values the
// program sets are clamped into; typing is limited to the digits of the
// maximum.  Typed input is filtered to digits (and backspace), and pasted
// or dropped text keeps only its digits; what is typed is not clamped, the
// owner checks it when the dialog is confirmed.
#include <QLineEdit>

#include <cstdint>

namespace zelmain {

class CZelNumEdit : public QLineEdit {
 public:
  explicit CZelNumEdit(QWidget* parent = nullptr);

  // The value clamped into the range, shown, and marked as held.
  void SetValue(uint32_t value);
  // The bounds in either order; the text limit is the maximum's digits, and
  // the current value is set again (clamped into the new range).
  void SetRange(uint32_t a, uint32_t b);

  bool HasValue() const { return hasValue_; }
  uint32_t Value() const { return value_; }
  uint32_t Minimum() const { return minimum_; }
  uint32_t Maximum() const { return maximum_; }

 protected:
  void keyPressEvent(QKeyEvent* e) override;
  void contextMenuEvent(QContextMenuEvent* e) override;

 private:
  // The clipboard's digits typed in at the cursor (held to the text limit).
  void PasteDigits();
  void TextChanged(const QString& text);

  bool hasValue_ = false;
  uint32_t value_ = 0;
  uint32_t maximum_ = UINT32_MAX;
  uint32_t minimum_ = 1;
};

}  // namespace zelmain
