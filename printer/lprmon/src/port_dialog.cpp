// Dialog 200 "Lpr Port Name": asks for a host:queue name until one passes
// the port check or the user cancels.
#include "monitor.h"

#include <plat/ui/dialog.h>
#include <plat/ui/message_box.h>

#include <QApplication>

namespace queuelink {
namespace {

const plat::ui::DialogTemplate& portNameTemplate() {
  using namespace plat::ui;
  static const DialogTemplate t{{"Lpr Port Name", 222, 60},
                                {
                                    {Ctl::LText, IDC_STATIC, "&Enter a host and port name:", {7, 7, 150, 8}},
                                    {Ctl::EditText, 201, "", {7, 18, 150, 12}},
                                    {Ctl::LText, IDC_STATIC, "Ex.  172.0.0.4:lp", {7, 35, 150, 8}},
                                    {Ctl::LText, IDC_STATIC, "server:ps", {7, 45, 150, 8}},
                                    {Ctl::DefPushButton, IDOK, "OK", {165, 7, 50, 14}},
                                    {Ctl::PushButton, IDCANCEL, "Cancel", {165, 24, 50, 14}},
                                }};
  return t;
}

class PortNameDialog : public plat::ui::Dialog {
 public:
  PortNameDialog() : Dialog(portNameTemplate()) {
    setObjectName("LprPortNameDialog200");
    LimitText(201, 260);
  }
  std::string name() const { return name_; }

 protected:
  void OnOK() override {
    const std::string text = GetDlgItemText(201);
    bool accepted = false;
    {
      std::lock_guard<std::recursive_mutex> g(lock());
      accepted = lprPortCheck(text);
    }
    if (!accepted) {
      char message[600];
      std::snprintf(message, sizeof(message), "'%s' is an invalid port name.\n", text.c_str());
      plat::ui::messageBox(this, message, "Print Manager", plat::ui::mb::Ok | plat::ui::mb::IconError);
      return;  // the dialog stays
    }
    name_ = text;
    EndDialog(plat::ui::IDOK);
  }

 private:
  std::string name_;
};

}  // namespace

bool portNameDialog(void*, std::string& name) {
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
    logf(1, "AddPort: no window system for the port name dialog");
    return false;
  }
  PortNameDialog dialog;
  dialog.raise();
  dialog.activateWindow();
  if (dialog.DoModal() != plat::ui::IDOK) return false;
  name = dialog.name();
  return true;
}

}  // namespace queuelink
