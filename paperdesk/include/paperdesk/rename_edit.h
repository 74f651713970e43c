#pragma once
// CRenameEdit: the one-line edit in which a document is renamed in place
// on its tile.  Enter accepts the name (unless it is empty, which beeps, or
// holds a character no file name may hold, which a message box refuses
// while the editing goes on); Esc and losing the focus cancel.  The parent
// hears WM_COMMAND with wParam = id | code << 16 and lParam 0.
#include <QLineEdit>

#include <cstdint>
#include <functional>
#include <string>

namespace paperdesk {

class CRenameEdit : public QLineEdit {
 public:
  static constexpr uint16_t kAccept = 0x2743;  // 10051: the text is the new name
  static constexpr uint16_t kCancel = 0x2744;  // 10052: end without renaming
  // The characters refused, in the order they are tested.
  static constexpr const char* kRefused = "\\/:,;*?\"<>|";

  // The parent's WM_COMMAND handler.
  using CommandSink = std::function<void(uint32_t wParam, intptr_t lParam)>;

  CRenameEdit();
  ~CRenameEdit() override;

  // A child of `parent` at `rect`, not yet visible.
  bool Create(const QRect& rect, QWidget* parent, int id, CommandSink sink);

  // The first refused character of a name, or 0.
  static char refusedCharacter(const std::string& name);

 protected:
  void keyPressEvent(QKeyEvent* e) override;
  void keyReleaseEvent(QKeyEvent* e) override;
  void focusOutEvent(QFocusEvent* e) override;

 private:
  void notify(uint16_t code);
  void accept();

  int nameOk_ = 1;
  std::string refusalMessage_;
  int id_ = 0;
  CommandSink sink_;
};

}  // namespace paperdesk
