#include "ports_dialog.h"

#include <plat/ui/modal_run.h>
#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace gatedb::tray {

std::string listenAddressFor(bool network, const std::string& present) {
  if (!network) return "127.0.0.1";
  return servesNetwork(present) ? present : "";
}

bool servesNetwork(const std::string& listenAddress) {
  return listenAddress != "::1" && listenAddress.rfind("127.", 0) != 0 && listenAddress != "localhost";
}

bool askPorts(PortsChoice& choice) {
  QDialog dialog;
  dialog.setWindowTitle("Telvora Gateway Server Ports");
  auto* layout = new QVBoxLayout(&dialog);
  auto* form = new QFormLayout;
  auto* request = new QSpinBox;
  auto* reply = new QSpinBox;
  for (QSpinBox* box : {request, reply}) box->setRange(1, 65535);
  request->setValue(choice.request);
  reply->setValue(choice.reply);
  form->addRow("&Request port:", request);
  form->addRow("Re&ply port:", reply);
  layout->addLayout(form);
  auto* network = new QCheckBox("Serve the other machines of the &network too");
  network->setChecked(choice.network);
  layout->addWidget(network);
  auto* note = new QLabel("The clients of this machine use the same ports.");
  layout->addWidget(note);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  layout->addWidget(buttons);
  const auto check = [&] {
    const bool distinct = request->value() != reply->value();
    buttons->button(QDialogButtonBox::Ok)->setEnabled(distinct);
    note->setText(distinct ? "The clients of this machine use the same ports."
                           : "The request port and the reply port must differ.");
  };
  QObject::connect(request, &QSpinBox::valueChanged, &dialog, check);
  QObject::connect(reply, &QSpinBox::valueChanged, &dialog, check);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  request->setFocus();
  request->selectAll();
  if (plat::ui::runModal(dialog) != QDialog::Accepted) return false;
  choice.request = static_cast<uint16_t>(request->value());
  choice.reply = static_cast<uint16_t>(reply->value());
  choice.network = network->isChecked();
  return true;
}

}  // namespace gatedb::tray
