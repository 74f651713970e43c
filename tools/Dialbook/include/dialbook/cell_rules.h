#pragma once
// How a cell of an address page is edited and checked, from the column's
// item line of DIALBOOK.CFG: whether it may be edited, how the page's edit
// box or drop-down list is set up for it, and whether a text passes the
// column's value checks (a failure shows the [Check] message).
#include <string>
#include <string_view>
#include <vector>

class QComboBox;
class QLineEdit;
class QWidget;

namespace dialbook {

class CAddrBookCfg;
class CAddrCommonCfg;
class CAddressData;

// The editor SetUpEditor chose.
enum EditorKind { EDITOR_NONE = -1, EDITOR_EDIT = 0, EDITOR_LIST = 1 };

// A list format of an ABBRNO or ONETOUCH triple applied to a number: one
// "%d" with an optional 0 flag and width, and literal text around it; any
// other format counts as "%03d".
std::string FormatListNumber(std::string_view format, int number);

class CCellEditRules {
 public:
  CCellEditRules(const CAddrBookCfg& book, const CAddressData& data, const CAddrCommonCfg& common)
      : book_(book), data_(data), common_(common) {}

  static bool IsEditable(std::string_view itemLine);
  // Configures the edit box or the drop-down list for the line's column;
  // `inUse` are the texts of the column's other rows.
  int SetUpEditor(QLineEdit* edit, QComboBox* list, std::string_view itemLine,
                  const std::vector<std::string>& inUse) const;
  // The checks of the line and the length they use; the number of
  // checks, -1 when none apply.
  static int GetCellChecks(std::string_view itemLine, std::vector<std::string>& checks, int& length);
  // True when `text` passes.  A failure shows the check's [Check] message
  // (NEED's with the column title) in a box over `parent` unless `quiet`.
  bool CheckCell(std::string_view text, std::string_view itemLine, bool quiet, bool required,
                 QWidget* parent = nullptr) const;
  // The failure message of a check for a column: [Check] of the name, a
  // NEED message filled with the title; empty when the file has none.
  std::string CheckMessage(std::string_view check, std::string_view itemLine) const;

 private:
  const CAddrBookCfg& book_;
  const CAddressData& data_;
  const CAddrCommonCfg& common_;
};

}  // namespace dialbook
