#pragma once
// The value checks behind the type names that setting definitions attach
// to editable values ("DIGIT", "HHMM", "IP_ADDRESS", ...).
#include <string_view>

namespace toollib {

class CMfpValueCheck {
 public:
  virtual ~CMfpValueCheck() = default;
  // True when `name` is one of the 23 type names (exact, case-sensitive).
  static bool IsTypeName(std::string_view name);
  // Non-zero when `value` passes the check of `type`.  A name without a
  // check of its own ("MIN_MAX", an unknown name, and "NEED" unless
  // `applyNeed`) passes; "FULL_SIZE" needs at least `requiredLength` bytes.
  static int Check(std::string_view value, std::string_view type, int requiredLength, int applyNeed);
};

}  // namespace toollib
