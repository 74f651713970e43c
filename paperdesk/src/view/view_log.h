#pragma once
// The view half's lines in Paperdesk.log: the entry lines of DebugMode 2
// and the timing lines of DebugMode 1 ("<text>[<count>document(s)]").
#include <paperdesk/app.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace paperdesk {

inline void traceViewEntry(const char* method) {
  CPaperdeskApp& app = CPaperdeskApp::current();
  if (app.settings().debugMode == 2) app.WriteLog(std::string("CPaperdeskView::") + method + "()", "");
}

// The clipboard and drag-out objects' entry lines of DebugMode 7
// ("COleDelayCopy::<method>()").
inline void traceClipboardEntry(const char* object, const char* method) {
  CPaperdeskApp& app = CPaperdeskApp::current();
  if (app.settings().debugMode == 7) app.WriteLog(std::string(object) + "::" + method + "()", "");
}

class ViewTiming {
 public:
  explicit ViewTiming(const char* text) : text_(text), start_(CPaperdeskApp::current().TickCount()) {}
  void end(size_t count) const {
    CPaperdeskApp& app = CPaperdeskApp::current();
    if (app.settings().debugMode == 1)
      app.WriteLog(text_, "[" + std::to_string(count) + "document(s)]", start_, app.TickCount(), true);
  }

 private:
  const char* text_;
  uint32_t start_;
};

}  // namespace paperdesk
