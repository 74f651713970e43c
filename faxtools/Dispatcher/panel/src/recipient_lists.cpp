// The send panel's lists: the selection rules, the recipient list's
// adders, removal, editing, sorting and keys, the direct entry and the
// questions they ask.
#include "control_names.h"

#include <faxtools/dial_string.h>
#include <faxtools/entry_box.h>
#include <dispatcher/panel/recipient_lists.h>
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

// firstSelected() gives an index at or past the end when no row is selected, so an empty list
// answers false as well.
bool anySelected(const TwinRows& rows) { return rows.firstSelected() < rows.size(); }

// Twips to pixels at 96 dots per inch.
int listPixels(int twips) { return twips * 96 / 1440; }

}  // namespace

RecipientLists::RecipientLists(Startup& startup, SendPanel& panel)
    : startup_(startup), panel_(panel), c_(panel.controls()) {}

// Empties all three lists besides naming their columns, so it has to run before anything is filled
// in. duplicate() pairs ListColumn0 with the fax number, ListColumn1 with the name and ListColumn2
// with the company: listView1 and listView2 therefore show the name first, the mail list the
// number.
void RecipientLists::setupColumns() {
  const Labels& l = startup_.labels;
  const QStringList headers{qtext(l.get("ListColumn1")), qtext(l.get("ListColumn0")), qtext(l.get("ListColumn2"))};
  recipients_.rows().clear();
  phonebook_.clear();
  mailList_.clear();
  c_.listView1->setHeaderLabels(headers);
  c_.listView2->setHeaderLabels(headers);
  c_.listView3->setHeaderLabels({qtext(l.get("ListColumn0")), qtext(l.get("ListColumn1")), qtext(l.get("ListColumn2"))});
  // 1700 twips come to 1700 * 96 / 1440 = 113 pixels a column, the fraction cut off.
  for (QTreeWidget* v : {c_.listView1, c_.listView2, c_.listView3})
    for (int c = 0; c < 3; ++c) v->setColumnWidth(c, listPixels(1700));
  // Two lists of three columns: the sort methods below use slot 0 for the recipients and slot 1
  // for the phone book. The mail list has no slot.
  sortMemory_.resize(2, 3);
  refreshLists();
}

void RecipientLists::refreshLists() {
  c_.recipientView->refresh();
  c_.phonebookView->refresh();
  c_.mailView->refresh();
}

void RecipientLists::setCount() { c_.label2->setText(QString::fromStdString(recipients_.countText(false))); }

void RecipientLists::clearText1() {
  for (EntryBox* box : c_.text1) box->clear();
}

void RecipientLists::clearPhonebookSelection() {
  phonebook_.clearSelection();
  c_.phonebookView->refresh();
  updateMoveButtons();
}

void RecipientLists::clearRecipientSelection() {
  recipients_.rows().clearSelection();
  c_.recipientView->refresh();
}

void RecipientLists::clearMailListSelection() {
  mailList_.clearSelection();
  c_.mailView->refresh();
  updateMoveButtons();
}

// The add button needs a selected row while the phone book page (index 1) is shown, and a filled
// mail list otherwise. On the direct entry page with no mail rows it is therefore disabled here;
// the entry boxes enable it again when they take the focus. The remove button depends on the
// recipient selection alone.
void RecipientLists::updateMoveButtons() {
  const bool bookShown = c_.frames->currentIndex() == 1;
  c_.command2[0]->setEnabled(bookShown ? anySelected(phonebook_) : !mailList_.empty());
  c_.command2[1]->setEnabled(anySelected(recipients_.rows()));
}

// Keeps the selection in the list being worked in by clearing the others.
// clearPhonebookSelection() and clearMailListSelection() update the move buttons themselves,
// clearRecipientSelection() does not, hence the extra updateMoveButtons() calls.
void RecipientLists::focusMoved(QWidget* now) {
  // Focus that leaves the program (null) or goes to another window, such as a dialog of the panel,
  // must not lose the selections.
  if (!now || now->window() != &panel_) return;
  if (now == c_.combo1 || now == c_.tabs || now == c_.text2 || now == c_.text3) {
    clearPhonebookSelection();
    clearRecipientSelection();
    clearMailListSelection();
    updateMoveButtons();
  } else if (now == c_.listView1) {
    clearPhonebookSelection();
  } else if (now == c_.listView2) {
    clearRecipientSelection();
    updateMoveButtons();
  } else if (now == c_.listView3) {
    clearPhonebookSelection();
    clearRecipientSelection();
    updateMoveButtons();
  }
}

// A refused entry keeps its text in the boxes so that it can be corrected. The focus goes to the
// number box here just for a missing or invalid number; other refusals are not about what was
// typed there.
void RecipientLists::addDirectEntry() {
  const RecipientList::Added added = recipients_.addDirectEntry(
      c_.text1[0]->text().toStdString(), c_.text1[1]->text().toStdString(), c_.text1[2]->text().toStdString());
  if (added == RecipientList::Added::Missing || added == RecipientList::Added::Invalid)
    c_.text1[0]->setFocus(Qt::OtherFocusReason);
  if (added != RecipientList::Added::Done) {
    // The refused number is no recipient: the count is the list's own
    // again, until the number is changed.
    setCount();
    return;
  }
  // The count is set last: the change handler of the entry boxes writes one that includes the
  // typed number, and writes nothing once the number box is empty, so clearing the boxes would not
  // bring back the list's own count.
  c_.recipientView->refresh();
  clearText1();
  setCount();
}

void RecipientLists::addPhonebookSelection() {
  recipients_.addPhonebookSelection(phonebook_);
  // The count follows every add, also one that ended at a number that
  // cannot be dialled.
  setCount();
  refreshLists();
  updateMoveButtons();
}

// Reached from the remove button, the Delete key and the popup menu, so it may be called with
// nothing selected and then changes nothing.
void RecipientLists::removeSelectedRecipients() {
  if (!anySelected(recipients_.rows())) return;
  recipients_.removeSelected();
  c_.recipientView->refresh();
  setCount();
  updateMoveButtons();
}

void RecipientLists::editRecipient() {
  if (recipients_.editFirstSelected(phonebook_)) c_.recipientView->refresh();
}

// The sort returns the direction it used, which the header mark needs. The mark is set after the
// refresh, and the buttons are updated because the add button follows the phone book's selection.
void RecipientLists::sortPhonebook(int column) {
  const bool descending = sortTwinRowsByColumn(phonebook_, sortMemory_, 1, column);
  c_.phonebookView->refresh();
  c_.phonebookView->markSortColumn(column, descending);
  updateMoveButtons();
}

void RecipientLists::sortRecipients(int column) {
  const bool descending = sortTwinRowsByColumn(recipients_.rows(), sortMemory_, 0, column);
  c_.recipientView->refresh();
  c_.recipientView->markSortColumn(column, descending);
}

void RecipientLists::afterListArrowKey(int keyCode) {
  const TwinRows& rows = recipients_.rows();
  if (arrowKeyClearsPhonebook(keyCode, rows.size(), rows.firstSelected())) clearPhonebookSelection();
  updateMoveButtons();
}

// The check can leave fewer recipients than before, even none: the send command reads the size
// again after it. View and count are renewed whatever it did.
void RecipientLists::checkRecipientsAgainstPhoneBook() {
  recipients_.checkAgainstPhoneBook(startup_.settings.database);
  c_.recipientView->refresh();
  setCount();
}

// Acts on the key's release, when the press has already moved the tree's current row. Key events
// return false and so still reach the tree.
bool RecipientLists::listEvent(QObject* watched, QEvent* e) {
  if (watched == c_.listView1 && e->type() == QEvent::KeyRelease) {
    const int key = static_cast<QKeyEvent*>(e)->key();
    if (key == Qt::Key_Delete) removeSelectedRecipients();
    // The rule for arrow keys takes Windows virtual-key codes: 38 is Up, 40 Down, 46 Delete, and
    // other keys pass as 0. After a Delete the rows are already gone, so the rule sees the
    // shortened list.
    afterListArrowKey(key == Qt::Key_Up ? 38 : key == Qt::Key_Down ? 40 : key == Qt::Key_Delete ? 46 : 0);
  } else if (watched == c_.listView1->viewport() && e->type() == QEvent::MouseButtonPress &&
             static_cast<QMouseEvent*>(e)->button() == Qt::RightButton && anySelected(recipients_.rows())) {
    const QPoint at = static_cast<QMouseEvent*>(e)->globalPosition().toPoint();
    panel_.trackPopupMenu({{.command = panel::kMenu55, .text = startup_.labels.get("MenuPop10")}}, at);
    // The right press is kept from the tree, so the selection the menu command works on stays as
    // it was.
    return true;
  }
  return false;
}

// The prompts object lives on the stack and serves this one import. Its duplicate() builds the
// text itself because name and number must be joined to the labels, while show() is given label
// keys. The view is refreshed whatever the result, which goes back to the caller.
MailImport RecipientLists::importMailRecipients() {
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
  c_.mailView->refresh();
  updateMoveButtons();
  return r;
}

// --- the questions ---------------------------------------------------------------

void RecipientLists::listFull() { startup_.messages.show({"Message1"}, "Message1Caption", pu::mb::Ok | pu::mb::IconError); }

void RecipientLists::numberMissing() {
  startup_.messages.show({"Message2"}, "MessageCaption10", pu::mb::Ok | pu::mb::IconWarning);
}

void RecipientLists::numberInvalid() {
  startup_.messages.show({"Message12"}, "MessageCaption10", pu::mb::Ok | pu::mb::IconWarning);
}

void RecipientLists::duplicate(const std::string& faxNumber, const std::string& name, const std::string& company) {
  const Labels& l = startup_.labels;
  const std::string text = l.get("Message3") + "\n\n" + l.get("ListColumn0") + ": " + faxNumber + "\n" +
                           l.get("ListColumn1") + ": " + name + "\n" + l.get("ListColumn2") + ": " + company;
  pu::messageBox(&panel_, text, l.get("MessageCaption4"), pu::mb::Ok | pu::mb::IconInformation);
}

bool RecipientLists::editRecipient(RecipientEdit& edit) {
  RecipientEditDialog dialog(startup_.messages, startup_.settings.codePage(), &panel_);
  return dialog.edit(edit);
}

// Any answer but Ok counts as a refusal, so closing the box with Escape returns false too.
bool RecipientLists::askChanged(const std::string& name) {
  const Labels& l = startup_.labels;
  return pu::messageBox(&panel_, l.get("Message48") + "\n" + name, l.get("MessageCaption17"),
                        pu::mb::OkCancel | pu::mb::IconInformation) == pu::id::Ok;
}

bool RecipientLists::askDeleted(const std::string& name) {
  const Labels& l = startup_.labels;
  return pu::messageBox(&panel_, l.get("Message49") + "\n" + name, l.get("MessageCaption17"),
                        pu::mb::OkCancel | pu::mb::IconInformation) == pu::id::Ok;
}

void RecipientLists::databaseMissing() {
  startup_.messages.show({"Message11", "Message13"}, "MessageCaption13", pu::mb::Ok | pu::mb::IconWarning);
}

void RecipientLists::phoneBookUnreadable() {
  startup_.messages.show({"Message11", "Message74"}, "MessageCaption13", pu::mb::Ok | pu::mb::IconWarning);
}

}  // namespace dispatcher
