// The setup launcher of an installed suite.  Its strips name installers by
// their places on the setup disc, below its working folder (the program
// folder); once the suite is installed each of those places starts what
// its installer installed, from the program folder: the suite software the
// document manager, the gateway software the gateway manager, the firmware
// update utility the firmware wizard, and the printer drivers the suite's
// installer again on this root, which makes the printers once a CUPS
// server runs.  The Acrobat Reader installer and the documents of the disc
// are not part of the suite and stay away.
#include "steps.h"

#include <plat/file.h>
#include <plat/path.h>

#include <filesystem>

namespace suitesetup {

namespace fs = std::filesystem;

namespace {

struct LauncherEntry {
  const char* place;    // below the launcher's folder, as the launcher names it
  const char* program;  // in the program folder
  bool thisRoot;        // started with this root (the port stays the one installed)
};

constexpr LauncherEntry kEntries[] = {
    {"English/VornQLS/Setup/setup.exe", "Paperdesk", false},
    {"English/VornQLS/Printer/SetupU/Setup.exe", "SuiteSetup", true},
    {"English/VornQLS/Printer/SetupB/Setup.exe", "SuiteSetup", true},
    {"English/Fax/AU/Fax Gateway/Setup.exe", "GateDesk", false},
    {"English/Firmware/Setup/setup.exe", "Flasher", false},
};

}  // namespace

std::string shellWord(const std::string& text) {
  std::string q = "'";
  for (char c : text) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

bool installLauncher(const Options&, Installation& out) {
  for (const LauncherEntry& e : kEntries) {
    const fs::path place = fs::path(out.programFolder) / e.place;
    std::error_code ec;
    fs::create_directories(place.parent_path(), ec);
    // The program folder and the suite root are found from the entry's own
    // place, so that a suite root copied or moved still starts its own.
    std::string up;
    for (const char* c = e.place; *c; ++c)
      if (*c == '/') up += "/..";
    std::string script = "#!/bin/sh\nprogram=$(cd \"$(dirname \"$0\")" + up + "\" && pwd) || exit 1\n";
    script += std::string("exec \"$program\"/") + shellWord(e.program);
    if (e.thisRoot) script += " --root \"$(cd \"$program/../../..\" && pwd)\"";
    script += "\n";
    // Replaced whole, so that an entry the disk has no room for fails the
    // run and the entry an earlier run wrote stays.
    const auto* bytes = reinterpret_cast<const uint8_t*>(script.data());
    const bool written =
        plat::file::replaceContent(place.string(), std::span(bytes, script.size()), 0755) == plat::file::Status::Ok;
    if (written)
      fs::permissions(place,
                      fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec | fs::perms::others_read |
                          fs::perms::others_exec,
                      ec);
    if (!written || ec) {
      return failOnFileSystem(out, "cannot write the launcher's entry " + place.string());
    }
  }
  out.report.push_back(
      "Launcher: its installer strips start the installed document manager, gateway manager and "
      "firmware wizard, and this installer again for the printers");
  return true;
}

}  // namespace suitesetup
