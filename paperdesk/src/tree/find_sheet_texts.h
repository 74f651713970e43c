/*
 * Gathers the captions, messages and date patterns of the sheet in one struct, next to a table
 * that ties each string to its configuration key and default text. The member pointer in a table
 * row says which string that row fills, so a new text needs both a member and a row.
 * CDocFindDlg::dateTextOf takes its two patterns from here.
 */
#pragma once
// The Find sheet's own texts ([Find Dialog] of Paperdesk.cfg).
#include <paperdesk/ui_text_table.h>

#include <string>

#include "doc_find_dlg.h"

namespace paperdesk {

struct CDocFindDlg::Texts {
  std::string find, abort, exit, newConditions, iconView, open, nameColumn, folderColumn, dateColumn, dateFormat,
      timeFormat, searching, result, clearCheck, conditionError, threadError;
  static constexpr const char* kSection = "Find Dialog";
  // An ampersand marks the access key that follows it. In the patterns, quoted parts are literal
  // and single letters add no leading zero, so the default time pattern gives 3:7:9 PM.
  static constexpr UIText<Texts> kTable[] = {
      {kSection, "FindBtnName", "&Find", &Texts::find},
      {kSection, "AbortBtnName", "&Abort", &Texts::abort},
      {kSection, "ExitBtnName", "E&xit", &Texts::exit},
      {kSection, "NewConditionBtnName", "Ne&w conditions", &Texts::newConditions},
      {kSection, "IconViewBtnName", "Indication of &Icon", &Texts::iconView},
      {kSection, "OpenBtnName", "&Open...", &Texts::open},
      {kSection, "ResultListNameColumnName", "Name", &Texts::nameColumn},
      {kSection, "ResultListFolderColumnName", "Folder", &Texts::folderColumn},
      {kSection, "ResultListDateColumnName", "Date", &Texts::dateColumn},
      {kSection, "ResultListDateFormat", "MMM d','yyyy", &Texts::dateFormat},
      {kSection, "ResultListTimeFormat", "h':'m':'s tt", &Texts::timeFormat},
      {kSection, "SearchingMessage", "Searching...", &Texts::searching},
      {kSection, "ResultMessage", "document(s) found.", &Texts::result},
      {kSection, "ResultClearCheckMessage", "This will clear your current search.", &Texts::clearCheck},
      {kSection, "ConditionErrorMessage", "Please setup reference conditions", &Texts::conditionError},
      {kSection, "FindThreadErrorMessage", "The search could not be started.", &Texts::threadError},
  };
};

}  // namespace paperdesk
