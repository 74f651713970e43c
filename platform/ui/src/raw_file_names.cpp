// The open dialog's row for files whose names are not UTF-8.
#include <plat/path.h>

#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <memory>

#include "raw_file_names.h"

namespace plat::ui::detail {

namespace {

bool isUtf8(const std::string& bytes) {
  const QString text = QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
  return text.toUtf8() == QByteArray(bytes.data(), qsizetype(bytes.size()));
}

QString shown(const std::string& bytes) { return QString::fromUtf8(bytes.data(), qsizetype(bytes.size())); }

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
    if (isUtf8(name)) continue;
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

void offerNamesNotInUtf8(QFileDialog& dialog, std::string& chosen) {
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
  const auto fill = [&dialog, row, names] {
    names->clear();
    const std::string folder = dialog.directory().absolutePath().toStdString();
    for (const std::string& name : namesNotInUtf8(folder, filterPatterns(dialog.selectedNameFilter()))) {
      const std::string whole = path::join(folder, name);
      names->addItem(shown(name), QByteArray(whole.data(), qsizetype(whole.size())));
    }
    row->setVisible(names->count() > 0);
  };
  QObject::connect(&dialog, &QFileDialog::directoryEntered, names, fill);
  QObject::connect(&dialog, &QFileDialog::filterSelected, names, fill);
  QObject::connect(open, &QPushButton::clicked, &dialog, [&dialog, names, &chosen] {
    if (names->currentIndex() < 0) return;
    chosen = names->currentData().toByteArray().toStdString();
    // Not accept(): that checks the typed name, which this file has not.
    static_cast<QDialog&>(dialog).done(QDialog::Accepted);
  });
  fill();
}

}  // namespace plat::ui::detail
