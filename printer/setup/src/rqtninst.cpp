// RQTNInst: small stateless helpers that the driver's setup program calls
// by name: locale items, the time-zone bias, the default printer, a free
// printer name and whether a port exists.
#include <plat/export.h>
#include <plat/spool.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

namespace {

constexpr int kErrorInvalidParameter = 87;
constexpr int kErrorInvalidFlags = 1004;
constexpr uint32_t kLangEnglishUs = 0x0409, kLangJapanese = 0x0411;
// The longest printer name the spooler keeps.
constexpr size_t kMaxPrinterName = 220;

struct LocaleItem {
  uint32_t type;
  const char* english;
  const char* japanese;
};
// The numeric locale items a setup program asks for.
constexpr LocaleItem kLocaleItems[] = {
    {0x0001, "0409", "0411"},    // LOCALE_ILANGUAGE
    {0x0005, "1", "81"},         // LOCALE_ICOUNTRY
    {0x0009, "0409", "0411"},    // LOCALE_IDEFAULTLANGUAGE
    {0x000A, "1", "81"},         // LOCALE_IDEFAULTCOUNTRY
    {0x000B, "437", "932"},      // LOCALE_IDEFAULTCODEPAGE
    {0x000D, "1", "0"},          // LOCALE_IMEASURE
    {0x1004, "1252", "932"},     // LOCALE_IDEFAULTANSICODEPAGE
    {0x1007, "10000", "10001"},  // LOCALE_IDEFAULTMACCODEPAGE
};

uint32_t userLanguage() {
  for (const char* var : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* v = std::getenv(var);
    if (v && *v) return std::strncmp(v, "ja", 2) == 0 ? kLangJapanese : kLangEnglishUs;
  }
  return kLangEnglishUs;
}

// The text of a locale item, or null with the error.
const char* localeText(uint32_t locale, uint32_t type, int& error) {
  uint32_t lang = locale & 0xFFFF;
  if (lang == 0x0400 || lang == 0x0800 || lang == 0) lang = userLanguage();
  if (lang != kLangEnglishUs && lang != kLangJapanese) {
    error = kErrorInvalidParameter;
    return nullptr;
  }
  for (const auto& item : kLocaleItems) {
    if (item.type == (type & 0xFFFF)) return lang == kLangJapanese ? item.japanese : item.english;
  }
  error = kErrorInvalidFlags;
  return nullptr;
}

// True when the format prints exactly one integer and nothing else of the
// arguments, so that a caller's text cannot read or write beyond it.
bool oneIntegerFormat(const char* format) {
  int conversions = 0;
  for (const char* p = format; *p; ++p) {
    if (*p != '%') continue;
    if (p[1] == '%') {
      ++p;
      continue;
    }
    ++p;
    while (*p && std::strchr("-+ #0", *p)) ++p;
    while (*p >= '0' && *p <= '9') ++p;
    if (*p == '.') {
      ++p;
      while (*p >= '0' && *p <= '9') ++p;
    }
    if (!*p || !std::strchr("diuxX", *p)) return false;
    ++conversions;
  }
  return conversions == 1;
}

}  // namespace

NV_ENTRY int DllEntryPoint(void*, uint32_t reason, void*) { return reason <= 3 ? 1 : 0; }

NV_ENTRY int GetLocaleCode(uint32_t locale, uint32_t type, int* error) {
  int err = 0;
  const char* text = localeText(locale, type, err);
  if (!text) {
    if (error) *error = err;
    return -1;
  }
  return std::atoi(text);
}

NV_ENTRY uint32_t GetTimeZone(int32_t* bias) {
  ::tzset();
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  if (!::localtime_r(&now, &local)) {
    if (bias) *bias = 0;
    return 0xFFFFFFFF;  // TIME_ZONE_ID_INVALID
  }
  const long standardOffset = local.tm_gmtoff - (local.tm_isdst > 0 ? 3600 : 0);
  if (bias) *bias = static_cast<int32_t>(-standardOffset / 60);
  if (local.tm_isdst > 0) return 2;  // daylight
  return ::daylight ? 1 : 0;         // standard, or a zone without daylight time
}

NV_ENTRY uint32_t GetDefPrinter(char* name) {
  std::vector<plat::spool::PrinterInfo> list;
  const uint32_t err = plat::spool::enumPrinters(plat::spool::kEnumDefault, 1, list);
  if (err) return err;
  if (list.empty()) {
    std::string none;
    const uint32_t why = plat::spool::getDefaultPrinter(none);
    return why ? why : plat::spool::error::InvalidPrinterName;
  }
  const std::string& n = list[0].name;
  const size_t len = std::min(n.size(), kMaxPrinterName);
  std::memcpy(name, n.data(), len);
  name[len] = 0;
  return 0;
}

NV_ENTRY uint32_t GetPrinterName(char* name, const char* base, const char* suffixFormat) {
  if (!name || !base || !suffixFormat || !oneIntegerFormat(suffixFormat)) return kErrorInvalidParameter;
  char candidate[512];
  std::snprintf(candidate, sizeof(candidate), "%s", base);
  for (int counter = 1;;) {
    plat::spool::Handle h = nullptr;
    const uint32_t err = plat::spool::openPrinter(candidate, h);
    if (err == 0) {
      plat::spool::closePrinter(h);
      ++counter;
      char suffix[128];
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
      std::snprintf(suffix, sizeof(suffix), suffixFormat, counter);
#pragma GCC diagnostic pop
      std::snprintf(candidate, sizeof(candidate), "%s %s", base, suffix);
      continue;
    }
    if (err == plat::spool::error::InvalidPrinterName || err == plat::spool::error::InvalidParameter) {
      std::snprintf(name, 512, "%s", candidate);
      return 0;
    }
    return err;
  }
}

NV_ENTRY int CheckPortName(const char* port) {
  std::vector<plat::spool::PortInfo> ports;
  const uint32_t err = plat::spool::enumPorts(1, ports);
  if (err) return static_cast<int>(err);
  for (const auto& p : ports) {
    if (p.name == port) return 0;
  }
  return -1;
}
