#pragma once
// Reading the fields of a composite item's line (split at commas, quotes
// kept) into the sub-lines of its sub-items.
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace prefs {

// The decimal number of field i; 0 when the line has no field i.
inline int FieldNumber(const std::vector<std::string>& f, size_t i) {
  return i < f.size() ? std::atoi(f[i].c_str()) : 0;
}

// Fields [from, from + count) appended to `out`; false when the line ends
// first (a negative count takes none).
inline bool TakeFields(const std::vector<std::string>& f, size_t from, long long count,
                       std::vector<std::string>& out) {
  count = std::max(count, 0LL);
  if (from > f.size() || static_cast<size_t>(count) > f.size() - from) return false;
  out.insert(out.end(), f.begin() + static_cast<long>(from), f.begin() + static_cast<long>(from + count));
  return true;
}

// A block of `fixed` fields whose last is the count of the fields that
// follow it: appended to `out` and `at` moved past it; false when the line
// ends first.
inline bool TakeCountedBlock(const std::vector<std::string>& f, size_t& at, size_t fixed,
                             std::vector<std::string>& out) {
  if (!TakeFields(f, at, static_cast<long long>(fixed), out)) return false;
  const int counted = std::max(FieldNumber(f, at + fixed - 1), 0);
  if (!TakeFields(f, at + fixed, counted, out)) return false;
  at += fixed + static_cast<size_t>(counted);
  return true;
}

// The head of every sub-line: group, variable and the sub-item's type.
inline std::vector<std::string> SubLineHead(const std::vector<std::string>& f, const char* type) {
  return {f[0], f[1], type};
}

}  // namespace prefs
