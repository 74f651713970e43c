#pragma once
// The steps of the suite's installer.  Each writes what one group of
// programs reads at start into the suite root, and reports what it did as
// lines for the user; a step that cannot finish says why in `error`.
#include <plat/registry.h>
#include <plat/spool.h>
#include <plat/spool_drivers.h>

#include <string>
#include <string_view>
#include <vector>

namespace suitesetup {

struct Options {
  // The device port given (--port); empty: the port installed before on
  // this root, else COM1.
  std::string portName;
  // The mail server of the gateway's mail profile (smtp://HOST[:PORT] or
  // smtps://...); empty: a new profile takes the machine's own.
  std::string mailServer;
  // The gateway database's request and reply ports (0: those set, or 5001
  // and 5002).
  uint16_t gatewayRequestPort = 0, gatewayReplyPort = 0;
  // The build's program folder, whose files the installed one links or copies.
  std::string sourceFolder;
};

// What the earlier steps made, for the later ones.
struct Installation {
  std::string root;           // the suite root
  std::string programFolder;  // <root>/c/Norvalent/Program
  std::string inFolder, outFolder, scanFolder;
  std::string subkey, mfpSubkey, faxSubkey;
  std::string portName;    // the device port installed
  std::string faxPrinter;  // the fax tools' "PRINTER DRIVER NAME"
  std::vector<std::string> report;
  std::string error;
  // The step failed on the file system (a folder or file that cannot be
  // made, written or placed): once that is mended, a next run finishes.
  bool onFileSystem = false;
};

using Step = bool (*)(const Options&, Installation&);

// Places `folder` as a copy of `from`: programs, libraries and folders of
// shipped files linked, every other file copied unless a copy is there
// (the user's).  The build's own helpers stay out; with `onlyProgram` the
// folder holds that one program (and every library and file).  `counts`
// says how many of each.
// Whether an earlier build shipped `text` as the text of `key` in `section`
// of the label file `file` (a text the shipped file has changed since); in
// a menu section of a viewer cfg file, as the caption of `key` in any of
// its menu sections.
bool shippedEarlier(std::string_view file, std::string_view section, std::string_view key, std::string_view text);
// Whether the file at `path`, kept in the program folder as `file`, is
// byte for byte one that an earlier build shipped and this build ships
// changed: the installer then puts this build's file in its place.
bool shippedEarlierFile(std::string_view file, const std::string& path);
// A menu section of one of the viewer's cfg files.
bool isViewerMenu(std::string_view file, std::string_view section);

bool placeFolder(const std::string& from, const std::string& folder, Installation& out, std::string& counts,
                 const std::string& onlyProgram = {});

// The folder whose files are placed: the folder the installer started
// from, or, when that is the installed program folder of `root` itself
// (the launcher's printer entry runs the installed link), the build's
// folder its links lead to.
std::string sourceFolder(const std::string& startedFrom, const std::string& root);
bool placeProgramFolder(const Options&, Installation&);
bool installDeviceStack(const Options&, Installation&);
bool installFaxTools(const Options&, Installation&);
// Part of the fax tools: the first cover sheet and its group.
bool installCoverSheet(Installation&);
bool installDocumentManager(const Options&, Installation&);
bool installSettingTools(const Options&, Installation&);
bool installScanner(const Options&, Installation&);
bool installGateway(const Options&, Installation&);
// Part of the gateway: the database's ports and the server's address.
bool installGatewayPorts(const Options&, Installation&);
// "REQUEST,REPLY" into the options; false for anything else.
bool gatewayPortsOption(const std::string& text, Options& options);
bool installPortSetup(const Options&, Installation&);
bool installFaxPrinter(const Options&, Installation&);
bool installFirmwarePrinter(const Options&, Installation&);
bool installCapturePrinter(const Options&, Installation&);
bool installLauncher(const Options&, Installation&);
// `text` as one word of a shell command, to paste as it stands.
std::string shellWord(const std::string& text);
// True for a mail server's URL: smtp:// or smtps://, then a host.
bool mailServerUrl(const std::string& url);
// The report's words for a printer whose making failed with `err` (from
// addPrinter or addFaxPrinter), its number always named: the server's
// part as plat::spool::serverRefusal says it, with SuiteSetup's advice and,
// for a refusal of another cause, the backend `backend` (a link to
// `program`) that the server needs.  An error met before any request is
// named as such, without the server's last words.
std::string cupsRefusal(const std::string& printer, uint32_t err, const std::string& backend,
                        const std::string& program, const std::string& driver = "");
using plat::spool::lastServerWords;
using plat::spool::refusedForRights;
// The words added to a "there already" line when the queue's device URI
// could not be given this suite root (claimQueue's `err`, the server's
// words `said` about that request): under a system-wide server its jobs
// then print into no root.
std::string rootNotNamed(uint32_t err, const std::string& said);
// A suite printer an earlier run made (`h` open on it) kept for this root:
// its queue claimed for this root (claimQueue) and given the job-error
// policy, by which a job that fails is aborted and the queue takes the next
// one.  False when the printer is to be made anew: its queue prints into
// another suite root still there (the record came with a copy of that
// root), or the server no longer has it.  Otherwise `words` is what its
// "there already" line adds: a root not named, a policy not set.
bool keepEarlierPrinter(const char* printer, plat::spool::Handle h, std::string& words);
// The words a printer's line adds when its job-error policy was not set
// (setAbortJobOnError's `err`); none when it was.
std::string policyNotSet(uint32_t err);

// A registry value the installer chooses: written when the key lacks it, so
// that a second run keeps what the user set since.
void chooseString(const plat::registry::Key& key, const char* name, const std::string& value);
void chooseDword(const plat::registry::Key& key, const char* name, uint32_t value);
// Whether `key` holds a value: a key made by a run stopped before it wrote
// any is not one the user set up, and gets what a new key gets.
bool hasValues(const plat::registry::Key& key);
// A REG_SZ value.
plat::registry::Value textValue(std::string_view text);
// A key of a configuration file, written when the file lacks it.
void chooseCfg(const std::string& cfg, const char* section, const char* key, const std::string& value);
// A key of HKEY_LOCAL_MACHINE, made when missing.
bool machineKey(const std::string& path, plat::registry::Key& key, Installation& out);

// Fails a step on the file system with `error`; returns false.
bool failOnFileSystem(Installation& out, std::string error);
// Fails a step on the settings file `file` of the program folder, which
// `what` (it names no ...): the user is told to restore it; returns false.
bool failOnSettingsFile(Installation& out, const std::string& file, const std::string& what);

}  // namespace suitesetup
