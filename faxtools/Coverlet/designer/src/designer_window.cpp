// Form1, the designer window.
#include <coverlet/designer/designer_window.h>

#include "frame_controls.h"
#include <coverlet/designer/sheet_register.h>
#include <coverlet/fax_database.h>
#include <coverlet/preview_helpers.h>
#include <coverlet/designer/preview_window.h>

#include <plat/path.h>
#include <plat/profile.h>
#include <plat/ui/application.h>
#include <plat/ui/beep.h>
#include <plat/ui/control_drag.h>
#include <plat/ui/cursors.h>
#include <plat/ui/dialogs.h>
#include <plat/ui/message_box.h>
#include <plat/ui/status_bar.h>
#include <plat/ui/user_settings.h>

#include <QApplication>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QScreen>
#include <QScrollBar>
#include <QPlainTextEdit>
#include <QTextLayout>
#include <QTimer>
#include <QWindowStateChangeEvent>

#include <algorithm>
#include <chrono>

namespace coverlet::designer {

namespace {

QString q(const std::string& s) { return QString::fromStdString(s); }

Qt::PenStyle penStyle(int style) {
  switch (style) {
    case kLineNone: return Qt::NoPen;
    case kLineDash: return Qt::DashLine;
    case kLineDot: return Qt::DotLine;
    case kLineDashDot: return Qt::DashDotLine;
    case kLineDashDotDot: return Qt::DashDotDotLine;
    default: return Qt::SolidLine;
  }
}

// The text as a box of that width shows it: CR CR LF where a line wraps
// (at a blank, or inside a word too long for the box).  A box less than a
// pixel wide (a file's frame without its width) shows no character and
// wraps nothing: its lines are kept as typed, not cut one character a line.
std::string softBrokenText(const Item& frame) {
  if (!(frame.width >= 1.0f)) return frame.text;
  const QFont font = frameFont(frame.font);
  const qreal width = frame.width;
  const QString text = q(frame.text).replace("\r\n", "\n");
  QString out;
  const QStringList lines = text.split('\n');
  for (qsizetype n = 0; n < lines.size(); ++n) {
    if (n > 0) out += "\r\n";
    QTextLayout layout(lines[n], font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    for (int piece = 0;; ++piece) {
      QTextLine line = layout.createLine();
      if (!line.isValid()) break;
      line.setLineWidth(width);
      if (piece > 0) out += "\r\r\n";
      out += lines[n].mid(line.textStart(), line.textLength());
    }
    layout.endLayout();
  }
  return out.toStdString();
}

}  // namespace

// Picture1(0), the page picture: the background and the grid as DrawGrid
// leaves them in its retained image, the frames over them, the page-end
// band, the markers; the grey cover while the frames are laid out anew.
class PageCanvas : public QWidget {
 public:
  PageCanvas(DesignerWindow& w, QWidget* parent) : QWidget(parent), w_(w) {
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::ClickFocus);
  }
  static int buttons(Qt::MouseButtons b) {
    return (b & Qt::LeftButton ? PagePointer::Left : 0) | (b & Qt::RightButton ? PagePointer::Right : 0) |
           (b & Qt::MiddleButton ? PagePointer::Middle : 0);
  }
  // DrawGrid: the visible part of the background, then the grid.
  void repaintRetained() {
    SheetModel& m = w_.model();
    retained_ = QImage(std::max(1, width()), std::max(1, height()), QImage::Format_RGB32);
    retained_.fill(Qt::white);
    QPainter p(&retained_);
    if (m.backgroundPicture) {
      if (backgroundShown_ != m.backgroundPicture) {
        backgroundShown_ = m.backgroundPicture;
        background_ = pictureImage(backgroundShown_);
      }
      const float z = m.zoomFactor;
      p.drawImage(QRectF(0, 0, width(), height()), background_,
                  QRectF(m.hScroll() / z, m.vScroll() / z, width() / z, height() / z));
    }
    const GridLines g = m.gridLines(width(), height());
    p.setPen(QPen(QColor(192, 192, 192), 1));
    for (float x : g.xs) p.drawLine(QPointF(x, 0), QPointF(x, height()));
    for (int y : g.ys) p.drawLine(0, y, width(), y);
    update();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    const SheetModel& m = w_.model();
    if (m.coverInFront) {
      p.fillRect(rect(), QColor(192, 192, 192));
      return;
    }
    if (retained_.size() != size()) repaintRetained();
    p.drawImage(0, 0, retained_);
    // Lines and rectangles lie on the page; the frames are controls over it.
    for (const ControlRef& c : m.order()) {
      const Item& it = *m.find(c.kind, c.index);
      if (!it.visible) continue;
      const QRectF box(it.left, it.top, it.width, it.height);
      if (c.kind == Kind::Line1) {
        p.setPen(QPen(Qt::black, it.borderWidth, penStyle(it.borderStyle)));
        p.drawLine(QPointF(it.x1, it.y1), QPointF(it.x2, it.y2));
      } else if (c.kind == Kind::Shape3) {
        p.setPen(QPen(Qt::black, it.borderWidth, penStyle(it.borderStyle)));
        p.setBrush(it.fillStyle == kFillSolid ? QBrush(Qt::black) : QBrush(Qt::NoBrush));
        if (it.shape == kShapeEllipse || it.shape == 3) p.drawEllipse(box);
        else if (it.shape == kShapeRounded || it.shape == 5) p.drawRoundedRect(box, 8, 8);
        else p.drawRect(box);
        p.setBrush(Qt::NoBrush);
      }
    }
    // Shape2, the page-end band.
    p.fillRect(QRectF(0, m.bandTop, m.bandWidth, m.bandHeight), QColor(192, 192, 192));
    p.setPen(QColor(128, 128, 128));
    p.drawRect(QRectF(0, m.bandTop, m.bandWidth, m.bandHeight));
  }
  void mouseMoveEvent(QMouseEvent* e) override {
    w_.showCursorPosition(float(e->position().x()), float(e->position().y()), 0);
    w_.pagePointer(e->type(), 0, buttons(e->buttons()), e->position());
  }
  void mousePressEvent(QMouseEvent* e) override {
    w_.pagePointer(e->type(), buttons(e->button()), buttons(e->buttons()), e->position());
  }
  void mouseReleaseEvent(QMouseEvent* e) override {
    w_.pagePointer(e->type(), buttons(e->button()), buttons(e->buttons()), e->position());
  }
  // The page's GotFocus runs once the press that gave the focus is
  // delivered: a press on an image frame (which takes no focus) is none.
  void focusInEvent(QFocusEvent* e) override {
    // The page is the window's active control now: no frame is focused.
    if (e->reason() != Qt::PopupFocusReason && e->reason() != Qt::ActiveWindowFocusReason)
      w_.model().activeControl.reset();
    focusPending_ = true;
    QTimer::singleShot(0, this, [this] {
      if (std::exchange(focusPending_, false)) w_.pageFocused();
    });
  }
 public:
  void dropPendingFocus() { focusPending_ = false; }

 protected:
  void resizeEvent(QResizeEvent*) override { repaintRetained(); }

 private:
  DesignerWindow& w_;
  bool focusPending_ = false;
  QImage retained_;
  QImage background_;
  Picture backgroundShown_;
};

// The marks over the page and its frames: Line2 (the selected line),
// Shape4 (the selected rectangle) and Shape1 (the focused frame, the
// outline of a frame's resize); it takes no input.
class MarksOverlay : public QWidget {
 public:
  MarksOverlay(const SheetModel& m, QWidget* page) : QWidget(page), m_(m) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    if (m_.line2Visible) {
      p.setPen(QPen(QColor(0, 0, 255), 3));
      p.drawLine(QPointF(m_.line2.x1, m_.line2.y1), QPointF(m_.line2.x2, m_.line2.y2));
    }
    p.setPen(QPen(QColor(0, 0, 255), 3, Qt::DotLine));
    if (m_.shape4Visible) p.drawRect(QRectF(m_.shape4.left, m_.shape4.top, m_.shape4.width, m_.shape4.height));
    if (m_.shape1Visible)
      p.drawRect(QRectF(m_.shape1.left - 2, m_.shape1.top - 2, m_.shape1.width + 4, m_.shape1.height + 4));
  }

 private:
  const SheetModel& m_;
};

namespace {

// The rulers' numbers: the window's font a fifth smaller, so that they
// follow the desktop's font.
QFont rulerFont(const QFont& windowFont) {
  QFont f = windowFont;
  f.setPointSizeF(windowFont.pointSizeF() * 0.8);
  return f;
}

// The strips are 13 pixels thick, or as thick as their numbers need: a
// line of them in the top strip, two digits beside the border of the
// left one.
int rulerThickness(const QFont& windowFont) {
  const QFontMetrics fm(rulerFont(windowFont));
  return std::max({13, fm.height() + 2, fm.horizontalAdvance(QStringLiteral("00")) + 4});
}

}  // namespace

// Picture2(0) and (1), the ruler strips: the centimetre or the inch ruler,
// stretched to 3000 x zoom pixels and slid by the scroll position.
class RulerStrip : public QWidget {
 public:
  RulerStrip(DesignerWindow& w, bool horizontal, QWidget* parent) : QWidget(parent), w_(w), horizontal_(horizontal) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    const SheetModel& m = w_.model();
    QPainter p(this);
    p.fillRect(rect(), QColor(192, 192, 192));
    p.setPen(Qt::black);
    const float length = horizontal_ ? m.hRulerLength : m.vRulerLength;
    const float offset = horizontal_ ? float(m.rulerLeft) : float(m.rulerTop);
    const float perPixel = length / 750.0f;  // one ruler pixel: 4 page dots
    const bool inch = m.rulerChecked == 1;
    p.setFont(rulerFont(font()));
    const QFontMetrics fm = p.fontMetrics();
    const int thick = horizontal_ ? height() : width();
    for (int n = 0;; ++n) {
      const int at = inch ? n * 50 + (n + 1) / 2 : n * 20;  // inch ticks 50 and 51 ruler pixels apart
      if (at > 750) break;
      const float pos = offset + float(at) * perPixel;
      if (horizontal_) p.drawLine(QPointF(pos, 0), QPointF(pos, thick));
      else p.drawLine(QPointF(0, pos), QPointF(thick, pos));
      if (n > 0 && n % 5 == 0) {
        const QString text = QString::number(n);
        // Before its tick, on the strip's outer side.
        if (horizontal_) p.drawText(QPointF(pos - fm.horizontalAdvance(text) - 2, thick - 1 - fm.descent()), text);
        else p.drawText(QPointF(1, pos - 2 - fm.descent()), text);
      }
    }
    if (horizontal_) p.drawLine(0, thick - 1, width(), thick - 1), p.drawLine(0, 0, width(), 0);
    else p.drawLine(thick - 1, 0, thick - 1, height()), p.drawLine(0, 0, 0, height());
  }

 private:
  DesignerWindow& w_;
  bool horizontal_;
};

DesignerWindow::DesignerWindow(Program program) : program_(std::move(program)), model_(program_.labels) {
  auto* client = new QWidget(this);
  setCentralWidget(client);
  canvas_ = new PageCanvas(*this, client);
  hRuler_ = new RulerStrip(*this, true, client);
  vRuler_ = new RulerStrip(*this, false, client);
  hBar_ = new QScrollBar(Qt::Horizontal, client);
  vBar_ = new QScrollBar(Qt::Vertical, client);
  for (QScrollBar* bar : {hBar_, vBar_}) {
    bar->setSingleStep(kSmallChange);
    const bool horizontal = bar == hBar_;
    connect(bar, &QScrollBar::valueChanged, this, [this, horizontal](int v) {
      if (syncing_) return;
      const bool drag = (horizontal ? hBar_ : vBar_)->isSliderDown();
      if (horizontal) model_.setHScroll(v, drag);
      else model_.setVScroll(v, drag);
    });
  }
  PageHost host;
  host.confinePointer = [this] { plat::ui::confinePointer(canvas_); };
  host.restorePointer = [this] { plat::ui::setPointerClip(savedClipRect_); };
  host.popupMenu = [this](bool option, float x, float y) {
    if (option) {
      trackPopupMenu(optionMenu_);
      return;
    }
    // What the page's menu makes lands where the user pressed; what Undo
    // and Paste bring back keeps its own place.
    const std::vector<ControlRef> before = model_.shownItems();
    const int command = trackPopupMenu(pageMenu_);
    if (command != IdEdit + 0 && command != IdEdit + 3) model_.moveNewItemsTo(before, x, y);
    refresh();
  };
  pointer_ = std::make_unique<PagePointer>(model_, std::move(host));
  frameEvents_ = std::make_unique<FrameEvents>(model_, frameHost());
  frameEvents_->twipsPerPixel = float(toTwips(1440)) / 1440.0f;
  frames_ = std::make_unique<FrameControls>(
      model_, *frameEvents_, canvas_, [this] { refresh(); }, [this] { canvas_->dropPendingFocus(); });
  marks_ = new MarksOverlay(model_, canvas_);
  // A frame given the focus by a command runs its GotFocus; in a window
  // that is not active the focus event waits, so the handler runs at once.
  model_.onFocus = [this](ControlRef c) {
    frames_->sync();
    QWidget* w = frames_->widget(c);
    if (!w) return;
    w->setFocus(Qt::OtherFocusReason);
    if (QApplication::focusWidget() != w) {
      model_.activeControl = c;
      frameEvents_->gotFocus(c);
    }
    refresh();
  };
  using plat::ui::DragOverState;
  plat::ui::makeControlDropTarget(
      canvas_, {.dragOver =
                    [this](QWidget* source, QPoint at, DragOverState state) {
                      if (const auto c = frames_->refOf(source))
                        frameEvents_->dragOver(*c, float(at.x()), float(at.y()), int16_t(state));
                      refresh();
                    },
                .drop =
                    [this](QWidget* source, QPoint at) {
                      if (const auto c = frames_->refOf(source))
                        frameEvents_->dragDrop(*c, float(at.x()), float(at.y()));
                      refresh();
                    }});
  model_.onRepaint = [this] {
    canvas_->repaintRetained();
    refresh();
  };
  model_.onLayout = [this] { layoutWindow(); };
  setStatusPanes({{IdPane, 0, true}});
  onUpdate(IdPane, [this](plat::ui::CommandUi& ui) {
    ui.setText(status_);
    refresh();  // each idle pass brings the controls in line with the model
  });
  for (int i = 0; i < 4; ++i)
    onUpdate(IdOptions + i, [this, i](plat::ui::CommandUi& ui) { ui.enable(model_.optionEnabled[size_t(i)]); });
}

FrameHost DesignerWindow::frameHost() {
  // Each call works the controls itself; the refresh waits for the event's end.
  const auto busy = [this] {
    ++busy_;
    return std::shared_ptr<void>(nullptr, [this](void*) { --busy_; });
  };
  FrameHost h;
  h.bringToFront = [this](ControlRef c) {
    if (QWidget* w = frames_->widget(c)) w->raise();
    marks_->raise();
  };
  h.refocus = [this, busy](ControlRef c) {
    const auto hold = busy();
    QWidget* w = frames_->widget(c);
    if (!w) return;
    w->setEnabled(false);
    w->setEnabled(true);
    w->setFocus(Qt::OtherFocusReason);
    model_.activeControl = c;
  };
  h.selectActiveText = [this] {
    if (!model_.activeControl) return;
    if (auto* e = qobject_cast<QPlainTextEdit*>(frames_->widget(*model_.activeControl))) e->selectAll();
  };
  h.beginDrag = [this, busy](ControlRef c) {
    const auto hold = busy();
    frames_->sync();
    if (QWidget* w = frames_->widget(c)) plat::ui::beginControlDrag(w);
  };
  h.endDrag = [this](ControlRef c) {
    if (QWidget* w = frames_->widget(c)) plat::ui::endControlDrag(w);
  };
  h.confinePointer = [this] { plat::ui::confinePointer(canvas_); };
  h.restorePointer = [this] { plat::ui::setPointerClip(savedClipRect_); };
  h.optionMenu = [this] { trackPopupMenu(optionMenu_); };
  h.showCursorPosition = [this](float x, float y, int16_t state) { showCursorPosition(x, y, state); };
  return h;
}

QWidget* DesignerWindow::frameWidget(ControlRef c) const {
  frames_->sync();
  return frames_->pointerTarget(c);
}

void DesignerWindow::refresh() {
  if (busy_ > 0 || !frames_) return;
  if (refreshing_) {
    refreshAgain_ = true;
    return;
  }
  refreshing_ = true;
  do {
    refreshAgain_ = false;
    frames_->sync();
  } while (refreshAgain_);
  refreshing_ = false;
  marks_->setGeometry(canvas_->rect());
  marks_->raise();
  marks_->update();
  hRuler_->setEnabled(model_.framesEnabled);
  vRuler_->setEnabled(model_.framesEnabled);
  syncScrollBars();
  hRuler_->update();
  vRuler_->update();
  canvas_->update();
}

DesignerWindow::~DesignerWindow() {
  // The page and its frames go while the handlers their last focus
  // events reach are still there.
  ++busy_;
  model_.onFocus = nullptr;
  model_.onRepaint = nullptr;
  model_.onLayout = nullptr;
  delete takeCentralWidget();
}

QWidget* DesignerWindow::canvas() const { return canvas_; }

int DesignerWindow::toPixels(int twips) const {
  const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
  const double dpi = s ? s->logicalDotsPerInchX() : 96.0;
  return int(std::lround(twips * dpi / 1440.0));
}
int DesignerWindow::toTwips(int pixels) const {
  const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
  const double dpi = s ? s->logicalDotsPerInchX() : 96.0;
  return int(std::lround(pixels * 1440.0 / dpi));
}

std::string DesignerWindow::caption() const { return program_.labels.get(1) + " " + model_.sheetName; }

SheetServices DesignerWindow::services() {
  SheetServices s;
  s.warn = [this](const std::string& text, const std::string& title) {
    plat::ui::messageBeep();
    plat::ui::messageBox(this, text, title, plat::ui::mb::Ok | plat::ui::mb::IconWarning);
  };
  s.askYesNo = [this](const std::string& text, const std::string& title) {
    plat::ui::messageBeep();
    return plat::ui::messageBox(this, text, title, plat::ui::mb::YesNo | plat::ui::mb::IconWarning) ==
           plat::ui::id::Yes;
  };
  const std::string database = program_.databasePath;
  s.formatDate = [this](int dateNo) { return formatDate(dateNo); };
  s.dateParts = [database](int dateNo) { return dateFormatParts(database, dateNo); };
  s.loadPicture = loadPictureFile;
  s.boxText = softBrokenText;
  s.programFolder = program_.programFolder;
  return s;
}

void DesignerWindow::buildMenus() {
  const Labels& l = program_.labels;
  using plat::ui::MenuItem;
  auto items = [&](int base, std::initializer_list<std::pair<int, int>> entries) {
    std::vector<MenuItem> out;
    for (auto [item, label] : entries) out.push_back({base + item, label < 0 ? "" : l.get(label)});
    return out;
  };
  std::vector<MenuItem> recipient = items(IdRecipient, {{0, 30}, {1, 31}, {2, 32}, {3, 33}, {4, 64}, {5, 34},
                                                        {6, 35}, {8, 63}});
  if (program_.countryCode == 81) recipient.push_back({IdRecipient + 11, l.get(25)});
  std::vector<MenuItem> sender;
  for (int i = 0; i <= 8; ++i) sender.push_back({IdSender + i, l.get(270 + i)});

  // Items 5 and 6, the group list and the registration dialog, are shown:
  // they are the only way to those dialogs.
  std::vector<MenuItem> file = items(IdFile, {{0, 68}, {1, 7}, {2, 4}, {3, 8}, {4, 6}, {5, 9}, {6, 140}});
  file.push_back({});
  file.push_back({IdFile + 8, l.get(62)});

  std::vector<MenuItem> edit;
  static constexpr std::pair<int, const char*> kEditKeys[] = {
      {17, "Ctrl+Z"}, {18, "Ctrl+X"}, {66, "Ctrl+C"}, {19, "Ctrl+V"}, {11, "Shift+Del"}};
  for (int i = 0; i < 5; ++i) edit.push_back({IdEdit + i, l.get(kEditKeys[i].first) + "\t" + kEditKeys[i].second});
  edit.push_back({.text = l.get(24), .items = items(IdPaper, {{0, 91}, {1, 92}, {2, 93}, {3, 94}})});
  edit.push_back({});
  edit.push_back({IdEdit + 7, l.get(21)});
  edit.push_back({IdEdit + 8, l.get(67)});
  edit.push_back({.text = l.get(28), .items = items(IdRuled, {{0, 88}, {1, 89}})});
  edit.push_back({IdEdit + 10, l.get(23)});
  edit.push_back({.text = l.get(29), .items = recipient});
  edit.push_back({.text = l.get(38), .items = sender});
  edit.push_back({IdEdit + 13, l.get(12)});
  edit.push_back({IdEdit + 14, l.get(701)});

  std::vector<MenuItem> view;
  view.push_back({.text = l.get(40), .items = items(IdGrid, {{0, 76}, {1, 77}, {2, 78}, {3, 79}})});
  view.push_back({IdView + 1, l.get(13)});
  view.push_back({IdView + 2, l.get(46)});
  view.push_back({.text = l.get(69), .items = items(IdZoom, {{0, 42}, {1, 43}, {2, 44}})});
  view.push_back({.text = l.get(129), .items = items(IdRuler, {{0, 130}, {1, 131}})});

  std::vector<MenuItem> options;
  options.push_back({IdOptions + 0, l.get(49)});
  options.push_back({IdOptions + 1, l.get(14)});
  options.push_back({.command = IdOptions + 2, .text = l.get(53), .items = items(IdAlign, {{0, 54}, {1, 55}, {2, 56}})});
  options.push_back({IdOptions + 3, l.get(15)});

  editMenu_ = edit;
  optionMenu_ = options;
  // Empty page: the edit menu, the options and the background bitmap, the
  // commands of the menu bar.
  pageMenu_ = edit;
  pageMenu_.push_back({});
  pageMenu_.insert(pageMenu_.end(), options.begin(), options.end());
  pageMenu_.push_back({});
  pageMenu_.push_back({IdBackground + 0, l.get(90)});
  pageMenu_.push_back({IdBackground + 1, l.get(97)});
  setMenu({{.text = l.get(2), .items = file},
           {.text = l.get(16), .items = edit},
           {.text = l.get(39), .items = view},
           {.text = l.get(48), .items = options}});
}

void DesignerWindow::bindCommands() {
  for (int i = 0; i < kPaperCount; ++i) {
    onCommand(IdPaper + i, [this, i] { model_.paperCommand(i); });
    onUpdate(IdPaper + i, [this, i](plat::ui::CommandUi& ui) { ui.setCheck(model_.paperChecked == i); });
  }
  for (int i = 0; i < 4; ++i) {
    onCommand(IdGrid + i, [this, i] { model_.gridCommand(i); });
    onUpdate(IdGrid + i, [this, i](plat::ui::CommandUi& ui) { ui.setCheck(model_.gridChecked == i); });
  }
  for (int i = 0; i < 3; ++i) {
    onCommand(IdZoom + i, [this, i] { model_.zoomCommand(i); });
    onUpdate(IdZoom + i, [this, i](plat::ui::CommandUi& ui) { ui.setCheck(model_.zoomChecked == i); });
  }
  for (int i = 0; i < 2; ++i) {
    onCommand(IdRuler + i, [this, i] {
      model_.rulerCommand(i);
      hRuler_->update();
      vRuler_->update();
    });
    onUpdate(IdRuler + i, [this, i](plat::ui::CommandUi& ui) { ui.setCheck(model_.rulerChecked == i); });
  }
  onCommand(IdView + 1, [this] { previewSheet(program_, model_, services(), this); });
  onCommand(IdView + 2, [this] {
    model_.statusBarVisible = !model_.statusBarVisible;
    statusPanes()->setVisible(model_.statusBarVisible);
    layoutWindow();
  });
  onUpdate(IdView + 2, [this](plat::ui::CommandUi& ui) { ui.setCheck(model_.statusBarVisible); });
  onClose([this] { return mayClose(); });
  bindFileCommands();
  bindEditCommands();
}

bool DesignerWindow::load(const std::function<bool()>& takeInstance) {
  firstActivation_ = true;
  setWindowTitle(q(caption()));
  buildMenus();
  if (takeInstance && !takeInstance()) return false;  // a second copy ends here, without a word
  bindCommands();
  Item& date = model_.at(Kind::Text3, 0);
  date.text = formatDate(model_.dateFormatNo);
  statusPanes()->setVisible(false);
  resize(toPixels(7920), toPixels(8600));
  model_.bandTop = float(model_.paperHeight) * model_.zoomFactor;
  model_.bandHeight = 50;
  savedClipRect_ = plat::ui::pointerClip();
  auto stored = [](const char* key, int def) {
    return plat::ui::placementNumber(plat::ui::userSetting(kProgramTitle, kSettingsSection, key), def);
  };
  // The stored rectangle is the outer one, decorations included.
  setPlacement({QRect(toPixels(stored("MainLeft", 1000)), toPixels(stored("MainTop", 1000)),
                      toPixels(stored("MainWidth", 9840)), toPixels(stored("MainHeight", 8640))),
                false});
  return true;
}

void DesignerWindow::activate() {
  if (!program_.commandLine.empty()) {
    plat::ui::CursorOverride wait(plat::ui::systemCursor(32514));  // IDC_WAIT
    model_.sheetName = program_.commandLine;
    readPsfFile(model_, plat::path::join(program_.commonFolder, model_.sheetName), services());
    lookUpSheet();
    setWindowTitle(q(caption()));
    model_.drawGrid();
    model_.sheetSaved = true;
    program_.commandLine.clear();
    syncScrollBars();
    canvas_->update();
  }
  firstActivation_ = false;
}

bool DesignerWindow::event(QEvent* e) {
  if (e->type() == QEvent::WindowActivate) activate();
  return Frame::event(e);
}

void DesignerWindow::resizeEvent(QResizeEvent* e) {
  Frame::resizeEvent(e);
  QWidget* client = centralWidget();
  const int bar = statusPanes() && model_.statusBarVisible ? statusPanes()->height() : 0;
  // Rulers thicker than 13 pixels for a larger font take their room from
  // the page's.
  const int extra = rulerThickness(font()) - 13;
  model_.setClientSize(client->width() - extra, client->height() + bar - extra, bar);
  if (!model_.layout()) return;
  storePlacement();
}

void DesignerWindow::changeEvent(QEvent* e) {
  Frame::changeEvent(e);
  if (e->type() == QEvent::WindowStateChange) storePlacement();
}

void DesignerWindow::storePlacement() {
  if (firstActivation_) return;
  const int state = isMinimized() ? 1 : isMaximized() ? 2 : 0;
  plat::ui::saveUserSetting(kProgramTitle, kSettingsSection, "MainWState", std::to_string(state));
  if (state != 0) return;
  const QRect r = placement().normal;
  plat::ui::saveUserSetting(kProgramTitle, kSettingsSection, "MainLeft", std::to_string(toTwips(r.x())));
  plat::ui::saveUserSetting(kProgramTitle, kSettingsSection, "MainTop", std::to_string(toTwips(r.y())));
  plat::ui::saveUserSetting(kProgramTitle, kSettingsSection, "MainWidth", std::to_string(toTwips(r.width())));
  plat::ui::saveUserSetting(kProgramTitle, kSettingsSection, "MainHeight", std::to_string(toTwips(r.height())));
}

void DesignerWindow::layoutWindow() {
  const CanvasLayout& c = model_.canvas();
  const int ruler = rulerThickness(font());
  const int left = kCanvasLeft + ruler - 13, top = kCanvasTop + ruler - 13;
  canvas_->setGeometry(left, top, c.width, c.height);
  vBar_->setGeometry(left + c.width, top, kScrollBarThickness, c.height);
  hBar_->setGeometry(left, top + c.height, c.width, kScrollBarThickness);
  hRuler_->setGeometry(left, 0, c.width, ruler);
  vRuler_->setGeometry(0, top, ruler, c.height);
  syncScrollBars();
  hRuler_->update();
  vRuler_->update();
  canvas_->update();
}

void DesignerWindow::syncScrollBars() {
  const CanvasLayout& c = model_.canvas();
  syncing_ = true;
  hBar_->setRange(0, c.hMax);
  vBar_->setRange(0, c.vMax);
  hBar_->setPageStep(c.hLargeChange);
  vBar_->setPageStep(c.vLargeChange);
  hBar_->setValue(model_.hScroll());
  vBar_->setValue(model_.vScroll());
  syncing_ = false;
}

void DesignerWindow::showCursorPosition(float x, float y, int16_t state) {
  const auto text = cursorPositionText(x + float(model_.hScroll()), y + float(model_.vScroll()), state,
                                       model_.zoomFactor);
  if (!text) return;
  status_ = *text;
  updateCommands();
}

void DesignerWindow::pagePointer(QEvent::Type type, int button, int buttons, QPointF at) {
  const float x = float(at.x()), y = float(at.y());
  if (type == QEvent::MouseButtonPress) pointer_->press(button, x, y);
  else if (type == QEvent::MouseButtonRelease) pointer_->release(button, x, y);
  else pointer_->move(buttons, x, y);
  canvas_->setCursor(plat::ui::mousePointerCursor(model_.pointerCode));
  refresh();  // an auto-scroll moved the page
}

void DesignerWindow::pageFocused() {
  pointer_->focusGained();
  refresh();
}

bool DesignerWindow::mayClose() {
  if (!model_.sheetSaved && plat::ui::Application::endSignalled()) {
    keepUnsavedSheet();
  } else if (!model_.sheetSaved) {
    plat::ui::messageBeep();
    const int answer = plat::ui::messageBox(this, program_.labels.get(151), program_.labels.get(1),
                                            plat::ui::mb::YesNoCancel | plat::ui::mb::IconWarning);
    if (answer == plat::ui::id::Cancel) return false;
    if (answer == plat::ui::id::Yes && !saveCommand()) return false;
  }
  plat::profile::writeString("VorurData", "US_Flg", "0", program_.handoffIniPath);
  plat::profile::writeString("VorurData", "SF_Flg", "0", program_.handoffIniPath);
  // A move alone sends no resize: the place the window closes at is kept too.
  storePlacement();
  return true;
}

}  // namespace coverlet::designer
