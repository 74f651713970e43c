#include <plat/ui/menu.h>
#include <plat/ui/popup_menu.h>
#include <plat/ui/theme_icons.h>
#include <plat/ui/tool_bar.h>

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QIcon>
#include <QIconEngine>
#include <QImage>
#include <QPixmap>
#include <QStyle>
#include <QStyleOption>

#include <future>
#include <memory>
#include <utility>

namespace plat::ui {

namespace {
constexpr const char* kOwnTip = "plat.ui.ownTip";

using DrawnPictures = std::shared_future<std::vector<QPixmap>>;

// Draws the themes' pictures of a bar (SVG drawings, large PNG files scaled
// down) on a thread of their own, while the window is still being made;
// the lookups stay with the caller, as the theme loader is not shared
// between threads.  A picture the theme's icon does not draw is null.
DrawnPictures drawAhead(std::vector<QIcon> icons, QSize size) {
  return std::async(std::launch::async, [icons = std::move(icons), size] {
           std::vector<QPixmap> drawn;
           drawn.reserve(icons.size());
           for (const QIcon& icon : icons) drawn.push_back(icon.pixmap(size, 1.0, QIcon::Normal));
           return drawn;
         })
      .share();
}

// A theme icon whose normal picture at the bar's size was drawn ahead (the
// first paint waits for it if it must); its disabled one is made from it
// by the style, as a theme icon makes its own; every other size, mode or
// scale the theme's icon draws itself.
class DrawnAheadIcon : public QIconEngine {
 public:
  DrawnAheadIcon(QIcon themed, QSize size, DrawnPictures drawn, size_t index)
      : themed_(std::move(themed)), size_(size), drawn_(std::move(drawn)), index_(index) {}

  // The theme's icon is never drawn from two threads at once: a drawing
  // here waits for the drawing ahead to end (its sizes are only read).
  QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    drawn_.wait();
    if (size == size_ && (mode == QIcon::Normal || mode == QIcon::Disabled)) {
      const QPixmap& normal = drawn_.get()[index_];
      if (!normal.isNull()) return mode == QIcon::Normal ? normal : disabledFrom(normal);
    }
    return themed_.pixmap(size, 1.0, mode, state);
  }
  QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override {
    if (scale <= 1.0) return pixmap(size, mode, state);
    drawn_.wait();
    return themed_.pixmap(size / scale, scale, mode, state);
  }
  void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
    drawn_.wait();
    themed_.paint(painter, rect, Qt::AlignCenter, mode, state);
  }
  QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    return themed_.actualSize(size, mode, state);
  }
  QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override {
    return themed_.availableSizes(mode, state);
  }
  QString iconName() override { return themed_.name(); }
  bool isNull() override { return themed_.isNull(); }
  QString key() const override { return QStringLiteral("plat.ui.drawnAhead"); }
  QIconEngine* clone() const override { return new DrawnAheadIcon(*this); }

 private:
  static QPixmap disabledFrom(const QPixmap& normal) {
    QStyleOption option(0);
    option.palette = QGuiApplication::palette();
    return QApplication::style()->generatedIconPixmap(QIcon::Disabled, normal, &option);
  }

  QIcon themed_;
  QSize size_;
  DrawnPictures drawn_;
  size_t index_;
};

}  // namespace

std::vector<QImage> cutImageStrip(const QImage& strip, QSize button) {
  std::vector<QImage> out;
  if (button.isEmpty()) return out;
  for (int x = 0; x + button.width() <= strip.width(); x += button.width()) {
    out.push_back(strip.copy(x, 0, button.width(), button.height()));
  }
  return out;
}

ToolBar::ToolBar(const std::vector<ToolButton>& buttons, const QImage& strip, QSize button, QWidget* parent)
    : QToolBar(parent) {
  setMovable(false);
  setFloatable(false);
  setIconSize(button);
  const std::vector<QImage> pictures = cutImageStrip(strip, button);
  for (const ToolButton& b : buttons) {
    if (b.command == 0) {
      addSeparator();
      continue;
    }
    QAction* a = addAction(QString::fromStdString(b.tip));
    a->setData(b.command);
    const QImage fromStrip = b.image >= 0 && b.image < static_cast<int>(pictures.size()) ? pictures[b.image] : QImage();
    if (b.icon) {
      pictures_.push_back({a, b.icon, fromStrip});
    } else if (!fromStrip.isNull()) {
      a->setIcon(QIcon(QPixmap::fromImage(fromStrip)));
    }
    a->setCheckable(b.check);
    // A tip shows its text without the mnemonic marks, as tool tips do.
    a->setToolTip(QString::fromStdString(plainItemText(b.tip)));
    a->setProperty(kOwnTip, !b.tip.empty());
  }
}

void ToolBar::takePictures() const {
  std::vector<Picture> waiting;
  waiting.swap(pictures_);
  std::vector<std::pair<QAction*, QIcon>> themed;
  for (const Picture& p : waiting) {
    if (!p.action) continue;
    if (QIcon icon = themeIcon(p.icon); !icon.isNull()) {
      themed.emplace_back(p.action.data(), std::move(icon));
    } else if (!p.strip.isNull()) {
      p.action->setIcon(QIcon(QPixmap::fromImage(p.strip)));
    }
  }
  if (themed.empty()) return;
  std::vector<QIcon> icons;
  for (const auto& t : themed) icons.push_back(t.second);
  const DrawnPictures drawn = drawAhead(std::move(icons), iconSize());
  for (size_t i = 0; i < themed.size(); ++i)
    themed[i].first->setIcon(QIcon(new DrawnAheadIcon(themed[i].second, iconSize(), drawn, i)));
}

QSize ToolBar::sizeHint() const {
  takePictures();
  return QToolBar::sizeHint();
}

QSize ToolBar::minimumSizeHint() const {
  takePictures();
  return QToolBar::minimumSizeHint();
}

bool ToolBar::event(QEvent* e) {
  if (e->type() == QEvent::Show) takePictures();
  return QToolBar::event(e);
}

int ToolBar::buttonCount() const { return static_cast<int>(actions().size()); }

int ToolBar::commandAt(int index) const {
  const QList<QAction*> all = actions();
  return index >= 0 && index < all.size() && !all[index]->isSeparator() ? commandOf(all[index]) : 0;
}

QAction* ToolBar::buttonAction(int command) const {
  for (QAction* a : actions()) {
    if (!a->isSeparator() && commandOf(a) == command) return a;
  }
  return nullptr;
}

QRect ToolBar::buttonRect(int command) const {
  QAction* a = buttonAction(command);
  QWidget* w = a ? widgetForAction(a) : nullptr;
  return w ? w->geometry() : QRect();
}

bool ToolBar::deleteButton(int command) {
  QAction* a = buttonAction(command);
  if (!a) return false;
  removeAction(a);
  delete a;
  return true;
}

bool ToolBar::isButtonEnabled(int command) const {
  QAction* a = buttonAction(command);
  return a && a->isEnabled();
}

bool ToolBar::isButtonChecked(int command) const {
  QAction* a = buttonAction(command);
  return a && a->isChecked();
}

std::string ToolBar::buttonTip(int command) const {
  QAction* a = buttonAction(command);
  return a ? a->toolTip().toStdString() : std::string();
}

void ToolBar::setButtonTip(int command, const std::string& tip) {
  if (QAction* a = buttonAction(command)) {
    a->setToolTip(QString::fromStdString(plainItemText(tip)));
    a->setProperty(kOwnTip, !tip.empty());
  }
}

bool ToolBar::hasOwnTip(int command) const {
  QAction* a = buttonAction(command);
  return a && a->property(kOwnTip).toBool();
}

}  // namespace plat::ui
