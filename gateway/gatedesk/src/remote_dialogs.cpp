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
    : Dialog(parent), operation_(operation), autoDial_(list) {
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
  setDialogSize(249, 189);
  addItem({plat::ui::Ctl::LText, 0, "To:", {5, 7, 33, 11}});
  addItem({plat::ui::Ctl::LText, IDC_REMOTE_TO, "", {43, 7, 200, 11}});
  addItem({plat::ui::Ctl::LText, 0, "Subject:", {5, 22, 33, 11}});
  addItem({plat::ui::Ctl::LText, IDC_REMOTE_SUBJECT, "", {43, 22, 200, 11}});
  addItem({plat::ui::Ctl::LText, 0, "Comment:", {5, 37, 44, 11}});
  auto* body = addItem<QPlainTextEdit>(
      {plat::ui::Ctl::EditText, IDC_REMOTE_BODY, "", {5, 49, 238, 112}, plat::ui::es::Multiline});
  body->setReadOnly(true);
  addItem({plat::ui::Ctl::DefPushButton, plat::ui::IDOK, "Send", {151, 167, 44, 15}});
  addItem({plat::ui::Ctl::PushButton, plat::ui::IDCANCEL, "Cancel", {200, 167, 43, 15}});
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

CChooseModelDlg::CChooseModelDlg(std::string title, QWidget* parent) : Dialog(parent) {
  setWindowTitle(QString::fromStdString(title));
  setDialogSize(162, 57);
  addItem({plat::ui::Ctl::LText, 0, "Model Number:", {5, 8, 54, 11}});
  list_ = addItem<QComboBox>({plat::ui::Ctl::ComboBox, IDC_MODEL_LIST, "", {59, 7, 98, 14}});
  for (const char* m : kModelNames) list_->addItem(m);
  addItem({plat::ui::Ctl::DefPushButton, plat::ui::IDOK, "OK", {65, 37, 43, 14}});
  addItem({plat::ui::Ctl::PushButton, plat::ui::IDCANCEL, "Cancel", {114, 37, 43, 14}});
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
    : Dialog(parent), page_(page), target_(target) {
  setDialogSize(162, 57);
  addItem({plat::ui::Ctl::LText, 0, "Code:", {5, 8, 33, 11}});
  code_ = addItem<CEditNum>(
      {plat::ui::Ctl::Custom, IDC_AREA_CODE, "", {38, 7, 119, 12}, 0, plat::ui::makeControl<CEditNum>});
  LimitText(IDC_AREA_CODE, 18);
  // Digits, and the hyphens of a code typed in groups, which OK removes
  // before the last digit.
  code_->SetMask("-");
  QPushButton* ok = addItem<QPushButton>({plat::ui::Ctl::DefPushButton, plat::ui::IDOK, "OK", {65, 37, 43, 14}});
  addItem({plat::ui::Ctl::PushButton, plat::ui::IDCANCEL, "Cancel", {114, 37, 43, 14}});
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
