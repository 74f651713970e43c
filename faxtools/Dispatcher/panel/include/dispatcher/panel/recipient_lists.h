#pragma once
// The send panel's lists: the recipient list, the phone book's entry list
// and the address-book list with their views, the selection rules that
// keep one of them selected, the direct entry, adding, removing, editing
// and sorting recipients, and the questions the recipient rules ask.
#include <faxtools/dial_string.h>
#include <dispatcher/mail_recipients.h>
#include <dispatcher/recipient_list.h>
#include <faxtools/twin_rows.h>

#include <string>

class QEvent;
class QObject;
class QWidget;

namespace dispatcher {

class SendPanel;
struct SendPanelControls;
class Startup;

class RecipientLists : private RecipientPrompts {
 public:
  RecipientLists(Startup& startup, SendPanel& panel);

  RecipientList& recipients() { return recipients_; }
  TwinRows& phonebook() { return phonebook_; }
  TwinRows& mailList() { return mailList_; }
  DialInputGuard& lastDialText() { return lastDialText_; }

  // SetupListColumns: every list emptied, its headers and widths set.
  void setupColumns();
  void refreshLists();
  void setCount();
  void clearText1();
  void clearPhonebookSelection();
  void clearRecipientSelection();
  void clearMailListSelection();
  void updateMoveButtons();
  // The selection a focus change leaves.
  void focusMoved(QWidget* now);
  void addDirectEntry();
  void addPhonebookSelection();
  void removeSelectedRecipients();
  void editRecipient();
  void sortRecipients(int column);
  void sortPhonebook(int column);
  void afterListArrowKey(int keyCode);
  void checkRecipientsAgainstPhoneBook();
  // The recipient list's keys and its pop-up menu; true when taken.
  bool listEvent(QObject* watched, QEvent* e);
  // ImportMapiRecipients into the address-book list (which no tab shows).
  MailImport importMailRecipients();

 private:
  // RecipientPrompts
  void listFull() override;
  void numberMissing() override;
  void numberInvalid() override;
  void duplicate(const std::string& faxNumber, const std::string& name, const std::string& company) override;
  bool editRecipient(RecipientEdit& edit) override;
  bool askChanged(const std::string& name) override;
  bool askDeleted(const std::string& name) override;
  void phoneBookUnreadable() override;
  void databaseMissing() override;

  Startup& startup_;
  SendPanel& panel_;
  SendPanelControls& c_;
  RecipientList recipients_{*this};
  TwinRows phonebook_ = makePhonebookRows();
  TwinRows mailList_{3, 3};
  SortMemory sortMemory_;
  DialInputGuard lastDialText_;
};

}  // namespace dispatcher
