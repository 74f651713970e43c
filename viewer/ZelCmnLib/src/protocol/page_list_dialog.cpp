// The page list dialog and the library's kept rectangle.
#include "protocol/page_list_dialog.h"

#include <plat/export.h>
#include <plat/message.h>
#include <plat/ui/window_handle.h>
#include <scribe/records.h>
#include <zelcmn/document.h>
#include <zelcmn/page_windows.h>

#include <QMoveEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>

#include <cstring>

#include "protocol/page_list_window.h"
#include "protocol/viewer_protocol.h"

namespace zel::pagewnd {

namespace {

// The QPointer turns null by itself when the dialog is destroyed, whichever way that happens.
QPointer<PageListDialog> current;
// Answers for the dialog's rectangle while no dialog is current. It is filled when the user closes
// a dialog and by ZelILSetWinRectOfDplg.
RECT kept{};

// The pictures of the buttons: a page (thumbnails), tiles (grid), rows (column).
QIcon picture(int which) {
  QPixmap pixmap(16, 15);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setPen(Qt::black);
  if (which == 0) {
    p.fillRect(3, 1, 10, 13, Qt::white);
    p.drawRect(3, 1, 9, 12);
    p.fillRect(5, 4, 6, 5, QColor(0, 0, 160));
  } else if (which == 1) {
    for (int x : {2, 9})
      for (int y : {1, 8}) p.drawRect(x, y, 5, 5);
  } else {
    for (int y : {2, 7, 12}) p.drawLine(2, y, 13, y);
  }
  return QIcon(pixmap);
}

// A RECT's right and bottom lie one past the last pixel, while QRect::right() is the last pixel
// itself. Hence the sum: left 10 and width 100 give 110, not 109.
RECT rectOf(const QRect& r) { return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()}; }

}  // namespace

PageListDialog* currentDialog() { return current.data(); }
void setCurrentDialog(PageListDialog* dialog) { current = dialog; }

PageListDialog::PageListDialog(QWidget* owner) : FormWindow(owner) {}

// The message procedure given to attach captures this, so the handle is let go before the members
// it uses are destroyed.
PageListDialog::~PageListDialog() { plat::ui::detachWindowHandle(this); }

bool PageListDialog::create(HWND owner, const std::string& service, const RECT& rect, bool child) {
  self_ = attach("ZelDdePageListDlg", [this](HWND, uint32_t m, uint64_t w, int64_t l) { return proc(m, w, l); });
  if (!self_) return false;
  child_ = child;
  // As a plain Qt::Widget the dialog sits inside its parent instead of being a window of its own.
  if (child) setWindowFlags(Qt::Widget);
  setWindowTitle(QString::fromUtf8("文書一覧"));
  owner_ = owner;
  service_ = service;
  setMinimumSize(kDialogMinWidth, kDialogMinHeight);
  onClose([this] { closeByUser(); });
  thumb_ = addPlacedItem(kThumbButtonId, new QPushButton(client()), QRect(4, 4, 18, 18));
  grid_ = addPlacedItem(kGridButtonId, new QPushButton(client()), QRect(26, 4, 18, 18));
  column_ = addPlacedItem(kColumnButtonId, new QPushButton(client()), QRect(45, 4, 18, 18));
  thumb_->setIcon(picture(0));
  grid_->setIcon(picture(1));
  column_->setIcon(picture(2));
  grid_->setEnabled(false);
  column_->setEnabled(false);
  // The buttons show states: pushed or released; a click changes nothing.
  for (QPushButton* b : {thumb_, grid_, column_}) {
    b->setCheckable(true);
    // A checkable button has already flipped itself when clicked arrives; updateState sets it back
    // to what the list really shows.
    QObject::connect(b, &QPushButton::clicked, this, [this] { updateState(); });
  }
  switch_ = addPlacedItem(kCmdShowThumbnails, new QToolButton(client()), QRect(68, 4, 22, 20));
  switch_->setIcon(picture(0));
  switch_->setCheckable(true);
  switch_->setAutoRaise(true);
  switch_->setToolTip("Thumbnails");
  QObject::connect(switch_, &QToolButton::clicked, this, [this] {
    list_->showThumbnails(!list_->thumbnailsShown());
    updateState();
  });
  list_ = new PageListWindow(client());
  // The list gets this dialog as its message parent, so protocol messages travel from a page
  // window to the list, then through proc to owner_. The rectangle is a placeholder that
  // setWindowRect replaces.
  if (!list_->create(self_, service_, {2, 34, 114, 150}, 0)) return false;
  moveTo(rect);
  // Qt holds back the move and resize events of a hidden widget until it is shown, so the
  // rectangle and the list's size are set directly here.
  setWindowRect(rect);
  updateState();
  show();
  return true;
}

void PageListDialog::moveTo(const RECT& rect) {
  // A child takes any rectangle. A window of its own ignores an empty or inverted one, which is
  // also what a null rectangle at creation turns into.
  if (child_) setGeometry(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
  else if (rect.right > rect.left && rect.bottom > rect.top) {
    setGeometry(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
  }
}

void PageListDialog::setWindowRect(const RECT& rect) {
  rect_ = rect;
  if (!list_) return;
  const QRect c = client()->rect();
  // Leaves the tool bar's height above and two pixels at the other sides: a client area of 200 by
  // 300 gives {2, 34, 198, 298}. The lower bounds keep the list at least one pixel wide and high.
  list_->reposition({2, 34, std::max(3, c.right() + 1 - 2), std::max(35, c.bottom() + 1 - 2)});
}

void PageListDialog::moveEvent(QMoveEvent* e) {
  FormWindow::moveEvent(e);
  // A minimized window's position is of no use for reopening, so the last one before it is kept.
  if (!isMinimized()) setWindowRect(rectOf(geometry()));
}

void PageListDialog::resizeEvent(QResizeEvent* e) {
  FormWindow::resizeEvent(e);
  if (!isMinimized() && !isMaximized()) setWindowRect(rectOf(geometry()));
}

void PageListDialog::updateState() {
  setWindowTitle(QString::fromUtf8("文書一覧"));
  const bool thumbs = list_->thumbnailsShown();
  switch_->setChecked(thumbs);
  thumb_->setChecked(thumbs);
  grid_->setChecked(list_->layoutMode() == 0);
  column_->setChecked(list_->layoutMode() == 1);
}

void PageListDialog::closeByUser() {
  kept = rect_;
  // The deletion below is deferred, and until it runs the QPointer would still name this hidden
  // dialog. Clearing it now lets the rectangle queries answer from `kept` at once.
  if (current == this) current = nullptr;
  hide();
  // This runs inside the dialog's own close handler, so the object has to outlive the call.
  deleteLater();
}

int64_t PageListDialog::proc(uint32_t message, uint64_t wParam, int64_t lParam) {
  if (protocol::isProtocolMessage(message)) return protocol::relay(owner_, message, wParam, lParam);
  if (message == kOpenListMessage) {
    void* block = reinterpret_cast<void*>(uintptr_t(lParam));
    // The message hands over ownership of the block. The path is copied out, reading no further
    // than the block's size even if no terminator is found, and the block is freed before the list
    // is opened.
    const std::string path = block ? std::string(static_cast<const char*>(block), strnlen(static_cast<const char*>(block),
                                                                                          iiGlobalSize(block)))
                                   : std::string();
    if (block) iiGlobalFree(block);
    const int32_t r = list_->openPageList(path);
    updateState();
    return r;
  }
  return 0;
}

}  // namespace zel::pagewnd

using zel::pagewnd::PageListDialog;

NV_ENTRY int32_t ZelGuiCreateDdePageListDlg(ZelDdePageListDlg** out, HWND owner, const char* service,
                                            const RECT* rect, int32_t child) {
  return plat::guardedEntry(int32_t(ZEL_PAGE_NO_LIST_WINDOW), [&]() -> int32_t {
    if (!out) return ZEL_PAGE_NO_LIST_WINDOW;
    *out = nullptr;
    QWidget* host = plat::ui::widgetOf(owner);
    if (!host) return ZEL_PAGE_NO_LIST_WINDOW;
    // Creating a dialog does not make it the current one; that takes setCurrentDialog.
    auto* d = new PageListDialog(host);
    if (!d->create(owner, service ? service : "", rect ? *rect : RECT{}, child != 0)) {
      delete d;
      return ZEL_PAGE_NO_LIST_WINDOW;
    }
    *out = d;
    return 0;
  });
}

NV_ENTRY int32_t ZelGuiDplgOpenMvpf(ZelDdePageListDlg* dialog, const char* path) {
  plat::guardedEntry([&] {
    if (!dialog) return;
    const std::string text = path ? path : "";
    void* block = zel::protocol::globalCopy(std::span(reinterpret_cast<const uint8_t*>(text.c_str()), text.size()), 1);
    // The path travels in a global block because the caller's string may be gone when the message
    // is handled. Once posted, the block belongs to proc; if posting fails it is still ours to
    // free.
    if (block && plat::message::postMessage(dialog->handle(), zel::pagewnd::kOpenListMessage, 0,
                                            int64_t(uintptr_t(block))) != plat::message::Result::Ok) {
      iiGlobalFree(block);
    }
  });
  return 0;
}

NV_ENTRY void ZelGuiCloseDdePageListDlg(ZelDdePageListDlg* dialog) {
  plat::guardedEntry([&] {
    // Unlike closing by the user, this path does not copy the rectangle into `kept`.
    if (dialog == zel::pagewnd::current) zel::pagewnd::current = nullptr;
    delete dialog;
  });
}

NV_ENTRY RECT* ZelGuiDplgGetWinRect(ZelDdePageListDlg* dialog, RECT* out) {
  if (dialog && out) *out = dialog->windowRect();
  return out;
}

NV_ENTRY void ZelGuiDplgSetWinRect(ZelDdePageListDlg* dialog, const RECT* rect) {
  plat::guardedEntry([&] {
    if (dialog && rect) dialog->moveTo(*rect);
  });
}

NV_ENTRY void ZelILGetWinRectOfDplg(RECT* out) {
  plat::guardedEntry([&] {
    if (!out) return;
    *out = zel::pagewnd::current ? zel::pagewnd::current->windowRect() : zel::pagewnd::kept;
  });
}

NV_ENTRY void ZelILSetWinRectOfDplg(const RECT* rect) {
  plat::guardedEntry([&] {
    if (!rect) return;
    // An open dialog moves at once, and its own rectangle then answers the queries. The copy in
    // `kept` counts once no dialog is current, unless a close by the user has overwritten it.
    if (zel::pagewnd::current) zel::pagewnd::current->moveTo(*rect);
    zel::pagewnd::kept = *rect;
  });
}
