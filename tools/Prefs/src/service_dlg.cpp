// The service password dialogs (see service_dlg.h).
#include <prefs/common_cfg.h>
#include <prefs/service_dlg.h>

#include <toollib/mfp_registry.h>

#include <plat/ui/message_box.h>

namespace prefs {

using plat::ui::Ctl;
namespace es = plat::ui::es;
namespace ws = plat::ui::ws;

namespace {

plat::ui::DialogTemplate ServiceManTemplate() {
  return {{"ServiceMan", 186, 74, 8},
          {{Ctl::LText, CServiceManDlg::kExplanationId, "", {7, 7, 172, 18}},
           {Ctl::EditText, CServiceManDlg::kPasswordId, "", {7, 29, 172, 14}, es::Password | ws::TabStop},
           {Ctl::DefPushButton, plat::ui::IDOK, "OK", {7, 53, 50, 14}, ws::TabStop},
           {Ctl::PushButton, plat::ui::IDCANCEL, "Cancel", {61, 53, 50, 14}, ws::TabStop},
           {Ctl::PushButton, CServiceManDlg::kChangeId, "Change", {115, 53, 64, 14}, ws::TabStop}}};
}

plat::ui::DialogTemplate ChangeTemplate() {
  using D = CServiceManChangeDlg;
  return {{"Change", 200, 104, 8},
          {{Ctl::LText, D::kExplanationId, "", {7, 7, 186, 10}},
           {Ctl::LText, D::kOldLabelId, "", {7, 24, 80, 8}},
           {Ctl::EditText, D::kOldId, "", {91, 22, 102, 14}, es::Password | ws::TabStop},
           {Ctl::LText, D::kNewLabelId, "", {7, 42, 80, 8}},
           {Ctl::EditText, D::kNewId, "", {91, 40, 102, 14}, es::Password | ws::TabStop},
           {Ctl::LText, D::kReInputLabelId, "", {7, 60, 80, 8}},
           {Ctl::EditText, D::kReInputId, "", {91, 58, 102, 14}, es::Password | ws::TabStop},
           {Ctl::DefPushButton, plat::ui::IDOK, "OK", {87, 83, 50, 14}, ws::TabStop},
           {Ctl::PushButton, plat::ui::IDCANCEL, "Cancel", {143, 83, 50, 14}, ws::TabStop}}};
}

const std::string& PasswordKey(const CMfpCommonCfg& c) { return c.Get("General", "PasswordRegKey"); }
const std::string& PasswordName(const CMfpCommonCfg& c) { return c.Get("General", "PasswordRegValName"); }

void Warn(QWidget* owner, const CMfpCommonCfg& common, const std::string& title, const char* key) {
  plat::ui::messageBox(owner, common.Get("ErrorMessage", key), title, plat::ui::mb::Ok | plat::ui::mb::IconWarning);
}

}  // namespace

CServiceManDlg::CServiceManDlg(const CMfpCommonCfg& common, std::string title, QWidget* parent)
    : Dialog(ServiceManTemplate(), parent), common_(common), title_(std::move(title)) {
  onClicked(kChangeId, [this] { OnChange(); });
}

bool CServiceManDlg::OnInitDialog() {
  setWindowTitle(QString::fromStdString(common_.Get("ServiceMan", "Title")));
  SetDlgItemText(kExplanationId, common_.Get("ServiceMan", "Explanation"));
  SetDlgItemText(plat::ui::IDOK, common_.Get("ServiceMan", "OkButton"));
  SetDlgItemText(plat::ui::IDCANCEL, common_.Get("ServiceMan", "CancelButton"));
  SetDlgItemText(kChangeId, common_.Get("ServiceMan", "ChangeButton"));
  // An empty value (the start-up makes the value empty) counts as none.
  std::string stored;
  if (toollib::CMfpRegistry::ReadString(PasswordKey(common_), PasswordName(common_), stored) && !stored.empty())
    reference_ = CServicePassword::Stored(std::move(stored));
  else
    reference_ = CServicePassword::Default(common_.Get("General", "DefaultServicePassword"));
  GotoDlgCtrl(kPasswordId);
  return true;
}

void CServiceManDlg::Warn(const char* key) { prefs::Warn(this, common_, title_, key); }

void CServiceManDlg::OnOK() {
  if (!reference_->Verify(GetDlgItemText(kPasswordId))) {
    Warn("ServiceManPassword");
    GotoDlgCtrl(kPasswordId);
    return;
  }
  EndDialog(plat::ui::IDOK);
}

void CServiceManDlg::OnChange() {
  CServiceManChangeDlg change(common_, title_, *reference_, this);
  if (change.DoModal() == plat::ui::IDOK) {
    // The new password holds at once; it is stored only where the CFG
    // names a value for it.
    const std::string hash = CServicePassword::Hash(change.NewPassword());
    if (!hash.empty()) {
      reference_ = CServicePassword::Stored(hash);
      toollib::CMfpRegistry::WriteString(PasswordKey(common_), PasswordName(common_), hash);
    }
  }
  GotoDlgCtrl(kPasswordId);
}

CServiceManChangeDlg::CServiceManChangeDlg(const CMfpCommonCfg& common, std::string title,
                                           const CServicePassword& reference, QWidget* parent)
    : Dialog(ChangeTemplate(), parent), common_(common), title_(std::move(title)), reference_(reference) {}

bool CServiceManChangeDlg::OnInitDialog() {
  const auto text = [this](const char* key) { return common_.Get("ServiceManChange", key); };
  setWindowTitle(QString::fromStdString(text("Title")));
  SetDlgItemText(kExplanationId, text("Explanation"));
  SetDlgItemText(kOldLabelId, text("OldPassword"));
  SetDlgItemText(kNewLabelId, text("NewPassword"));
  SetDlgItemText(kReInputLabelId, text("ReInput"));
  SetDlgItemText(plat::ui::IDOK, text("OkButton"));
  SetDlgItemText(plat::ui::IDCANCEL, text("CancelButton"));
  GotoDlgCtrl(kOldId);
  return true;
}

void CServiceManChangeDlg::OnOK() {
  if (!reference_.Verify(GetDlgItemText(kOldId))) {
    Warn(this, common_, title_, "ServiceManOldPassword");
    GotoDlgCtrl(kOldId);
    return;
  }
  const std::string typed = GetDlgItemText(kNewId);
  if (typed != GetDlgItemText(kReInputId)) {
    Warn(this, common_, title_, "ServiceManNewPassword");
    GotoDlgCtrl(kNewId);
    return;
  }
  new_ = typed;
  plat::ui::messageBox(this, common_.Get("NormalMessage", "ServiceManPasswordChange"), title_, plat::ui::mb::Ok);
  EndDialog(plat::ui::IDOK);
}

}  // namespace prefs
