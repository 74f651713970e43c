// Dialog 200 "Lpr Port Name": asks for a host:queue name until one passes
// the port check or the user cancels.
#include "monitor.h"

#include <plat/ui/message_box.h>

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace queuelink {
namespace {

class PortNameDialog : public QDialog {
 public:
  PortNameDialog() {
    setObjectName("LprPortNameDialog200");
    setWindowTitle("Lpr Port Name");
    auto* layout = new QVBoxLayout(this);
    auto* prompt = new QLabel("&Enter a host and port name:", this);
    edit_ = new QLineEdit(this);
    edit_->setObjectName("edit201");
    edit_->setMaxLength(260);
    prompt->setBuddy(edit_);
    layout->addWidget(prompt);
    layout->addWidget(edit_);
    layout->addWidget(new QLabel("Ex.  172.0.0.4:lp", this));
    layout->addWidget(new QLabel("server:ps", this));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, [this] { onOk(); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  }
  std::string name() const { return name_; }

 private:
  void onOk() {
    const std::string text = edit_->text().toStdString();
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
    accept();
  }

  QLineEdit* edit_ = nullptr;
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
  if (dialog.exec() != QDialog::Accepted) return false;
  name = dialog.name();
  return true;
}

}  // namespace queuelink
