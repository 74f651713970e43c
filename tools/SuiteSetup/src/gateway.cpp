// The fax gateway: the mail layer marked installed (the gateway programs
// refuse to start without Simple MAPI) with a first mail profile, and the
// gateway manager's folder, which the database server's tray menu starts
// the manager from and the manager keeps its history in.
#include "steps.h"

#include <plat/mapi_profile.h>
#include <plat/path.h>

#include <pwd.h>
#include <unistd.h>

namespace suitesetup {

namespace {

constexpr const char* kManagerKey = "Software\\Telvora\\Telvora Gateway Manager\\2.00.000";

// The mail server of the machine itself, on the loopback (a plain
// connection there stays on the machine), and the user's own address on
// it.  A profile the user set up is kept.
void chooseMailProfile(Installation& out) {
  plat::registry::Key profile;
  const std::string key = std::string(plat::mapi::kProfilesKey) + "\\" + plat::mapi::kDefaultProfileName;
  if (plat::registry::Key::open(plat::registry::Hive::CurrentUser, key, profile) == plat::registry::Result::Ok) return;
  if (plat::registry::Key::create(plat::registry::Hive::CurrentUser, key, profile) != plat::registry::Result::Ok) return;
  const passwd* user = ::getpwuid(::geteuid());
  const std::string name = user && user->pw_name ? user->pw_name : "user";
  const std::string gecos = user && user->pw_gecos ? user->pw_gecos : "";
  profile.setString("Server", "smtp://localhost:25");
  profile.setString("Sender", name + "@localhost");
  profile.setString("SenderName", gecos.substr(0, gecos.find(',')));
  profile.setString("Security", "none");
  out.report.push_back("Mail: the profile \"" + std::string(plat::mapi::kDefaultProfileName) +
                       "\" sends through smtp://localhost:25 as " + name + "@localhost");
}

}  // namespace

bool installGateway(const Options&, Installation& out) {
  plat::registry::Key messaging, manager;
  if (!machineKey(plat::mapi::kMessagingKey, messaging, out) || !machineKey(kManagerKey, manager, out)) return false;
  messaging.setString(plat::mapi::kInstalledValue, "1");
  manager.setString("GateDeskInstallationPath", out.programFolder + "/");
  chooseMailProfile(out);
  out.report.push_back("Fax gateway: the mail layer, the gateway manager in " + out.programFolder);
  return true;
}

}  // namespace suitesetup
