#pragma once
// The administrator password and the user list.
//
// The password is kept as the MD5 text (32 lower-case hexadecimal digits)
// of the typed text, trimmed of blanks at both ends, in Dedid.cfg
// [initialization] PassWord, a file that other tools share in that form.
// An unsalted MD5 of at most eight characters in a readable file is a lock
// against the casual user, not access control: the journals themselves are
// guarded by their file permissions.  Neither the password nor its digest
// is ever logged or shown.
//
// The user list UserList.cfg in the send journal's folder: [CompName]
// UserCount slots (read, never written), slot n under "Name" + n with at
// least three digits; an empty or missing value is a free slot.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace logbook {

struct LogbookSettings;

// The typed password as it is stored.
std::string passwordText(std::string_view typed);
// True when the typed password is the stored one; never when none is stored.
bool passwordMatches(const LogbookSettings& s, std::string_view typed);
// Stores the typed password by a whole-file replace of Dedid.cfg, so that a
// failed write loses no other key.  False when it could not be written.
bool storePassword(const LogbookSettings& s, std::string_view typed);

class UserList {
 public:
  explicit UserList(std::string file) : file_(std::move(file)) {}

  struct User {
    int slot = 0;
    std::string name;
    bool operator==(const User&) const = default;
  };
  static std::string keyOf(int slot);

  int32_t slotCount() const;
  // The names of the slots 1 to UserCount, free slots left out.
  std::vector<User> users() const;

  enum class Added { Stored, Nothing, Refused, NoFreeSlot, WriteFailed };
  // Into the first free slot, as typed; an empty name stores nothing, a
  // name with a line break (which would write keys of its own) is refused.
  Added add(std::string_view name) const;
  // Empties the slot; false when the file could not be written.
  bool remove(int slot) const;

 private:
  std::string name(int slot) const;
  std::string file_;
};

}  // namespace logbook
