#pragma once
// The typed number of a cell's drop-down list: every character typed since
// the list opened makes one text, and the first entry that begins with it
// is chosen, so that typing 002 chooses 002 (and not the entry of the last
// key alone, or of the keys typed after the one that opened the list).  A
// character that leaves no entry to choose starts the text again from it.
#include <QObject>
#include <QString>

#include <string>

class QComboBox;

namespace dialbook {

class CListTyping : public QObject {
 public:
  explicit CListTyping(QComboBox* list);
  // The list opened; `typed` is the character that opened it (none for a
  // double click or F2).
  void Start(const std::string& typed);
  const QString& Typed() const { return typed_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Adds `text` to what was typed and chooses its entry; false (nothing
  // changed) when no entry begins with either.
  bool type(const QString& text);
  bool choose(const QString& text);

  QComboBox* list_;
  QString typed_;
};

}  // namespace dialbook
