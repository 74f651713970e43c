#pragma once
// The command numbers of the gateway manager's menus, toolbar and keys.
namespace gatedesk::cmd {

inline constexpr int kDbNew = 57600;
inline constexpr int kDbOpen = 57601;
inline constexpr int kDbSave = 57603;
inline constexpr int kDbSaveAs = 57604;
inline constexpr int kPrintSetup = 57606;
inline constexpr int kPrint = 57607;
inline constexpr int kPrintDirect = 57608;
inline constexpr int kPrintPreview = 57609;
inline constexpr int kAbout = 57664;
inline constexpr int kExit = 57665;
inline constexpr int kHelpTopic = 57670;
inline constexpr int kViewToolbar = 59392;
inline constexpr int kViewStatusBar = 59393;
inline constexpr int kDbClose = 32806;
inline constexpr int kDbAttributes = 32773;
inline constexpr int kHistoryFirst = 32816;
inline constexpr int kHistoryLast = 32825;
inline constexpr int kClearHistory = 32826;
inline constexpr int kAddGatewayBar = 1001;
inline constexpr int kEditGatewayBar = 1002;
inline constexpr int kAddGateway = 32771;
inline constexpr int kEditGateway = 32774;
inline constexpr int kDeleteGateway = 32776;
inline constexpr int kAutoDialNew = 32781;
inline constexpr int kAutoDialOpen = 32782;
inline constexpr int kGetAutoDial = 32778;
inline constexpr int kUpdateAutoDial = 32779;
inline constexpr int kDeleteAutoDial = 32780;
inline constexpr int kGetJournal = 32837;
inline constexpr int kJournalOpen = 32867;
inline constexpr int kParametersNew = 32849;
inline constexpr int kParametersOpen = 32850;
inline constexpr int kGetParameters = 32851;
inline constexpr int kUpdateParameters = 32852;
inline constexpr int kLaunchBookKeeper = 32870;
inline constexpr int kLaunchVornMerge = 32871;

}  // namespace gatedesk::cmd
