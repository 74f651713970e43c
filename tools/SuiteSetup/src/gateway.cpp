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
// connection there stays on the machine), unless the installer was given
// one; and the user's own address on the machine.  A profile the user set
// up is kept; only a mail server given to the installer changes its server.
constexpr const char* kLocalMailServer = "smtp://localhost:25";

// The host of an smtp:// or smtps:// URL.
std::string urlHost(const std::string& url) {
  const size_t start = url.find("://") + 3;
  if (url.compare(start, 1, "[") == 0) return url.substr(start + 1, url.find(']', start) - start - 1);
  return url.substr(start, url.find_first_of(":/", start) - start);
}

// Plain SMTP only to a server on this machine; elsewhere STARTTLS is
// required (an smtps:// URL is TLS from the start either way).
std::string securityFor(const std::string& url) {
  const std::string host = urlHost(url);
  const bool loopback = host == "localhost" || host.starts_with("127.") || host == "::1";
  return url.starts_with("smtp://") && loopback ? "none" : "starttls";
}

void chooseMailProfile(const Options& options, Installation& out) {
  plat::registry::Key profile;
  const std::string key = std::string(plat::mapi::kProfilesKey) + "\\" + plat::mapi::kDefaultProfileName;
  const std::string named = "Mail: the profile \"" + std::string(plat::mapi::kDefaultProfileName) + "\"";
  // A profile key without values is what a run stopped after making it
  // left: it gets the values of a new profile.  The values go in together,
  // so that a stopped run never leaves a server without its security.
  if (plat::registry::Key::open(plat::registry::Hive::CurrentUser, key, profile) == plat::registry::Result::Ok &&
      hasValues(profile)) {
    std::string server;
    profile.queryString("Server", server);
    if (options.mailServer.empty() || options.mailServer == server) {
      out.report.push_back(named + " kept, sending through " + server);
      return;
    }
    profile.setValues(
        {{"Server", textValue(options.mailServer)}, {"Security", textValue(securityFor(options.mailServer))}});
    out.report.push_back(named + " now sends through " + options.mailServer);
    return;
  }
  if (plat::registry::Key::create(plat::registry::Hive::CurrentUser, key, profile) != plat::registry::Result::Ok) return;
  const passwd* user = ::getpwuid(::geteuid());
  const std::string name = user && user->pw_name ? user->pw_name : "user";
  const std::string gecos = user && user->pw_gecos ? user->pw_gecos : "";
  const std::string server = options.mailServer.empty() ? kLocalMailServer : options.mailServer;
  profile.setValues({{"Server", textValue(server)},
                     {"Sender", textValue(name + "@localhost")},
                     {"SenderName", textValue(gecos.substr(0, gecos.find(',')))},
                     {"Security", textValue(securityFor(server))}});
  out.report.push_back(named + " sends through " + server + " as " + name + "@localhost");
}

}  // namespace

bool mailServerUrl(const std::string& url) {
  return (url.starts_with("smtp://") || url.starts_with("smtps://")) && !urlHost(url).empty();
}

bool installGateway(const Options& options, Installation& out) {
  plat::registry::Key messaging, manager;
  if (!machineKey(plat::mapi::kMessagingKey, messaging, out) || !machineKey(kManagerKey, manager, out)) return false;
  messaging.setString(plat::mapi::kInstalledValue, "1");
  manager.setString("GateDeskInstallationPath", out.programFolder + "/");
  chooseMailProfile(options, out);
  if (!installGatewayPorts(options, out)) return false;
  out.report.push_back("Fax gateway: the mail layer, the gateway manager in " + out.programFolder);
  return true;
}

}  // namespace suitesetup
