/*
 * Puts a live page view with a blank page into a host window, so that tests can draw, type and
 * undo annotations. The host records each notice it receives, collects the undo records that come
 * with changes and plays the shell's part for bookmarks. The fixture builds image, host and view
 * in that order, and the helpers turn library calls into plain return values.
 */
#include "ant_edit_test_support.h"

#include <plat/ui/window_handle.h>
#include <testkit/pages.h>
#include <testkit/wait.h>
#include <zelcmn/ant_api.h>
#include <zelcmn/bk_api.h>
#include <zelmain/messages.h>
#include <zelmain/page_scroll.h>

#include <QApplication>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QWindow>

#include "page_scroll_wnd.h"

namespace anttest {

EditHost::EditHost() {
  resize(600, 500);
  hwnd_ = plat::ui::attachWindowHandle(this, "ZelEditTestHost", [this](plat::message::HWND, uint32_t m, uint64_t w,
                                                                       int64_t l) {
    notices.push_back({m, w, l, {}, {}});
    void* p = reinterpret_cast<void*>(intptr_t(l));
    // From here on the host owns the undo record: undoLast consumes it, or the destructor frees
    // it.
    if ((m == zelmsg::AntChanged || m == zelmsg::BkAntChanged) && p) undo.push_back(p);
    if (m == zelmsg::BkAntPlaced && p && image) {
      // As the shell does: a bookmark item for the placed annotation.
      ZelBkInfo* root = nullptr;
      ZelPageBkInfo* pageBk = nullptr;
      ZelBkItem* item = nullptr;
      if (ZelILGetBkInfo(image, &root) == 0 && ZelILGetPageBkInfo(image, page, &pageBk) == 0 &&
          ZelILCreateBkItem(&item, static_cast<ZelAntItem*>(p)) == 0)
        ZelILAddBkItem(root, pageBk, item, nullptr, int32_t(w), nullptr);
    }
    return int64_t(0);
  });
  show();
  // Events are pumped until the window is exposed, because it is not painted before that.
  testkit::waitUntil([this] {
    QCoreApplication::processEvents();
    return windowHandle() && windowHandle()->isExposed();
  });
}

EditHost::~EditHost() {
  for (void* p : undo) {
    // A record is either a single item or a whole list, and each has its own release call; the
    // validity check tells them apart.
    if (ZelILIsValidUndoItem(p)) ZelILDeleteUndoEx(static_cast<ZelUndoItem*>(p));
    else ZelILCancelUndoList(static_cast<ZelIdxInfo*>(p));
  }
  plat::ui::detachWindowHandle(this);
}

int EditHost::count(uint32_t message) const {
  int n = 0;
  for (const auto& x : notices) n += x.message == message;
  return n;
}

int32_t EditHost::undoLast() {
  if (undo.empty()) return -1;
  void* p = undo.back();
  // Removed before the undo runs, so the destructor does not release a used record again.
  undo.pop_back();
  const int32_t r = ZelILIsValidUndoItem(p) ? ZelILUndoEx(image, static_cast<ZelUndoItem*>(p))
                                            : ZelILUndoList(image, static_cast<ZelIdxInfo*>(p));
  // As the shell does after an undo: the page view takes the records anew.
  for (QWidget* w : findChildren<QWidget*>())
    if (zelmain::pageScrollOf(w)) ZelPageScrollRedrawForAnt(w);
  return r;
}

void typeText(QWidget* w, const std::string& text) {
  for (char c : text) {
    // One byte makes one key press, so text should be Latin-1; a multi-byte UTF-8 character would
    // arrive as several keys.
    const QString t(QChar::fromLatin1(c));
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, t);
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, t);
    QApplication::sendEvent(w, &release);
  }
}

void pressKey(QWidget* w, Qt::Key key) {
  // Return and Escape carry their control character as text; other keys send none.
  const QString t = key == Qt::Key_Return ? "\r" : key == Qt::Key_Escape ? "\x1b" : "";
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, t);
  QApplication::sendEvent(w, &press);
  QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, t);
  QApplication::sendEvent(w, &release);
}

ZelAntInfo* pageInfo(ZelImgHandle* image, int32_t page) {
  ZelAntInfo* info = nullptr;
  ZelILGetAntInfo(image, page, &info);
  return info;
}

int32_t itemCount(ZelAntInfo* info) {
  int32_t n = 0;
  ZelILGetAntItemCount(info, &n);
  return n;
}

ZelAntItem* itemAt(ZelAntInfo* info, int32_t position) {
  ZelAntItem* item = nullptr;
  ZelILGetAntItem(info, position, &item);
  return item;
}

int32_t kindOf(ZelAntItem* item) {
  int32_t k = 0;
  ZelILGetAntItemType(item, &k);
  return k;
}

std::string textOf(ZelAntItem* item) {
  int32_t length = 0;
  // The first call asks only for the length. The marker keeps a failed query distinct from an
  // empty text.
  if (ZelILGetAntItemTextInfo(item, nullptr, nullptr, nullptr, nullptr, &length)) return "<none>";
  // One byte more than the length leaves room for a terminator. Cutting to the length afterwards
  // keeps any zero byte inside the text.
  std::string s(size_t(length) + 1, '\0');
  ZelILGetAntItemTextInfo(item, s.data(), nullptr, nullptr, nullptr, &length);
  s.resize(size_t(length));
  return s;
}

void Editing::SetUp() {
  ViewerLibrary::SetUp();
  image = document({testkit::blankPage(400, 300, 1)}, 100, 100);
  host = std::make_unique<EditHost>();
  host->image = image;
  QApplication::setActiveWindow(host.get());
  ZelPageScrollInfo i = zelmaintest::shellDefaults();
  i.flags |= zelpsi::Image;
  i.image = image;
  // At 100 % and 100 dpi one page pixel is one screen pixel, which lets at() simply add offsets.
  i.zoom = 10000;
  i.zoomMode = 0;
  const RECT r{0, 0, 500, 400};
  ASSERT_EQ(ZelPageScrollCreateWnd(host.get(), &r, 0, &i, &window), 0);
  view = zelmain::pageScrollOf(window);
  ASSERT_EQ(ZelImgSetEditMode(window, 3), 0);
  window->repaint();
}

void Editing::TearDown() {
  // The view goes first, then the host with its undo records, and the images last, as both refer
  // to them.
  delete window;
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  host.reset();
  for (ZelImgHandle* i : opened) ZelILDeleteImgHandle(i);
  ViewerLibrary::TearDown();
}

// With the page drawn at left 40, top 30, at(50, 50) gives (90, 80).
QPoint Editing::at(int32_t x, int32_t y) const {
  const RECT p = view->Display()->PageRect();
  return QPoint(p.left + x, p.top + y);
}

RECT Editing::rectOf(ZelAntItem* item) const {
  RECT r{};
  // These numbers repeat the page and zoom from SetUp and must change with them.
  ZelILGetAntItemRect(item, POINT{0, 0}, &r, 100, 100, 400, 300, 10000);
  return r;
}

void Editing::dragOn(QPoint from, QPoint to) { zelmaintest::drag(window, from, to); }

void Editing::create(int32_t kind, QPoint from, QPoint to) {
  // A failed assertion leaves only this helper: the drag is skipped, but the calling test goes on.
  ASSERT_EQ(ZelImgStartCreationAnnotation(window, kind), 0);
  dragOn(from, to);
}

}  // namespace anttest
