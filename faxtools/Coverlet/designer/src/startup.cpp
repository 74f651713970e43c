// The editor's start-up.
#include <coverlet/designer/startup.h>

#include <plat/path.h>
#include <plat/profile.h>
#include <plat/ui/beep.h>
#include <plat/ui/message_box.h>

namespace coverlet::designer {

Program programFor(const std::string& programFolder, const std::string& commandLine) {
  Program p;
  p.programFolder = programFolder;
  p.commonFolder = plat::path::join(programFolder, "common");
  p.handoffIniPath = plat::profile::resolveFile("Handoff.ini");
  p.databasePath = plat::path::join(programFolder, "DeDid.mdb");
  const int32_t code =
      plat::profile::getInt("Initialization", "CountryCode", 0, plat::path::join(programFolder, "Dedid.cfg"));
  p.countryCode = int16_t(code == 0 ? 1 : code);
  p.commandLine = commandLine;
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
