/*
 * Sets up the fonts, the configuration file and the registry value before the one start call, and
 * returns false as soon as the file or key cannot be made or the start does not answer 1.
 */
#include "static_start.h"

#include <adjunct/adjunct.h>
#include <plat/gfx.h>
#include <plat/registry.h>
#include <testkit/suite_root.h>

namespace adjtest {

bool startLinkedLibrary(const std::string& folder) {
  plat::gfx::fonts::useOnlyFiles({"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"});
  std::string cfg = folder + "/Adjunct.cfg";
  if (!testkit::writeFile(cfg,
                          "[Registry]\r\nManufacturer=M\r\nGroup=G\r\nName=N\r\n"
                          "[Image correction library]\r\nName=Retouch.dll\r\n"
                          "[File I/O library]\r\nName=ScribeStandInFull.dll\r\nConfig=Scribe.cfg\r\n" +
                              std::string(kTransferListsText))) {
    return false;
  }
  plat::registry::Key key;
  // The path repeats the Manufacturer, Group and Name written above, so the two must change
  // together.
  if (plat::registry::Key::create(plat::registry::Hive::LocalMachine, "SOFTWARE\\M\\G\\N", key) !=
      plat::registry::Result::Ok) {
    return false;
  }
  key.setString("File I/O library path", ADJUNCT_STAND_IN_DIR);
  return CommSubRoutinesInit(cfg.c_str()) == 1;
}

}  // namespace adjtest
