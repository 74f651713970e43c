#pragma once
// The page range dialog (template 2137): which pages of another file to add
// at the end, insert before or after a page or put in place of a run of
// pages, or which pages of the document to delete.  One line says what will
// happen; the user takes all pages of the source or a range of them, and
// when inserting whether to insert before the page.
#include <zelmain/page_dialogs.h>

#include <string>

#include "zel_dialog.h"

namespace zelmain {

class CZelPageEditDlg : public CZelDialog {
 public:
  enum : int {
    IdInfo = 2219, IdGroup = 2220, IdAllPages = 2221, IdRange = 2222, IdStart = 2223, IdEnd = 2224,
    IdInsertBefore = 2225, IdDash = 2226
  };
  explicit CZelPageEditDlg(const ZelPageEditInfo& info);

  // The record as the dialog holds it: as given until OK.
  const ZelPageEditInfo& Info() const { return info_; }

 protected:
  bool OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;

 private:
  // The section of the mode's texts.
  static int SectionOf(int32_t mode);
  int32_t SourcePages() const;
  int32_t DocumentPages() const;
  std::string InfoLine() const;
  // Record to controls, and controls to record.
  void Refresh();
  void ReadBack();
  // The two range edits as numbers; false (and the framework's warning
  // shown, with the field given the focus) when one holds no number.
  bool ReadEdits(int32_t& start, int32_t& end, bool warn);
  void EditLeft(int id);
  void LayOut();

  ZelPageEditInfo info_;
  std::string insertBeforeText_, insertAfterText_, switchText_, totalText_;
  bool cancelling_ = false;
};

// The framework's warning for a field that should hold a whole number.
void ShowIntegerEntryWarning(QWidget* owner);
// A field's text as a whole number: blanks, a sign, digits and blanks, and
// nothing else; false for any other text or a number beyond 32 bits.
bool ParseWholeNumber(const std::string& text, int32_t& value);

}  // namespace zelmain
