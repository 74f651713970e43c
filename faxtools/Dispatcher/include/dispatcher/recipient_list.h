#pragma once
// The recipient list of the send panel: one twin-row model (name, fax
// number and company on screen; the phone-book entry's columns and the
// origin mark hidden) with the rules of its three adders, removal,
// editing, the count label and the check against the phone book before a
// send.  The window shows the rows and answers the questions through
// RecipientPrompts.
#include <faxtools/phone_book.h>
#include <faxtools/twin_rows.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace dispatcher {

// Columns of a recipient row: the shown list holds 0 to 2, and the hidden
// columns are a phone-book row's (kColName to kColLineKind) and the origin
// mark.
inline constexpr size_t kColOrigin = 11;  // "0" from the phone book, "1" edited since, "" typed
inline constexpr size_t kShownRecipientColumns = 3;
inline constexpr size_t kHiddenRecipientColumns = 12;
inline constexpr size_t kMaxRecipients = 999;

// The recipient edit dialog's values.
struct RecipientEdit {
  std::string faxNumber, name, company;
};

// What the window asks and tells the user.
class RecipientPrompts {
 public:
  virtual ~RecipientPrompts() = default;
  virtual void listFull() = 0;        // Message1
  virtual void numberMissing() = 0;   // Message2
  virtual void numberInvalid() = 0;   // Message12
  // The entry that was not added (Message3 and its three lines).
  virtual void duplicate(const std::string& faxNumber, const std::string& name, const std::string& company) = 0;
  // frmPersonalUpdate: false when cancelled, else `edit` holds the new values.
  virtual bool editRecipient(RecipientEdit& edit) = 0;
  // The check before sending: Message48 (changed) or Message49 (deleted)
  // with the recipient's name; true for OK.
  virtual bool askChanged(const std::string& name) = 0;
  virtual bool askDeleted(const std::string& name) = 0;
  // The phone book cannot be read for the check; the send goes on.
  virtual void phoneBookUnreadable() = 0;
  // The phone book cannot be read for a group's member (Message11, Message13).
  virtual void databaseMissing() = 0;
};

// A phone-book list: the same model with 3 shown and 11 hidden columns.
inline TwinRows makePhonebookRows() { return TwinRows(kShownRecipientColumns, kHiddenPhonebookColumns); }

class RecipientList {
 public:
  explicit RecipientList(RecipientPrompts& prompts) : prompts_(prompts) {}

  TwinRows& rows() { return rows_; }
  const TwinRows& rows() const { return rows_; }

  enum class Added { Done, Full, Invalid, Missing, Duplicate };
  // AddPhonebookSelection: the selected rows of the phone-book list, in
  // order; duplicates (by the exact fax text) skipped, the full list or
  // a number that cannot be dialled end it.  The book's selection is
  // cleared when the add runs to its end or stops at the full list.
  Added addPhonebookSelection(TwinRows& book);
  // AddDirectEntry: the three typed texts (trimmed); duplicates by the
  // filtered dial string.  The caller empties the boxes on Done.
  Added addDirectEntry(std::string_view faxNumber, std::string_view name, std::string_view company);
  // The menu66 add: every member of the group `groupId` in datGroup order,
  // duplicates (by the exact fax text, a member without one counting as
  // empty) skipped with the message, members whose entry is gone or has
  // no name skipped silently, no dial-string check.  The limit is checked
  // before each member: a full list ends the add.  Missing when the group
  // cannot be read (no message) or a member cannot (the database message).
  enum class GroupAdd { Done, Full, Missing };
  GroupAdd addGroup(const std::string& database, int32_t groupId);
  // RemoveSelectedRecipients.
  void removeSelected() { rows_.removeSelected(); }
  // The DblClick rule: the first selected row through the edit dialog,
  // moved to the end and selected.  `book` is the phone-book list shown
  // now; an entry it does not hold keeps its own details.  False when
  // nothing changed.
  bool editFirstSelected(const TwinRows& book);
  // The check before sending against datPhonebook of `database`.
  void checkAgainstPhoneBook(const std::string& database);

  // The count label: the rows, one more while a fax number is typed.
  std::string countText(bool numberTyped) const;

  // Before the rows are queued: a row whose fax number cannot be dialled
  // (a phone-book entry without one, or one of dial characters without a
  // digit) is said with the direct entry's message (Message2 for none,
  // Message12 for the others) and made the only selected row; false then.
  bool allDiallable();

 private:
  bool holdsNumber(std::string_view faxNumber, bool filtered) const;
  RecipientPrompts& prompts_;
  TwinRows rows_{kShownRecipientColumns, kHiddenRecipientColumns};
};

// AfterListArrowKey: whether releasing `keyCode` (38 Up, 40 Down) in a
// list of `count` rows whose first selected row is `firstSelected` (from
// 0; count for none) clears the phone book's selection.
bool arrowKeyClearsPhonebook(int keyCode, size_t count, size_t firstSelected);

}  // namespace dispatcher
