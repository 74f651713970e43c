// The fax gateway's dialogs: the manager's and the send client's.
#include <gatedesk/DatabaseDialogs.h>
#include <gatedesk/GateDeskApp.h>
#include <gatedesk/RemoteDialogs.h>
#include <telvora/App.h>
#include <telvora/Dialogs.h>

#include "catalog.h"

namespace {

using suite::Listed;

const Listed kDeskAbout{"GateDesk/About", [] { return std::make_unique<gatedesk::CAboutDlg>(); }};
const Listed kNewDatabase{"GateDesk/New database", [] { return std::make_unique<gatedesk::CNewDatabaseDlg>(); }};
const Listed kOpenDatabase{"GateDesk/Open database", [] { return std::make_unique<gatedesk::COpenDatabaseDlg>(); }};
const Listed kChangePassword{"GateDesk/Change password", [] { return std::make_unique<gatedesk::CChangePasswordDlg>(); }};
const Listed kChangeUser{"GateDesk/Change user", [] { return std::make_unique<gatedesk::CChangeUserDlg>(); }};
const Listed kChooseModel{"GateDesk/Choose model", [] { return std::make_unique<gatedesk::CChooseModelDlg>("Choose Model"); }};

const Listed kClientAbout{"Telvora/About", [] { return std::make_unique<telvora::CAboutDlg>(); }};
const Listed kAccessCodes{"Telvora/Access codes", [] { return std::make_unique<telvora::CAccessCodesDlg>("9"); }};
const Listed kPinCode{"Telvora/PIN code", [] { return std::make_unique<telvora::CPinCodeDlg>(); }};
const Listed kUserInfo{"Telvora/User information", [] { return std::make_unique<telvora::CUserInfoDlg>(); }};

}  // namespace
