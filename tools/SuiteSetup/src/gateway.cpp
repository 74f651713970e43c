// The fax gateway: the mail layer marked installed (the gateway programs
// refuse to start without Simple MAPI), and the gateway manager's folder,
// which the database server's tray menu starts the manager from and the
// manager keeps its history in.
#include "steps.h"

#include <plat/mapi_profile.h>
#include <plat/path.h>

namespace suitesetup {

namespace {

constexpr const char* kManagerKey = "Software\\Telvora\\Telvora Gateway Manager\\2.00.000";

}  // namespace

bool installGateway(const Options&, Installation& out) {
  plat::registry::Key messaging, manager;
  if (!machineKey(plat::mapi::kMessagingKey, messaging, out) || !machineKey(kManagerKey, manager, out)) return false;
  messaging.setString(plat::mapi::kInstalledValue, "1");
  manager.setString("GateDeskInstallationPath", out.programFolder + "/");
  out.report.push_back("Fax gateway: the mail layer, the gateway manager in " + out.programFolder);
  return true;
}

}  // namespace suitesetup
