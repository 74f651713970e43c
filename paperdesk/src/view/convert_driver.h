#pragma once
// The conversion of an application file into image pages through the
// suite's capture printer.
#include <paperdesk/app.h>

#include <string>

namespace paperdesk {

// Prints the file through the capture printer and gives its output; false
// after a failure or a cancel (the user has then been told).
bool createImageByConvertDriver(const std::string& path, CPaperdeskApp::ConvertStatus& out);

}  // namespace paperdesk
