// The fax gateway's dialogs: the manager's, the send client's (its sheet
// on every page), the address library's, the address book converter's,
// the merge tool's and the setup pages.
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
#include <telvora/Pages.h>
#include <telvora/Settings.h>
#include <vornaddrbook/AddrDialogs.h>

#include <QApplication>

#include "book_keeper.h"
#include "catalog.h"
#include "merge_dlg.h"
#include "pages.h"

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

// The send client's sheet on each of its pages.
const Listed kClientSheet{"Telvora/Sheet", suite::Walks{[](const suite::Check& check) {
  telvora::ClientState state;
  state.key = telvora::OpenClientKey();
  telvora::NorvalentFax sheet(state);
  sheet.show();
  for (int i = 0; i < sheet.pageCount(); ++i) {
    sheet.setCurrentPage(i);
    QApplication::processEvents();
    check(sheet.page(i)->windowTitle().toStdString(), sheet);
  }
  sheet.close();
}}};

const Listed kCsvExport{"BookKeeper/CSV export",
                        [] { return std::make_unique<bookkeeper::CCsvTransferDlg>(nullptr, "CSV Export"); }};
const Listed kCsvImport{"BookKeeper/CSV import",
                        [] { return std::make_unique<bookkeeper::CCsvTransferDlg>(nullptr, "CSV Import", "Book.vab"); }};

const Listed kMergeAbout{"VornMerge/About", [] { return std::make_unique<vornmerge::CAboutDlg>(); }};
const Listed kMerge{"VornMerge/Merge", [] { return std::make_unique<vornmerge::CVornMergeDlg>(); }};

// A setup page whose Cancel (the check's close) leaves without asking.
template <class Page, class... Args>
std::unique_ptr<QWidget> setupPage(Args... args) {
  auto page = std::make_unique<Page>(nullptr, args...);
  page->askExit = [](QWidget*) { return 0; };
  return page;
}
const Listed kSetupServer{"VornInst/Server", [] { return setupPage<vorninst::ServerPage>(); }};
const Listed kSetupUser{"VornInst/User information", [] { return setupPage<vorninst::UserInfoPage>(); }};
const Listed kSetupAccount{"VornInst/Account", [] { return setupPage<vorninst::AccountPage>(); }};
const Listed kSetupAddrBook{"VornInst/Address book",
                            [] { return setupPage<vorninst::AddrBookPage>(std::string("/tmp/setup")); }};
const Listed kSetupExit{"VornInst/Exit setup", [] { return std::make_unique<vorninst::ExitSetupDialog>(nullptr); }};

}  // namespace
