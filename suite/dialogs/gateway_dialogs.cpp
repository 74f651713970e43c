// The fax gateway's dialogs: the manager's, the send client's and the
// address library's.
#include <gatedesk/AutoDialEntryDlg.h>
#include <gatedesk/AutoDialListDlg.h>
#include <gatedesk/DatabaseDialogs.h>
#include <gatedesk/JournalDlg.h>
#include <gatedesk/ParameterListDlg.h>
#include <gatedesk/GateDeskApp.h>
#include <gatedesk/RemoteDialogs.h>
#include <telvora/App.h>
#include <telvora/AutoDialBookDlg.h>
#include <telvora/Dialogs.h>
#include <vornaddrbook/AddrDialogs.h>

#include "catalog.h"

namespace {

using suite::Listed;

const Listed kDeskAbout{"GateDesk/About", [] { return std::make_unique<gatedesk::CAboutDlg>(); }};
const Listed kNewDatabase{"GateDesk/New database", [] { return std::make_unique<gatedesk::CNewDatabaseDlg>(); }};
const Listed kOpenDatabase{"GateDesk/Open database", [] { return std::make_unique<gatedesk::COpenDatabaseDlg>(); }};
const Listed kChangePassword{"GateDesk/Change password", [] { return std::make_unique<gatedesk::CChangePasswordDlg>(); }};
const Listed kChangeUser{"GateDesk/Change user", [] { return std::make_unique<gatedesk::CChangeUserDlg>(); }};
const Listed kDatabaseInfo{"GateDesk/Database information",
                           [] { return std::make_unique<gatedesk::CDatabaseInfoDlg>([] { return 1234; }); }};
const Listed kProgramKeyNotice{"GateDesk/Program key notice",
                               [] { return std::make_unique<gatedesk::CProgramKeyNoticeDlg>(); }};
const Listed kJournalExport{"GateDesk/Export journal", [] {
  return std::make_unique<gatedesk::CJournalExportDlg>(std::vector<std::string>{"2026/12/17 10:45\tSales\t3\tOK"});
}};
// The manager's list windows and entry dialogs on new, empty lists.
gatedesk::GatewayAutoDialList& autoDialList() {
  static gatedesk::GatewayAutoDialList list;
  return list;
}
gatedesk::GatewayParametersList& parametersList() {
  static gatedesk::GatewayParametersList list;
  return list;
}
const Listed kAutoDialList{"GateDesk/Auto-dial list",
                           [] { return std::make_unique<gatedesk::CAutoDialListDlg>(autoDialList()); }};
const Listed kAutoDialEntry{"GateDesk/Auto-dial entry", [] {
  return std::make_unique<gatedesk::CAutoDialEntryDlg>(gatedesk::kUnknownModel, autoDialList(), "");
}};
const Listed kGatewayAddress{"GateDesk/Gateway address", [] {
  return std::make_unique<gatedesk::CGatewayAddressDlg>(autoDialList(), "Gateway Address");
}};
const Listed kParameterList{"GateDesk/Parameters list",
                            [] { return std::make_unique<gatedesk::CParameterListDlg>(parametersList()); }};
const Listed kSenderEntry{"GateDesk/Sender",
                          [] { return std::make_unique<gatedesk::CSenderEntryDlg>(parametersList(), -1); }};
const Listed kDomainEntry{"GateDesk/Domain",
                          [] { return std::make_unique<gatedesk::CDomainEntryDlg>(parametersList(), true, -1); }};
const Listed kChooseModel{"GateDesk/Choose model", [] { return std::make_unique<gatedesk::CChooseModelDlg>("Choose Model"); }};

const Listed kClientAbout{"Telvora/About", [] { return std::make_unique<telvora::CAboutDlg>(); }};
const Listed kAccessCodes{"Telvora/Access codes", [] { return std::make_unique<telvora::CAccessCodesDlg>("9"); }};
const Listed kPinCode{"Telvora/PIN code", [] { return std::make_unique<telvora::CPinCodeDlg>(); }};
const Listed kUserInfo{"Telvora/User information", [] { return std::make_unique<telvora::CUserInfoDlg>(); }};
const Listed kStation{"Telvora/Station", [] {
  telvora::StationProperties station;
  station.name = "Sales";
  station.address = "+1 555 0100";
  return std::make_unique<telvora::CAutoDialPropertyDlg>(station);
}};

const Listed kAddressType{"VornAddrBook/Address type", [] { return std::make_unique<CSelectAddrType>(); }};
const Listed kNewAddress{"VornAddrBook/New address", [] { return std::make_unique<CNewAddrDlg>(); }};
const Listed kDistributionList{"VornAddrBook/Distribution list", [] { return std::make_unique<CTelvoraDistListDlg>(); }};
const Listed kResolveName{"VornAddrBook/Resolve name", [] { return std::make_unique<CResolveNameDlg>(); }};

}  // namespace
