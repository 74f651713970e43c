// The parameters list's print command.
#include <gatedesk/ParametersPrint.h>

#include <gatedesk/ShellPrint.h>
#include <plat/ui/message_box.h>

namespace gatedesk {

bool PrintParametersList(QWidget* parent, const GatewayParametersList& list, ParametersReportFile& file) {
  std::string error;
  if (!file.Write(list, error)) {
    plat::ui::messageBox(parent, error, "GateDesk", plat::ui::mb::Ok | plat::ui::mb::IconError);
    return false;
  }
  ShellPrintFile(file.path());
  return true;
}

}  // namespace gatedesk
