// The editor's start-up.
#include <coverlet/designer/startup.h>

#include <plat/path.h>
#include <plat/profile.h>
#include <plat/ui/beep.h>
#include <plat/ui/message_box.h>

#include <filesystem>

namespace coverlet::designer {

namespace {

// The sheet a start names: its name in the common folder, or the path of a
// file there (a shell's "./Quick.psf" in that folder, made absolute before
// the program enters its own folder), which is taken by its name.  Any
// other path stays as given, and its reading says it is no cover sheet.
std::string sheetOfCommandLine(const std::string& commonFolder, const std::string& commandLine) {
  namespace fs = std::filesystem;
  if (commandLine.find('/') == std::string::npos) return commandLine;
  std::error_code ec;
  const fs::path given(commandLine);
  const fs::path folder = fs::weakly_canonical(given.parent_path(), ec);
  if (ec || !given.has_filename()) return commandLine;
  const fs::path common = fs::weakly_canonical(commonFolder, ec);
  return !ec && folder == common ? given.filename().string() : commandLine;
}

}  // namespace

Program programFor(const std::string& programFolder, const std::string& commandLine) {
  Program p;
  p.programFolder = programFolder;
  p.commonFolder = plat::path::join(programFolder, "common");
  p.handoffIniPath = plat::profile::resolveFile("Handoff.ini");
  p.databasePath = plat::path::join(programFolder, "DeDid.mdb");
  const int32_t code =
      plat::profile::getInt("Initialization", "CountryCode", 0, plat::path::join(programFolder, "Dedid.cfg"));
  p.countryCode = int16_t(code == 0 ? 1 : code);
  p.commandLine = sheetOfCommandLine(p.commonFolder, commandLine);
  p.labels = Labels(plat::path::join(programFolder, kLabelFile));
  return p;
}

bool checkDatabase(const Program& p) {
  if (plat::path::exists(p.databasePath)) return true;
  plat::ui::messageBeep();
  plat::ui::messageBox(nullptr, p.labels.get(-196) + "\r" + p.databasePath, p.labels.get(1),
                       plat::ui::mb::Ok | plat::ui::mb::IconWarning);
  return false;
}

}  // namespace coverlet::designer
