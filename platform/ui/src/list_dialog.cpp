// The list choice dialog: a list with OK and Cancel, asking the script first.
#include <plat/ui/list_dialog.h>
#include <plat/ui/modal_run.h>
#include <plat/ui/screen.h>

#include <QDialog>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

#include "script_internal.h"

namespace plat::ui {

namespace {

QString listText(const std::string& s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }

}  // namespace

std::optional<size_t> chooseFromList(QWidget* parent, const ListDialog& d) {
  std::string lines;
  for (const auto& item : d.items) lines += (lines.empty() ? "" : "\n") + item;
  bool offscreenQt = QGuiApplication::platformName() == QLatin1String("offscreen");
  auto decision = script::detail::ask(script::Kind::List, d.caption, lines, 0, offscreenQt);
  if (!decision.showForReal) {
    if (!decision.path) return std::nullopt;
    for (size_t i = 0; i < d.items.size(); ++i) {
      if (d.items[i] == *decision.path) return i;
    }
    script::detail::answered("");
    return std::nullopt;
  }
  if (d.items.empty()) return std::nullopt;

  QDialog dialog(parent);
  dialog.setObjectName("ListDialog");
  dialog.setWindowTitle(listText(d.caption));
  auto* layout = new QVBoxLayout(&dialog);
  if (!d.prompt.empty()) layout->addWidget(new QLabel(listText(d.prompt), &dialog));
  auto* list = new QListWidget(&dialog);
  list->setObjectName("items");
  for (const auto& item : d.items) list->addItem(listText(item));
  list->setCurrentRow(int(d.selected < d.items.size() ? d.selected : 0));
  layout->addWidget(list);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
  layout->addWidget(buttons);
  keepTitleWhole(dialog);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  QObject::connect(list, &QListWidget::itemDoubleClicked, &dialog, &QDialog::accept);

  std::optional<size_t> result;
  if (runModal(dialog) == QDialog::Accepted && list->currentRow() >= 0) result = size_t(list->currentRow());
  script::detail::answered(result ? d.items[*result] : "");
  return result;
}

}  // namespace plat::ui
