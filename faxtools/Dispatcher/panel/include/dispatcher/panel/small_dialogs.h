#pragma once
// The send panel's small forms: the version window, the recipient edit
// dialog and the notice shown while a document prints into the fax pages.
// Every text is a label; the templates hold placeholders.
#include <faxtools/dial_string.h>
#include <dispatcher/recipient_list.h>

#include <plat/ui/about_box.h>
#include <plat/ui/dialog.h>

namespace dispatcher {

class Labels;
class Messages;
class EntryBox;

// frmAbout: the suite's about box with the sender's labels; closes with
// its button, Enter and Esc.
class AboutDialog : public plat::ui::AboutBox {
 public:
  enum { IdPicture = 100, IdTitle = 101, IdVersion = 102, IdLabel1 = 103 };
  AboutDialog(const Labels& labels, QWidget* parent = nullptr);
};

// frmPersonalUpdate: fax number (36 bytes, dial characters only), name
// (32) and company (64).  Enter moves from box to box, round to the fax
// number; a key beyond a box's limit is refused with a beep.  OK with an
// empty fax number shows Message2 and keeps the dialog open for the
// correction.
class RecipientEditDialog : public plat::ui::Dialog {
 public:
  enum { IdFax = 200, IdName = 201, IdCompany = 202, IdLabelFax = 210, IdLabelName = 211, IdLabelCompany = 212 };
  RecipientEditDialog(const Messages& messages, unsigned codePage, QWidget* parent = nullptr);

  // Shows the values modally; false when cancelled, else `edit` holds the
  // new values.
  bool edit(RecipientEdit& edit);

 protected:
  bool OnInitDialog() override;
  void OnOK() override;

 private:
  const Messages& messages_;
  EntryBox* boxes_[3] = {};
  DialInputGuard lastDialText_;
  bool loading_ = false;
  RecipientEdit values_;
};

// frmPrintMessage: shown modeless, drawn at once.
class PrintNotice : public plat::ui::Dialog {
 public:
  enum { IdText = 300 };
  PrintNotice(const Labels& labels, QWidget* parent = nullptr);
  // Shows the notice and lets it paint before a long step starts.
  void showNow();
};

}  // namespace dispatcher
