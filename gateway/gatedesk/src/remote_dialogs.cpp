// The remote-operation dialog and the small dialogs around it.
#include <gatedesk/RemoteDialogs.h>

#include <gatedesk/GatewayInfo.h>
#include <plat/registry.h>
#include <vornmapi/VornMapi.h>
#include <vornmfcx/EditNum.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

#include "manager_box.h"

namespace gatedesk {

namespace reg = plat::registry;

namespace {

constexpr const char* kModelNames[] = {"KV-5100", "KV-5200", "RZ-1100", "RZ-1600", "RZ-2100"};
constexpr const char* kPublishedWindow = "hGateDeskOldWnd";

}  // namespace

const char* ModelOfIndex(int index) {
  if (index >= 0 && index < 4) return kModelNames[index];
  return kModelNames[4];
}

// --- Remote Operation --------------------------------------------------------

CRemoteOperationDlg::CRemoteOperationDlg(int operation, GatewayAutoDialList* list, std::string name,
                                         std::string address, std::string password, QWidget* parent)
    : ModalDialog(parent), operation_(operation), autoDial_(list) {
  script_.alias = std::move(name);
  script_.address = std::move(address);
  script_.remotePassword = std::move(password);
  build();
}

CRemoteOperationDlg::CRemoteOperationDlg(int operation, GatewayParametersList* list, std::string name,
                                         std::string address, std::string password, QWidget* parent)
    : CRemoteOperationDlg(operation, static_cast<GatewayAutoDialList*>(nullptr), std::move(name), std::move(address),
                          std::move(password), parent) {
  parameters_ = list;
}

CRemoteOperationDlg::~CRemoteOperationDlg() { Release(); }

void CRemoteOperationDlg::build() {
  setWindowTitle("Remote Operation");
  resize(460, 330);
  addLabel(0, "To:", QRect(10, 12, 60, 20));
  addLabel(IDC_REMOTE_TO, "", QRect(80, 12, 370, 20));
  addLabel(0, "Subject:", QRect(10, 38, 60, 20));
  addLabel(IDC_REMOTE_SUBJECT, "", QRect(80, 38, 370, 20));
  addLabel(0, "Comment:", QRect(10, 64, 80, 20));
  auto* body = place(new QPlainTextEdit, IDC_REMOTE_BODY, QRect(10, 86, 440, 196));
  body->setReadOnly(true);
  addButton(plat::ui::IDOK, "Send", QRect(280, 292, 80, 26));
  addButton(plat::ui::IDCANCEL, "Cancel", QRect(370, 292, 80, 26));
}

bool CRemoteOperationDlg::OnInitDialog() {
  bool created = false;
  if (plat::ipc::Mutex::create(kRemoteOperationMutex, false, mutex_, &created) != plat::ipc::Result::Ok || !created) {
    mutex_ = plat::ipc::Mutex();
    ManagerBox(this, "Telvora Gateway Manager is already running.");
    // Cancelled as soon as the modal loop runs.
    QTimer::singleShot(0, this, [this] { EndDialog(plat::ui::IDCANCEL); });
    return true;
  }
  registered_ = true;
  reg::Key key;
  if (reg::Key::create(reg::Hive::LocalMachine, "Software\\Telvora\\Telvora Gateway Manager\\2.00.000", key) !=
      reg::Result::Ok) {
    ManagerBox(this, "can't create key, can't send email");
  } else {
    const uint32_t window = static_cast<uint32_t>(winId());
    key.setBinary(kPublishedWindow, &window, sizeof window);
  }
  setWindowTitle(RemoteOperationTitle(operation_));
  bool built = false;
  switch (operation_) {
    case kGetAutoDialList:
    case kGetJournal:
    case kGetParametersList: built = BuildGetScript(operation_, script_.remotePassword, script_); break;
    case kDeleteAutoDialList: built = BuildDeleteListScript(script_.remotePassword, script_); break;
    case kUpdateAutoDialList: built = autoDial_ && BuildUpdateListScript(*autoDial_, script_); break;
    case kUpdateParametersList:
      built = parameters_ && BuildUpdateParametersScript(*parameters_, script_.remotePassword, script_);
      break;
    default: break;
  }
  if (!built && !script_.error.empty()) ManagerBox(this, script_.error);
  SetDlgItemText(IDC_REMOTE_TO, script_.alias);
  SetDlgItemText(IDC_REMOTE_SUBJECT, script_.subject);
  GetDlgItem<QPlainTextEdit>(IDC_REMOTE_BODY)->setPlainText(QString::fromStdString(script_.body));
  EnableDlgItem(plat::ui::IDOK, built);
  return true;
}

void CRemoteOperationDlg::Release() {
  if (registered_) {
    reg::Key key;
    if (reg::Key::open(reg::Hive::LocalMachine, "Software\\Telvora\\Telvora Gateway Manager\\2.00.000", key) ==
        reg::Result::Ok)
      key.deleteValue(kPublishedWindow);
    registered_ = false;
  }
  mutex_ = plat::ipc::Mutex();
}

void CRemoteOperationDlg::OnSend() {
  if (!IsDlgItemEnabled(plat::ui::IDOK)) return;
  EnableDlgItem(plat::ui::IDOK, false);
  EnableDlgItem(plat::ui::IDCANCEL, false);
  Release();
  CVornMapi mail;
  std::string alias = script_.alias, address = script_.address, subject = script_.subject, body = script_.body;
  const int sent = mail.SendManagerEmail(alias, address, subject, body);
  EndDialog(sent == 1 ? plat::ui::IDOK : plat::ui::IDCANCEL);
}

void CRemoteOperationDlg::OnCancel() {
  Release();
  EndDialog(plat::ui::IDCANCEL);
}

// --- Choose Model ------------------------------------------------------------

CChooseModelDlg::CChooseModelDlg(std::string title, QWidget* parent) : ModalDialog(parent) {
  setWindowTitle(QString::fromStdString(title));
  resize(300, 100);
  addLabel(0, "Model Number:", QRect(10, 14, 100, 20));
  list_ = place(new QComboBox, IDC_MODEL_LIST, QRect(110, 12, 180, 24));
  for (const char* m : kModelNames) list_->addItem(m);
  addButton(plat::ui::IDOK, "OK", QRect(120, 64, 80, 26));
  addButton(plat::ui::IDCANCEL, "Cancel", QRect(210, 64, 80, 26));
}

bool CChooseModelDlg::OnInitDialog() {
  list_->setCurrentIndex(0);
  return true;
}

void CChooseModelDlg::OnOK() {
  m_index = list_->currentIndex();
  EndDialog(plat::ui::IDOK);
}

// --- Add Service Area Code ---------------------------------------------------

CServiceAreaCodeDlg::CServiceAreaCodeDlg(ServiceAreaTarget& page, int target, QWidget* parent)
    : ModalDialog(parent), page_(page), target_(target) {
  resize(300, 100);
  addLabel(0, "Code:", QRect(10, 14, 60, 20));
  code_ = place(new CEditNum(18), IDC_AREA_CODE, QRect(70, 12, 220, 22));
  // Digits, and the hyphens of a code typed in groups, which OK removes
  // before the last digit.
  code_->SetMask("-");
  QPushButton* ok = addButton(plat::ui::IDOK, "OK", QRect(120, 64, 80, 26));
  addButton(plat::ui::IDCANCEL, "Cancel", QRect(210, 64, 80, 26));
  ok->setEnabled(false);
  connect(code_, &QLineEdit::textChanged, ok, [ok](const QString& t) { ok->setEnabled(!t.isEmpty()); });
}

bool CServiceAreaCodeDlg::OnInitDialog() {
  setWindowTitle(m_international ? "Add International Service Area Code" : "Add Local Service Area Code");
  code_->setMaxLength(18);
  return true;
}

void CServiceAreaCodeDlg::OnOK() {
  const std::string typed = code_->text().toStdString();
  if (typed.empty()) return;
  const std::string code = RemoveInnerDashes(typed);
  const bool accepted = target_ == 1 ? page_.AddCountryCode(code) : page_.AddAreaCode(code);
  if (accepted) code_->clear();
  GotoDlgCtrl(code_);
}

}  // namespace gatedesk
