#pragma once
// The remote-operation dialog, which shows and mails one command script to
// a gateway machine; the model chooser; the service-area code entry.  The
// gateway address dialog the commands ask first is in AutoDialListDlg.h.
#include <gatecommon/AutoDialList.h>
#include <gatedesk/ParametersList.h>
#include <gatedesk/RemoteScript.h>
#include <plat/ipc.h>
#include <plat/ui/dialog.h>

#include <string>

class CEditNum;
class QComboBox;

namespace gatedesk {

inline constexpr int IDC_REMOTE_TO = 1064;
inline constexpr int IDC_REMOTE_SUBJECT = 1065;
inline constexpr int IDC_REMOTE_BODY = 1007;
inline constexpr int IDC_MODEL_LIST = 1114;
inline constexpr int IDC_AREA_CODE = 1005;

// The mutex that lets one remote-operation dialog run on the machine.
inline constexpr const char* kRemoteOperationMutex = "Norvalent.GateDesk.1";

// The models in the chooser's order; any index beyond names the last.
const char* ModelOfIndex(int index);

class CRemoteOperationDlg : public plat::ui::Dialog {
 public:
  CRemoteOperationDlg(int operation, GatewayAutoDialList* list, std::string name, std::string address,
                      std::string password, QWidget* parent = nullptr);
  CRemoteOperationDlg(int operation, GatewayParametersList* list, std::string name, std::string address,
                      std::string password, QWidget* parent = nullptr);
  ~CRemoteOperationDlg() override;

  const RemoteOperationScript& Script() const { return script_; }
  bool Registered() const { return registered_; }
  // Sends the mail (the "Send" button).
  void OnSend();

 protected:
  bool OnInitDialog() override;
  void OnOK() override { OnSend(); }
  void OnCancel() override;

 private:
  void build();
  void Release();

  int operation_;
  GatewayAutoDialList* autoDial_ = nullptr;
  GatewayParametersList* parameters_ = nullptr;
  RemoteOperationScript script_;
  plat::ipc::Mutex mutex_;
  bool registered_ = false;
};

class CChooseModelDlg : public plat::ui::Dialog {
 public:
  explicit CChooseModelDlg(std::string title, QWidget* parent = nullptr);
  int m_index = 0;

 protected:
  bool OnInitDialog() override;
  void OnOK() override;

 private:
  QComboBox* list_;
};

// What the service-area page takes from the code dialog.
class ServiceAreaTarget {
 public:
  virtual ~ServiceAreaTarget() = default;
  virtual bool AddCountryCode(const std::string& code) = 0;
  virtual bool AddAreaCode(const std::string& code) = 0;
};

class CServiceAreaCodeDlg : public plat::ui::Dialog {
 public:
  // Target 1: country codes; 2: area codes of the selected country.
  CServiceAreaCodeDlg(ServiceAreaTarget& page, int target, QWidget* parent = nullptr);
  int m_international = 0;

 protected:
  bool OnInitDialog() override;
  void OnOK() override;

 private:
  ServiceAreaTarget& page_;
  int target_;
  CEditNum* code_;
};

}  // namespace gatedesk
