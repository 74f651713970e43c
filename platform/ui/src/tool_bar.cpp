/*
 * A tool bar built from a list of buttons, each a QAction that carries its command number as data;
 * the methods that take a command find the action by it, and the first match wins. Theme icons are
 * not looked up in the constructor but put aside in pictures_. takePictures sets them when the bar
 * is first measured or shown, with the picture from the strip where the theme has none.
 */
#include <plat/ui/menu.h>
#include <plat/ui/popup_menu.h>
#include <plat/ui/theme_icons.h>
#include <plat/ui/tool_bar.h>

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QIcon>
#include <QImage>
#include <QPixmap>

#include <utility>

namespace plat::ui {

namespace {
// Records whether a button was given a tip. QAction::toolTip falls back on the action's text, so
// its result cannot tell.
constexpr const char* kOwnTip = "plat.ui.ownTip";
}  // namespace

// Cuts whole buttons only: a strip 50 wide with buttons of 16 gives 3 pictures, and the last 2
// columns are dropped. The empty size is turned away first, since a width of 0 would never end the
// loop.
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
    // Command 0 makes a separator, so no button has that number and commandAt can return 0 for no
    // button.
    if (b.command == 0) {
      addSeparator();
      continue;
    }
    QAction* a = addAction(QString::fromStdString(b.tip));
    a->setData(b.command);
    // An image number outside the strip, such as -1, gives a null image and so no picture from the
    // strip.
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
  // Emptied before any icon is set: a change of icon can make the bar ask for its size, which
  // leads back here, and that inner call must find nothing to do. It also means each picture is
  // looked up once.
  waiting.swap(pictures_);
  for (const Picture& p : waiting) {
    // deleteButton leaves the entry in pictures_, so the action may be gone by now.
    if (!p.action) continue;
    if (QIcon themed = themeIcon(p.icon); !themed.isNull()) {
      p.action->setIcon(themed);
    } else if (!p.strip.isNull()) {
      p.action->setIcon(QIcon(QPixmap::fromImage(p.strip)));
    }
  }
}

QSize ToolBar::sizeHint() const {
  // The icons come first because they take part in the size that Qt works out.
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

// Separators count too, so that the indexes match those of commandAt.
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

// In the bar's own coordinates, and empty when the command has no button.
QRect ToolBar::buttonRect(int command) const {
  QAction* a = buttonAction(command);
  QWidget* w = a ? widgetForAction(a) : nullptr;
  return w ? w->geometry() : QRect();
}

bool ToolBar::deleteButton(int command) {
  QAction* a = buttonAction(command);
  if (!a) return false;
  removeAction(a);
  // Taking the action off the bar does not destroy it, hence the delete. Pointers got earlier from
  // buttonAction are invalid afterwards.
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
    // Kept in step with the tip, so that clearing it makes hasOwnTip false although buttonTip may
    // still return the action's text.
    a->setProperty(kOwnTip, !tip.empty());
  }
}

bool ToolBar::hasOwnTip(int command) const {
  QAction* a = buttonAction(command);
  return a && a->property(kOwnTip).toBool();
}

}  // namespace plat::ui
