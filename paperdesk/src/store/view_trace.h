#pragma once
// The trace and failure lines of the document area's store half and its
// parts, each named after the area's operation ("CPaperdeskView::<name>()"):
// every entry with debug mode 2, every failure with debug mode 4.
#include <string>

#include "store_app.h"

namespace paperdesk {

inline void viewTrace(const char* method) {
  if (theApp().settings().debugMode == 2) theApp().WriteLog(std::string("CPaperdeskView::") + method + "()", "");
}

inline void viewFailure(const char* method, const char* what) {
  if (theApp().settings().debugMode == 4) theApp().WriteLog(std::string("CPaperdeskView::") + method + "()", what);
}

}  // namespace paperdesk
