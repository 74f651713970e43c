#pragma once
// frmRetryPage: where a job that stopped part-way is resent from.  The
// option "after the pages already sent" is chosen when it opens.
#include <plat/ui/dialog.h>

namespace logbook {

class Labels;

class RetryPageDialog : public plat::ui::Dialog {
 public:
  enum { IdFrame = 100, IdFromFirst = 101, IdAfterSent = 102 };
  // The answers: cancelled (Cancel or the close box), from the first page,
  // after the pages already sent.
  enum Choice { Cancelled = -1, FromFirstPage = 0, AfterSentPages = 1 };

  RetryPageDialog(const Labels& labels, QWidget* parent);
  // Shows the dialog modally; its answer.
  Choice ask();

 protected:
  bool OnInitDialog() override;
  void OnOK() override;

 private:
  Choice choice_ = Cancelled;
};

}  // namespace logbook
