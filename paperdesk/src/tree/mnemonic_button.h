#pragma once
// CMnemonicButton: attached to a check box or radio button of a Find
// page, it takes Alt+A, Alt+O and Alt+X while the focus is on the button,
// so that they do not reach the sheet's Abort, Open and Exit buttons: when
// the button's own text (in upper case) holds "&A", "&O" or "&X" it posts
// the button's command to its page, otherwise the key is swallowed.  Other
// keys keep their usual handling.
#include <QAbstractButton>
#include <QObject>
#include <QPointer>

#include <functional>

namespace paperdesk {

class CMnemonicButton : public QObject {
 public:
  CMnemonicButton() = default;
  // Attaches to `button`; `postCommand` posts the button's click to its
  // page.  False without a button.
  bool SubclassDlgItem(QAbstractButton* button, std::function<void()> postCommand);
  QAbstractButton* button() const { return button_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // The release of Alt with the key of `mnemonic` ("&A", "&O" or "&X"),
  // WM_SYSKEYUP; the key goes no further.
  bool OnSysKeyUp(const char* mnemonic);

  QPointer<QAbstractButton> button_;
  std::function<void()> post_;
};

}  // namespace paperdesk
