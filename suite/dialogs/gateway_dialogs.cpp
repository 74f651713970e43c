// The fax gateway's dialogs: the manager's, the send client's (its sheet
// on every page), the address library's, the address book converter's,
// the merge tool's and the setup pages.
#include <gatedesk/AutoDialEntryDlg.h>
#include <gatedesk/AutoDialListDlg.h>
#include <gatedesk/DatabaseDialogs.h>
#include <gatedesk/GWInfoSheet.h>
#include <gatedesk/GateDeskApp.h>
#include <gatedesk/GateDeskView.h>
#include <gatedesk/JournalDlg.h>
#include <gatedesk/ParameterListDlg.h>
#include <gatedesk/RemoteDialogs.h>
#include <plat/gfx/surface.h>
#include <telvora/App.h>
#include <telvora/AttachmentList.h>
#include <telvora/AutoDialBookDlg.h>
#include <telvora/Dialogs.h>
#include <telvora/Pages.h>
#include <telvora/SendProgress.h>
#include <telvora/SendWorker.h>
#include <telvora/Settings.h>
#include <vornaddrbook/AddrDialogs.h>
#include <vornaddrbook/VornAddrBook.h>
#include <vornmapi/VornMapi.h>

#include <QApplication>
#include <QComboBox>

#include <bookkeeper/book_keeper.h>
#include "catalog.h"
#include <vornmerge/merge_dlg.h>
#include "modal_walk.h"
#include <vorninst/pages.h>

namespace {

using suite::Listed;

// The dialog is built inside the lambda, not together with this namespace-scope object: a QWidget
// may only be constructed once a QApplication exists, and none does during static initialisation.
// The fit test calls the factory once for each font, so the dialog checked at 1.25 is a new one,
// not the one already shown at 1.0.
const Listed kDeskAbout{"GateDesk/About", [] { return std::make_unique<gatedesk::CAboutDlg>(); }};
const Listed kNewDatabase{"GateDesk/New database", [] { return std::make_unique<gatedesk::CNewDatabaseDlg>(); }};
const Listed kOpenDatabase{"GateDesk/Open database", [] { return std::make_unique<gatedesk::COpenDatabaseDlg>(); }};
const Listed kChangePassword{"GateDesk/Change password", [] { return std::make_unique<gatedesk::CChangePasswordDlg>(); }};
const Listed kChangeUser{"GateDesk/Change user", [] { return std::make_unique<gatedesk::CChangeUserDlg>(); }};
// The dialog asks a callback for its number. A constant answer needs no open database and is the
// same on each run.
const Listed kDatabaseInfo{"GateDesk/Database information",
                           [] { return std::make_unique<gatedesk::CDatabaseInfoDlg>([] { return 1234; }); }};
const Listed kProgramKeyNotice{"GateDesk/Program key notice",
                               [] { return std::make_unique<gatedesk::CProgramKeyNoticeDlg>(); }};
const Listed kJournalExport{"GateDesk/Export journal", [] {
  // One row whose four fields are split by tabs, unlike the rows of the journal dialog below,
  // which are padded with spaces.
  return std::make_unique<gatedesk::CJournalExportDlg>(std::vector<std::string>{"2026/12/17 10:45\tSales\t3\tOK"});
}};
// The manager's list windows and entry dialogs on new, empty lists.
gatedesk::GatewayAutoDialList& autoDialList() {
  // The dialogs take the list by reference and are shown only after their factory has returned, so
  // a local list would already be gone. The static is made on the first call and shared by the
  // entries that use it, so a change one dialog made to it would be seen by the next.
  static gatedesk::GatewayAutoDialList list;
  return list;
}
gatedesk::GatewayParametersList& parametersList() {
  // Static for the same reason as the auto-dial list, and shared by the parameters list, sender
  // and domain entries.
  static gatedesk::GatewayParametersList list;
  return list;
}
const Listed kAutoDialList{"GateDesk/Auto-dial list",
                           [] { return std::make_unique<gatedesk::CAutoDialListDlg>(autoDialList()); }};
// The entry dialog on each of its kinds of entry.
const Listed kAutoDialEntry{"GateDesk/Auto-dial entry", suite::Walks{[](const suite::Check& check) {
  // A walk shows, checks and closes the dialog before it returns, so the dialog can live on the
  // stack. A plain factory has to hand over ownership instead.
  gatedesk::CAutoDialEntryDlg d(gatedesk::kUnknownModel, autoDialList(), "");
  // Create() and not show(), since the program's dialogs initialise before they are shown. It has
  // to come before the tabs are walked.
  d.Create();
  suite::walkTabs(d, check);
  d.close();
}}};
const Listed kGroupMembers{"GateDesk/Group members", [] {
  return std::make_unique<gatedesk::CGroupMembersDlg>(autoDialList(), "", gatedesk::kUnknownModel);
}};
// Shows a property sheet and checks it on each of its pages in turn.
template <class Sheet>
void checkEveryPage(Sheet& sheet, const suite::Check& check) {
  // The sheet is shown once and stays open while its pages change, so only the first page counts
  // as the window as it opened and has its focus checked. A sheet without pages never calls the
  // check, which the fit test reports as never shown.
  sheet.show();
  for (int i = 0; i < sheet.pageCount(); ++i) {
    sheet.setCurrentPage(i);
    // Lets pending layout and paint events of the new page run first; without it the check could
    // measure the sheet before the page has settled.
    QApplication::processEvents();
    // The page's title becomes the state's name: a page titled "Cover" of "Telvora/Sheet" is
    // checked as "Telvora/Sheet/Cover". The whole sheet is passed, not the page, so its size and
    // shared buttons are checked as well.
    check(sheet.page(i)->windowTitle().toStdString(), sheet);
  }
  sheet.close();
}

const Listed kDatabaseHistory{"GateDesk/Database history", [] {
  return std::make_unique<gatedesk::CDatabaseHistoryDlg>(gatedesk::HistoryEntry{"Gateway", "SERVER1", "Admin", "12"});
}};
// The gateway information sheet of a new gateway, on each page.
const Listed kGatewayInformation{"GateDesk/Gateway information", suite::Walks{[](const suite::Check& check) {
  gatedesk::GWInfoSheet sheet("Add Gateway", nullptr);
  checkEveryPage(sheet, check);
}}};
const Listed kListPreview{"GateDesk/List preview", [] {
  std::vector<plat::gfx::Surface> pages;
  pages.push_back(plat::gfx::Surface::create(850, 1100, plat::gfx::PixelFormat::Grey8));
  return std::make_unique<gatedesk::CGatewayListPreview>(std::move(pages));
}};
// The journal's rows as the gateway sends them: fields at fixed places.
const Listed kJournal{"GateDesk/Journal", [] {
  // The padding matters here: "Sales" is two letters shorter than "Support" and is followed by two
  // more spaces, so the date starts in the same column in both rows. A changed name needs its
  // padding changed with it.
  return std::make_unique<gatedesk::CJournalDlg>(
      "", std::vector<std::string>{
              "001 OK    3/3     0012 00:01:02 TX  Sales                12/17  10:45 OK",
              "002 NG    0/1     0013 00:00:40 TX  Support              12/17  11:02 Busy"});
}};
const Listed kRemoteOperation{"GateDesk/Remote operation", [] {
  // The cast gives the null a definite pointer type, where a bare nullptr would match a parameter
  // of any pointer type.
  return std::make_unique<gatedesk::CRemoteOperationDlg>(gatedesk::kGetJournal,
                                                         static_cast<gatedesk::GatewayAutoDialList*>(nullptr), "Sales",
                                                         "gateway@example.org", "relay");
}};
// The code dialog over a page that takes every code.
struct AnyCodes : gatedesk::ServiceAreaTarget {
  bool AddCountryCode(const std::string&) override { return true; }
  bool AddAreaCode(const std::string&) override { return true; }
};
const Listed kServiceAreaCode{"GateDesk/Service area code", [] {
  // Static because the dialog is given a reference to it and outlives this call. It holds no data,
  // so sharing it carries nothing from one dialog to the next.
  static AnyCodes codes;
  return std::make_unique<gatedesk::CServiceAreaCodeDlg>(codes, 2);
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

// The send client's smaller dialogs: attachments, the auto-dial book, the
// address entry, a new auto-dial list and the progress of a send.
const Listed kAttachments{"Telvora/Attachments", [] {
  // The dialog works on a combo box it does not own, so the box has to outlive this call. Being
  // local, it is also not constructed until the factory first runs, when the application exists.
  static QComboBox attachments;
  // The static box keeps its items between calls: without this, the second font's dialog would
  // list four attachments instead of two.
  attachments.clear();
  attachments.addItems({"/home/user/Documents/offer.pdf", "/home/user/Documents/prices.xls"});
  return std::make_unique<telvora::CEditAttachmentListDlg>(attachments);
}};
const Listed kAutoDialBook{"Telvora/Auto-dial book", [] {
  static const telvora::AutoDialListIndex index;
  return std::make_unique<telvora::CAutoDialBookDlg>(index);
}};
const Listed kEnterAddress{"Telvora/Enter address", [] {
  static CVornMapi service;
  return std::make_unique<telvora::CEnterAddressDlg>(service, std::array<telvora::RecipientList, 3>{});
}};
const Listed kAddAutoDialList{"Telvora/Add auto-dial list", [] {
  // The index is declared before the page that is built on it, so it is constructed first and,
  // statics being destroyed in reverse order, outlives the page.
  static telvora::AutoDialListIndex index;
  static telvora::CADGWTab page(index);
  return std::make_unique<telvora::CAddAutoDialListDlg>(page, "", "");
}};
// The progress of a send, and after Cancel, with the note that the
// attachment being rendered is finished first.
const Listed kSendProgress{"Telvora/Sending", suite::Walks{[](const suite::Check& check) {
  // The progress figures are set by hand, as no send is started here. They are filled in before
  // the dialog is built on them, and the declaration order keeps them alive until the dialog is
  // destroyed.
  telvora::SendShared shared;
  shared.count = 3;
  shared.current = 1;
  telvora::CSendProgressDlg dialog(shared, nullptr);
  dialog.show();
  QApplication::processEvents();
  check("", dialog);
  // Calls the handler directly, and the dialog stays in use for a second check. The two states are
  // reported as "Telvora/Sending" and "Telvora/Sending/Cancelled".
  dialog.OnCancel();
  QApplication::processEvents();
  check("Cancelled", dialog);
  dialog.close();
}}};

const Listed kAddressBook{"VornAddrBook/Address book", [] { return std::make_unique<CVornAddrBook>(); }};
const Listed kBookSetup{"VornAddrBook/Book setup", [] {
  return std::make_unique<CAddrBookSetupDlg>(0, "Personal Address Book", "/home/user/Personal.vab");
}};
const Listed kAddressProperties{"VornAddrBook/Address properties", [] { return std::make_unique<CAddrPropertyDlg>(); }};
const Listed kAddressType{"VornAddrBook/Address type", [] { return std::make_unique<CSelectAddrType>(); }};
const Listed kNewAddress{"VornAddrBook/New address", [] { return std::make_unique<CNewAddrDlg>(); }};
const Listed kDistributionList{"VornAddrBook/Distribution list", [] { return std::make_unique<CTelvoraDistListDlg>(); }};
// The choice among the book's entries that a typed name matches.
const Listed kResolveName{"VornAddrBook/Resolve name", [] {
  // Filled once by the lambda called on the spot, and static because the dialog receives a pointer
  // to it. Both entries are named "Smith", one with a fax number and one with a mail address, so
  // the typed name has two candidates.
  static CVornAddrArray matches = [] {
    CVornAddr fax, mail;
    fax.SetG3Addr("44", "20", "5550100", "Smith", "");
    mail.SetIFaxAddr("smith@gate.example", "Smith");
    return CVornAddrArray{fax, mail};
  }();
  return std::make_unique<CResolveNameDlg>("Smith", &matches);
}};

// The send client's sheet on each of its pages.
const Listed kClientSheet{"Telvora/Sheet", suite::Walks{[](const suite::Check& check) {
  telvora::ClientState state;
  // The key is set before the sheet is constructed from the state.
  state.key = telvora::OpenClientKey();
  telvora::NorvalentFax sheet(state);
  checkEveryPage(sheet, check);
}}};

const Listed kCsvExport{"BookKeeper/CSV export",
                        [] { return std::make_unique<bookkeeper::CCsvTransferDlg>(nullptr, "CSV Export"); }};
// The same class as the export above; the import also passes the name of a book file.
const Listed kCsvImport{"BookKeeper/CSV import",
                        [] { return std::make_unique<bookkeeper::CCsvTransferDlg>(nullptr, "CSV Import", "Book.vab"); }};

const Listed kMergeAbout{"VornMerge/About", [] { return std::make_unique<vornmerge::CAboutDlg>(); }};
const Listed kMerge{"VornMerge/Merge", [] { return std::make_unique<vornmerge::CVornMergeDlg>(); }};

// A setup page whose Cancel (the check's close) leaves without asking.
template <class Page, class... Args>
std::unique_ptr<QWidget> setupPage(Args... args) {
  // Kept as the concrete page type until the return, because askExit could not be reached through
  // a QWidget pointer. The null comes first, ahead of the page's own arguments.
  auto page = std::make_unique<Page>(nullptr, args...);
  // Has to be set before the page is handed out, since the fit test closes it right after the
  // check and a question raised then would wait for an answer.
  page->askExit = [](QWidget*) { return 0; };
  return page;
}
const Listed kSetupServer{"VornInst/Server", [] { return setupPage<vorninst::ServerPage>(); }};
const Listed kSetupUser{"VornInst/User information", [] { return setupPage<vorninst::UserInfoPage>(); }};
const Listed kSetupAccount{"VornInst/Account", [] { return setupPage<vorninst::AccountPage>(); }};
// The path is wrapped in a std::string so that Args is deduced as a string holding its own copy,
// not as a pointer to the literal.
const Listed kSetupAddrBook{"VornInst/Address book",
                            [] { return setupPage<vorninst::AddrBookPage>(std::string("/tmp/setup")); }};
// Made directly, not through setupPage, so no askExit is set on it.
const Listed kSetupExit{"VornInst/Exit setup", [] { return std::make_unique<vorninst::ExitSetupDialog>(nullptr); }};

}  // namespace
