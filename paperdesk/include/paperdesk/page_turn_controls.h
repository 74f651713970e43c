#pragma once
// The page-turn controls that tiles and dialogs place along a document's
// thumbnail: the page-number display (CPageNoCtrl, "current/pages") and
// the buttons with a left and a right triangle (CPageDownCtrl,
// CPageUpCtrl).  Each is an object its owner keeps as a member, whose
// window exists from Create until DestroyWindow; its values live in the
// object, so they may be set before the window exists and outlive it.  A
// click (press and release inside) sends the control's message to the
// parent window's handle (plat::ui::handleOf) with both parameters 0; a
// message of 0 sends nothing, and makes the display ignore the mouse.
#include <plat/message.h>

#include <cstdint>
#include <string>

class QRect;
class QWidget;

namespace paperdesk {

inline constexpr uint32_t UM_PAGE_UP = plat::message::WM_USER + 304;      // the next page
inline constexpr uint32_t UM_PAGE_DOWN = plat::message::WM_USER + 305;    // the previous page
inline constexpr uint32_t UM_PAGE_CHANGE = plat::message::WM_USER + 306;  // the display was clicked

class PageTurnWidget;

class CPageTurnControl {
 public:
  virtual ~CPageTurnControl();
  CPageTurnControl(const CPageTurnControl&) = delete;
  CPageTurnControl& operator=(const CPageTurnControl&) = delete;

  // A child window of `parent` with the child id, not yet shown; nonzero
  // on success.
  virtual int Create(const QRect& rect, QWidget* parent, int id);
  void DestroyWindow();
  QWidget* window() const;
  int SetNotifyMessage(uint32_t message) {
    message_ = message;
    return 1;
  }
  uint32_t notifyMessage() const { return message_; }
  bool pressed() const { return pressed_; }
  const std::string& windowClassName() const { return className_; }

 protected:
  explicit CPageTurnControl(const char* className) : className_(className) {}
  void repaintNow() const;

 private:
  friend class PageTurnWidget;
  virtual bool takesMouse() const { return true; }

  std::string className_;
  bool pressed_ = false;
  uint32_t message_ = 0;
  PageTurnWidget* window_ = nullptr;
};

class CPageNoCtrl : public CPageTurnControl {
 public:
  CPageNoCtrl() : CPageTurnControl("PaperdeskPageNo") {}
  // 0 and nothing changed for 2^31 or more; the current page follows a
  // smaller count down.
  int SetNumberOfPages(uint32_t count);
  // 0 and nothing changed for 0 or a page above the count.
  int SetCurrentPage(uint32_t page);
  uint32_t currentPage() const { return current_; }
  uint32_t numberOfPages() const { return pages_; }
  // "current/pages".
  std::string text() const { return std::to_string(current_) + "/" + std::to_string(pages_); }

 private:
  bool takesMouse() const override { return notifyMessage() != 0; }
  uint32_t current_ = 0, pages_ = 0;
};

class CPageDownCtrl : public CPageTurnControl {
 public:
  CPageDownCtrl() : CPageTurnControl("PaperdeskPageDown") {}
};

class CPageUpCtrl : public CPageTurnControl {
 public:
  CPageUpCtrl() : CPageTurnControl("PaperdeskPageUp") {}
};

}  // namespace paperdesk
