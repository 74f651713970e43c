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
#include <QWhatsThis>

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

// Help that no window of the program answers: F1, Shift+F1 (What's This:
// the next click names a control) and that click.  The window gets the
// event first (its filters, its own handling, its focused or clicked
// control's, which pass what they leave on to it); only one it leaves
// unanswered is answered here: F1 and the click with the program's help,
// Shift+F1 by starting What's This.
class ProgramHelpKey : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* target, QEvent* e) override {
    if (offering_ || (e->type() != QEvent::KeyPress && e->type() != QEvent::WhatsThis)) return false;
    bool whatsThis = e->type() == QEvent::WhatsThis;
    if (!whatsThis) {
      auto* key = static_cast<QKeyEvent*>(e);
      const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
      if (key->key() != Qt::Key_F1 || (mods != Qt::NoModifier && mods != Qt::ShiftModifier)) return false;
    }
    auto* window = qobject_cast<QWidget*>(target);
    if (!window || !window->isWindow() || window->windowType() == Qt::Popup) return false;
    offering_ = true;
    e->accept();
    QCoreApplication::sendEvent(window, e);
    offering_ = false;
    if (e->isAccepted()) return true;
    e->accept();
    if (!whatsThis && (static_cast<QKeyEvent*>(e)->modifiers() & Qt::ShiftModifier)) {
      QWhatsThis::enterWhatsThisMode();
    } else {
      // The mode ends once its own handling of the click is over.
      if (whatsThis) QMetaObject::invokeMethod(qApp, [] { QWhatsThis::leaveWhatsThisMode(); }, Qt::QueuedConnection);
      winHelp(window, programHelp(), help::Finder, 0);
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
  // A window of another owner goes; a closed one deletes itself soon and
  // is not shown again.
  if (window && (window->parentWidget() != (owner ? owner->window() : nullptr) || !window->isVisible())) {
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
