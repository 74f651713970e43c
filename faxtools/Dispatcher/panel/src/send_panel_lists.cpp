// The send panel's lists: the selection rules, the recipient list's
// adders, removal, editing, sorting and keys, the direct entry and the
// questions they ask.
#include <faxtools/dial_string.h>
#include <dispatcher/panel/entry_box.h>
#include <dispatcher/panel/send_panel.h>
#include <dispatcher/panel/small_dialogs.h>
#include <dispatcher/startup.h>
#include <faxtools/twin_list_view.h>

#include <plat/ui/message_box.h>

#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QTreeWidget>

namespace dispatcher {

namespace pu = plat::ui;

namespace {

bool anySelected(const TwinRows& rows) { return rows.firstSelected() < rows.size(); }

}  // namespace

void SendPanel::refreshLists() {
  recipientView_->refresh();
  phonebookView_->refresh();
  mailView_->refresh();
}

void SendPanel::setCount() { label2_->setText(QString::fromStdString(recipients_.countText(false))); }

void SendPanel::clearText1() {
  for (EntryBox* box : text1_) box->clear();
}

void SendPanel::clearPhonebookSelection() {
  phonebook_.clearSelection();
  phonebookView_->refresh();
  updateMoveButtons();
}

void SendPanel::clearRecipientSelection() {
  recipients_.rows().clearSelection();
  recipientView_->refresh();
}

void SendPanel::clearMailListSelection() {
  mailList_.clearSelection();
  mailView_->refresh();
  updateMoveButtons();
}

void SendPanel::updateMoveButtons() {
  const bool bookShown = frames_->currentIndex() == 1;
  command2_[0]->setEnabled(bookShown ? anySelected(phonebook_) : !mailList_.empty());
  command2_[1]->setEnabled(anySelected(recipients_.rows()));
}

void SendPanel::focusMoved(QWidget* now) {
  if (!now || now->window() != this) return;
  if (now == combo1_ || now == tabs_ || now == text2_ || now == text3_) {
    clearPhonebookSelection();
    clearRecipientSelection();
    clearMailListSelection();
    updateMoveButtons();
  } else if (now == listView1_) {
    clearPhonebookSelection();
  } else if (now == listView2_) {
    clearRecipientSelection();
    updateMoveButtons();
  } else if (now == listView3_) {
    clearPhonebookSelection();
    clearRecipientSelection();
    updateMoveButtons();
  }
}

void SendPanel::addDirectEntry() {
  const RecipientList::Added added = recipients_.addDirectEntry(
      text1_[0]->text().toStdString(), text1_[1]->text().toStdString(), text1_[2]->text().toStdString());
  if (added == RecipientList::Added::Missing || added == RecipientList::Added::Invalid)
    text1_[0]->setFocus(Qt::OtherFocusReason);
  if (added != RecipientList::Added::Done) {
    // The refused number is no recipient: the count is the list's own
    // again, until the number is changed.
    setCount();
    return;
  }
  recipientView_->refresh();
  clearText1();
  setCount();
}

void SendPanel::addPhonebookSelection() {
  recipients_.addPhonebookSelection(phonebook_);
  // The count follows every add, also one that ended at a number that
  // cannot be dialled.
  setCount();
  refreshLists();
  updateMoveButtons();
}

void SendPanel::removeSelectedRecipients() {
  if (!anySelected(recipients_.rows())) return;
  recipients_.removeSelected();
  recipientView_->refresh();
  setCount();
  updateMoveButtons();
}

void SendPanel::editRecipient() {
  if (recipients_.editFirstSelected(phonebook_)) recipientView_->refresh();
}

void SendPanel::sortRecipients(int column) {
  const bool descending = sortTwinRowsByColumn(recipients_.rows(), sortMemory_, 0, column);
  recipientView_->refresh();
  recipientView_->markSortColumn(column, descending);
}

void SendPanel::afterListArrowKey(int keyCode) {
  const TwinRows& rows = recipients_.rows();
  if (arrowKeyClearsPhonebook(keyCode, rows.size(), rows.firstSelected())) clearPhonebookSelection();
  updateMoveButtons();
}

void SendPanel::checkRecipientsAgainstPhoneBook() {
  recipients_.checkAgainstPhoneBook(startup_.settings.database);
  recipientView_->refresh();
  setCount();
}

bool SendPanel::eventFilter(QObject* watched, QEvent* e) {
  if (bookEvent(watched, e) || splitterEvent(watched, e)) return true;
  if (watched == listView1_ && e->type() == QEvent::KeyRelease) {
    const int key = static_cast<QKeyEvent*>(e)->key();
    if (key == Qt::Key_Delete) removeSelectedRecipients();
    afterListArrowKey(key == Qt::Key_Up ? 38 : key == Qt::Key_Down ? 40 : key == Qt::Key_Delete ? 46 : 0);
  } else if (watched == listView1_->viewport() && e->type() == QEvent::MouseButtonPress &&
             static_cast<QMouseEvent*>(e)->button() == Qt::RightButton && anySelected(recipients_.rows())) {
    const QPoint at = static_cast<QMouseEvent*>(e)->globalPosition().toPoint();
    trackPopupMenu({{.command = panel::kMenu55, .text = startup_.labels.get("MenuPop10")}}, at);
    return true;
  }
  return Frame::eventFilter(watched, e);
}

MailImport SendPanel::importMailRecipients() {
  struct Boxes : MailPrompts {
    explicit Boxes(const Messages& m) : messages(m) {}
    void noMailSystem() override {
      messages.show({"Message53"}, "MessageCaption19", pu::mb::Ok | pu::mb::IconInformation);
    }
    void numberInvalid() override { messages.show({"Message12"}, "MessageCaption1", pu::mb::Ok | pu::mb::IconError); }
    void duplicate(const std::string& name, const std::string& number) override {
      const Labels& l = messages.labels();
      pu::messageBox(nullptr, l.get("Message3") + "\n\n" + l.get("Message4") + name + "\n" + l.get("Message5") + number,
                     l.get("MessageCaption4"), pu::mb::Ok | pu::mb::IconInformation);
    }
    const Messages& messages;
  } boxes(startup_.messages);
  const MailImport r = importMapiRecipients(mailList_, platformMailLayer(), startup_.labels.get("OutlookAddress"), boxes);
  mailView_->refresh();
  updateMoveButtons();
  return r;
}

// --- the questions ---------------------------------------------------------------

void SendPanel::listFull() { startup_.messages.show({"Message1"}, "Message1Caption", pu::mb::Ok | pu::mb::IconError); }

void SendPanel::numberMissing() {
  startup_.messages.show({"Message2"}, "MessageCaption10", pu::mb::Ok | pu::mb::IconWarning);
}

void SendPanel::numberInvalid() {
  startup_.messages.show({"Message12"}, "MessageCaption10", pu::mb::Ok | pu::mb::IconWarning);
}

void SendPanel::duplicate(const std::string& faxNumber, const std::string& name, const std::string& company) {
  const Labels& l = startup_.labels;
  const std::string text = l.get("Message3") + "\n\n" + l.get("ListColumn0") + ": " + faxNumber + "\n" +
                           l.get("ListColumn1") + ": " + name + "\n" + l.get("ListColumn2") + ": " + company;
  pu::messageBox(this, text, l.get("MessageCaption4"), pu::mb::Ok | pu::mb::IconInformation);
}

bool SendPanel::editRecipient(RecipientEdit& edit) {
  RecipientEditDialog dialog(startup_.messages, startup_.settings.codePage(), this);
  return dialog.edit(edit);
}

bool SendPanel::askChanged(const std::string& name) {
  const Labels& l = startup_.labels;
  return pu::messageBox(this, l.get("Message48") + "\n" + name, l.get("MessageCaption17"),
                        pu::mb::OkCancel | pu::mb::IconInformation) == pu::id::Ok;
}

bool SendPanel::askDeleted(const std::string& name) {
  const Labels& l = startup_.labels;
  return pu::messageBox(this, l.get("Message49") + "\n" + name, l.get("MessageCaption17"),
                        pu::mb::OkCancel | pu::mb::IconInformation) == pu::id::Ok;
}

void SendPanel::databaseMissing() {
  startup_.messages.show({"Message11", "Message13"}, "MessageCaption13", pu::mb::Ok | pu::mb::IconWarning);
}

void SendPanel::phoneBookUnreadable() {
  startup_.messages.show({"Message11", "Message74"}, "MessageCaption13", pu::mb::Ok | pu::mb::IconWarning);
}

}  // namespace dispatcher
