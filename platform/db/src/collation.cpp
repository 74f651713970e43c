// Text comparison without regard to letter case in every cased script:
// both sides are compared code point by code point after Unicode simple case
// folding.  Bytes that are no valid UTF-8 compare by their value, above every
// code point, so that the order stays total.
#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include "internal.h"

namespace plat::db {
namespace {

inline uint8_t asciiFold(uint8_t c) { return (c >= 'A' && c <= 'Z') ? static_cast<uint8_t>(c + 32) : c; }

int foldedCompare(const uint8_t* a, int32_t na, const uint8_t* b, int32_t nb) {
  int32_t i = 0, j = 0;
  while (i < na && j < nb) {
    uint8_t ca = a[i], cb = b[j];
    if ((ca | cb) < 0x80) {  // both ASCII: the common case
      uint8_t fa = asciiFold(ca), fb = asciiFold(cb);
      if (fa != fb) return fa < fb ? -1 : 1;
      ++i;
      ++j;
      continue;
    }
    UChar32 ua, ub;
    int32_t si = i, sj = j;
    U8_NEXT(a, i, na, ua);
    U8_NEXT(b, j, nb, ub);
    int64_t ka = ua < 0 ? 0x110000 + a[si] : static_cast<int64_t>(u_foldCase(ua, U_FOLD_CASE_DEFAULT));
    int64_t kb = ub < 0 ? 0x110000 + b[sj] : static_cast<int64_t>(u_foldCase(ub, U_FOLD_CASE_DEFAULT));
    if (ka != kb) return ka < kb ? -1 : 1;
  }
  if (i < na) return 1;
  if (j < nb) return -1;
  return 0;
}

int collateText(void*, int na, const void* a, int nb, const void* b) {
  return foldedCompare(static_cast<const uint8_t*>(a), na, static_cast<const uint8_t*>(b), nb);
}

}  // namespace

int compareText(std::string_view a, std::string_view b) {
  return foldedCompare(reinterpret_cast<const uint8_t*>(a.data()), static_cast<int32_t>(a.size()),
                       reinterpret_cast<const uint8_t*>(b.data()), static_cast<int32_t>(b.size()));
}

namespace detail {

bool registerCollation(sqlite3* db) {
  return sqlite3_create_collation_v2(db, kCollation, SQLITE_UTF8, nullptr, collateText, nullptr) == SQLITE_OK;
}

}  // namespace detail
}  // namespace plat::db
