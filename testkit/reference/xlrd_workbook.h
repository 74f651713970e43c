#pragma once
// xlrd, in the system's Python, as the independent reader of workbooks.
#include <testkit/tools.h>

#include <string>

namespace reference {

// The workbook's sheets and cells as one line "sheet <name>" a sheet, then
// a line a row of tab-separated "<type>:<value>" cells (type n number, t
// text, e empty), in `out` of the run.
testkit::ToolRun readWorkbookWithXlrd(const std::string& file);

}  // namespace reference
