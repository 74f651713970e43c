// Message boxes and the common dialogs, each asking the script first.
#include <plat/ui/cursors.h>
#include <plat/ui/dialogs.h>
#include <plat/ui/message_box.h>
#include <plat/ui/screen.h>
#include <plat/ui/script_env.h>

#include <plat/log.h>
#include <plat/path.h>
#include <plat/ui/modal_run.h>

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListView>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QRegularExpression>
#include <QSplitter>
#include <QStandardPaths>
#include <QRegularExpression>
#include <QThread>
#include <QTimer>
#include <QTreeView>

#include <algorithm>
#include <cmath>
#include <optional>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "raw_file_names.h"
#include "script_internal.h"

namespace plat::ui {

namespace {

QString q(std::string_view s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }

bool offscreen() { return QGuiApplication::platformName() == QLatin1String("offscreen"); }

struct ButtonSet {
  std::vector<std::pair<QMessageBox::StandardButton, int>> buttons;
  int escape;  // the result of closing the box
};

ButtonSet buttonsOf(unsigned style) {
  using B = QMessageBox;
  switch (style & 0xF) {
    case mb::OkCancel: return {{{B::Ok, id::Ok}, {B::Cancel, id::Cancel}}, id::Cancel};
    case mb::AbortRetryIgnore:
      return {{{B::Abort, id::Abort}, {B::Retry, id::Retry}, {B::Ignore, id::Ignore}}, id::Abort};
    case mb::YesNoCancel: return {{{B::Yes, id::Yes}, {B::No, id::No}, {B::Cancel, id::Cancel}}, id::Cancel};
    case mb::YesNo: return {{{B::Yes, id::Yes}, {B::No, id::No}}, id::No};
    case mb::RetryCancel: return {{{B::Retry, id::Retry}, {B::Cancel, id::Cancel}}, id::Cancel};
    default: return {{{B::Ok, id::Ok}}, id::Ok};
  }
}

QMessageBox::Icon iconOf(unsigned style) {
  switch (style & 0xF0) {
    case mb::IconError: return QMessageBox::Critical;
    case mb::IconQuestion: return QMessageBox::Question;
    case mb::IconWarning: return QMessageBox::Warning;
    case mb::IconInformation: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
  }
}

constexpr const char* kResultProperty = "platResult";

// A box shown for real, in the test's box log when one is named.
void noteShownBox(std::string_view caption, std::string_view text) {
  const char* log = std::getenv(script::kBoxLogVariable);
  if (!log || !*log) return;
  plat::log::appendLine(log, std::string(caption) + ": " + std::string(text) + "\n");
}

// A text taller than half the screen (a list of thousands of names)
// scrolls inside the box, so that the box and its buttons stay on the
// screen.  The box wraps a long text at most 500 dots wide.
void scrollTextTallerThanTheScreen(QMessageBox& box) {
  auto* grid = qobject_cast<QGridLayout*>(box.layout());
  auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
  const QScreen* screen = box.screen() ? box.screen() : QGuiApplication::primaryScreen();
  const int at = grid && label ? grid->indexOf(label) : -1;
  if (at < 0 || !screen) return;
  const QRect room = screen->availableGeometry();
  const int width = std::min(room.width() / 2, 500), most = room.height() / 2;
  const QRect needed =
      QFontMetrics(label->font()).boundingRect(QRect(0, 0, width, 1 << 30), Qt::TextWordWrap, label->text());
  if (needed.height() <= most) return;
  int row = 0, column = 0, rows = 0, columns = 0;
  grid->getItemPosition(at, &row, &column, &rows, &columns);
  grid->removeWidget(label);
  auto* scroll = new QScrollArea(&box);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setWidgetResizable(true);
  label->setWordWrap(true);
  scroll->setWidget(label);
  scroll->setMinimumWidth(width + scroll->verticalScrollBar()->sizeHint().width());
  scroll->setFixedHeight(most);
  grid->addWidget(scroll, row, column, rows, columns);
}

}  // namespace

std::unique_ptr<QMessageBox> buildMessageBox(QWidget* parent, std::string_view text, std::string_view caption,
                                             unsigned style) {
  auto box = std::make_unique<QMessageBox>(parent);
  box->setText(q(text));
  box->setWindowTitle(q(caption));
  box->setIcon(iconOf(style));
  scrollTextTallerThanTheScreen(*box);
  ButtonSet set = buttonsOf(style);
  size_t defaultIndex = (style & mb::DefButton3) ? 2 : (style & mb::DefButton2) ? 1 : 0;
  for (size_t i = 0; i < set.buttons.size(); ++i) {
    QPushButton* b = box->addButton(set.buttons[i].first);
    b->setProperty(kResultProperty, set.buttons[i].second);
    if (i == std::min(defaultIndex, set.buttons.size() - 1)) box->setDefaultButton(b);
    if (set.buttons[i].second == set.escape) box->setEscapeButton(b);
  }
  // The box is at least as wide as its caption needs in a title bar, with
  // the frame's icon and buttons beside it: a window manager cuts the
  // caption of a narrower box ("Devic...tings").
  if (auto* grid = qobject_cast<QGridLayout*>(box->layout()); grid && !caption.empty()) {
    grid->addItem(new QSpacerItem(titleBarWidth(caption), 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
                  grid->rowCount(), 0, 1, grid->columnCount());
  }
  if (style & (mb::SystemModal | mb::TaskModal) || !parent) box->setWindowModality(Qt::ApplicationModal);
  // A box that must come to the foreground with no shown window to stand
  // over stays on top: a window manager may otherwise map it below the
  // active window of another program, where the user never sees it.
  const bool foregroundAlone = (style & mb::SetForeground) && !(parent && parent->isVisible());
  if (style & (mb::SystemModal | mb::TopMost) || foregroundAlone) {
    box->setWindowFlags(box->windowFlags() | Qt::WindowStaysOnTopHint);
  }
  return box;
}

int resultOf(const QMessageBox& box) {
  QAbstractButton* b = box.clickedButton();
  if (!b) b = box.escapeButton();
  QVariant v = b ? b->property(kResultProperty) : QVariant();
  return v.isValid() ? v.toInt() : id::Cancel;
}

int messageBox(QWidget* parent, std::string_view text, std::string_view caption, unsigned style) {
  // A box waits for the user, so it shows the usual pointer even when it
  // comes in the middle of a command under the wait cursor; that cursor is
  // back once the box is answered.  (Only the windows' thread has cursors.)
  std::optional<CursorOverride> arrow;
  if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) && QThread::currentThread() == qApp->thread() &&
      QGuiApplication::overrideCursor())
    arrow.emplace(QCursor(Qt::ArrowCursor));
  auto d = script::detail::ask(script::Kind::MessageBox, caption, text, style, offscreen());
  script::detail::askedOwner(parent ? parent->window() : nullptr);
  if (!d.showForReal) return d.result;
  noteShownBox(caption, text);
  auto box = buildMessageBox(parent, text, caption, style);
  if (style & mb::SetForeground) {
    // Once shown: before that there is no window to raise.
    QTimer::singleShot(0, box.get(), [b = box.get()] {
      b->raise();
      b->activateWindow();
    });
  }
  box->exec();
  int result = resultOf(*box);
  script::detail::answered(std::to_string(result));
  return result;
}

std::string qtFilter(std::string_view filter) {
  if (filter.find('|') == std::string_view::npos) return std::string(filter);
  // "Description|*.a;*.b|..." pairs: the patterns go into the description's
  // brackets as Qt wants them.
  std::vector<std::string> parts;
  size_t start = 0;
  while (start <= filter.size()) {
    size_t bar = filter.find('|', start);
    if (bar == std::string_view::npos) bar = filter.size();
    parts.emplace_back(filter.substr(start, bar - start));
    start = bar + 1;
  }
  std::string out;
  for (size_t i = 0; i + 1 < parts.size(); i += 2) {
    if (parts[i].empty() && parts[i + 1].empty()) break;
    std::string patterns = parts[i + 1];
    for (char& c : patterns) {
      if (c == ';') c = ' ';
    }
    std::string_view shownPatterns = patterns == "*.*" ? std::string_view("*") : std::string_view(patterns);
    std::string desc = parts[i];
    // A bracketed pattern list at the end is replaced; other brackets
    // ("TIFF (multi-page)") belong to the name.
    size_t paren = desc.rfind(" (");
    if (paren != std::string::npos && desc.back() == ')' && desc.find('*', paren) != std::string::npos) {
      desc.erase(paren);
    }
    if (!out.empty()) out.append(";;");
    out.append(desc).append(" (").append(shownPatterns).append(")");
  }
  return out;
}

namespace {

// The folder the last file dialog of the program was left in.
QString& lastFileFolder() {
  static QString folder;
  return folder;
}

QString startFolder(const std::string& asked) { return q(fileDialogStartFolder(asked)); }

}  // namespace

std::string fileDialogStartFolder(const std::string& asked) {
  const QString folder = q(asked);
  const QString program = QDir(q(path::programFolder())).canonicalPath();
  if (!folder.isEmpty() && QFileInfo(folder).isDir() && QDir(folder).canonicalPath() != program) return asked;
  if (!lastFileFolder().isEmpty() && QFileInfo(lastFileFolder()).isDir()) return lastFileFolder().toStdString();
  const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  return (QFileInfo(documents).isDir() ? documents : QDir::homePath()).toStdString();
}

void noteFileDialogFolder(const std::string& chosenFile) { lastFileFolder() = QFileInfo(q(chosenFile)).absolutePath(); }

namespace {

// The file dialog's list of places (the computer, the home folder) as wide
// as its names need in the font in use, the file list narrower by as
// much: Qt's first width cuts them.
void widenPlaces(QFileDialog& dialog) {
  auto* split = dialog.findChild<QSplitter*>(QStringLiteral("splitter"));
  auto* places = dialog.findChild<QListView*>(QStringLiteral("sidebar"));
  if (!split || !places || !places->model() || split->count() < 2) return;
  int need = 0;
  for (int row = 0; row < places->model()->rowCount(); ++row)
    need = std::max(need, places->sizeHintForIndex(places->model()->index(row, 0)).width());
  need += 2 * places->frameWidth() + places->verticalScrollBar()->sizeHint().width() / 2;
  QList<int> sizes = split->sizes();
  const int total = sizes[0] + sizes[1];
  if (need <= sizes[0] || total <= 0) return;
  sizes[0] = std::min(need, total / 2);
  sizes[1] = total - sizes[0];
  split->setSizes(sizes);
}

// The detail list's size, type and date columns as wide as their texts
// ("53....KiB", "TIF...age" in Qt's first widths); the name column takes
// the rest of the list.
void fitDetailColumns(QFileDialog& dialog) {
  auto* tree = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
  QHeaderView* header = tree ? tree->header() : nullptr;
  if (!header || header->count() < 2) return;
  header->setStretchLastSection(false);
  header->setSectionResizeMode(0, QHeaderView::Stretch);
  for (int c = 1; c < header->count(); ++c) header->setSectionResizeMode(c, QHeaderView::ResizeToContents);
}

std::optional<FileChoice> fileDialog(QWidget* parent, const FileDialog& d, bool save) {
  auto kind = save ? script::Kind::SaveFile : script::Kind::OpenFile;
  int startFilter = std::max(d.filterIndex, 1);
  auto decision = script::detail::ask(kind, d.caption, {}, 0, offscreen(), startFilter);
  script::detail::askedFile(d.folder, d.fileName);
  if (!decision.showForReal) {
    if (!decision.path) return std::nullopt;
    FileChoice c;
    c.paths = decision.paths;
    if (!d.multiSelect && c.paths.size() > 1) c.paths.resize(1);
    c.filterIndex = decision.filterIndex > 0 ? decision.filterIndex : startFilter;
    return c;
  }
  QString filters = q(qtFilter(d.filter));
  QFileDialog dialog(parent, q(d.caption), startFolder(d.folder), filters);
  dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  dialog.setFileMode(save            ? QFileDialog::AnyFile
                     : d.multiSelect ? QFileDialog::ExistingFiles
                                     : QFileDialog::ExistingFile);
  if (save && !d.overwritePrompt) dialog.setOption(QFileDialog::DontConfirmOverwrite);
  QStringList names = filters.split(QStringLiteral(";;"), Qt::SkipEmptyParts);
  if (startFilter <= names.size()) dialog.selectNameFilter(names[startFilter - 1]);
  if (!d.defaultExtension.empty()) dialog.setDefaultSuffix(q(d.defaultExtension));
  // A name typed without an extension gets the chosen type's, not the
  // first type's: the suffix follows the filter the user picks.
  if (save && !d.defaultExtension.empty()) {
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog](const QString& filter) {
      const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("\\*\\.(\\w+)")).match(filter);
      if (m.hasMatch()) dialog.setDefaultSuffix(m.captured(1));
    });
  }
  if (!d.fileName.empty()) dialog.selectFile(q(d.fileName));
  // Measured once the dialog is laid out: before it is shown the splitter
  // has no sizes of its own yet.
  // A file whose name is not UTF-8 is chosen in a row of its own (the
  // list leaves it out) and comes back with its name's bytes.
  // Only where the caller keeps the path's bytes: a text field would turn
  // them into replacement characters, naming a file that does not exist.
  std::vector<std::string> notUtf8;
  const bool rawNames = !save && d.rawNames;
  QTimer::singleShot(0, &dialog, [&dialog, &notUtf8, rawNames] {
    widenPlaces(dialog);
    fitDetailColumns(dialog);
    if (rawNames) detail::offerNamesNotInUtf8(dialog, notUtf8);
  });
  std::optional<FileChoice> result;
  if (runModal(dialog) == QDialog::Accepted && (!notUtf8.empty() || !dialog.selectedFiles().isEmpty())) {
    FileChoice c;
    c.paths = notUtf8;
    if (c.paths.empty())
      for (const QString& f : dialog.selectedFiles()) c.paths.push_back(f.toStdString());
    c.filterIndex = int(names.indexOf(dialog.selectedNameFilter())) + 1;
    if (c.filterIndex < 1) c.filterIndex = startFilter;
    noteFileDialogFolder(c.paths.front());
    result = std::move(c);
  }
  script::detail::answered(result ? result->paths.front() : "");
  return result;
}

std::optional<std::string> firstPath(std::optional<FileChoice> c) {
  if (!c || c->paths.empty()) return std::nullopt;
  return c->paths.front();
}

}  // namespace

std::optional<FileChoice> openFileNames(QWidget* parent, const FileDialog& d) { return fileDialog(parent, d, false); }

std::optional<FileChoice> saveFileChoice(QWidget* parent, const FileDialog& d) { return fileDialog(parent, d, true); }

std::optional<std::string> openFileName(QWidget* parent, const FileDialog& d) {
  FileDialog one = d;
  one.multiSelect = false;
  return firstPath(fileDialog(parent, one, false));
}

std::optional<std::string> saveFileName(QWidget* parent, const FileDialog& d) {
  return firstPath(fileDialog(parent, d, true));
}

std::optional<std::string> folderName(QWidget* parent, std::string_view caption, std::string_view start) {
  auto decision = script::detail::ask(script::Kind::Folder, caption, {}, 0, offscreen());
  if (!decision.showForReal) return decision.path;
  // A dialog object rather than the static chooser: its loop is runModal's,
  // so that a logout finds it and ends it.
  QFileDialog dialog(parent, q(caption), startFolder(std::string(start)));
  dialog.setFileMode(QFileDialog::Directory);
  dialog.setOption(QFileDialog::ShowDirsOnly);
  std::optional<std::string> result;
  if (runModal(dialog) == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) {
    const QString chosen = dialog.selectedFiles().front();
    if (!chosen.isEmpty()) result = chosen.toStdString();
  }
  script::detail::answered(result.value_or(""));
  return result;
}

gfx::Font FontChoice::font(int dpi) const {
  gfx::Font f;
  f.face = face;
  f.height = -int(std::lround(pointTenths * dpi / 720.0));
  f.weight = weight;
  f.italic = italic;
  f.underline = underline;
  f.strikeOut = strikeOut;
  return f;
}

std::optional<FontChoice> chooseFont(QWidget* parent, const FontChoice& initial, const FontDialogLimits& limits) {
  auto decision = script::detail::ask(script::Kind::Font, "Font", {}, 0, offscreen());
  script::detail::askedFont(initial, limits);
  // The dialog gives no size outside its bounds.
  const auto bounded = [&limits](std::optional<FontChoice> c) {
    if (c && limits.minPoints > 0) c->pointTenths = std::max(c->pointTenths, limits.minPoints * 10);
    if (c && limits.maxPoints > 0) c->pointTenths = std::min(c->pointTenths, limits.maxPoints * 10);
    return c;
  };
  if (!decision.showForReal) return bounded(decision.font);
  QFont start(q(initial.face));
  start.setPointSizeF(initial.pointTenths / 10.0);
  start.setWeight(QFont::Weight(std::clamp(initial.weight, 100, 900)));
  start.setItalic(initial.italic);
  start.setUnderline(initial.underline);
  start.setStrikeOut(initial.strikeOut);
  QFontDialog dialog(start, parent);
  if (limits.fixedPitchOnly) dialog.setOption(QFontDialog::MonospacedFonts);
  std::optional<FontChoice> result;
  if (runModal(dialog) == QDialog::Accepted) {
    const QFont f = dialog.selectedFont();
    FontChoice c;
    c.face = f.family().toStdString();
    c.pointTenths = int(std::lround(f.pointSizeF() * 10));
    c.weight = f.weight();
    c.italic = f.italic();
    c.underline = f.underline();
    c.strikeOut = f.strikeOut();
    result = bounded(c);
  }
  script::detail::answered(result ? result->face : "");
  return result;
}

}  // namespace plat::ui
