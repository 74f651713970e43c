/*
 * Stores mail profiles as registry subkeys under kProfilesKey for the current user and reads the
 * password from a file of which the profile holds just the path. readProfile and writeProfile
 * share their value names, so a field added to one needs the other. Reading reports no error and
 * falls back to defaults, while writing returns false if one value could not be stored.
 */
#include <plat/mapi_profile.h>
#include <plat/registry.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

namespace plat::mapi {
namespace {

std::string profileText(const registry::Key& key, const char* value, const std::string& def = {}) {
  std::string out;
  return key.queryString(value, out) == registry::Result::Ok ? out : def;
}

}  // namespace

// A null or empty name means the DefaultProfile value, and without that kDefaultProfileName.
Profile readProfile(const char* name) {
  Profile p;
  registry::Key mail;
  std::string wanted = name ? name : "";
  if (wanted.empty()) {
    if (registry::Key::open(registry::Hive::CurrentUser, kMailKey, mail) == registry::Result::Ok) {
      wanted = profileText(mail, "DefaultProfile");
    }
    if (wanted.empty()) wanted = kDefaultProfileName;
  }
  p.name = wanted;
  registry::Key key;
  // An unknown profile comes back with its name and the defaults of Profile.
  if (registry::Key::open(registry::Hive::CurrentUser, std::string(kProfilesKey) + "\\" + wanted, key) !=
      registry::Result::Ok) {
    return p;
  }
  p.server = profileText(key, "Server");
  p.sender = profileText(key, "Sender");
  p.senderName = profileText(key, "SenderName");
  p.user = profileText(key, "User");
  p.passwordFile = profileText(key, "PasswordFile");
  // sendSmtp demands encryption unless this is exactly "none".
  p.security = profileText(key, "Security", "starttls");
  p.caFile = profileText(key, "CAFile");
  uint32_t timeout = 0;
  if (key.queryDword("Timeout", timeout) == registry::Result::Ok && timeout > 0) {
    p.timeoutSeconds = static_cast<int>(timeout);
  }
  return p;
}

bool writeProfile(const Profile& p) {
  registry::Key key;
  const std::string name = p.name.empty() ? kDefaultProfileName : p.name;
  if (registry::Key::create(registry::Hive::CurrentUser, std::string(kProfilesKey) + "\\" + name, key) !=
      registry::Result::Ok) {
    return false;
  }
  // The call stands before `&& ok`, so a failed value does not keep the later ones from being
  // written.
  bool ok = key.setString("Server", p.server) == registry::Result::Ok;
  ok = key.setString("Sender", p.sender) == registry::Result::Ok && ok;
  ok = key.setString("SenderName", p.senderName) == registry::Result::Ok && ok;
  ok = key.setString("User", p.user) == registry::Result::Ok && ok;
  ok = key.setString("PasswordFile", p.passwordFile) == registry::Result::Ok && ok;
  ok = key.setString("Security", p.security) == registry::Result::Ok && ok;
  ok = key.setString("CAFile", p.caFile) == registry::Result::Ok && ok;
  ok = key.setDword("Timeout", static_cast<uint32_t>(p.timeoutSeconds)) == registry::Result::Ok && ok;
  return ok;
}

bool markInstalled() {
  registry::Key key;
  return registry::Key::create(registry::Hive::LocalMachine, kMessagingKey, key) == registry::Result::Ok &&
         key.setString(kInstalledValue, "1") == registry::Result::Ok;
}

PasswordFile readPasswordFile(const std::string& path, std::string& password) {
  password.clear();
  // O_NOFOLLOW makes a symbolic link fail here, which counts as Unsafe.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return errno == ENOENT ? PasswordFile::Missing : PasswordFile::Unsafe;
  struct stat st {};
  // Checked on the descriptor, so the file tested is the file read. Mode 0644 & 077 gives 044 and
  // is refused; 0600 gives 0.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid() || (st.st_mode & 077) != 0) {
    ::close(fd);
    return PasswordFile::Unsafe;
  }
  std::string text;
  char buf[512];
  ssize_t n;
  while ((n = ::read(fd, buf, sizeof buf)) > 0 && text.size() < 4096) text.append(buf, static_cast<size_t>(n));
  ::close(fd);
  // The first line is the password; without a line end, npos makes substr take everything.
  const size_t end = text.find_first_of("\r\n");
  password = text.substr(0, end);
  return PasswordFile::Ok;
}

}  // namespace plat::mapi
