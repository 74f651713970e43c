// SuiteSetup: the suite's installer.  Writes into the suite root what
// every program of the suite reads at start: the program folder, the
// registry keys and values, the settings and label files, the empty
// journals and the fax database, and the fax printer.  A second run
// changes nothing; a run on an older suite root keeps the user's data
// (journals, documents, phone book) and the settings the user changed.
//   SuiteSetup [--port NAME] [--root FOLDER] [--mail-server URL] [--gateway-ports REQUEST,REPLY]
//   SuiteSetup --remove [--with-documents] [--root FOLDER]
#include "desktop_entries.h"
#include "steps.h"

#include <plat/ipc.h>
#include <plat/path.h>
#include <plat/program_options.h>
#include <plat/spool_drivers.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

// The install never stops half way because nobody reads what it says: a
// pipe whose reader went away (`SuiteSetup | head`) fails the write, it does
// not end the installer, and a closed standard descriptor is given
// /dev/null, so that no file the installer opens takes its number and
// receives its lines.  The programs it starts get the default signals back.
void outputNobodyMayRead() {
  std::signal(SIGPIPE, SIG_IGN);
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (::fcntl(fd, F_GETFD) >= 0 || errno != EBADF) continue;
    const int null = ::open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
    if (null >= 0 && null != fd) {
      ::dup2(null, fd);
      ::close(null);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  outputNobodyMayRead();
  plat::options::answer(
      argc, argv,
      {.program = "SuiteSetup",
       .arguments = "[--port NAME] [--root FOLDER] [--mail-server URL] [--gateway-ports REQUEST,REPLY] | --remove "
                    "[--with-documents]",
       .about = "The suite's installer: writes into the suite root what every program reads at start.",
       .switches = {{"--port", "the device port (else the one this root has, or COM1)", true},
                    {"--root", "the suite root", true},
                    {"--mail-server", "the mail server the fax gateway sends through (smtp://HOST:PORT)", true},
                    {"--gateway-ports", "the gateway database's request and reply ports (REQUEST,REPLY)", true},
                    {"--remove", "take the installation away, keeping the documents and journals"},
                    {"--with-documents", "with --remove: the whole suite root goes"}}});
  bool remove = false, withDocuments = false;
  suitesetup::Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--port" && i + 1 < argc) {
      options.portName = argv[++i];
    } else if (a == "--root" && i + 1 < argc && *argv[i + 1] == '\0') {
      // An empty root (an unset variable in a script) would mean the
      // default root, which --remove --with-documents takes away whole.
      std::fprintf(stderr, "SuiteSetup: --root names no folder\n");
      return 2;
    } else if (a == "--root" && i + 1 < argc) {
      ::setenv("NORVALENT_ROOT", argv[++i], 1);
    } else if (a == "--mail-server" && i + 1 < argc && suitesetup::mailServerUrl(argv[i + 1])) {
      options.mailServer = argv[++i];
    } else if (a == "--gateway-ports" && i + 1 < argc && suitesetup::gatewayPortsOption(argv[i + 1], options)) {
      ++i;
    } else if (a == "--remove" || a == "--with-documents") {
      (a == "--remove" ? remove : withDocuments) = true;
    } else {
      std::fprintf(stderr,
                   "usage: SuiteSetup [--port NAME] [--root FOLDER] [--mail-server smtp://HOST[:PORT]] "
                   "[--gateway-ports REQUEST,REPLY] | --remove [--with-documents]\n");
      return 2;
    }
  }
  // A server that asks for a password to add or delete a printer gets
  // none: the installer and the removal say that the rights are missing
  // rather than wait at a prompt (or find no terminal to ask on).
  plat::spool::answerNoPasswordQuestions();
  if (withDocuments && !remove) {
    std::fprintf(stderr, "SuiteSetup: --with-documents goes with --remove\n");
    return 2;
  }
  if (plat::path::suiteRoot().empty()) {
    std::fprintf(stderr,
                 "SuiteSetup: no home folder, where the suite root is by default: set HOME, or name a suite "
                 "root in NORVALENT_ROOT or with --root\n");
    return 1;
  }
  // The registry values and desktop entries name the root to programs that
  // start in other folders: a relative root is taken from this folder.
  if (const std::string root = plat::path::suiteRoot(); !root.starts_with('/')) {
    std::error_code ec;
    std::filesystem::path absolute = std::filesystem::absolute(root, ec).lexically_normal();
    if (absolute.filename().empty()) absolute = absolute.parent_path();
    ::setenv("NORVALENT_ROOT", absolute.string().c_str(), 1);
  }
  // One installer at a time on a root: a second one started meanwhile waits
  // for the first, then finds its work done, rather than both placing the
  // same files.
  plat::ipc::Mutex installing;
  if (plat::ipc::Mutex::create("SuiteSetup.Installing", false, installing) == plat::ipc::Result::Ok &&
      !plat::ipc::wait(installing, 0).signalled()) {
    std::printf("Waiting for the other SuiteSetup on this suite root...\n");
    std::fflush(stdout);
    plat::ipc::wait(installing);
  }
  // Released as the installer ends: a mutex still owned when its process
  // ends is abandoned, and its name would stay in the root's runtime folder.
  const struct Release {
    plat::ipc::Mutex& mutex;
    ~Release() {
      if (mutex.valid()) mutex.release();
    }
  } release{installing};
  if (remove) return suitesetup::removeInstallation(plat::path::suiteRoot(), withDocuments, installing);
  // Each line out before a step's own programs write theirs.
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  suitesetup::Installation installation;
  installation.root = plat::path::suiteRoot();
  options.sourceFolder = suitesetup::sourceFolder(plat::path::programFolder(), installation.root);
  std::printf("Suite root: %s\n", installation.root.c_str());
  for (suitesetup::Step step :
       {suitesetup::placeProgramFolder, suitesetup::installDeviceStack, suitesetup::installFaxTools,
        suitesetup::installDocumentManager, suitesetup::installSettingTools, suitesetup::installScanner,
        suitesetup::installGateway, suitesetup::installPortSetup, suitesetup::installFaxPrinter,
        suitesetup::installFirmwarePrinter, suitesetup::installCapturePrinter, suitesetup::installLauncher,
        suitesetup::installDesktopEntries}) {
    const size_t reported = installation.report.size();
    const bool done = step(options, installation);
    for (size_t i = reported; i < installation.report.size(); ++i) std::printf("%s\n", installation.report[i].c_str());
    if (!done) {
      // What was placed stays; a later run finishes the rest once what
      // stopped this one is mended.  Disk space or rights are the advice
      // only where the file system failed.
      std::fprintf(stderr, "SuiteSetup: %s\nThe suite is not completely installed%s\n", installation.error.c_str(),
                   installation.onFileSystem ? ": mend that (free disk space, the rights to the folder, or another "
                                               "--root), then run SuiteSetup again, which finishes the installation."
                                             : ".");
      return 1;
    }
  }
  return 0;
}
