/*
 * Hands the workbook's path to XLS_READER under XLRD_PYTHON, returning the run unjudged.
 */
#include "xlrd_workbook.h"

namespace reference {

testkit::ToolRun readWorkbookWithXlrd(const std::string& file) { return testkit::runTool({XLRD_PYTHON, XLS_READER, file}); }

}  // namespace reference
