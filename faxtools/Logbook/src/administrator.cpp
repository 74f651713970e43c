// The administrator password and the user list.
#include <logbook/administrator.h>
#include <logbook/settings.h>

#include <plat/digest.h>
#include <plat/profile.h>
#include <plat/text.h>

#include <cstdio>

namespace logbook {

namespace {

constexpr const char* kPasswordKey = "PassWord";
constexpr const char* kUserSection = "CompName";
constexpr size_t kNameBytes = 259;

std::string_view trimBlanks(std::string_view s) {
  const size_t b = s.find_first_not_of(' ');
  if (b == std::string_view::npos) return {};
  return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

}  // namespace

std::string passwordText(std::string_view typed) { return plat::md5Text(trimBlanks(typed)); }

bool passwordMatches(const LogbookSettings& s, std::string_view typed) {
  // A missing key reads as "LOSS", which no digest equals.
  return passwordText(typed) == s.dedid(kPasswordKey);
}

bool storePassword(const LogbookSettings& s, std::string_view typed) {
  return plat::profile::writeString(std::string(kInitSection).c_str(), kPasswordKey, passwordText(typed).c_str(),
                                    s.dedidCfg);
}

std::string UserList::keyOf(int slot) {
  char key[24];
  std::snprintf(key, sizeof key, "Name%03d", slot);
  return key;
}

int32_t UserList::slotCount() const {
  return std::max<int32_t>(plat::profile::getInt(kUserSection, "UserCount", 0, file_), 0);
}

std::string UserList::name(int slot) const {
  const std::optional<std::string> v = plat::profile::value(kUserSection, keyOf(slot), file_);
  return v ? std::string(plat::text::trim(plat::text::cutAtBoundary(*v, kNameBytes))) : std::string();
}

std::vector<UserList::User> UserList::users() const {
  std::vector<User> out;
  const int32_t count = slotCount();
  for (int slot = 1; slot <= count; ++slot)
    if (std::string n = name(slot); !n.empty()) out.push_back({slot, std::move(n)});
  return out;
}

UserList::Added UserList::add(std::string_view typed) const {
  if (typed.empty()) return Added::Nothing;
  if (typed.find_first_of("\r\n") != std::string_view::npos) return Added::Refused;
  const int32_t count = slotCount();
  for (int slot = 1; slot <= count; ++slot) {
    if (!name(slot).empty()) continue;
    const std::string value(typed);
    return plat::profile::writeString(kUserSection, keyOf(slot).c_str(), value.c_str(), file_) ? Added::Stored
                                                                                                : Added::WriteFailed;
  }
  return Added::NoFreeSlot;
}

bool UserList::remove(int slot) const {
  return plat::profile::writeString(kUserSection, keyOf(slot).c_str(), "", file_);
}

}  // namespace logbook
