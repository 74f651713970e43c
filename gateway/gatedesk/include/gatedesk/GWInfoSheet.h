#pragma once
// The gateway record's property sheet: General (name, passwords, domain,
// own number, dial-out prefixes), Access Code (access codes, PIN) and
// Service Area (the country and area codes the gateway serves).  The view
// fills the pages' fields, shows the sheet and reads the fields after OK.
#include <gatedesk/GatewayInfo.h>
#include <gatedesk/RemoteDialogs.h>
#include <plat/ui/page_activation.h>

#include <string>
#include <vector>

class CEditNum;
class CCJListCtrl;
class QCheckBox;
class QLineEdit;
class QPoint;

namespace gatedesk {

class GWInfoSheet;

// Controls.
inline constexpr int IDC_GW_NAME = 1005;
inline constexpr int IDC_GW_RELAY_PWD = 1006;
inline constexpr int IDC_GW_DOMAIN = 1007;
inline constexpr int IDC_GW_COUNTRY = 1008;
inline constexpr int IDC_GW_AREA = 1009;
inline constexpr int IDC_GW_LOCAL = 1010;
inline constexpr int IDC_GW_DIAL_LOCAL = 1050;
inline constexpr int IDC_GW_DIAL_LONG = 1051;
inline constexpr int IDC_CODE_INTERNATIONAL = 1045;
inline constexpr int IDC_CODE_LONG = 1046;
inline constexpr int IDC_CODE_PIN = 1048;
inline constexpr int IDC_PIN_PREFIX = 1054;
inline constexpr int IDC_PIN_SUFFIX = 1055;
inline constexpr int IDC_PIN_DEFAULT = 1056;
inline constexpr int IDC_SVC_COUNTRIES = 1011;
inline constexpr int IDC_SVC_AREAS = 1016;
inline constexpr int IDC_SVC_ADD_COUNTRY = 1012;
inline constexpr int IDC_SVC_REMOVE_COUNTRY = 1013;
inline constexpr int IDC_SVC_ADD_AREA = 1014;
inline constexpr int IDC_SVC_REMOVE_AREA = 1015;
inline constexpr int IDC_SVC_ALL_CALLS = 1071;
inline constexpr int IDC_SVC_ALL_AREAS = 1115;
inline constexpr int ID_SVC_POPUP_ADD = 32865;
inline constexpr int ID_SVC_POPUP_REMOVE = 32866;

// The most service groups a record holds, and area codes a group holds.
inline constexpr size_t kMaxServiceGroups = 20;
inline constexpr size_t kMaxAreaCodes = 40;

// The list a duplicate check looks in: true when a row other than `skip`
// has a non-empty cell in `column` equal to `text`, case ignored.
class GatewayRowFinder {
 public:
  virtual ~GatewayRowFinder() = default;
  virtual bool FindRowText(int column, const std::string& text, int skip) const = 0;
};

class InfoGeneral : public plat::ui::ActivePropertyPage {
 public:
  explicit InfoGeneral(GWInfoSheet& sheet);
  std::string m_name, m_relayPassword, m_domain, m_country, m_area, m_local, m_dialLocal, m_dialLong;
  int m_row = -1;

  void onSetActive() override;
  bool onKillActive() override;
  // The fields into the members, unchecked.
  void TakeFields();

 protected:
  void onInitDialog() override;
  bool onApply() override;

 private:
  GWInfoSheet& sheet_;
};

class InfoCode : public plat::ui::ActivePropertyPage {
 public:
  explicit InfoCode(GWInfoSheet& sheet);
  std::string m_international, m_longDistance, m_pin;
  int m_pinPosition = 2;

  void onSetActive() override;
  void TakeFields();

 protected:
  void onInitDialog() override;
  bool onApply() override;

 private:
  GWInfoSheet& sheet_;
};

class InfoService : public plat::ui::ActivePropertyPage, public ServiceAreaTarget {
 public:
  explicit InfoService(GWInfoSheet& sheet);
  std::vector<ServiceAreaGroup> m_serviceArea;
  std::string m_defaultCountry, m_defaultArea;
  int m_state = 0;  // 0 nothing loaded, 1 loaded from the record, 2 defaults from the General page
  bool m_supportAllCalls = false;
  std::vector<std::string> m_countryList, m_areaList;

  void onSetActive() override;
  bool AddCountryCode(const std::string& code) override;
  bool AddAreaCode(const std::string& code) override;
  void RemoveCountries();
  void RemoveAreas();
  void OnSupportAllAreas();
  void OnSupportAllCalls();
  // The right button on a list (countries or areas) at a row (-1 none).
  void OnListMenu(bool countries, int row, const QPoint& global);
  void OnAddCountry();
  void OnAddArea();
  void TakeFields();

 protected:
  void onInitDialog() override;
  bool onApply() override;

 private:
  ServiceAreaGroup* selectedGroup();
  void fillAreas();
  void enableAreas();
  void enableAll(bool on);
  GWInfoSheet& sheet_;
  CCJListCtrl* countries_ = nullptr;
  CCJListCtrl* areas_ = nullptr;
};

class GWInfoSheet : public plat::ui::PropertySheet {
 public:
  GWInfoSheet(const std::string& caption, const GatewayRowFinder* view, QWidget* parent = nullptr);

  // Fills the pages from a record (the edited row `row`, -1 for a new one;
  // service groups only when `withGroups`).
  void FillFrom(const GatewayInfo& record, int row, bool withGroups);
  // The pages' values into `record` (groups only when `withGroups`).
  void ReadInto(GatewayInfo& record, bool withGroups) const;
  // The fields of the pages shown so far into their members as they stand,
  // without the checks of OK: for a sheet that a forced end (a logout)
  // cancelled, whose typing is kept with the changes not saved.
  void TakeTypedFields();
  int DoModal();

  const GatewayRowFinder* View() const { return view_; }
  InfoGeneral* general;
  InfoCode* code;
  InfoService* service;

 private:
  const GatewayRowFinder* view_;
};

}  // namespace gatedesk
