// Text comparison without regard to letter case in every cased script:
// both sides are compared code point by code point after Unicode simple case
// folding.  Bytes that are no valid UTF-8 compare by their value, above every
// code point, so that the order stays total.  The folded text orders by its
// bytes exactly as the collation orders the texts, so a folded key column
// with the engine's own collation serves case-blind lookups in files any
// SQLite tool reads.
#include <dlfcn.h>
#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <cstdio>
#include <cstdlib>

#include "internal.h"

namespace plat::db {
namespace {

// ICU's common library is bound at the first text beyond ASCII: most
// programs' keys never have one, and linking it costs every start more
// than a millisecond of loading.  Its entry points carry ICU's version in
// their names, spelt here as the header spells them.
#define PLAT_DB_ICU_NAME_OF(f) #f
#define PLAT_DB_ICU_NAME(f) PLAT_DB_ICU_NAME_OF(f)

using FoldCase = decltype(&::u_foldCase);

FoldCase boundFoldCase() {
  static const FoldCase bound = [] {
    const char* soname = "libicuuc.so." U_ICU_VERSION_SHORT;
    // Never closed, as a library linked in; one that is missing ends the
    // process as the dynamic linker would: case folding keeps stored keys
    // in order, and no other folding may stand in for it.
    void* handle = ::dlopen(soname, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    void* f = handle ? ::dlsym(handle, PLAT_DB_ICU_NAME(u_foldCase)) : nullptr;
    if (!f) {
      std::fprintf(stderr, "cannot load %s: %s\n", soname, handle ? "no u_foldCase" : ::dlerror());
      std::_Exit(127);
    }
    return reinterpret_cast<FoldCase>(f);
  }();
  return bound;
}

inline UChar32 foldCase(UChar32 c) { return boundFoldCase()(c, U_FOLD_CASE_DEFAULT); }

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
    int64_t ka = ua < 0 ? 0x110000 + a[si] : static_cast<int64_t>(foldCase(ua));
    int64_t kb = ub < 0 ? 0x110000 + b[sj] : static_cast<int64_t>(foldCase(ub));
    if (ka != kb) return ka < kb ? -1 : 1;
  }
  if (i < na) return 1;
  if (j < nb) return -1;
  return 0;
}

int collateText(void*, int na, const void* a, int nb, const void* b) {
  return foldedCompare(static_cast<const uint8_t*>(a), na, static_cast<const uint8_t*>(b), nb);
}

// nvfold(text): foldText in statements.  Null stays Null.
void foldFunction(sqlite3_context* context, int, sqlite3_value** args) {
  if (sqlite3_value_type(args[0]) == SQLITE_NULL) return sqlite3_result_null(context);
  const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(args[0]));
  const std::string folded = foldText({text ? text : "", static_cast<size_t>(sqlite3_value_bytes(args[0]))});
  sqlite3_result_text64(context, folded.data(), folded.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
}

}  // namespace

std::string foldText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  const auto* s = reinterpret_cast<const uint8_t*>(text.data());
  const auto n = static_cast<int32_t>(text.size());
  int32_t i = 0;
  while (i < n) {
    if (s[i] < 0x80) {
      out += static_cast<char>(asciiFold(s[i++]));
      continue;
    }
    const int32_t start = i;
    UChar32 c;
    U8_NEXT(s, i, n, c);
    if (c < 0) {
      // A stray byte: F8 (never in UTF-8) and the byte, above every code
      // point and in byte order, as the collation orders it.
      out += '\xF8';
      out += static_cast<char>(s[start]);
      i = start + 1;
      continue;
    }
    uint8_t unit[U8_MAX_LENGTH];
    int32_t length = 0;
    U8_APPEND_UNSAFE(unit, length, foldCase(c));
    out.append(reinterpret_cast<const char*>(unit), static_cast<size_t>(length));
  }
  return out;
}

int compareText(std::string_view a, std::string_view b) {
  return foldedCompare(reinterpret_cast<const uint8_t*>(a.data()), static_cast<int32_t>(a.size()),
                       reinterpret_cast<const uint8_t*>(b.data()), static_cast<int32_t>(b.size()));
}

namespace detail {

bool registerCollation(sqlite3* db) {
  return sqlite3_create_collation_v2(db, kCollation, SQLITE_UTF8, nullptr, collateText, nullptr) == SQLITE_OK &&
         sqlite3_create_function_v2(db, kFoldFunction, 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS,
                                    nullptr, foldFunction, nullptr, nullptr, nullptr) == SQLITE_OK;
}

}  // namespace detail
}  // namespace plat::db
