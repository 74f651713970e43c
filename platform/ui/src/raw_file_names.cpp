// The open dialog's row for files whose names are not UTF-8.
#include <plat/path.h>
#include <plat/text.h>

#include <QAbstractItemView>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <memory>
#include <optional>

#include "raw_file_names.h"

namespace plat::ui::detail {

namespace {

// The length of the UTF-8 character that `lead` starts; 0: no lead byte.
size_t characterLength(unsigned char lead) {
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

// The name as the row shows it: a byte that is not part of a UTF-8
// character as \xE9, so that it cannot pass for a valid name holding a
// replacement character.
QString shown(const std::string& bytes) {
  QString out;
  for (size_t i = 0; i < bytes.size();) {
    const auto lead = static_cast<unsigned char>(bytes[i]);
    const size_t length = characterLength(lead);
    const std::string character = length ? bytes.substr(i, length) : std::string();
    if (length && character.size() == length && plat::text::isUtf8(character)) {
      out += QString::fromUtf8(character.data(), qsizetype(length));
      i += length;
    } else {
      out += QStringLiteral("\\x") + QString::number(lead, 16).toUpper().rightJustified(2, QLatin1Char('0'));
      ++i;
    }
  }
  return out;
}

// The files selected in the dialog's list, whole paths: not a name that is
// only typed or proposed in the name field.
std::vector<std::string> listSelection(const QFileDialog& dialog) {
  std::vector<std::string> out;
  const auto* list = dialog.findChild<QAbstractItemView*>(QStringLiteral("listView"));
  if (!list || !list->selectionModel()) return out;
  for (const QModelIndex& index : list->selectionModel()->selectedRows()) {
    const QString file = index.data(QFileSystemModel::FilePathRole).toString();
    if (QFileInfo(file).isFile()) out.push_back(file.toStdString());
  }
  return out;
}

// The folder the dialog's list shows, or nothing at "Computer" (the list
// of drives), whose root is no folder: the working directory is never
// meant there.
std::optional<std::string> shownFolder(const QFileDialog& dialog, const QFileSystemModel* model) {
  const QString root = model ? model->rootPath() : dialog.directory().path();
  if (root.isEmpty() || !QDir::isAbsolutePath(root) || !QFileInfo(root).isDir()) return std::nullopt;
  return root.toStdString();
}

}  // namespace

std::vector<std::string> namesNotInUtf8(const std::string& folder, const QStringList& patterns) {
  std::vector<QRegularExpression> matchers;
  for (const QString& p : patterns) {
    if (p == QLatin1String("*") || p == QLatin1String("*.*")) {
      matchers.clear();
      break;
    }
    matchers.emplace_back(QRegularExpression::wildcardToRegularExpression(p),
                          QRegularExpression::CaseInsensitiveOption);
  }
  std::vector<std::string> out;
  const std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.c_str()), ::closedir);
  if (!dir) return out;
  while (const dirent* e = ::readdir(dir.get())) {
    const std::string name = e->d_name;
    if (plat::text::isUtf8(name)) continue;
    struct stat st {};
    if (::fstatat(::dirfd(dir.get()), e->d_name, &st, 0) != 0 || !S_ISREG(st.st_mode)) continue;
    const QString text = shown(name);
    if (!matchers.empty() && std::none_of(matchers.begin(), matchers.end(),
                                          [&](const QRegularExpression& m) { return m.match(text).hasMatch(); }))
      continue;
    out.push_back(name);
  }
  std::sort(out.begin(), out.end());
  return out;
}

QStringList filterPatterns(const QString& filter) {
  const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("\\(([^()]*)\\)\\s*$")).match(filter);
  const QString list = m.hasMatch() ? m.captured(1) : filter;
  return list.split(QRegularExpression(QStringLiteral("[\\s;]+")), Qt::SkipEmptyParts);
}

void offerNamesNotInUtf8(QFileDialog& dialog, std::vector<std::string>& chosen) {
  auto* grid = qobject_cast<QGridLayout*>(dialog.layout());
  if (!grid) return;
  // One row under the type, its own width: the dialog's columns (the
  // labels, the folder's path) keep theirs.
  auto* row = new QWidget(&dialog);
  auto* line = new QHBoxLayout(row);
  line->setContentsMargins(0, 0, 0, 0);
  auto* label = new QLabel(QObject::tr("Not in the list (name not in UTF-8):"), row);
  auto* names = new QComboBox(row);
  names->setObjectName(QStringLiteral("namesNotInUtf8"));
  auto* open = new QPushButton(QObject::tr("Open &this file"), row);
  open->setObjectName(QStringLiteral("openNameNotInUtf8"));
  open->setAutoDefault(false);
  label->setBuddy(names);
  line->addWidget(label);
  line->addWidget(names, 1);
  line->addWidget(open);
  grid->addWidget(row, grid->rowCount(), 0, 1, grid->columnCount());
  auto* model = dialog.findChild<QFileSystemModel*>();
  const auto fill = [&dialog, model, row, names] {
    names->clear();
    if (const std::optional<std::string> folder = shownFolder(dialog, model)) {
      for (const std::string& name : namesNotInUtf8(*folder, filterPatterns(dialog.selectedNameFilter()))) {
        const std::string whole = path::join(*folder, name);
        names->addItem(shown(name), QByteArray(whole.data(), qsizetype(whole.size())));
      }
    }
    row->setVisible(names->count() > 0);
  };
  // The model's root follows every way the dialog changes folder (a typed
  // path, Back, the places list, "Computer"), not only those it reports as
  // entered.
  if (model) QObject::connect(model, &QFileSystemModel::rootPathChanged, names, fill);
  else QObject::connect(&dialog, &QFileDialog::directoryEntered, names, fill);
  QObject::connect(&dialog, &QFileDialog::filterSelected, names, fill);
  QObject::connect(open, &QPushButton::clicked, &dialog, [&dialog, names, &chosen] {
    if (names->currentIndex() < 0) return;
    // Where several files may be chosen, those selected in the list go
    // with this one.
    chosen = dialog.fileMode() == QFileDialog::ExistingFiles ? listSelection(dialog) : std::vector<std::string>();
    chosen.push_back(names->currentData().toByteArray().toStdString());
    // Not accept(): that checks the typed name, which this file has not.
    static_cast<QDialog&>(dialog).done(QDialog::Accepted);
  });
  fill();
}

}  // namespace plat::ui::detail
