#pragma once
// The conversion of an application file into image pages through the
// suite's capture printer, and the capture printer's INI put back in order
// for jobs that other programs print.
#include <paperdesk/app.h>

#include <string>

class QWidget;

namespace paperdesk {

// Prints the file through the capture printer and gives its output; false
// after a failure or a cancel (the user has then been told, in a message
// box owned by `owner`).
bool createImageByConvertDriver(const std::string& path, CPaperdeskApp::ConvertStatus& out, QWidget* owner);

// Empties the capture printer's [Signal] "Object Name" and [Execution]
// "Initial App Path" and makes this program its "Finish App Path" (with
// " /C"), so that a job another program prints comes back as a start
// request.  False without a capture printer or its INI.
int recoveryConvertDriver();

// The names of the semaphores through which the capture printer reports
// the end of a job and is asked to abort it.
std::string completionSemaphoreName(const DocumentManagerSettings& s);
std::string abortSemaphoreName(const DocumentManagerSettings& s);

// How long a job may take to end once Cancel asked the capture printer to
// abort it, before the conversion gives up on it (tests shorten it).
inline uint32_t cancelledJobLimitMs = 30000;

}  // namespace paperdesk
