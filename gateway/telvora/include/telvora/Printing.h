#pragma once
// Printing a document through the application registered for its type,
// aimed at the gateway printer "Telvora Fax Gateway": the registered
// commands under the classes root, their expansion, and the strategies
// tried in order (a version 3.0 PDF reader, then the print and print-to
// commands with a conversation, then without one).  Also the gateway printer's
// installation and removal.
#include <plat/message.h>
#include <plat/spool_fax.h>

#include <atomic>
#include <optional>
#include <string>
#include <vector>

namespace telvora {

inline constexpr const char* kGatewayPrinter = "Telvora Fax Gateway";
inline constexpr const char* kGatewayDriver = "Webfax02700-US";
inline constexpr const char* kGatewayPort = "LPT1:";
inline constexpr const char* kFailedToLaunchReader = "Failed to Launch Acrobat Reader";
// The classes root of the emulated registry.
inline constexpr const char* kClassesRoot = "Software\\Classes";

// The default value of a key below the classes root; nothing when the key
// or its default value is missing.
std::optional<std::string> ClassesDefault(const std::string& key);
// The data of a key's first value (a registered command).
std::optional<std::string> ClassesFirstValue(const std::string& key);
bool ClassesKeyExists(const std::string& key);

// A document's class: the default value of its extension's key, when the
// class key has a default value too.
std::optional<std::string> DocumentClass(const std::string& document);

// Expands a registered command into arguments.  The command is split by the
// Windows quoting rules first; then in every argument "%1" becomes the
// document, "%2" the printer, "%3" "WINSPOOL", "%4" the TIFF path and any
// other "%" pair is dropped.  A substituted path stays inside its argument,
// so blanks and shell characters in it change nothing.
std::vector<std::string> ExpandCommandArguments(const std::string& command, const std::string& document,
                                                const std::string& tiffPath);
// The same expansion as one text (for conversation commands).
std::string ExpandCommandText(const std::string& command, const std::string& document, const std::string& tiffPath);

bool IsAcrobatVersion3();

// The user's default printer while a print command runs: saved, replaced
// by the gateway printer and announced to every top-level window; put back
// and announced again when the object goes.
class DefaultPrinterSwap {
 public:
  DefaultPrinterSwap();
  ~DefaultPrinterSwap();
  DefaultPrinterSwap(const DefaultPrinterSwap&) = delete;
  DefaultPrinterSwap& operator=(const DefaultPrinterSwap&) = delete;

 private:
  std::string saved_;
};

// The window of the first conversation server that answered, kept by the
// owner window's WM_DDE_ACK handling (one per process).
std::atomic<plat::message::HWND>& DdeServerHandle();
// What the owner window does with WM_DDE_ACK: keeps the first server.
void NoteDdeAck(plat::message::HWND server);

// The fixed waits of a conversation, in milliseconds.
inline constexpr uint32_t kWaitForStartedServer = 5000;
inline constexpr uint32_t kWaitAfterPdfExecute = 5000;
inline constexpr uint32_t kWaitBeforeStoppingPdfReader = 10000;
inline constexpr uint32_t kWaitBeforeStoppingPdfPrintTo = 30000;

// Waits until the gateway printer's queue has no job waiting or printing
// (its backend has then written the TIFF), at most `timeoutMs`.
void WaitForGatewayJobs(uint32_t timeoutMs);
// The CUPS backend of the gateway printer's queue.
inline const std::string kGatewayDevice = std::string(plat::spool::kGatewayBackendScheme) + ":/";

// Prints the document; no result (the hand-off checks the TIFF).
void PrintThroughGatewayPrinter(plat::message::HWND owner, const std::string& document, const std::string& tiffPath);

}  // namespace telvora
