#pragma once
// The setup library of the gateway client: the setup's pages for the
// default gateway server and database, the user's country and area code,
// the service account and the address-book files, with the registry values
// they store; the access of shared files; and the printer files' install.
//
// Pages answer 1 for "&Next >" or "&OK", 12 for "< &Back" and 0 when the
// user leaves the setup.  Window handles are the platform's message-window
// handles (0: no owner).
#include <plat/export.h>

#include <cstdint>

NV_ENTRY int ChooseServerInfo(uint32_t owner);
NV_ENTRY int ChooseCountryandAreaCodeInfo(uint32_t owner);
// Copies the account (at least 255 bytes) and the password (36) entered.
NV_ENTRY int GetUserAccountInfo(uint32_t owner, char* account, char* password);
// `path` (at least 260 bytes): the folder of the default personal book in,
// the personal book's path out.
NV_ENTRY int ShowAddrBookSetupDlg(uint32_t owner, char* path);

// The dialog procedures of pages 101 and 104 and of the exit dialog 103:
// WM_COMMAND with a control id runs that control's command on the page of
// `dialog`; answers 1 when handled.
NV_ENTRY int64_t ChooseServerInfoDlgProc(uint32_t dialog, uint32_t message, uint64_t wParam, int64_t lParam);
NV_ENTRY int64_t ChooseCCAndACInfoDlgProc(uint32_t dialog, uint32_t message, uint64_t wParam, int64_t lParam);
NV_ENTRY int64_t ExitSetupDlgProc(uint32_t dialog, uint32_t message, uint64_t wParam, int64_t lParam);
// The browse callback for gateway databases on a file dialog's handle:
// event 1 (initialized) titles it and disables its OK button, event 2
// (selection changed, `item` the selected path as text) enables OK only
// for a ".gwd" name.  Answers 0.
NV_ENTRY int BrowseGatewayItemProc(uint32_t browser, uint32_t event, const char* item, intptr_t data);

// Opens a file (type 1) to the setup's group: read and write for the group
// "SharedGroup" (HKLM "Software\Telvora\Telvora Fax Gateway\2.00.000\Setup",
// default the user's primary group), never world-writable, never through a
// symbolic link.  Registry keys (type 4) carry no rights here: 0.  1 when the
// access was set.
NV_ENTRY int ChangeSecurity(int objectType, const char* objectName);
// Runs the printer files' install and waits for its end: 1 when it ran,
// 0 when it could not start.
NV_ENTRY int InstallUnidrvFiles();
