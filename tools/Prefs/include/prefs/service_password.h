#pragma once
// The service password as the registry keeps it: a salted yescrypt hash
// (libxcrypt; the "$y$" that opens it tells it from the older form), or a
// value of the older form, the Base64 text of the password, which is still
// read and is replaced by a hash at the next change.  A value in neither
// form matches no password.  Typed passwords are compared in constant time
// and never kept beyond the check.
#include <string>
#include <string_view>

namespace prefs {

class CMfpBase64 {
 public:
  virtual ~CMfpBase64() = default;
  // Standard Base64 (A-Z, a-z, 0-9, "+", "/", "=" padding at the end): the
  // number of bytes decoded into `out`, or -1 (out empty) when the length
  // is not a multiple of 4 or a character does not belong.
  static int Decode(std::string_view text, std::string& out);
};

// What a typed password is checked against: the stored value, or the
// installation's default when none is stored.
class CServicePassword {
 public:
  static CServicePassword Stored(std::string value);
  static CServicePassword Default(std::string password);

  bool Verify(std::string_view typed) const;
  // The stored form of a new password; empty when no hash could be made.
  static std::string Hash(std::string_view password);

 private:
  enum class Form { Plain, Hashed, Unreadable };
  CServicePassword(Form form, std::string value) : form_(form), value_(std::move(value)) {}
  Form form_;
  std::string value_;  // plain text (the default or a decoded older value), or the hash
};

}  // namespace prefs
