/*
 * Shows the viewer's current picture in a scrolling widget and turns commands, keys and mouse
 * drags into calls on the viewer. The viewer holds the page state and the scroll position; the
 * scroll bars mirror it. A command changes the viewer first, then the bars are set from it and the
 * viewport is repainted. User scrolling runs the other way: keys and drags move the bars, and
 * scrollContentsBy passes their values back to the viewer, from which painting places the page.
 */
#include "page_view.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include "commands.h"

namespace pageglass {

namespace {

constexpr int kLineStep = 32;
const QColor kBackground(192, 192, 192);

// Shows the wait cursor while it lives.
struct WaitCursor {
  WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

// Sixteen evenly spaced greys running from white to black: index 0 gives 255, index 5 gives 255 -
// 85 = 170, index 15 gives 0.
QVector<QRgb> greyColours() {
  QVector<QRgb> colours;
  for (int i = 0; i < 16; ++i) colours.push_back(qRgb(255 - 17 * i, 255 - 17 * i, 255 - 17 * i));
  return colours;
}

// The part (x, y, w, h) of the picture as an image: the bilevel rows as they
// are, the grey pixels unpacked to one byte each.
QImage pictureImage(const Picture& p, int x, int y, int w, int h) {
  if (!p.grey) {
    // This QImage only wraps the picture's own bits; the copy returned below owns its pixels, so
    // it stays valid when the picture changes. A set bit is black.
    QImage all(p.bits.data(), p.columns, p.rows, qsizetype(p.pitch), QImage::Format_Mono);
    all.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
    return all.copy(x, y, w, h);
  }
  QImage img(w, h, QImage::Format_Indexed8);
  img.setColorTable(greyColours());
  for (int r = 0; r < h; ++r) {
    uchar* out = img.scanLine(r);
    for (int c = 0; c < w; ++c) out[c] = uchar(p.pixel(x + c, y + r));
  }
  return img;
}

}  // namespace

CPageView::CPageView(const CodecEntries& codec, ToneFitFn toneFit, QWidget* parent)
    : QAbstractScrollArea(parent), viewer_(codec, toneFit), timers_([this](unsigned id) {
        if (id != cmd::PagingTimer) return;
        // Killed before the step runs, which makes the timer fire once per setting; killing it
        // afterwards would also cancel a timer that the step had just started.
        timers_.kill(id);
        viewport()->update();
        command(cmd::PagingStep);
        if (viewer_.hooks().stateChanged) viewer_.hooks().stateChanged();
      }) {
  setObjectName("CandListWndClass");
  setFrameShape(QFrame::Panel);
  setFrameShadow(QFrame::Sunken);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setFocusPolicy(Qt::StrongFocus);
  QPalette pal = viewport()->palette();
  pal.setColor(QPalette::Window, kBackground);
  pal.setColor(QPalette::Base, kBackground);
  viewport()->setPalette(pal);
  viewport()->setAutoFillBackground(true);
  viewer_.boxes().setOwner(this);
  viewer_.hooks().startPagingTimer = [this](unsigned ms) { timers_.set(cmd::PagingTimer, ms); };
  viewer_.hooks().stopPagingTimer = [this] { timers_.kill(cmd::PagingTimer); };
  syncScrollBars();
}

CPageView::~CPageView() = default;

void CPageView::openFile(const std::string& path, FileKind kind) {
  viewer_.setFile(path);
  // The caller's kind counts only when it is known and the kind was not already settled by the
  // file's content.
  if (kind != FileKind::Unknown && !viewer_.state().kindByContent) viewer_.state().fileKind = kind;
  command(cmd::Open);
}

// Bypasses command, so a save neither resets the scroll bars nor asks for a repaint.
void CPageView::saveFile(int kind, const std::string& path) {
  WaitCursor wait;
  viewer_.savePageFile(kind, path);
}

// Dispatches by ranges of ids, so the ids of a group must stay contiguous and in order in
// commands.h; a new id placed inside a range is sent to that range's handler. The codec mode is
// the distance from the first id of its group: CodecMode0 + 3 selects mode 3. An id that matches
// no branch still reaches the scroll bar update and repaint at the end.
void CPageView::command(int id) {
  ViewerState& s = viewer_.state();
  if (id == cmd::Open) {
    WaitCursor wait;
    viewer_.openPageFile();
  } else if (id == cmd::Print) {
    PrintPages();
  } else if (id == cmd::Copy) {
    copyToClipboard();
  } else if (id >= cmd::DisplayMode0 && id <= cmd::ToneFit) {
    WaitCursor wait;
    viewer_.SetDisplayMode(id);
  } else if ((id >= cmd::NextPage && id <= cmd::SpeedFast) || id == cmd::PagingStep) {
    WaitCursor wait;
    viewer_.PageCommand(id);
  } else if (id >= cmd::RotateRight && id <= cmd::RotateLeft) {
    WaitCursor wait;
    viewer_.SetRotation(id);
  } else if (id >= cmd::Zoom1 && id <= cmd::ZoomOut) {
    WaitCursor wait;
    if (id == cmd::ZoomIn) {
      viewer_.zoomIn();
    } else if (id == cmd::ZoomOut) {
      viewer_.zoomOut();
    } else {
      viewer_.SetZoom(id);
    }
  } else if (id == cmd::EolOff || id == cmd::EolOn) {
    s.eolAligned = id == cmd::EolOn;
  } else if (id >= cmd::CodecMode0 && id <= cmd::CodecMode10) {
    s.codecMode = uint8_t(id - cmd::CodecMode0);
  } else if (id >= cmd::Timing0 && id <= cmd::Timing1000b) {
    s.timingRepeats = timingRepeatsOf(id);
  } else if (id >= cmd::BenchFirst && id <= cmd::BenchLast) {
    WaitCursor wait;
    viewer_.RunCodecTestBench(id);
  } else if (id == cmd::PageInformation) {
    viewer_.showPageInformation();
  }
  syncScrollBars();
  viewport()->update();
}

QRect CPageView::pageRect() const {
  if (!viewer_.hasPage()) return {};
  int w, h;
  displayedSize(viewer_.state(), w, h);
  const ScrollAxis &hx = viewer_.horizontal(), &vy = viewer_.vertical();
  // In viewport coordinates: offset 100 with position 0 puts the left edge at 100, while offset 0
  // with position 250 puts it at -250, outside the view.
  return QRect(hx.offset - hx.position, vy.offset - vy.position, w, h);
}

// Setting a range or value can make Qt call scrollContentsBy at once. The syncing_ flag makes that
// call return early; without it, a bar clamped to its new range would write its value back into
// the viewer before the other bar is set. The page step is at least 1 even for a tiny viewport.
void CPageView::syncScrollBars() {
  syncing_ = true;
  const ScrollAxis &h = viewer_.horizontal(), &v = viewer_.vertical();
  horizontalScrollBar()->setRange(0, h.range);
  horizontalScrollBar()->setSingleStep(kLineStep);
  horizontalScrollBar()->setPageStep(std::max(viewport()->width() / 2, 1));
  horizontalScrollBar()->setValue(h.position);
  verticalScrollBar()->setRange(0, v.range);
  verticalScrollBar()->setSingleStep(kLineStep);
  verticalScrollBar()->setPageStep(std::max(viewport()->height() / 2, 1));
  verticalScrollBar()->setValue(v.position);
  syncing_ = false;
}

void CPageView::scrollContentsBy(int dx, int dy) {
  if (syncing_) return;
  // The viewer must hold the new position before the strip uncovered by the scroll is painted,
  // since paintEvent places the page from it.
  viewer_.scrollTo(horizontalScrollBar()->value(), verticalScrollBar()->value());
  viewport()->scroll(dx, dy);
}

// Goes through the bars, which clamp to their ranges, so callers may pass a step that overshoots
// an edge.
void CPageView::scrollBy(int dx, int dy) {
  horizontalScrollBar()->setValue(horizontalScrollBar()->value() + dx);
  verticalScrollBar()->setValue(verticalScrollBar()->value() + dy);
}

void CPageView::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  // The viewer needs the new size first, because the bars take their ranges from it.
  viewer_.setViewSize(viewport()->width(), viewport()->height());
  syncScrollBars();
}

void CPageView::paintEvent(QPaintEvent* event) {
  QPainter painter(viewport());
  const Picture& p = viewer_.picture();
  if (!viewer_.hasPage() || !p.valid()) return;
  const QRect page = pageRect();
  // Only the page's pixels: the picture's padding is skipped.
  const QRect area = page.intersected(QRect(page.topLeft(), QSize(p.columns - p.padLeft, p.rows - p.padTop)));
  const QRect todo = area.intersected(event->rect());
  if (!todo.isEmpty()) {
    // Maps a viewport point to a picture point: with padLeft 8 and the page's left edge at -250,
    // viewport column 0 shows picture column 8 + 0 + 250 = 258.
    const int x = p.padLeft + todo.x() - page.x(), y = p.padTop + todo.y() - page.y();
    painter.drawImage(todo.topLeft(), pictureImage(p, x, y, todo.width(), todo.height()));
  }
  // A black line frames a page smaller than the view.
  painter.setPen(Qt::black);
  const QRect r = page.adjusted(-1, -1, 0, 0);
  // Each axis is tested alone, so a page narrower than the view but taller than it gets only its
  // side lines.
  if (viewer_.horizontal().offset > 0) {
    painter.drawLine(r.left(), r.top(), r.left(), r.bottom());
    painter.drawLine(r.right(), r.top(), r.right(), r.bottom());
  }
  if (viewer_.vertical().offset > 0) {
    painter.drawLine(r.left(), r.top(), r.right(), r.top());
    painter.drawLine(r.left(), r.bottom(), r.right(), r.bottom());
  }
}

// Page Up and Page Down move by half the view, sideways with Ctrl. Keys not handled here go to the
// base class and return before the accept.
void CPageView::keyPressEvent(QKeyEvent* event) {
  if (!viewer_.hasPage()) return QAbstractScrollArea::keyPressEvent(event);
  const bool ctrl = event->modifiers() & Qt::ControlModifier;
  const int halfW = viewport()->width() / 2, halfH = viewport()->height() / 2;
  switch (event->key()) {
    case Qt::Key_PageUp: ctrl ? scrollBy(-halfW, 0) : scrollBy(0, -halfH); break;
    case Qt::Key_PageDown: ctrl ? scrollBy(halfW, 0) : scrollBy(0, halfH); break;
    case Qt::Key_End:
      horizontalScrollBar()->setValue(horizontalScrollBar()->maximum());
      verticalScrollBar()->setValue(verticalScrollBar()->maximum());
      break;
    case Qt::Key_Home:
      horizontalScrollBar()->setValue(0);
      verticalScrollBar()->setValue(0);
      break;
    case Qt::Key_Left: scrollBy(-kLineStep, 0); break;
    case Qt::Key_Right: scrollBy(kLineStep, 0); break;
    case Qt::Key_Up: scrollBy(0, -kLineStep); break;
    case Qt::Key_Down: scrollBy(0, kLineStep); break;
    default: QAbstractScrollArea::keyPressEvent(event); return;
  }
  event->accept();
}

void CPageView::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  // Stops paging before the page test, so a left click ends it even when no page is shown.
  viewer_.stopPaging();
  if (!viewer_.hasPage()) return;
  dragging_ = true;
  dragFrom_ = event->position().toPoint();
}

void CPageView::mouseMoveEvent(QMouseEvent* event) {
  if (!dragging_) return;
  const QPoint at = event->position().toPoint();
  // The page follows the pointer: moving from x 100 to 110 scrolls by -10. The start point then
  // moves along, so each event adds only its own distance.
  scrollBy(dragFrom_.x() - at.x(), dragFrom_.y() - at.y());
  dragFrom_ = at;
}

void CPageView::mouseReleaseEvent(QMouseEvent* event) {
  if (!dragging_ || event->button() != Qt::LeftButton) return;
  dragging_ = false;
  viewport()->update();
}

void CPageView::copyToClipboard() {
  std::optional<std::string> dib = viewer_.copyPicture();
  // Without a picture to copy, the clipboard keeps what it had.
  if (!dib) return;
  const Picture& p = viewer_.picture();
  auto* data = new QMimeData;
  data->setData("application/x-qt-windows-mime;value=\"DeviceIndependentBitmap\"",
                QByteArray(dib->data(), qsizetype(dib->size())));
  data->setImageData(pictureImage(p, 0, 0, p.columns, p.rows));
  // The clipboard takes ownership of data, so it must not be deleted here.
  QApplication::clipboard()->setMimeData(data);
}

}  // namespace pageglass
