// Printing attachments through their registered applications onto the
// gateway printer, and the gateway printer's set-up.
#include <telvora/Printing.h>

#include <plat/cmdline.h>
#include <plat/dde.h>
#include <plat/process.h>
#include <plat/profile.h>
#include <plat/registry.h>
#include <plat/spool.h>
#include <plat/ui/message_box.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <thread>

namespace telvora {

namespace {

constexpr uint32_t kWmWinIniChange = 0x001A;
constexpr const char* kWinIni = "win.ini";

bool openClassesKey(const std::string& key, plat::registry::Key& out) {
  return plat::registry::Key::open(plat::registry::Hive::LocalMachine, std::string(kClassesRoot) + "\\" + key, out) ==
         plat::registry::Result::Ok;
}

// %NAME% of a set environment variable becomes its value; anything else
// stays as written (so "%1" survives).
std::string expandEnvironment(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size();) {
    if (text[i] == '%') {
      const size_t end = text.find('%', i + 1);
      if (end != std::string::npos && end > i + 1) {
        const std::string name = text.substr(i + 1, end - i - 1);
        if (const char* v = std::getenv(name.c_str())) {
          out += v;
          i = end + 1;
          continue;
        }
      }
    }
    out += text[i++];
  }
  return out;
}

std::string expandPercent(std::string_view text, const std::string& document, const std::string& tiffPath) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    if (i + 1 >= text.size()) break;
    switch (text[++i]) {
      case '1': out += document; break;
      case '2': out += kGatewayPrinter; break;
      case '3': out += "WINSPOOL"; break;
      case '4': out += tiffPath; break;
      default: break;
    }
  }
  return out;
}

void announceIniChange() {
  for (plat::message::HWND h : plat::message::enumWindows()) {
    plat::message::sendMessageTimeout(h, kWmWinIniChange, 0, 0, 500);
  }
}

bool startAndWait(const std::vector<std::string>& args) {
  if (args.empty()) return false;
  plat::process::Process child;
  if (plat::process::Process::start(args, {}, child) != plat::ipc::Result::Ok) return false;
  child.wait();
  return true;
}

void pause(uint32_t ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

bool isPdf(const std::string& document) {
  const size_t dot = document.rfind('.');
  std::string ext = document.substr(dot);
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::toupper(c); });
  return ext == ".PDF";
}

// The print or print-to verb run directly, quotes of the registered text
// blanked first.
bool printWithoutConversation(const std::string& cls, const char* verb, bool swapDefault, const std::string& document,
                              const std::string& tiffPath) {
  plat::registry::Key dde;
  if (openClassesKey(cls + "\\shell\\" + verb + "\\ddeexec", dde)) return false;
  const auto command = ClassesFirstValue(cls + "\\shell\\" + verb + "\\command");
  if (!command) return false;
  std::string text = expandEnvironment(*command);
  std::replace(text.begin(), text.end(), '"', ' ');
  const std::vector<std::string> args = ExpandCommandArguments(text, document, tiffPath);
  if (args.empty()) return false;
  std::optional<DefaultPrinterSwap> swap;
  if (swapDefault) swap.emplace();
  return startAndWait(args);
}

// The print or print-to verb with a conversation: the registered command
// started as it stands, then the expanded conversation command executed by
// the first server that answers.  False when it cannot be carried out or
// its process did not start.
bool printWithConversation(plat::message::HWND owner, const std::string& cls, const char* verb, bool printVerb,
                           const std::string& document, const std::string& tiffPath) {
  const std::string shell = cls + "\\shell\\" + verb;
  const auto command = ClassesFirstValue(shell + "\\command");
  if (!command) return false;
  const std::string ddeKey = shell + "\\ddeexec";
  auto ddeCommand = ClassesDefault(ddeKey + "\\ifexec");
  if (!ddeCommand) ddeCommand = ClassesDefault(ddeKey);
  const auto service = ClassesDefault(ddeKey + "\\Application");
  const auto topic = ClassesDefault(ddeKey + "\\Topic");
  if (!ddeCommand || !service || !topic) return false;
  const std::string expanded = ExpandCommandText(*ddeCommand, document, tiffPath);
  const bool pdf = isPdf(document);

  std::optional<DefaultPrinterSwap> swap;
  if (printVerb) swap.emplace();
  plat::process::Process child;
  const std::vector<std::string> args = plat::cmdline::split(*command, true);
  const bool started =
      !args.empty() && plat::process::Process::start(args, {}, child) == plat::ipc::Result::Ok;
  DdeServerHandle() = 0;
  if (started) pause(kWaitForStartedServer);
  plat::dde::broadcastInitiate(owner, *service, *topic);
  const plat::message::HWND server = DdeServerHandle();
  if (server) {
    if (printVerb) {
      plat::dde::postExecute(server, owner, expanded, 260);
    } else {
      plat::dde::sendExecute(server, owner, expanded, 260);
    }
    if (pdf && printVerb) pause(kWaitAfterPdfExecute);
    plat::dde::postTerminate(server, owner);
    if (pdf) {
      pause(printVerb ? kWaitBeforeStoppingPdfReader : kWaitBeforeStoppingPdfPrintTo);
      if (started && child.running()) child.terminate(0);
    } else if (started) {
      child.wait();
    }
  }
  return started;
}

}  // namespace

std::atomic<plat::message::HWND>& DdeServerHandle() {
  static std::atomic<plat::message::HWND> handle{0};
  return handle;
}

void NoteDdeAck(plat::message::HWND server) {
  plat::message::HWND none = 0;
  DdeServerHandle().compare_exchange_strong(none, server);
}

std::optional<std::string> ClassesDefault(const std::string& key) {
  plat::registry::Key k;
  if (!openClassesKey(key, k)) return std::nullopt;
  std::string v;
  if (k.queryString("", v) != plat::registry::Result::Ok) return std::nullopt;
  return v;
}

std::optional<std::string> ClassesFirstValue(const std::string& key) {
  plat::registry::Key k;
  if (!openClassesKey(key, k)) return std::nullopt;
  std::vector<plat::registry::ValueInfo> values;
  if (k.values(values) != plat::registry::Result::Ok || values.empty()) return std::nullopt;
  std::string v;
  if (k.queryString(values.front().name, v) != plat::registry::Result::Ok) return std::nullopt;
  return v;
}

bool ClassesKeyExists(const std::string& key) {
  plat::registry::Key k;
  return openClassesKey(key, k);
}

std::optional<std::string> DocumentClass(const std::string& document) {
  const size_t dot = document.rfind('.');
  if (dot == std::string::npos) return std::nullopt;
  auto cls = ClassesDefault(document.substr(dot));
  if (!cls || cls->empty() || !ClassesDefault(*cls)) return std::nullopt;
  return cls;
}

std::vector<std::string> ExpandCommandArguments(const std::string& command, const std::string& document,
                                                const std::string& tiffPath) {
  std::vector<std::string> args = plat::cmdline::split(command, true);
  for (std::string& a : args) a = expandPercent(a, document, tiffPath);
  args.erase(std::remove_if(args.begin(), args.end(), [](const std::string& a) { return a.empty(); }), args.end());
  return args;
}

std::string ExpandCommandText(const std::string& command, const std::string& document, const std::string& tiffPath) {
  std::string_view text = command;
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  std::string out = expandPercent(text, document, tiffPath);
  if (out.size() > 260) out.resize(260);
  return out;
}

bool IsAcrobatVersion3() {
  const auto cls = ClassesDefault(".pdf");
  if (!cls) return false;
  const auto clsid = ClassesDefault(*cls + "\\CLSID");
  if (!clsid) return false;
  const auto version = ClassesDefault("CLSID\\" + *clsid + "\\AcrobatVersion");
  return version && *version == "3.0";
}

DefaultPrinterSwap::DefaultPrinterSwap() {
  saved_ = plat::profile::getText("windows", "device", ",,,", kWinIni).substr(0, 50);
  const std::string device = std::string(kGatewayPrinter) + ",WINSPOOL," + kGatewayPort;
  plat::profile::writeString("windows", "device", device.c_str(), kWinIni);
  announceIniChange();
}

DefaultPrinterSwap::~DefaultPrinterSwap() {
  plat::profile::writeString("windows", "device", saved_.c_str(), kWinIni);
  announceIniChange();
}

void WaitForGatewayJobs(uint32_t timeoutMs) {
  plat::spool::Handle h = nullptr;
  if (plat::spool::openPrinter(kGatewayPrinter, h) != plat::spool::error::Ok) return;
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (std::chrono::steady_clock::now() < end) {
    std::vector<plat::spool::JobInfo> jobs;
    if (plat::spool::enumJobs(h, jobs) != plat::spool::error::Ok) break;
    const bool busy = std::any_of(jobs.begin(), jobs.end(), [](const plat::spool::JobInfo& j) {
      return j.status == 0 || (j.status & plat::spool::kJobPrinting);
    });
    if (!busy) break;
    pause(100);
  }
  plat::spool::closePrinter(h);
}

void PrintThroughGatewayPrinter(plat::message::HWND owner, const std::string& document, const std::string& tiffPath) {
  if (document.find('.') == std::string::npos) return;
  const auto cls = DocumentClass(document);
  if (isPdf(document) && IsAcrobatVersion3()) {
    if (!cls) return;
    const auto command = ClassesFirstValue(*cls + "\\shell\\print\\command");
    if (!command) return;
    std::string cut = *command;
    if (const size_t at = cut.find("\"%1\""); at != std::string::npos) cut.resize(at);
    std::vector<std::string> args = plat::cmdline::split(cut, true);
    args.push_back(document);
    if (!startAndWait(args)) plat::ui::messageBox(nullptr, kFailedToLaunchReader, kGatewayPrinter, plat::ui::mb::Ok);
    return;
  }
  if (!cls) return;
  if (printWithConversation(owner, *cls, "print", true, document, tiffPath)) return;
  if (printWithConversation(owner, *cls, "printto", false, document, tiffPath)) return;
  if (printWithoutConversation(*cls, "print", true, document, tiffPath)) return;
  printWithoutConversation(*cls, "printto", false, document, tiffPath);
}

}  // namespace telvora
