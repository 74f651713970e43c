#pragma once
// The parameters list's "&Print": the report written beside the list and
// handed to the shell's "print" verb.
#include <gatedesk/ParametersReport.h>

class QWidget;

namespace gatedesk {

// Writes the report into `file` and asks the shell to print it; a report
// that cannot be written is shown in an error box and nothing is printed.
// The shell's answer is not reported.
bool PrintParametersList(QWidget* parent, const GatewayParametersList& list, ParametersReportFile& file);

}  // namespace gatedesk
