#include <plat/ui/help.h>

#include <plat/path.h>

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QShortcut>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

#include <mutex>

namespace plat::ui {

namespace {
std::mutex& helpLock() {
  static std::mutex m;
  return m;
}
std::vector<HelpCall>& helpLog() {
  static std::vector<HelpCall> calls;
  return calls;
}

// One help window for the program, showing the page last asked for.
class HelpWindow : public QDialog {
 public:
  // Owned by the window asking, so that a modal dialog asking leaves it
  // usable.
  explicit HelpWindow(QWidget* owner) : QDialog(owner ? owner->window() : nullptr) {
    setAttribute(Qt::WA_DeleteOnClose);
    // Tests on the offscreen platform keep their keyboard where it was.
    if (QGuiApplication::platformName() == QLatin1String("offscreen")) setAttribute(Qt::WA_ShowWithoutActivating);
    setObjectName(QStringLiteral("HelpWindow"));
    auto* layout = new QVBoxLayout(this);
    text_ = new QTextBrowser(this);
    text_->setOpenExternalLinks(true);
    layout->addWidget(text_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::close);
    layout->addWidget(buttons);
    resize(560, 460);
  }
  void showPage(const HelpPage& page) {
    if (page.exists) {
      text_->setSource(QUrl::fromLocalFile(QString::fromStdString(page.path)));
      setWindowTitle(tr("Help - %1").arg(text_->documentTitle()));
    } else {
      setWindowTitle(tr("Help"));
      text_->setPlainText(tr("No help is installed for this program.\n\nLooked for: %1")
                              .arg(QDir::toNativeSeparators(QString::fromStdString(page.path))));
    }
    show();
    raise();
    if (!testAttribute(Qt::WA_ShowWithoutActivating)) activateWindow();
  }

 private:
  QTextBrowser* text_;
};

QPointer<HelpWindow>& openWindow() {
  static QPointer<HelpWindow> window;
  return window;
}
}  // namespace

HelpPage helpPage(std::string_view file) {
  const QString name = QFileInfo(QString::fromUtf8(file.data(), qsizetype(file.size())).replace('\\', '/'))
                           .completeBaseName()
                           .toLower();
  const QDir folder(QDir(QString::fromStdString(path::programFolder())).absoluteFilePath(QStringLiteral("help")));
  const QString page = folder.absoluteFilePath((name.isEmpty() ? QStringLiteral("help") : name) + ".html");
  return HelpPage{QDir::cleanPath(page).toStdString(), !name.isEmpty() && QFileInfo(page).isFile()};
}

QWidget* helpWindow() { return openWindow().data(); }

void winHelp(QWidget* owner, std::string_view file, uint32_t command, uint32_t data) {
  {
    std::lock_guard lock(helpLock());
    helpLog().push_back(HelpCall{std::string(file), command, data});
  }
  if (command == help::Quit || command == help::SetPopupPos) return;
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return;
  QPointer<HelpWindow>& window = openWindow();
  if (window && window->parentWidget() != (owner ? owner->window() : nullptr)) {
    window->close();
    window = nullptr;
  }
  if (!window) window = new HelpWindow(owner);
  window->showPage(helpPage(file));
}

void addHelpKey(QWidget* window, std::string file) {
  auto* key = new QShortcut(QKeySequence::HelpContents, window);
  QObject::connect(key, &QShortcut::activated, window,
                   [window, file = std::move(file)] { winHelp(window, file, help::Finder, 0); });
}

std::vector<HelpCall> helpCalls() {
  std::lock_guard lock(helpLock());
  return helpLog();
}

}  // namespace plat::ui
