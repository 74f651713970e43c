// The capture printer's side of the document manager.  Not built yet: no
// conversion is made, so application files become documents that hold
// the file only.
#include "convert_driver.h"

namespace paperdesk {

bool createImageByConvertDriver(const std::string& path, CPaperdeskApp::ConvertStatus&) {
  CPaperdeskApp::current().WriteLog("CPaperdeskApp::CreateImageByConvertDriver()",
                                    "conversion through the capture printer not built yet: " + path);
  return false;
}

}  // namespace paperdesk
