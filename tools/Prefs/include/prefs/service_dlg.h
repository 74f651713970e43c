#pragma once
// The service password dialog, which opens service mode only for the right
// password and from which the technician changes it, and the change
// dialog (old password, new password twice).  Texts come from MFPSETCM.CFG
// ([ServiceMan], [ServiceManChange], the messages); the password lives in
// the registry value that [General] PasswordRegKey and PasswordRegValName
// name, the installation's default ([General] DefaultServicePassword)
// standing in while none is stored.
#include <prefs/service_password.h>

#include <plat/ui/dialog.h>

#include <optional>
#include <string>

namespace prefs {

class CMfpCommonCfg;

class CServiceManDlg : public plat::ui::Dialog {
 public:
  static constexpr int kExplanationId = 1050, kPasswordId = 1051, kChangeId = 1039;
  CServiceManDlg(const CMfpCommonCfg& common, std::string title, QWidget* parent = nullptr);

 protected:
  bool OnInitDialog() override;
  void OnOK() override;

 private:
  void OnChange();
  void Warn(const char* key);

  const CMfpCommonCfg& common_;
  std::string title_;
  std::optional<CServicePassword> reference_;
};

class CServiceManChangeDlg : public plat::ui::Dialog {
 public:
  static constexpr int kOldId = 1001, kNewId = 1002, kReInputId = 1003, kExplanationId = 1043, kOldLabelId = 1040,
                       kNewLabelId = 1041, kReInputLabelId = 1042;
  CServiceManChangeDlg(const CMfpCommonCfg& common, std::string title, const CServicePassword& reference,
                       QWidget* parent = nullptr);
  // The new password after OK.
  const std::string& NewPassword() const { return new_; }

 protected:
  bool OnInitDialog() override;
  void OnOK() override;

 private:
  const CMfpCommonCfg& common_;
  std::string title_;
  const CServicePassword& reference_;
  std::string new_;
};

}  // namespace prefs
