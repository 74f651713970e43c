#pragma once
// The receive notice's rules outside its box: the mode and the answer window
// from the command line, the box's texts from PtlCtrl.cfg, the program that
// OK starts for a received fax, and the answer to the port controller.
#include <plat/message.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace herald {

// The port controller's main window, the only one that takes an answer.
inline constexpr const char* kPorterClass = "cPorter";
// WM_COMMAND's wParam of the answer, and its lParams.
inline constexpr uint64_t kReceiveNoticeCommand = 1285;
inline constexpr int64_t kHandScansOver = 0;
inline constexpr int64_t kLeaveScansWaiting = 9;

// Receive: a fax arrived; Scan: scans wait to be handed over; SendFailed: a
// fax could not be sent (or a journal is full), and OK opens the journal.
// JournalFull: the receive journal is full and a fax (or, with the reason
// kScanWaits, a scanned document) waits in the device.
// FolderFault: the folder that receives faxes or scans cannot take them.
enum class Mode : int16_t { Receive = 0, Scan = 1, SendFailed = 2, JournalFull = 3, FolderFault = 4 };

// The word after "-j" when what waits in the device is a scan.
inline constexpr const char* kScanWaits = "scan";

struct Start {
  Mode mode = Mode::Receive;
  plat::message::HWND answerWindow = 0;
  // Scan mode whose command line gives no window number.
  bool missingWindow = false;
  // SendFailed: the result code of the fax that did not go; JournalFull:
  // kScanWaits when a scan waits, else empty; FolderFault:
  // why the folder cannot take what is received ("missing", "readonly",
  // "full").
  std::string reason{};
  // FolderFault: the folder.
  std::string folder{};
  // SendFailed: the recipient's name and fax number and the document's
  // title, each empty when not given.
  std::string name{}, number{}, document{};
};

// "-s" (exactly, case-sensitive) as the first two characters gives scan
// mode, with the window number read from the fourth character on (leading
// decimal digits); "-f" the notice of a fax that did not go, with its result
// code from the third character on (an optional blank skipped) and then,
// each one argument, the recipient's name, fax number and the document's
// title; "-j" the
// notice of a full receive journal ("-j scan" when a scan waits); "-d" a
// receive folder that cannot take
// what is received, with the reason and the folder as the next two words;
// anything else gives receive mode.
Start ParseCommandLine(std::string_view line);

struct Texts {
  std::string caption, message, ok, close;
};

// [DisplayItem] of the configuration file for the mode (Herald..., ScnHerald...,
// SndHerald...); an absent key or file gives an empty text.  Each text is cut
// to 259 characters.
Texts ReadTexts(const std::string& cfgPath, Mode mode);

// The command that OK runs for a received fax and a fax that did not go: [DisplayItem] HeraldProcess
// split into arguments, its program in the folder of the fax program
// ("SOFTWARE NAME" under HKEY_LOCAL_MACHINE\<fax_subkey>, up to and
// including its last separator).  Empty when the command is empty or the
// folder is unknown: the program is then not looked for along PATH.
// A fax that did not go runs [DisplayItem] SndHeraldProcess the same way, a
// full receive journal JnlHeraldProcess.
std::vector<std::string> ProgramCommand(const std::string& cfgPath, Mode mode = Mode::Receive);

// The message of a full receive journal: [DisplayItem] JnlHeraldMessage, or
// JnlScnHeraldMessage when a scan waits (the reason kScanWaits); built in
// when the configuration has none.
std::string JournalFullMessage(const std::string& cfgPath, const std::string& reason);

// The message of a receive folder that cannot take what is received: the
// configured [DisplayItem] DirHeraldMessage with "%1" the folder and "%2"
// the reason's text (DirHeraldMissing, DirHeraldReadOnly, DirHeraldFull).
// A configuration without these keys (one installed before them) gives the
// built-in English texts.
std::string FolderFaultMessage(const std::string& cfgPath, const std::string& reason, const std::string& folder);

// What did not go, for the notice of a fax that did not go: the lines
// [DisplayItem] SndHeraldRecipient ("%1" the name and the fax number, or
// the one given) and SndHeraldDocument ("%1" the title), built in where the
// configuration has none; a line whose values are all empty is left out.
std::string SendFailedJob(const std::string& cfgPath, const Start& start);

// The journal's text for a result code (the fax tools' Language_Log.ini in
// the folder of the fax program), or "Result <code>" when it has none.
std::string FailureReason(const std::string& cfgPath, std::string_view code);

// Starts the command without waiting for it; false when it cannot start.
bool StartProgram(const std::vector<std::string>& command);

// Posts the answer when the window is a live window of the port
// controller; false (nothing posted) otherwise.
bool PostAnswer(plat::message::HWND window, int64_t answer);

}  // namespace herald
