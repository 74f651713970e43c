// Helpers of the fax sender's forms.
#include <faxtools/form_helpers.h>

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <chrono>
#include <filesystem>

namespace dispatcher {

bool fileExists(const std::string& path) {
  std::error_code ec;
  return !path.empty() && std::filesystem::is_regular_file(path, ec);
}

void killFileIfExists(const std::string& path) {
  std::error_code ec;
  if (fileExists(path)) std::filesystem::remove(path, ec);
}

DocumentStamp documentStamp(const std::string& path) {
  DocumentStamp stamp;
  std::error_code ec;
  if (!fileExists(path)) return stamp;
  const uintmax_t length = std::filesystem::file_size(path, ec);
  if (ec) return stamp;
  const auto written = std::filesystem::last_write_time(path, ec);
  if (ec) return stamp;
  stamp.exists = true;
  stamp.length = length;
  stamp.time = std::chrono::duration_cast<std::chrono::nanoseconds>(written.time_since_epoch()).count();
  return stamp;
}

namespace {

QTreeWidgetItem* nodeAt(QTreeWidget* tree, int index) {
  int i = 0;
  for (QTreeWidgetItemIterator it(tree); *it; ++it, ++i)
    if (i == index) return *it;
  return nullptr;
}

}  // namespace

void setImageKey(QTreeWidget* tree, int index, std::string_view key) {
  if (QTreeWidgetItem* item = tree ? nodeAt(tree, index) : nullptr)
    item->setData(0, kImageKeyRole, QString::fromUtf8(key.data(), static_cast<int>(key.size())));
}

void markOpenFolderNode(QTreeWidget* tree, int index) {
  if (!tree) return;
  for (QTreeWidgetItemIterator it(tree); *it; ++it)
    if ((*it)->data(0, kImageKeyRole).toString() == "open") (*it)->setData(0, kImageKeyRole, QStringLiteral("closed"));
  if (QTreeWidgetItem* item = nodeAt(tree, index)) item->setData(0, kImageKeyRole, QStringLiteral("open"));
}

void selectActiveText(QWidget* window) {
  QWidget* focused = window ? window->focusWidget() : nullptr;
  if (auto* line = qobject_cast<QLineEdit*>(focused)) line->selectAll();
  else if (auto* plain = qobject_cast<QPlainTextEdit*>(focused)) plain->selectAll();
  else if (auto* rich = qobject_cast<QTextEdit*>(focused)) rich->selectAll();
}

void toggleBusyCursor(QWidget* form) {
  if (!form) return;
  const Qt::CursorShape shape = form->testAttribute(Qt::WA_SetCursor) ? form->cursor().shape() : Qt::ArrowCursor;
  if (shape == Qt::WaitCursor) {
    form->unsetCursor();
    form->setEnabled(true);
  } else if (shape == Qt::ArrowCursor) {
    form->setCursor(Qt::WaitCursor);
    form->setEnabled(false);
  }
}

}  // namespace dispatcher
