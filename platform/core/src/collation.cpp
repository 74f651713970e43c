// compareInUserLocale: texts in the order of the user's locale, through
// ICU's collators (one per locale name, made once and shared: a collator
// compares from any thread once it is made).  ICU's collation library is
// bound at the first comparison: most programs never sort a text, and it
// costs every start that links it a millisecond of loading.
#include "plat/text.h"

#include <plat/processors.h>
#include <plat/system_library.h>
#include <unicode/ucol.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

namespace plat::text {

namespace {

// ICU's entry points carry its version in their names (ucol_open is
// ucol_open_72): the names are spelt as the header spells them.
#define PLAT_ICU_NAME_OF(f) #f
#define PLAT_ICU_NAME(f) PLAT_ICU_NAME_OF(f)

struct Collation {
  decltype(&::ucol_open) open = nullptr;
  decltype(&::ucol_close) close = nullptr;
  decltype(&::ucol_strcollUTF8) strcollUTF8 = nullptr;
  decltype(&::ucol_getSortKey) getSortKey = nullptr;
};

#define PLAT_ICU_SONAME "libicui18n.so." U_ICU_VERSION_SHORT

const Collation& icu() {
  static const Collation bound = [] {
    Collation t;
    plat::bindSystemLibrary(PLAT_ICU_SONAME,
                            {{PLAT_ICU_NAME(ucol_open), reinterpret_cast<void**>(&t.open)},
                             {PLAT_ICU_NAME(ucol_close), reinterpret_cast<void**>(&t.close)},
                             {PLAT_ICU_NAME(ucol_strcollUTF8), reinterpret_cast<void**>(&t.strcollUTF8)},
                             {PLAT_ICU_NAME(ucol_getSortKey), reinterpret_cast<void**>(&t.getSortKey)}});
    return t;
  }();
  return bound;
}

const plat::NeededSystemLibrary icuNeeded{PLAT_ICU_SONAME, "libicu" U_ICU_VERSION_SHORT};

// The ICU name of the locale the environment names: "de_DE.UTF-8@euro"
// gives "de_DE"; "C", "POSIX" and nothing give the root collation.
std::string userLocaleName() {
  const char* v = nullptr;
  for (const char* var : {"LC_ALL", "LC_COLLATE", "LANG"}) {
    v = std::getenv(var);
    if (v && *v) break;
    v = nullptr;
  }
  std::string name = v ? v : "";
  name = name.substr(0, name.find_first_of(".@"));
  if (name == "C" || name == "POSIX") name.clear();
  return name;
}

UCollator* collatorFor(const std::string& locale) {
  static std::mutex m;
  static std::map<std::string, UCollator*> made;  // kept to the process's end
  std::lock_guard lock(m);
  auto [it, fresh] = made.try_emplace(locale, nullptr);
  if (fresh) {
    UErrorCode status = U_ZERO_ERROR;
    UCollator* c = icu().open(locale.c_str(), &status);
    if (U_FAILURE(status)) {
      if (c) icu().close(c);
      c = nullptr;
    }
    it->second = c;
  }
  return it->second;
}

int sign(int v) { return v < 0 ? -1 : v > 0 ? 1 : 0; }

// Valid UTF-8 as UTF-16 code units.
void utf16Of(std::string_view s, std::u16string& out) {
  out.clear();
  for (size_t i = 0; i < s.size();) {
    const auto b = uint8_t(s[i]);
    const int n = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
    uint32_t c = n == 1 ? b : b & (0x7F >> n);
    for (int k = 1; k < n; ++k) c = (c << 6) | (uint8_t(s[i + size_t(k)]) & 0x3F);
    i += size_t(n);
    if (c < 0x10000) {
      out.push_back(char16_t(c));
    } else {
      c -= 0x10000;
      out.push_back(char16_t(0xD800 + (c >> 10)));
      out.push_back(char16_t(0xDC00 + (c & 0x3FF)));
    }
  }
}

}  // namespace

int compareInUserLocale(std::string_view a, std::string_view b) {
  UCollator* c = isUtf8(a) && isUtf8(b) ? collatorFor(userLocaleName()) : nullptr;
  if (c) {
    UErrorCode status = U_ZERO_ERROR;
    const UCollationResult r = icu().strcollUTF8(c, a.data(), int32_t(a.size()), b.data(), int32_t(b.size()), &status);
    if (U_SUCCESS(status)) return r == UCOL_LESS ? -1 : r == UCOL_GREATER ? 1 : 0;
  }
  return sign(a.compare(b));
}

}  // namespace plat::text

namespace plat::text {

namespace {

// The keys of texts [begin, end) into `keys`, which holds a place for each.
bool keysOf(UCollator* c, const std::vector<std::string_view>& texts, std::vector<std::string>& keys, size_t begin,
            size_t end) {
  std::u16string units;
  for (size_t i = begin; i < end; ++i) {
    utf16Of(texts[i], units);
    std::string& key = keys[i];
    key.resize(std::max<size_t>(key.capacity(), 32));
    for (;;) {
      // The length with the key's closing zero byte, which the key leaves out.
      const int32_t need = icu().getSortKey(c, reinterpret_cast<const UChar*>(units.data()), int32_t(units.size()),
                                            reinterpret_cast<uint8_t*>(key.data()), int32_t(key.size()));
      if (need <= 0) return false;
      if (size_t(need) <= key.size()) {
        key.resize(size_t(need) - 1);
        break;
      }
      key.resize(size_t(need));
    }
  }
  return true;
}

// The threads to share the keys of `count` texts: one for each few
// thousand texts, within the processors this process may use.
unsigned keyThreadsFor(size_t count) {
  constexpr size_t kTextsAThread = 2048;
  if (count < 2 * kTextsAThread) return 1;
  return unsigned(std::clamp<size_t>(std::min<size_t>(plat::allowedProcessors(), count / kTextsAThread), 1, 4));
}

}  // namespace

bool sortKeysInUserLocale(const std::vector<std::string_view>& texts, std::vector<std::string>& keys) {
  keys.clear();
  for (const std::string_view t : texts)
    if (!isUtf8(t)) return false;
  UCollator* c = collatorFor(userLocaleName());
  if (!c || !icu().getSortKey) return false;
  keys.resize(texts.size());
  // A folder's thousands of names share the collator (its keys are made
  // from any thread) in parts on threads; the caller makes the first part.
  const unsigned parts = keyThreadsFor(texts.size());
  const size_t n = texts.size();
  std::vector<std::thread> helpers;
  std::vector<char> made(parts, 0);
  unsigned part = 1;
  try {
    for (; part < parts; ++part)
      helpers.emplace_back([&, part] { made[part] = keysOf(c, texts, keys, n * part / parts, n * (part + 1) / parts); });
  } catch (const std::system_error&) {
  }
  // The parts no thread took, here.
  bool ok = keysOf(c, texts, keys, 0, n / parts);
  for (unsigned p = part; p < parts && ok; ++p) ok = keysOf(c, texts, keys, n * p / parts, n * (p + 1) / parts);
  for (std::thread& h : helpers) h.join();
  for (unsigned p = 1; p < part; ++p) ok = ok && made[p];
  if (!ok) keys.clear();
  return ok;
}

}  // namespace plat::text
