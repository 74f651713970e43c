#include <plat/ui/tray.h>

#include <QAction>
#include <QGuiApplication>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QTextDocument>
#include <QTimer>

#include <map>

namespace plat::ui {

struct TrayIcon::Impl {
  QSystemTrayIcon tray;
  QMenu menu;
  std::map<int, QAction*> actions;
  std::function<void(int)> onCommand;
  std::function<void(Activation)> onActivated;
  std::string tip;
  // While the icon is meant to show, the desktop is asked now and then
  // whether it has a tray: one that comes later (a panel started after this
  // program, or started again) gets the icon then.
  QTimer trayWatch;
  bool shown = false;
  bool trayThere = false;
  void watchTray() {
    const bool there = TrayIcon::available();
    if (there && !trayThere && shown) {
      tray.hide();
      tray.show();
    }
    trayThere = there;
  }
};

namespace {
constexpr int kTrayWatchMs = 1000;

// A platform that draws into no screen (offscreen, minimal) has no tray
// and never gets one: there the icon is only kept as meant to show, and
// Qt is not asked to watch for a tray it cannot have.
bool platformHasScreens() {
  const QString platform = QGuiApplication::platformName();
  return platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
}
}  // namespace

TrayIcon::TrayIcon() : impl_(std::make_unique<Impl>()) {
  impl_->tray.setContextMenu(&impl_->menu);
  Impl* impl = impl_.get();
  impl->trayWatch.setInterval(kTrayWatchMs);
  QObject::connect(&impl->trayWatch, &QTimer::timeout, &impl->tray, [impl] { impl->watchTray(); });
  QObject::connect(&impl->tray, &QSystemTrayIcon::activated, &impl->tray,
                   [impl](QSystemTrayIcon::ActivationReason reason) {
                     if (!impl->onActivated) return;
                     switch (reason) {
                       case QSystemTrayIcon::DoubleClick: impl->onActivated(Activation::DoubleClick); break;
                       case QSystemTrayIcon::Context: impl->onActivated(Activation::Context); break;
                       default: impl->onActivated(Activation::Click); break;
                     }
                   });
}

TrayIcon::~TrayIcon() = default;

void TrayIcon::setIcon(const QIcon& icon) { impl_->tray.setIcon(icon); }
void TrayIcon::setToolTip(std::string_view tip) {
  impl_->tip.assign(tip);
  // Tips are plain text: one that Qt would take for markup is escaped.
  const QString text = QString::fromUtf8(tip.data(), qsizetype(tip.size()));
  impl_->tray.setToolTip(Qt::mightBeRichText(text) ? "<p style='white-space:pre'>" + text.toHtmlEscaped() + "</p>"
                                                   : text);
}
std::string TrayIcon::toolTip() const { return impl_->tip; }

void TrayIcon::setMenu(const std::vector<Item>& items) {
  impl_->menu.clear();
  impl_->actions.clear();
  Impl* impl = impl_.get();
  for (const Item& item : items) {
    if (item.command == 0 && item.text.empty()) {
      impl->menu.addSeparator();
      continue;
    }
    QAction* a = impl->menu.addAction(QString::fromStdString(item.text));
    a->setEnabled(item.enabled);
    if (item.checked) {
      a->setCheckable(true);
      a->setChecked(true);
    }
    int command = item.command;
    QObject::connect(a, &QAction::triggered, a, [impl, command] {
      if (impl->onCommand) impl->onCommand(command);
    });
    impl->actions[command] = a;
  }
}

void TrayIcon::onCommand(std::function<void(int)> handler) { impl_->onCommand = std::move(handler); }
void TrayIcon::onActivated(std::function<void(Activation)> handler) { impl_->onActivated = std::move(handler); }
void TrayIcon::show() {
  impl_->shown = true;
  if (!platformHasScreens()) return;
  impl_->trayThere = available();
  impl_->tray.show();
  impl_->trayWatch.start();
}
void TrayIcon::hide() {
  impl_->shown = false;
  impl_->trayWatch.stop();
  impl_->tray.hide();
}
bool TrayIcon::visible() const { return impl_->shown; }
QMenu* TrayIcon::menu() { return &impl_->menu; }

bool TrayIcon::trigger(int command) {
  auto it = impl_->actions.find(command);
  if (it == impl_->actions.end() || !it->second->isEnabled()) return false;
  it->second->trigger();
  return true;
}

void TrayIcon::activate(Activation how) {
  if (impl_->onActivated) impl_->onActivated(how);
}

bool TrayIcon::available() { return platformHasScreens() && QSystemTrayIcon::isSystemTrayAvailable(); }

}  // namespace plat::ui
