#pragma once
// A text box of the fax sender's entry forms: its length counted in bytes
// of the ANSI code page (a double-byte character counting two), Enter
// handed to the form instead of typed, and for a fax-number box the dial
// character guard that puts the last accepted text back.  A text that
// would pass the length (a paste) is refused as a whole.
#include <faxtools/dial_string.h>

#include <QLineEdit>

#include <cstddef>
#include <functional>

namespace dispatcher {

class EntryBox : public QLineEdit {
 public:
  explicit EntryBox(unsigned codePage, QWidget* parent = nullptr);

  // 0: no limit.
  void setByteLimit(size_t bytes) { limit_ = bytes; }
  size_t byteLimit() const { return limit_; }
  // A key refused at the limit beeps.
  void setBeepAtLimit(bool beep) { beep_ = beep; }
  // A fax-number box: every change checked by the guard, unless `skip`
  // says the form is still loading.
  void guardDialText(DialInputGuard* guard, std::function<bool()> skip = {});

  std::function<void()> onEnter;   // Enter pressed in the box
  std::function<void()> onChange;  // after every accepted change
  std::function<void()> onFocus;   // the box got the focus

 protected:
  void keyPressEvent(QKeyEvent* e) override;
  void focusInEvent(QFocusEvent* e) override;

 private:
  void changed();
  unsigned codePage_;
  size_t limit_ = 0;
  bool beep_ = false;
  DialInputGuard* guard_ = nullptr;
  std::function<bool()> skipGuard_;
  QString accepted_;
  bool restoring_ = false;
};

}  // namespace dispatcher
