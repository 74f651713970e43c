#pragma once
// The edit control laid over an annotation item while its text is typed:
// single-line for a bookmark title (kind 12, as wide as its text plus 6
// pixels), multi-line for the other kinds.  It tells the top-level frame
// 11081 when editing begins (lParam 1) and ends (lParam 0), and ends the
// edit through its owner: Enter in a title and losing the focus keep the
// text (EditText 1), Esc discards it (EditText 2).
#include <zelcmn/win32.h>

#include <QPlainTextEdit>

#include <cstdint>
#include <string>

class QFont;

namespace zelmain {

class CZelAntEditor;

class CZelAntTextEdit : public QPlainTextEdit {
 public:
  explicit CZelAntTextEdit(CZelAntEditor* owner);
  ~CZelAntTextEdit() override;

  // A hidden child of `parent` over `r` (parent client pixels); 1 made.
  int Create(int32_t kind, const RECT& r, QWidget* parent);
  void SetEditFont(const LOGFONTA& font);
  void SetText(const std::string& text);
  std::string Text() const;
  void ShowAndFocus();
  void FitTo(const RECT& r);
  bool Changed() const { return changed_; }
  void SetChanged(bool on) { changed_ = on; }
  int32_t Kind() const { return kind_; }
  // The owner is done with it: it ends nothing more and goes when the
  // event loop next runs.
  void Close();

 protected:
  void keyPressEvent(QKeyEvent* e) override;
  void focusOutEvent(QFocusEvent* e) override;

 private:
  void TellFrame(int64_t state) const;
  void FitWidth();
  // Ends the edit through the owner (1 keep, 2 discard).
  void End(int action);

  CZelAntEditor* owner_;
  int32_t kind_ = 0;
  bool changed_ = false;
  bool closing_ = false;
  QWidget* parent_ = nullptr;
};

}  // namespace zelmain
