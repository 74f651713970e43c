// The setup dialog of the sending places.
#include <adjunct/pluginbar/setup_dialog.h>

#include <plat/ui/message_box.h>

#include <QCloseEvent>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QPixmap>
#include <QScrollBar>

#include <utility>

#include "config_reader.h"
#include "pluginbar/bar_exports.h"
#include <adjunct/pluginbar/bar_state.h>
#include "state.h"

namespace adjunct::pluginbar {

namespace {

using ctl::kAdd;
using ctl::kClose;
using ctl::kDelete;
using ctl::kDown;
using ctl::kList;
using ctl::kListLabel;
using ctl::kModify;
using ctl::kUp;

struct SetupText {
  int id;
  const char* key;
  const char* def;
};
// The constructor measures the buttons in this order and hands the widths to layOutSetupDialog by
// position, so order and number must agree with what that function expects.
constexpr SetupText kSetupButtons[] = {{kAdd, "AddBtnName", "&Add"},         {kDelete, "DelBtnName", "&Delete"},
                                       {kModify, "ModifyBtnName", "&Modify"}, {kUp, "UpBtnName", "Move &up"},
                                       {kDown, "DownBtnName", "Move do&wn"}, {kClose, "CloseBtnName", "&Close"}};

}  // namespace

// Records left out here still take up table slots, so a row of the list is not a table index.
bool listedInSetup(const PluginApplication& a) { return a.installType != 1 && a.hidden != 1; }

// Looks the key up in the configuration file, with `def` handed over as the default text.
std::string SetupDialog::text(const char* key, const char* def) const {
  std::string v;
  CommSubReadCfgValue("Plug-in window", key, def, v, commSubState().configPath.c_str());
  return v;
}

SetupDialog::SetupDialog(QWidget* owner, PlaceRunner runner) : Dialog(owner), runner_(std::move(runner)) {
  setModal(true);
  setWindowTitle(QString::fromStdString(text("SetupDialogCaption", "Setup of a sending place")));
  deleteCaption_ = text("AppDelChkCaption", "Delete a sending place");
  deleteBefore_ = text("AppDelChkMessage1", "May I delete");
  deleteAfter_ = text("AppDelChkMessage2", "?");
  // The dialog measures its texts and places every control itself, in pixels.
  const std::string listText = text("ListStcName", "&List");
  addItem({plat::ui::Ctl::LText, kListLabel, listText.c_str(), {}, plat::ui::ss::NoWrap});
  list_ = addItem<QListWidget>({plat::ui::Ctl::ListBox, kList, "", {}, plat::ui::ws::VScroll});
  list_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  QFont f = font();
  DialogMetrics m = dialogMetrics(f);
  std::array<int32_t, 6> widths{};
  for (size_t i = 0; i < 6; ++i) {
    const SetupText& t = kSetupButtons[i];
    std::string shown = text(t.key, t.def);
    // With auto-default off, a focused button does not take Enter, which then reaches
    // keyPressEvent.
    addItem<QPushButton>({plat::ui::Ctl::PushButton, t.id, shown.c_str()})->setAutoDefault(false);
    widths[i] = dialogTextWidth(f, shown);
  }
  // The layout needs every text width, so the controls are created first without a place and moved
  // here.
  layout_ = layOutSetupDialog(m, dialogTextWidth(f, listText), widths);
  setFixedSize(layout_.width, layout_.height);
  for (const auto& [id, r] : layout_.rects) placeItem(id, r);

  connect(GetDlgItem<QPushButton>(kAdd), &QPushButton::clicked, this, [this] { add(); });
  connect(GetDlgItem<QPushButton>(kDelete), &QPushButton::clicked, this, [this] { remove(); });
  connect(GetDlgItem<QPushButton>(kModify), &QPushButton::clicked, this, [this] { modify(); });
  connect(GetDlgItem<QPushButton>(kUp), &QPushButton::clicked, this, [this] { moveUp(); });
  connect(GetDlgItem<QPushButton>(kDown), &QPushButton::clicked, this, [this] { moveDown(); });
  connect(GetDlgItem<QPushButton>(kClose), &QPushButton::clicked, this, [this] {
    if (closeAllowed()) done(0);
  });
  // remove() disables Delete while it works. A row change in that time, such as the one from
  // refilling the list, must not enable the buttons again.
  connect(list_, &QListWidget::currentRowChanged, this, [this] {
    if (GetDlgItem<QPushButton>(kDelete)->isEnabled()) updateButtons();
  });
  connect(list_, &QListWidget::itemDoubleClicked, this, [this] {
    if (list_->count() > 0 && GetDlgItem<QPushButton>(kDelete)->isEnabled()) {
      // Queued so that the list finishes handling the double click first: modify() refills the
      // list, which destroys the clicked item.
      QMetaObject::invokeMethod(this, [this] { modify(); }, Qt::QueuedConnection);
    }
  });
  fill(0);
  list_->setFocus();
  updateButtons();
}

// The table indexes of the rows, from top to bottom.
std::vector<uint32_t> SetupDialog::listed() const {
  std::vector<uint32_t> out;
  for (int i = 0; i < list_->count(); ++i) out.push_back(list_->item(i)->data(Qt::UserRole).toUInt());
  return out;
}

// Rebuilds the rows from the table. Each item carries its table index as user data: with record 1
// of three hidden, rows 0 and 1 carry 0 and 2. These indexes go stale when records move, so every
// change of the table has to be followed by a refill.
void SetupDialog::fill(int select) {
  const PluginTable& table = barState().table;
  list_->setUpdatesEnabled(false);
  list_->clear();
  for (uint32_t i = 0; i < table.count; ++i) {
    if (!listedInSetup(table.apps[i])) continue;
    auto* item = new QListWidgetItem(QString::fromStdString(table.apps[i].name), list_);
    QImage icon = plat::ui::icons::image(plat::ui::icons::HICON(table.apps[i].smallIcon));
    if (!icon.isNull()) item->setIcon(QIcon(QPixmap::fromImage(icon)));
    item->setData(Qt::UserRole, i);
  }
  list_->setUpdatesEnabled(true);
  // A row past the end selects the last one. An empty list is skipped, as std::clamp needs a lower
  // bound that is not above the upper one.
  if (list_->count() > 0) list_->setCurrentRow(std::clamp(select, 0, list_->count() - 1));
}

// After a change of the table: saved, shown and told to every bar.
void SetupDialog::changed(int select) {
  fill(select);
  saveListAndNotify();
  list_->setFocus();
}

// Add depends on the whole table, unlisted records included, while the other buttons depend on the
// rows shown. Each action calls this last, which also ends the locked state set by remove().
void SetupDialog::updateButtons() {
  const PluginTable& table = barState().table;
  int n = list_->count(), row = list_->currentRow();
  GetDlgItem<QPushButton>(kAdd)->setEnabled(table.count < kPluginCapacity);
  GetDlgItem<QPushButton>(kDelete)->setEnabled(n > 0);
  GetDlgItem<QPushButton>(kModify)->setEnabled(n > 0);
  GetDlgItem<QPushButton>(kUp)->setEnabled(n > 0 && row > 0);
  GetDlgItem<QPushButton>(kDown)->setEnabled(n > 0 && row >= 0 && row < n - 1);
  GetDlgItem<QPushButton>(kClose)->setEnabled(true);
}

// With rows in the list, a disabled Delete means that remove() is still at work. With no rows
// Delete is disabled anyway, so the count is tested first.
bool SetupDialog::closeAllowed() const { return list_->count() == 0 || GetDlgItem<QPushButton>(kDelete)->isEnabled(); }

void SetupDialog::add() {
  PluginTable& table = barState().table;
  if (table.count >= kPluginCapacity) return;
  uint32_t before = table.count;
  runner_(this, PlaceMode::Add, before);
  // The runner adds by raising the count; if it did not, nothing is saved. listed() still sees the
  // old rows: with 3 of them it gives 3, the row of the new record after the refill.
  if (table.count > before) changed(int(listed().size()));  // the new record is the last listed
  updateButtons();
}

void SetupDialog::modify() {
  if (list_->currentRow() < 0) return;
  // Index and row are taken before the runner opens its dialog, and the same row is selected again
  // afterwards. The list is saved whatever the runner did.
  uint32_t index = list_->currentItem()->data(Qt::UserRole).toUInt();
  int row = list_->currentRow();
  runner_(this, PlaceMode::Modify, index);
  changed(row);
  updateButtons();
}

// Every button stays disabled while the question is open, which also blocks closing, Enter and the
// double click.
void SetupDialog::remove() {
  for (int id : {kAdd, kDelete, kModify, kUp, kDown, kClose}) GetDlgItem<QPushButton>(id)->setEnabled(false);
  if (list_->count() > 0 && list_->currentRow() >= 0) {
    uint32_t index = list_->currentItem()->data(Qt::UserRole).toUInt();
    PluginTable& table = barState().table;
    std::string question = deleteBefore_ + " '" + table.apps[index].name + "' " + deleteAfter_;
    int answer = plat::ui::messageBox(ownerWidget(), question, deleteCaption_,
                                      plat::ui::mb::YesNo | plat::ui::mb::IconWarning);
    // Events are handled while the question is open, so the index is checked against the count
    // again.
    if (answer == plat::ui::id::Yes && index < table.count) {
      freeRecordIcons(table.apps[index]);
      // Closes the gap: with 4 records and index 1, records 2 and 3 move to 1 and 2, and slot 3 is
      // reset. Without the reset that slot would keep the same icon handles as its neighbour.
      for (uint32_t i = index; i + 1 < table.count; ++i) table.apps[i] = table.apps[i + 1];
      table.apps[table.count - 1] = PluginApplication{};
      --table.count;
      changed(0);
    }
  }
  updateButtons();
}

// Moves the record past the listed one above it and any unlisted ones between. With rows at
// indexes 2 and 5, the swaps 5-4, 4-3 and 3-2 bring it to 2, while the records from 2 to 4 each go
// down one and keep their order.
void SetupDialog::moveUp() {
  int row = list_->currentRow();
  if (row <= 0) return;
  PluginTable& table = barState().table;
  uint32_t i = list_->item(row)->data(Qt::UserRole).toUInt();
  uint32_t j = list_->item(row - 1)->data(Qt::UserRole).toUInt();
  for (; i > j; --i) std::swap(table.apps[i], table.apps[i - 1]);
  changed(row - 1);
  updateButtons();
}

// The mirror of moveUp: from index 2 with the next row at 5, the record ends at 5 and those from 3
// to 5 each go up one.
void SetupDialog::moveDown() {
  int row = list_->currentRow();
  if (row < 0 || row + 1 >= list_->count()) return;
  PluginTable& table = barState().table;
  uint32_t i = list_->item(row)->data(Qt::UserRole).toUInt();
  uint32_t j = list_->item(row + 1)->data(Qt::UserRole).toUInt();
  for (; i < j; ++i) std::swap(table.apps[i], table.apps[i + 1]);
  changed(row + 1);
  updateButtons();
}

// Enter modifies the selected place, or adds one when none is listed.
void SetupDialog::keyPressEvent(QKeyEvent* e) {
  // Enter is used up here even when nothing is done, so the base class does not act on it during a
  // deletion.
  if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
    if (GetDlgItem<QPushButton>(kDelete)->isEnabled() || list_->count() == 0) {
      if (list_->count() > 0) modify();
      else add();
    }
    return;
  }
  // A refused Escape is not passed on either, since the base class could close the dialog with it.
  if (e->key() == Qt::Key_Escape) {
    if (closeAllowed()) done(0);
    return;
  }
  Dialog::keyPressEvent(e);
}

// Closing by the window frame follows the same rule as the Close button and Escape.
void SetupDialog::closeEvent(QCloseEvent* e) {
  if (closeAllowed()) Dialog::closeEvent(e);
  else e->ignore();
}

}  // namespace adjunct::pluginbar
