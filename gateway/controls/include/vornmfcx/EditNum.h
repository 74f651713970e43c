#pragma once
// An edit control that takes only the characters of its set: digits, the
// characters of its mask and, on request, letters.  Typing and pasting
// other characters are refused; text the program sets is taken as it is.
#include <plat/export.h>

#include <QLineEdit>

#include <string>

class PLAT_EXPORT CEditNum : public QLineEdit {
 public:
  // `length`: the most characters the edit holds.
  explicit CEditNum(int length = 256, QWidget* parent = nullptr);
  ~CEditNum() override;

  // The characters allowed besides digits (and letters when allowed).
  void SetMask(const std::string& mask);
  const std::string& GetMask() const { return mask_; }
  // Letters A to Z in either case.
  void AllowAlphabet(bool allow);
  // Digits only: the mask and letters no longer count.
  void AllowDigitOnly(bool only);
  // Whether a typed character would be taken.
  bool IsAllowed(QChar c) const;

  // The window text, as Win32 callers read and write it.
  std::string GetWindowText() const { return text().toStdString(); }
  void SetWindowText(const std::string& s) { setText(QString::fromStdString(s)); }

 private:
  std::string mask_;
  bool alphabet_ = false;
  bool digitsOnly_ = false;
};
