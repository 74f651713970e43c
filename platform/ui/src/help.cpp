#include <plat/ui/help.h>

#include <plat/path.h>

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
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

std::string& programHelp() {
  static std::string file;
  return file;
}

// F1 that no window of the program answers: the window gets the key first
// (its filters, its own handling, its focused control's), and only a key it
// leaves unanswered shows the program's help.
class ProgramHelpKey : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* target, QEvent* e) override {
    if (e->type() != QEvent::KeyPress || offering_) return false;
    auto* key = static_cast<QKeyEvent*>(e);
    if (key->key() != Qt::Key_F1 || (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) return false;
    auto* window = qobject_cast<QWidget*>(target);
    // A control passes an unanswered key on to its window, which is asked here.
    if (!window || !window->isWindow() || window->windowType() == Qt::Popup) return false;
    offering_ = true;
    key->accept();
    QCoreApplication::sendEvent(window, key);
    offering_ = false;
    if (!key->isAccepted()) {
      winHelp(window, programHelp(), help::Finder, 0);
      key->accept();
    }
    return true;
  }

 private:
  bool offering_ = false;
};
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

void setProgramHelpFile(std::string file) {
  programHelp() = std::move(file);
  // Once per Qt application (tests make more than one in turn).
  static QPointer<ProgramHelpKey> key;
  if (key || !qobject_cast<QApplication*>(QCoreApplication::instance())) return;
  key = new ProgramHelpKey(QCoreApplication::instance());
  QCoreApplication::instance()->installEventFilter(key);
}

std::string programHelpFile() { return programHelp(); }

std::vector<HelpCall> helpCalls() {
  std::lock_guard lock(helpLock());
  return helpLog();
}

}  // namespace plat::ui
