#pragma once
// The page window of one document: title, page card, page field and the
// previous and next buttons.  It asks the viewer for everything it shows:
// in DDE mode through the protocol's DDE client (always on the viewer's
// temporary document), in message mode through the window messages 12024
// to 12030 sent to its owner.  Clicks, the field's focus and the buttons
// are reported to the owner as notifications from the message base, with
// the page window's pointer in lParam.
#include <zelcmn/win32.h>

#include <QLineEdit>
#include <QWidget>

#include <cstdint>
#include <string>

#include "protocol/page_jump.h"

class QLabel;
class QPushButton;

namespace zel::pagewnd {

class PageCard;

inline constexpr uint32_t kPageBase = 11024, kCardBase = 11124, kFieldBase = 11224;
inline constexpr int kTitleId = 1000, kFieldId = 1001, kPreviousId = 1003, kNextId = 1004;
inline constexpr int kTileWidth = 116, kTileHeight = 152;
inline constexpr int kCmdThumbnails = 11324, kCmdJumpMode = 11325;
// Texts of the title field and the tool tips fit this many bytes with
// their terminator.
inline constexpr size_t kTextBuffer = 1024;

// The page field: digits only; Enter goes to the parent as base + 1.
class PageNoEdit : public QLineEdit {
 public:
  PageNoEdit(QWidget* parent, HWND parentHandle);

 protected:
  void keyPressEvent(QKeyEvent* e) override;
  void focusInEvent(QFocusEvent* e) override;

 private:
  HWND parent_;
};

class PageWindow : public QWidget {
 public:
  explicit PageWindow(QWidget* parent);
  ~PageWindow() override;

  bool create(HWND owner, const std::string& service, const RECT& rect, bool bar, uint32_t base);
  void setDdeMode(bool on) { dde_ = on; }
  HWND handle() const { return self_; }
  void reposition(const RECT& rect);
  const RECT& windowRect() const { return rect_; }

  int32_t loadDocument(const std::string& text);
  int32_t showCurrentPage();
  int32_t refreshThumbnail();
  void updateControls();

  void setActive(bool on);
  void setShowThumbnail(bool on) { showThumbnail_ = on; }
  void setJumpMode(bool on) { jumpMode_ = on; }
  void setTitle(const std::string& t) { title_ = t; }
  void setKeyword(const std::string& k) { keyword_ = k; }
  void setCurrentPage(uint32_t page) { current_ = page; }
  pagejump::JumpList& jumpList() { return jump_; }

  bool active() const { return active_; }
  bool showThumbnail() const { return showThumbnail_; }
  bool jumpMode() const { return jumpMode_; }
  bool loaded() const { return loaded_; }
  uint32_t pageCount() const { return pageCount_; }
  uint32_t currentPage() const { return current_; }
  const std::string& document() const { return document_; }
  PageCard* card() const { return card_; }

 protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;

 private:
  struct Layout {
    QRect card, title, field, previous, next;
  };
  Layout layout() const;
  int64_t proc(uint32_t message, uint64_t wParam, int64_t lParam);
  // A protocol message to the owner: its result, -1 when it cannot be sent.
  int32_t ask(uint32_t message, uint64_t wParam, int64_t lParam);
  int32_t askCount(uint32_t message, const std::string* text, uint32_t& count);
  bool isShownInViewer();
  int32_t reopenDocument();
  void notify(uint32_t offset, bool post);
  void turnTo(std::optional<int32_t> target);
  void goToTypedPage();
  void popupMenu();

  HWND owner_ = 0, self_ = 0;
  PageCard* card_ = nullptr;
  QLabel* titleField_ = nullptr;
  PageNoEdit* field_ = nullptr;
  QPushButton *previous_ = nullptr, *next_ = nullptr;
  std::string title_, keyword_, service_, document_;
  bool bar_ = false;
  uint32_t pageCount_ = 0, current_ = 1, base_ = kPageBase;
  RECT rect_{};
  bool loaded_ = false, showThumbnail_ = false, jumpMode_ = false, active_ = false, dde_ = false;
  pagejump::JumpList jump_;
};

// The title field's text and the tool tips of a page window, cut at a
// character boundary to fit their buffers.
std::string titleText(const std::string& title);
std::string tipText(const std::string& keyword, const std::string& title, const std::string& document);

}  // namespace zel::pagewnd
