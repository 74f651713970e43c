#pragma once
// What the annotation editing tests share: a host window that records the
// page scroll window's notices and owns every undo record or list it is
// sent (11038, 11342) until the test undoes it or the host goes, links a
// placed bookmark annotation to a new bookmark item (11341) as the shell
// does, and the page view over a real document in annotation editing.
#include <plat/message.h>
#include <zelcmn/annotation_records.h>
#include <zelcmn/document.h>

#include <QPoint>
#include <QWidget>

#include <string>
#include <vector>

#include "zelmain_test_support.h"

namespace zelmain {
class CZelPageScrollWnd;
}

namespace anttest {

class EditHost : zelmaintest::QtAppFirst, public QWidget {
 public:
  EditHost();
  ~EditHost() override;
  std::vector<zelmaintest::Notice> notices;
  int count(uint32_t message) const;
  void clear() { notices.clear(); }
  // The undo records and lists received and not yet undone, oldest first.
  std::vector<void*> undo;
  // Undoes the newest record or list through the library (which consumes it).
  int32_t undoLast();
  ZelImgHandle* image = nullptr;
  int32_t page = 1;

 private:
  plat::message::HWND hwnd_ = 0;
};

// Keys typed into a widget.
void typeText(QWidget* w, const std::string& text);
void pressKey(QWidget* w, Qt::Key key);

// The page's annotation-info record and its items.
ZelAntInfo* pageInfo(ZelImgHandle* image, int32_t page = 1);
int32_t itemCount(ZelAntInfo* info);
ZelAntItem* itemAt(ZelAntInfo* info, int32_t position);
int32_t kindOf(ZelAntItem* item);
std::string textOf(ZelAntItem* item);

class Editing : public zelmaintest::ViewerLibrary {
 protected:
  void SetUp() override;
  void TearDown() override;
  // The point of the page at (x, y) in window pixels.
  QPoint at(int32_t x, int32_t y) const;
  // An item's rectangle relative to the page's corner, as the editor sees it.
  RECT rectOf(ZelAntItem* item) const;
  // Creates an item of a kind by a drag from one page point to another.
  void create(int32_t kind, QPoint from, QPoint to);
  void dragOn(QPoint from, QPoint to);
  std::unique_ptr<EditHost> host;
  QWidget* window = nullptr;
  zelmain::CZelPageScrollWnd* view = nullptr;
  ZelImgHandle* image = nullptr;
  // Documents the test opened from files, closed after the window.
  std::vector<ZelImgHandle*> opened;
};

}  // namespace anttest
