// The PPD parser: one pass over the file, a statement reader, a dispatch
// through the keyword table (127-slot hash) and one handler per keyword that
// stores into the model.  First value wins for every field.
#include <plat/file.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <mutex>
#include <vector>

#include "ppd/ppd_model.h"

namespace ppd {

// ---- arena ----

ParserArena::~ParserArena() {
  for (Block* b = first_; b;) {
    Block* next = b->link;
    std::free(b);
    b = next;
  }
}

namespace {
// Rounded to the pointer size (4 bytes on Win32), so records stay aligned.
constexpr size_t arenaRound(size_t n) { return (n + sizeof(void*) - 1) & ~(sizeof(void*) - 1); }
}  // namespace

void* ParserArena::allocate(size_t n) {
  if (n > std::numeric_limits<uint32_t>::max() - 16) return nullptr;
  for (Block* b = first_; b; b = b->link) {
    if (b->free >= n) {
      size_t take = n < b->free ? std::min<size_t>(arenaRound(n), b->free) : n;
      uint8_t* p = b->next;
      b->next += take;
      b->free -= uint32_t(take);
      return p;
    }
  }
  const size_t usable = std::max<size_t>(kBlockBytes, arenaRound(n));
  auto* b = static_cast<Block*>(std::calloc(1, sizeof(Block) + usable + 16));
  if (!b) return nullptr;
  // Payload starts 16 bytes in, as the block header of the 32-bit layout.
  uint8_t* base = reinterpret_cast<uint8_t*>(b) + (sizeof(Block) > 16 ? sizeof(Block) : 16);
  b->size = uint32_t(usable);
  b->free = uint32_t(usable);
  b->next = base;
  b->link = nullptr;
  if (!first_) {
    first_ = b;
  } else {
    Block* last = first_;
    while (last->link) last = last->link;
    last->link = b;
  }
  uint8_t* p = b->next;
  const size_t take = std::min<size_t>(arenaRound(n), b->free);
  b->next += take;
  b->free -= uint32_t(take);
  return p;
}

const char* ParserArena::copy(std::string_view s) {
  auto* p = static_cast<char*>(allocate(s.size() + 1));
  if (!p) return nullptr;
  std::memcpy(p, s.data(), s.size());
  p[s.size()] = 0;
  return p;
}

uint16_t crc16Xmodem(const uint8_t* data, size_t size, uint16_t crc) {
  static const std::array<uint16_t, 256> table = [] {
    std::array<uint16_t, 256> t{};
    for (unsigned i = 0; i < 256; ++i) {
      uint16_t c = uint16_t(i << 8);
      for (int k = 0; k < 8; ++k) c = uint16_t(c & 0x8000 ? (c << 1) ^ 0x1021 : c << 1);
      t[i] = c;
    }
    return t;
  }();
  for (size_t i = 0; i < size; ++i) crc = uint16_t((crc << 8) ^ table[((crc >> 8) ^ data[i]) & 0xFF]);
  return crc;
}

namespace {

enum Code { kContinue = 0, kEndOfFile = 1, kIgnored = 3, kNoMemory = 4 };
enum ValueKind : uint8_t { kNone = 0, kQuoted = 2, kSymbol = 3, kPlain = 4 };
enum Form : uint16_t { kAny = 0, kQ = 1, kQP = 2, kP = 4, kOpt = 8, kRep = 16 };
constexpr size_t kNameMax = 40;
constexpr size_t kTokenMax = 39;

struct Statement {
  std::string keyword, option, translation, value;
  ValueKind kind = kNone;
};

class Parser;
using Handler = Code (Parser::*)(const Statement&);

struct KeywordRow {
  const char* keyword;
  Handler handler;
  uint16_t predefined;
  uint16_t form;
};

// The rows of one build and the 127-slot hash over them.
struct KeywordTable {
  std::vector<KeywordRow> rows;
  std::array<int16_t, 127> slots;
};

// ---- small value helpers ----

bool isSpace(int c) { return c == ' ' || c == '\t'; }
bool isLineEnd(int c) { return c == '\r' || c == '\n'; }

std::vector<std::string_view> tokens(std::string_view v) {
  std::vector<std::string_view> out;
  size_t i = 0;
  while (i < v.size()) {
    while (i < v.size() && (isSpace(v[i]) || isLineEnd(v[i]))) ++i;
    size_t s = i;
    while (i < v.size() && !isSpace(v[i]) && !isLineEnd(v[i])) ++i;
    if (i > s) out.push_back(v.substr(s, std::min(i - s, kTokenMax)));
  }
  return out;
}

// The code of the first listed text that the value begins with, followed by
// the end or white space.
template <size_t N>
std::optional<int> lookup(std::string_view v, const std::pair<const char*, int> (&table)[N]) {
  for (const auto& [text, code] : table) {
    const size_t n = std::strlen(text);
    if (v.substr(0, n) == text && (v.size() == n || isSpace(v[n]) || isLineEnd(v[n]))) return code;
  }
  return std::nullopt;
}

const std::pair<const char*, int> kBooleans[] = {{"True", 1}, {"False", 0}};
const std::pair<const char*, int> kProtocols[] = {{"PJL", 1}, {"BCP", 2}, {"TBCP", 4}, {"SIC", 8}};
const std::pair<const char*, int> kEncodings[] = {
    {"ISOLatin1", 1}, {"JIS83-RKSJ", 2}, {"MaxStandard", 3}, {"WindowsANSI", 4}, {"None", 0}};
const std::pair<const char*, int> kLanguages[] = {
    {"English", 1},   {"Danish", 1},  {"Dutch", 1},   {"Finnish", 1},  {"French", 1},   {"German", 1},
    {"Italian", 1},   {"Norwegian", 1}, {"Portuguese", 1}, {"Spanish", 1}, {"Swedish", 1}, {"Chinese", 0},
    {"Japanese", 2},  {"Russian", 0}};
const std::pair<const char*, int> kRasterizers[] = {{"None", 0}, {"Accept68k", 1}, {"Type42", 2}, {"TrueImage", 3}};
const std::pair<const char*, int> kOrientations[] = {{"Any", 0}, {"Plus90", 1}, {"Minus90", 2}};
const std::pair<const char*, int> kUiTypes[] = {{"PickOne", 1}, {"PickMany", 2}, {"Boolean", 0}};
const std::pair<const char*, int> kSections[] = {{"ExitServer", 1}, {"Prolog", 2},  {"DocumentSetup", 4},
                                                 {"PageSetup", 8},  {"JCLSetup", 16}, {"AnySetup", 32}};
const std::pair<const char*, int> kExtensions[] = {{"DPS", 1}, {"CMYK", 2}, {"Composite", 4}, {"FileSystem", 8}};
const std::pair<const char*, int> kCodecs[] = {{"MH", 1}, {"MR", 2}, {"MMR", 3}, {"JBIG", 4}};
const std::pair<const char*, int> kParams[] = {
    {"Width", 0}, {"Height", 1}, {"WidthOffset", 2}, {"HeightOffset", 3}, {"Orientation", 4}};
const std::pair<const char*, int> kParamTypes[] = {{"int", 0}, {"real", 1}, {"points", 2}};
const std::pair<const char*, int> kFontEncodings[] = {
    {"Standard", 0},      {"Special", 1},      {"ISOLatin1", 2},    {"ExpertSubset", 4}, {"Expert", 3},
    {"JIS", 5},           {"RKSJ", 6},         {"EUC", 7},          {"Shift-JIS", 8},    {"B5-H", 18},
    {"B5-V", 19},         {"B5", 9},           {"UHC", 10},         {"83pv-RKSJ-H", 11}, {"90ms-RKSJ-H", 12},
    {"90ms-RKSJ-V", 13},  {"Ext-RKSJ-H", 14},  {"Ext-RKSJ-V", 15},  {"GB-EUC-H", 16},    {"GB-EUC-V", 17},
    {"KSC-EUC-H", 20},    {"KSC-EUC-V", 21},   {"KSCms-EHC-H", 22}, {"KSCms-EHC-V", 23}};
const std::pair<const char*, int> kFontCharSets[] = {
    {"Standard", 0}, {"OldStandard", 1}, {"Special", 2}, {"ISOLatin1", 3}, {"ExpertSubset", 5}, {"Expert", 4},
    {"JIS-83", 6},   {"JIS-78", 7},      {"83pv", 8},    {"Add", 9},       {"Ext", 10},          {"NWP", 11},
    {"90ms", 12},    {"GB", 14},         {"B5", 16},     {"KSCms", 13}};

// Integers: optional "-", digits; negative numbers are 0, huge ones saturate.
std::optional<uint32_t> parseInt(std::string_view v) {
  size_t i = 0;
  while (i < v.size() && isSpace(v[i])) ++i;
  bool neg = i < v.size() && v[i] == '-';
  if (neg) ++i;
  uint64_t n = 0;
  size_t digits = 0;
  for (; i < v.size() && v[i] >= '0' && v[i] <= '9'; ++i, ++digits) n = std::min<uint64_t>(n * 10 + uint64_t(v[i] - '0'), 0xFFFFFFFFu);
  if (!digits) return std::nullopt;
  return neg ? 0u : uint32_t(n);
}

// Reals: optional "-", digits, "." and up to five fraction digits used.
std::optional<PpdFixed> parseReal(std::string_view v) {
  size_t i = 0;
  while (i < v.size() && isSpace(v[i])) ++i;
  bool neg = i < v.size() && v[i] == '-';
  if (neg) ++i;
  int64_t whole = 0;
  size_t digits = 0;
  for (; i < v.size() && v[i] >= '0' && v[i] <= '9'; ++i, ++digits) whole = std::min<int64_t>(whole * 10 + (v[i] - '0'), 1 << 24);
  int64_t frac = 0, scale = 1;
  if (i < v.size() && v[i] == '.') {
    ++i;
    for (int k = 0; i < v.size() && v[i] >= '0' && v[i] <= '9'; ++i, ++digits) {
      if (k++ < 5) {
        frac = frac * 10 + (v[i] - '0');
        scale *= 10;
      }
    }
  }
  if (!digits) return std::nullopt;
  if (neg) return 0;
  const int64_t value = whole * 256 + (frac * 256 + scale / 2) / scale;
  return PpdFixed(std::min<int64_t>(value, std::numeric_limits<int32_t>::max()));
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Hexadecimal sections between "<" and ">" become their bytes.
std::optional<std::string> decode(std::string_view v) {
  std::string out;
  out.reserve(v.size());
  for (size_t i = 0; i < v.size(); ++i) {
    if (v[i] != '<') {
      out += v[i];
      continue;
    }
    size_t j = i + 1;
    int hi = -1;
    for (; j < v.size() && v[j] != '>'; ++j) {
      const int d = hexDigit(v[j]);
      if (d < 0) return std::nullopt;
      if (hi < 0) {
        hi = d;
      } else {
        out += char(hi << 4 | d);
        hi = -1;
      }
    }
    if (j >= v.size() || hi >= 0) return std::nullopt;
    i = j;
  }
  return out;
}

const char* const kPredefinedNames[kPredefinedCount] = {"PageSize",   "InputSlot", "ManualFeed",   "Duplex",
                                                        "Collate",    "Resolution", "VMOption",    "Staple",
                                                        "Binding",    "ReverseOrder", "Finisher",  "TonorSave"};
const uint16_t kInitialUiType[kPredefinedCount] = {1, 1, 0, 1, 0, 1, 1, 1, 1, 1, 1, 1};

class Parser {
 public:
  Parser(PpdModel& m, const FontNames* names, const KeywordTable& table)
      : m_(m), names_(names), table_(table), rows_(table.rows) {
    seen_.assign(rows_.size(), false);
  }
  bool run(const uint8_t* data, size_t size);

  // handlers
  Code ignore(const Statement&) { return kContinue; }
  Code colorDevice(const Statement& s) { return setBool(m_.header.colorDevice, s); }
  Code protocols(const Statement& s) {
    for (auto t : tokens(s.value))
      if (auto c = lookup(t, kProtocols)) m_.header.protocols |= uint16_t(*c);
    return kContinue;
  }
  Code nickName(const Statement& s) { return setDecoded(m_.header.nickName, s.value); }
  Code languageLevel(const Statement& s) { return setInt(m_.header.languageLevel, s.value); }
  Code languageEncoding(const Statement& s) {
    auto c = lookup(s.value, kEncodings);
    if (!c) return kIgnored;
    m_.header.languageEncoding = uint16_t(*c);
    return kContinue;
  }
  Code languageVersion(const Statement& s) {
    auto c = lookup(s.value, kLanguages);
    if (!c) return kIgnored;
    if (m_.header.languageEncoding == 0) m_.header.languageEncoding = uint16_t(*c);
    return kContinue;
  }
  Code ttRasterizer(const Statement& s) { return setCode(m_.header.ttRasterizer, s.value, kRasterizers); }
  Code exitServer(const Statement& s) { return setRaw(m_.header.exitServer, s.value); }
  Code password(const Statement& s) { return setRaw(m_.header.password, s.value); }
  Code jobTimeout(const Statement& s) { return setInt(m_.header.jobTimeout, s.value); }
  Code waitTimeout(const Statement& s) { return setInt(m_.header.waitTimeout, s.value); }
  Code printPsError(const Statement& s) { return setBool(m_.header.printPsError, s); }
  Code jclBegin(const Statement& s) { return setDecoded(m_.header.jclBegin, s.value); }
  Code jclToPs(const Statement& s) { return setDecoded(m_.header.jclToPs, s.value); }
  Code jclEnd(const Statement& s) { return setDecoded(m_.header.jclEnd, s.value); }
  Code landscape(const Statement& s) { return setCode(m_.header.landscape, s.value, kOrientations); }
  Code fontStatement(const Statement& s);
  Code customPageSize(const Statement& s) {
    if (s.option != "True") return kIgnored;
    m_.header.customPageSize = 1;
    return setRaw(m_.header.customPageSizeCode, s.value);
  }
  Code paramCustomPageSize(const Statement& s) {
    auto which = lookup(s.option, kParams);
    if (!which) return kIgnored;
    auto t = tokens(s.value);
    if (t.size() < 4) return kIgnored;
    auto order = parseInt(t[0]);
    auto type = lookup(t[1], kParamTypes);
    auto lo = parseReal(t[2]);
    auto hi = parseReal(t[3]);
    if (!order || *order < 1 || *order > 5 || !type || !lo || !hi) return kIgnored;
    m_.header.params[*which] = {*order, uint16_t(*type), *lo, *hi};
    return kContinue;
  }
  Code maxMediaWidth(const Statement& s) { return setReal(m_.header.maxMediaWidth, s.value); }
  Code maxMediaHeight(const Statement& s) { return setReal(m_.header.maxMediaHeight, s.value); }
  Code hwMargins(const Statement& s) {
    PpdFixed v[4];
    if (!reals(s.value, v, 4)) return kIgnored;
    std::memcpy(m_.header.hwMargins, v, sizeof v);
    m_.header.hwMarginsPresent = 1;
    return kContinue;
  }
  Code pageSize(const Statement& s) { return optionString(kPageSize, s, &PpdOption::invocation, false); }
  Code defaultOf(const Statement& s) { return setDefault(featureByIndex(rows_[rowIndex_].predefined), s.value); }
  Code pageRegion(const Statement& s) { return optionString(kPageSize, s, &PpdOption::pageRegion, false); }
  Code imageableArea(const Statement& s) {
    PpdFixed v[4];
    if (!reals(s.value, v, 4)) return kIgnored;
    PpdOption* o = option(kPageSize, s);
    if (!o) return kNoMemory;
    std::memcpy(o->area, v, sizeof v);
    return kContinue;
  }
  Code paperDimension(const Statement& s) {
    PpdFixed v[2];
    if (!reals(s.value, v, 2)) return kIgnored;
    PpdOption* o = option(kPageSize, s);
    if (!o) return kNoMemory;
    o->width = v[0];
    o->height = v[1];
    return kContinue;
  }
  Code inputSlot(const Statement& s) {
    PpdOption* o = option(kInputSlot, s);
    if (!o) return kNoMemory;
    o->value = 1;
    return keep(o->invocation, s.value);
  }
  Code requiresPageRegion(const Statement& s) {
    auto b = lookup(s.value, kBooleans);
    if (!b) return kIgnored;
    if (s.option == "All") {
      PpdFeature* f = featureByIndex(kInputSlot);
      if (!f) return kNoMemory;
      f->flags |= *b ? feat::kRegionAllTrue : feat::kRegionAllFalse;
      return kContinue;
    }
    PpdOption* o = option(kInputSlot, s);
    if (!o) return kNoMemory;
    o->value = uint32_t(*b);
    return kContinue;
  }
  Code genericNamed(const Statement& s) { return genericOption(featureByName(rows_[rowIndex_].keyword), s); }
  Code defaultNamed(const Statement& s) {
    return setDefault(featureByName(rows_[rowIndex_].keyword + std::strlen("Default")), s.value);
  }
  Code resolution(const Statement& s) {
    m_.header.resolutionKeyword = 0;
    return optionString(kResolution, s, &PpdOption::invocation, false);
  }
  Code jclResolution(const Statement& s) {
    m_.header.resolutionKeyword = 1;
    return optionString(kResolution, s, &PpdOption::jclResolution, true);
  }
  Code defaultResolution(const Statement& s) { return setDefault(featureByIndex(kResolution), s.value); }
  Code setResolution(const Statement& s) {
    m_.header.resolutionKeyword = 2;
    return optionString(kResolution, s, &PpdOption::setResolution, false);
  }
  Code screenAngle(const Statement& s) { return setReal(m_.header.screenAngle, s.value); }
  Code screenFreq(const Statement& s) { return setReal(m_.header.screenFreq, s.value); }
  Code resScreenAngle(const Statement& s) { return optionReal(s, &PpdOption::resScreenAngle); }
  Code resScreenFreq(const Statement& s) { return optionReal(s, &PpdOption::resScreenFreq); }
  Code freeVm(const Statement& s) { return setInt(m_.header.freeVm, s.value); }
  Code installedMemory(const Statement& s) { return optionString(kVmOption, s, &PpdOption::invocation, false); }
  Code defaultInstalledMemory(const Statement& s) { return setDefault(featureByName("InstalledMemory"), s.value); }
  Code vmOption(const Statement& s) {
    auto n = parseInt(s.value);
    if (!n) return kIgnored;
    PpdOption* o = option(kVmOption, s);
    if (!o) return kNoMemory;
    o->value = *n;
    return kContinue;
  }
  Code openGroup(const Statement& s) { return group(s, true); }
  Code closeGroup(const Statement& s) { return group(s, false); }
  Code openUi(const Statement& s);
  Code closeUi(const Statement& s) {
    std::string_view v = s.value;
    while (!v.empty() && (isSpace(v.back()) || isLineEnd(v.back()))) v.remove_suffix(1);
    if (!v.empty() && v.front() == '*') v.remove_prefix(1);
    if (open_ && v == open_->name) open_ = nullptr;
    return kContinue;
  }
  Code orderDependency(const Statement& s);
  Code uiConstraints(const Statement& s);
  Code extensions(const Statement& s) {
    for (auto t : tokens(s.value)) {
      if (auto c = lookup(t, kExtensions)) {
        m_.header.extensions |= uint16_t(*c);
        if (*c == 2) m_.header.colorDevice = 1;
      }
    }
    return kContinue;
  }
  Code faxDimension(const Statement& s) {
    auto t = tokens(s.value);
    if (t.size() < 4) return kIgnored;
    uint32_t v[4];
    for (int i = 0; i < 4; ++i) {
      auto n = parseInt(t[size_t(i)]);
      if (!n) return kIgnored;
      v[i] = *n;
    }
    PpdOption* o = option(kPageSize, s);
    if (!o) return kNoMemory;
    std::memcpy(o->fax, v, sizeof v);
    return kContinue;
  }
  Code umpdName(const Statement& s) { return setDecoded(m_.header.umpdName, s.value); }
  Code addFaxWhite(const Statement& s) { return setBool(m_.header.addFaxWhite, s); }
  Code dlgName(const Statement& s) { return setDecoded(m_.header.dlgName, s.value); }
  Code copies(const Statement& s) { return setBool(m_.header.copies, s); }
  Code duplexUnit(const Statement& s) { return setBool(m_.header.duplexUnit, s); }
  Code finisherUnit(const Statement& s) { return setBool(m_.header.finisherUnit, s); }
  Code nin1(const Statement& s) { return setBool(m_.header.nin1, s); }
  Code valueOption(const Statement& s) {
    PpdOption* o = option(rows_[rowIndex_].predefined, s);
    if (!o) return kNoMemory;
    o->value = 1;
    return keep(o->invocation, s.value);
  }
  Code codec(const Statement& s) {
    auto c = lookup(s.value, kCodecs);
    m_.header.codec = uint16_t(c ? *c : 1);
    return kContinue;
  }
  Code duplexAvailable(const Statement& s) {
    auto t = tokens(s.value);
    if (t.empty()) return kIgnored;
    PpdOption* o = option(kPageSize, s);
    if (!o) return kNoMemory;
    o->duplexAvailable = uint32_t(t[0][0]) & 0x0F;
    return kContinue;
  }
  Code duplexTurn(const Statement& s) { return setBool(m_.header.duplexTurn, s); }
  Code gamma300(const Statement& s) { return setDecoded(m_.header.gamma300, s.value); }
  Code gamma600(const Statement& s) { return setDecoded(m_.header.gamma600, s.value); }
  Code fixedBins(const Statement& s) { return setU16(m_.header.fixedBins, s.value); }
  Code maxBins(const Statement& s) { return setU16(m_.header.maxBins, s.value); }
  Code minBins(const Statement& s) { return setU16(m_.header.minBins, s.value); }
  Code inputSlotNum(const Statement& s) { return setBool(m_.header.inputSlotNum, s); }
  Code logoBmpId(const Statement& s) { return setInt(m_.header.logoBmpId, s.value); }
  Code uiIniFile(const Statement& s) { return setDecoded(m_.header.uiIniFile, s.value); }
  Code memoryOption(const Statement& s) { return setBool(m_.header.memoryOption, s); }
  Code jobPatch(const Statement& s);

 private:
  Code readStatement(Statement& s);
  Code dispatch(const Statement& s);

  Code setBool(uint32_t& field, const Statement& s) {
    auto b = lookup(s.value, kBooleans);
    field = b ? uint32_t(*b) : 0;
    return kContinue;
  }
  Code setInt(uint32_t& field, std::string_view v) {
    auto n = parseInt(v);
    if (!n) return kIgnored;
    field = *n;
    return kContinue;
  }
  Code setU16(uint16_t& field, std::string_view v) {
    auto n = parseInt(v);
    if (!n) return kIgnored;
    field = uint16_t(std::min<uint32_t>(*n, 0xFFFF));
    return kContinue;
  }
  Code setReal(PpdFixed& field, std::string_view v) {
    auto n = parseReal(v);
    if (!n) return kIgnored;
    field = *n;
    return kContinue;
  }
  template <size_t N>
  Code setCode(uint16_t& field, std::string_view v, const std::pair<const char*, int> (&table)[N]) {
    auto c = lookup(v, table);
    if (!c) return kIgnored;
    field = uint16_t(*c);
    return kContinue;
  }
  Code keep(const char*& field, std::string_view v) {
    if (field) return kContinue;
    field = m_.arena.copy(v);
    return field ? kContinue : kNoMemory;
  }
  Code setRaw(const char*& field, std::string_view v) { return keep(field, v); }
  Code setDecoded(const char*& field, std::string_view v) {
    auto d = decode(v);
    if (!d) return kIgnored;
    return keep(field, *d);
  }
  Code setDefault(PpdFeature* f, std::string_view v) {
    if (!f) return kNoMemory;
    return keep(f->defaultName, v);
  }
  bool reals(std::string_view v, PpdFixed* out, size_t n) {
    auto t = tokens(v);
    if (t.size() < n) return false;
    for (size_t i = 0; i < n; ++i) {
      auto r = parseReal(t[i]);
      if (!r) return false;
      out[i] = *r;
    }
    return true;
  }
  Code optionString(uint16_t predefined, const Statement& s, const char* PpdOption::*field, bool decoded) {
    std::string value = s.value;
    if (decoded) {
      auto d = decode(s.value);
      if (!d) return kIgnored;
      value = *d;
    }
    PpdOption* o = option(predefined, s);
    if (!o) return kNoMemory;
    return keep(o->*field, value);
  }
  Code optionReal(const Statement& s, PpdFixed PpdOption::*field) {
    auto r = parseReal(s.value);
    if (!r) return kIgnored;
    PpdOption* o = option(kResolution, s);
    if (!o) return kNoMemory;
    o->*field = *r;
    return kContinue;
  }
  Code group(const Statement& s, bool opening) {
    static const std::pair<const char*, int> kInstallable[] = {{"InstallableOptions", 1}};
    if (!lookup(s.value, kInstallable)) return kContinue;
    if (installable_ == opening) return kIgnored;
    installable_ = opening;
    return kContinue;
  }
  Code genericOption(PpdFeature* f, const Statement& s) {
    if (!f) return kNoMemory;
    if (s.option.empty()) return kIgnored;
    std::string value = s.value;
    if (f->flags & feat::kJclOpenUi) {
      auto d = decode(s.value);
      if (!d) return kIgnored;
      value = *d;
    }
    PpdOption* o = findOption(f, s);
    if (!o) return kNoMemory;
    return keep(o->invocation, value);
  }

  PpdFeature* findFeature(std::string_view name) {
    const uint32_t h = nameHash(name);
    for (PpdFeature* f = m_.features; f; f = f->next)
      if (f->hash == h && name == f->name) return f;
    return nullptr;
  }
  PpdFeature* createFeature(std::string_view name, uint16_t predefined) {
    auto* f = m_.arena.make<PpdFeature>();
    if (!f || !(f->name = m_.arena.copy(name))) return nullptr;
    f->hash = nameHash(name);
    f->predefined = predefined;
    f->uiType = predefined < kPredefinedCount ? kInitialUiType[predefined] : 1;
    f->installable = predefined == kVmOption ? 1 : (predefined == kNoPredefined && installable_ ? 1 : 0);
    PpdFeature** tail = &m_.features;
    while (*tail) tail = &(*tail)->next;
    *tail = f;
    return f;
  }
  PpdFeature* featureByIndex(uint16_t predefined) {
    const char* name = kPredefinedNames[predefined];
    if (PpdFeature* f = findFeature(name)) return f;
    return createFeature(name, predefined);
  }
  // A name of a predefined feature reaches that feature.
  PpdFeature* featureByName(std::string_view name) {
    for (uint16_t i = 0; i < kPredefinedCount; ++i)
      if (name == kPredefinedNames[i]) return featureByIndex(i);
    if (PpdFeature* f = findFeature(name)) return f;
    return createFeature(name, kNoPredefined);
  }
  PpdOption* findOption(PpdFeature* f, const Statement& s) {
    const uint32_t h = nameHash(s.option);
    PpdOption** tail = &f->options;
    for (PpdOption* o = f->options; o; o = o->next) {
      if (o->hash == h && s.option == o->name) {
        if (!o->translation && !s.translation.empty()) {
          auto d = decode(s.translation);
          if (d && !(o->translation = m_.arena.copy(*d))) return nullptr;
        }
        return o;
      }
      tail = &o->next;
    }
    auto* o = m_.arena.make<PpdOption>();
    if (!o || !(o->name = m_.arena.copy(s.option))) return nullptr;
    o->hash = h;
    if (f->predefined == kInputSlot) o->value = 1;
    if (!s.translation.empty()) {
      auto d = decode(s.translation);
      if (d && !(o->translation = m_.arena.copy(*d))) return nullptr;
    }
    *tail = o;
    return o;
  }
  PpdOption* option(uint16_t predefined, const Statement& s) {
    PpdFeature* f = featureByIndex(predefined);
    return f ? findOption(f, s) : nullptr;
  }
  const char* fontDisplay(uint16_t id) {
    if (!names_ || !*names_) return nullptr;
    auto n = (*names_)(id);
    return n ? m_.arena.copy(*n) : nullptr;
  }
  bool insertFont(PpdFont* font) {
    PpdFont** at = &m_.fonts;
    while (*at && (*at)->id <= font->id) at = &(*at)->next;
    font->next = *at;
    *at = font;
    m_.header.fontOrder = 0xFFFF;
    return true;
  }

  PpdModel& m_;
  const FontNames* names_;
  const KeywordTable& table_;
  const std::vector<KeywordRow>& rows_;
  std::vector<bool> seen_;
  PpdFeature* open_ = nullptr;
  bool installable_ = false;
  size_t rowIndex_ = 0;
  const uint8_t* p_ = nullptr;
  const uint8_t* end_ = nullptr;
};

Code Parser::fontStatement(const Statement& s) {
  auto id = standardFontId(s.option);
  if (!id) return kIgnored;
  for (PpdFont* f = m_.fonts; f; f = f->next)
    if (s.option == f->name) return kIgnored;
  auto t = tokens(s.value);
  if (t.empty()) return kIgnored;
  auto e = lookup(t[0], kFontEncodings);
  int enc = e ? *e : 24;
  int cs = 17;
  if (enc < 24 && t.size() >= 3) {
    auto c = lookup(t[2], kFontCharSets);
    cs = c ? *c : 17;
  }
  switch (enc) {
    case 6: if (cs != 8 && cs != 10) cs = 12; break;
    case 11: enc = 6; cs = 8; break;
    case 12: case 13: enc = 6; cs = 12; break;
    case 14: case 15: enc = 6; cs = 10; break;
    case 16: case 17: enc = 7; cs = 14; break;
    case 18: case 19: enc = 9; cs = 16; break;
    case 20: case 21: case 22: case 23: enc = 10; cs = 13; break;
    default: break;
  }
  uint16_t cp = 1252;
  if (enc == 6) cp = 932;
  else if (enc == 7) cp = cs == 14 ? 936 : 1252;
  else if (enc == 9) cp = 950;
  else if (enc == 10) cp = 949;
  const bool eastAsian = cp != 1252;

  auto* font = m_.arena.make<PpdFont>();
  if (!font || !(font->name = m_.arena.copy(s.option))) return kNoMemory;
  font->hash = nameHash(s.option);
  font->encoding = uint16_t(enc);
  font->charSet = uint16_t(cs);
  font->id = *id;
  font->codePage = cp;
  if (!s.translation.empty()) {
    auto d = decode(s.translation);
    if (!d) return kIgnored;
    font->display = m_.arena.copy(*d);
  } else if (eastAsian) {
    font->display = fontDisplay(*id);
  } else {
    std::string n = s.option;
    for (char& c : n)
      if (c == '-') c = ' ';
    font->display = m_.arena.copy(n);
  }
  if (!font->display) return kNoMemory;
  PpdFont* twin = nullptr;
  if (eastAsian) {
    if (cs == 8) {
      twin = m_.arena.make<PpdFont>();
      if (!twin) return kNoMemory;
      *twin = *font;
      twin->id = uint16_t(*id + 2000);
      twin->vertical = 2;
      twin->display = fontDisplay(twin->id);
      if (!twin->display) return kNoMemory;
    } else if (s.option.size() >= 2 && s.option.compare(s.option.size() - 2, 2, "-V") == 0) {
      font->vertical = 1;
    }
  }
  insertFont(font);
  if (twin) insertFont(twin);
  return kContinue;
}

Code Parser::openUi(const Statement& s) {
  open_ = nullptr;
  std::string_view name = s.option;
  if (!name.empty() && name.front() == '*') name.remove_prefix(1);
  if (name.empty()) return kIgnored;
  const KeywordRow* row = nullptr;
  for (const auto& r : rows_)
    if (name == r.keyword) row = &r;
  if (row && row->predefined == kNoPredefined) return kContinue;
  PpdFeature* f = row ? featureByIndex(row->predefined) : featureByName(name);
  if (!f) return kNoMemory;
  auto type = lookup(s.value, kUiTypes);
  f->uiType = uint16_t(type ? *type : 1);
  if (!f->translation && !s.translation.empty()) {
    auto d = decode(s.translation);
    if (d && !(f->translation = m_.arena.copy(*d))) return kNoMemory;
  }
  if (f->predefined == kNoPredefined) {
    if (s.keyword.compare(0, 3, "JCL") == 0) f->flags |= feat::kJclOpenUi;
    open_ = f;
  }
  return kContinue;
}

Code Parser::orderDependency(const Statement& s) {
  auto t = tokens(s.value);
  if (t.size() < 3 || t[2].size() < 2 || t[2][0] != '*') return kIgnored;
  auto order = parseReal(t[0]);
  if (!order) return kIgnored;
  auto sec = lookup(t[1], kSections);
  auto* e = m_.arena.make<PpdOrderDependency>();
  if (!e || !(e->keyword = m_.arena.copy(t[2].substr(1)))) return kNoMemory;
  e->order = *order;
  e->section = uint16_t(sec ? *sec : 32);
  if (t.size() > 3 && !(e->option = m_.arena.copy(t[3]))) return kNoMemory;
  PpdOrderDependency** tail = &m_.orders;
  while (*tail) tail = &(*tail)->next;
  *tail = e;
  return kContinue;
}

Code Parser::uiConstraints(const Statement& s) {
  auto t = tokens(s.value);
  size_t i = 0;
  std::string_view k[2], o[2];
  for (int n = 0; n < 2; ++n) {
    if (i >= t.size() || t[i].size() < 2 || t[i][0] != '*') return kIgnored;
    k[n] = t[i++].substr(1);
    if (i < t.size() && t[i][0] != '*') o[n] = t[i++];
  }
  auto* e = m_.arena.make<PpdConstraint>();
  if (!e || !(e->keyword1 = m_.arena.copy(k[0])) || !(e->keyword2 = m_.arena.copy(k[1]))) return kNoMemory;
  if (!o[0].empty() && !(e->option1 = m_.arena.copy(o[0]))) return kNoMemory;
  if (!o[1].empty() && !(e->option2 = m_.arena.copy(o[1]))) return kNoMemory;
  PpdConstraint** tail = &m_.constraints;
  while (*tail) tail = &(*tail)->next;
  *tail = e;
  return kContinue;
}

Code Parser::jobPatch(const Statement& s) {
  auto* e = m_.arena.make<PpdJobPatch>();
  if (!e || !(e->name = m_.arena.copy(s.option)) || !(e->code = m_.arena.copy(s.value))) return kNoMemory;
  e->hash = nameHash(s.option);
  if (!s.translation.empty()) {
    auto d = decode(s.translation);
    if (!d) return kIgnored;
    if (!(e->translation = m_.arena.copy(*d))) return kNoMemory;
  }
  for (PpdJobPatch** at = &m_.patches; *at; at = &(*at)->next) {
    if (s.option == (*at)->name) {
      *at = (*at)->next;
      break;
    }
  }
  PpdJobPatch** at = &m_.patches;
  while (*at && std::strcmp((*at)->name, e->name) < 0) at = &(*at)->next;
  e->next = *at;
  *at = e;
  return kContinue;
}

// Reads one statement from the position; kContinue with a statement,
// kIgnored for a dropped one, kEndOfFile, or kNoMemory for a name over 40.
Code Parser::readStatement(Statement& s) {
  auto atEnd = [&] { return p_ >= end_; };
  auto skipLine = [&] {
    while (!atEnd() && !isLineEnd(*p_)) ++p_;
    while (!atEnd() && isLineEnd(*p_)) ++p_;
  };
  auto skipSpace = [&] {
    while (!atEnd() && isSpace(*p_)) ++p_;
  };
  auto readName = [&](std::string& out, auto accept) -> bool {
    out.clear();
    while (!atEnd() && accept(*p_)) {
      if (out.size() == kNameMax) return false;
      out += char(*p_++);
    }
    return true;
  };
  for (;;) {
    if (atEnd()) return kEndOfFile;
    if (*p_ != '*' || (p_ + 1 < end_ && p_[1] == '%')) {
      skipLine();
      continue;
    }
    break;
  }
  ++p_;
  // Cleared, not replaced, so the buffers are reused statement after statement.
  s.keyword.clear();
  s.option.clear();
  s.translation.clear();
  s.value.clear();
  s.kind = kNone;
  if (!readName(s.keyword, [](uint8_t c) { return c >= 33 && c <= 126 && c != ':'; })) return kNoMemory;
  if (s.keyword.empty()) {
    skipLine();
    return kIgnored;
  }
  skipSpace();
  if (atEnd() || isLineEnd(*p_)) {
    skipLine();
    return kContinue;
  }
  if (*p_ != ':') {
    if (!readName(s.option, [](uint8_t c) { return c >= 33 && c <= 126 && c != ':' && c != '/'; }))
      return kNoMemory;
    if (s.option.empty()) {
      skipLine();
      return kIgnored;
    }
    skipSpace();
    if (!atEnd() && *p_ == '/') {
      ++p_;
      if (!readName(s.translation, [](uint8_t c) { return c == '\t' || (c >= 32 && c != ':'); }))
        return kNoMemory;
      if (s.translation.empty()) {
        skipLine();
        return kIgnored;
      }
    }
    if (atEnd() || *p_ != ':') {
      skipLine();
      return kIgnored;
    }
  }
  ++p_;
  skipSpace();
  if (atEnd() || isLineEnd(*p_)) {
    skipLine();
    return kContinue;
  }
  if (*p_ == '"') {
    const uint8_t* start = ++p_;
    while (!atEnd() && *p_ != '"') ++p_;
    s.value.assign(reinterpret_cast<const char*>(start), size_t(p_ - start));
    s.kind = kQuoted;
    if (!atEnd()) ++p_;
  } else {
    const uint8_t* start = p_;
    while (!atEnd() && !isLineEnd(*p_) && *p_ != '/') ++p_;
    const uint8_t* stop = p_;
    while (stop > start && isSpace(stop[-1])) --stop;
    s.value.assign(reinterpret_cast<const char*>(start), size_t(stop - start));
    s.kind = s.value[0] == '^' ? kSymbol : kPlain;
  }
  skipLine();
  return kContinue;
}

bool formFits(uint16_t form, const Statement& s) {
  if (form & kQ) {
    if (s.kind != kQuoted) return false;
  } else if (form & kQP) {
    if (s.kind != kQuoted && s.kind != kPlain) return false;
  } else if (form & kP) {
    if (s.kind != kPlain || s.value.empty()) return false;
  }
  return (form & kOpt) ? !s.option.empty() : s.option.empty();
}

Code Parser::dispatch(const Statement& s) {
  if (s.keyword[0] == '?') return kIgnored;
  if (open_) {
    if (s.keyword == open_->name) return genericOption(open_, s);
    if (s.keyword.compare(0, 7, "Default") == 0 && s.keyword.compare(7, std::string::npos, open_->name) == 0)
      return setDefault(open_, s.value);
  }
  const uint32_t h = nameHash(s.keyword);
  for (unsigned i = 0, slot = h % 127; i < 127; ++i, slot = (slot + 1) % 127) {
    const int16_t r = table_.slots[slot];
    if (r < 0) return kIgnored;
    const KeywordRow& row = rows_[size_t(r)];
    if (s.keyword != row.keyword) continue;
    if (!formFits(row.form, s)) return kIgnored;
    if (!(row.form & (kOpt | kRep)) && seen_[size_t(r)]) return kIgnored;
    rowIndex_ = size_t(r);
    const Code c = (this->*row.handler)(s);
    if (c == kContinue) seen_[size_t(r)] = true;
    return c;
  }
  return kIgnored;
}

bool Parser::run(const uint8_t* data, size_t size) {
  p_ = data;
  end_ = data + size;
  m_.header.checksum = crc16Xmodem(data, size);
  Statement s;
  for (;;) {
    Code c = readStatement(s);
    if (c == kEndOfFile) return true;
    if (c == kNoMemory) return false;
    if (c == kIgnored) continue;
    if (dispatch(s) == kNoMemory) return false;
  }
}

std::vector<KeywordRow> makeRows(PpdVariant variant) {
  using P = Parser;
  constexpr uint16_t N = kNoPredefined;
  std::vector<KeywordRow> r = {
      {"Include", &P::ignore, N, kQP | kRep},
      {"ColorDevice", &P::colorDevice, N, kP},
      {"Protocols", &P::protocols, N, kP | kRep},
      {"NickName", &P::nickName, N, kQP},
      {"LanguageLevel", &P::languageLevel, N, kQP},
      {"LanguageEncoding", &P::languageEncoding, N, kP},
      {"LanguageVersion", &P::languageVersion, N, kP},
      {"TTRasterizer", &P::ttRasterizer, N, kP},
      {"ExitServer", &P::exitServer, N, kQ},
      {"Password", &P::password, N, kQ},
      {"SuggestedJobTimeout", &P::jobTimeout, N, kQP},
      {"SuggestedWaitTimeout", &P::waitTimeout, N, kQP},
      {"PrintPSError", &P::printPsError, N, kP},
      {"JCLBegin", &P::jclBegin, N, kQP},
      {"JCLToPSInterpreter", &P::jclToPs, N, kQP},
      {"JCLEnd", &P::jclEnd, N, kQP},
      {"LandscapeOrientation", &P::landscape, N, kP},
      {"Font", &P::fontStatement, N, kP | kOpt},
      {"CustomPageSize", &P::customPageSize, N, kQ | kOpt},
      {"ParamCustomPageSize", &P::paramCustomPageSize, N, kP | kOpt},
      {"MaxMediaWidth", &P::maxMediaWidth, N, kQP},
      {"MaxMediaHeight", &P::maxMediaHeight, N, kQP},
      {"HWMargins", &P::hwMargins, N, kP},
      {"PageSize", &P::pageSize, kPageSize, kQ | kOpt},
      {"DefaultPageSize", &P::defaultOf, kPageSize, kP},
      {"PageRegion", &P::pageRegion, kPageSize, kQ | kOpt},
      {"ImageableArea", &P::imageableArea, kPageSize, kQ | kOpt},
      {"PaperDimension", &P::paperDimension, kPageSize, kQ | kOpt},
      {"InputSlot", &P::inputSlot, kInputSlot, kQ | kOpt},
      {"DefaultInputSlot", &P::defaultOf, kInputSlot, kP},
      {"RequiresPageRegion", &P::requiresPageRegion, kInputSlot, kP | kOpt},
      {"Collate", &P::genericNamed, N, kQ | kOpt},
      {"DefaultCollate", &P::defaultNamed, N, kP},
      {"Duplex", &P::genericNamed, N, kQ | kOpt},
      {"DefaultDuplex", &P::defaultNamed, N, kP},
      {"ManualFeed", &P::genericNamed, N, kQ | kOpt},
      {"DefaultManualFeed", &P::defaultNamed, N, kP},
      {"Resolution", &P::resolution, kResolution, kQ | kOpt},
      {"JCLResolution", &P::jclResolution, kResolution, kQP | kOpt},
      {"DefaultResolution", &P::defaultResolution, kResolution, kP},
      {"DefaultJCLResolution", &P::defaultResolution, kResolution, kP},
      {"SetResolution", &P::setResolution, kResolution, kQ | kOpt},
      {"ScreenAngle", &P::screenAngle, N, kQP},
      {"ScreenFreq", &P::screenFreq, N, kQP},
      {"ResScreenAngle", &P::resScreenAngle, kResolution, kQP | kOpt},
      {"ResScreenFreq", &P::resScreenFreq, kResolution, kQP | kOpt},
      {"FreeVM", &P::freeVm, N, kQP},
      {"InstalledMemory", &P::installedMemory, kVmOption, kQ | kOpt},
      {"DefaultInstalledMemory", &P::defaultInstalledMemory, N, kP},
      {"VMOption", &P::vmOption, kVmOption, kQP | kOpt},
      {"OpenGroup", &P::openGroup, N, kP | kRep},
      {"CloseGroup", &P::closeGroup, N, kP | kRep},
      {"OpenUI", &P::openUi, N, kP | kOpt},
      {"CloseUI", &P::closeUi, N, kP | kRep},
      {"JCLOpenUI", &P::openUi, N, kP | kOpt},
      {"JCLCloseUI", &P::closeUi, N, kP | kRep},
      {"OrderDependency", &P::orderDependency, N, kP | kRep},
      {"UIConstraints", &P::uiConstraints, N, kP | kRep},
      {"Extensions", &P::extensions, N, kP | kRep},
      {"End", &P::ignore, N, kAny | kRep},
      {"JCLRes", &P::ignore, N, kQP | kOpt},
      {"FAXDimension", &P::faxDimension, kPageSize, kQ | kOpt},
      {"UMPDName", &P::umpdName, N, kQP},
      {"AddFaxWhite", &P::addFaxWhite, N, kP},
      {"DLGName", &P::dlgName, N, kQP},
      {"Copies", &P::copies, N, kP},
      {"DuplexUnit", &P::duplexUnit, N, kP},
      {"FinisherUnit", &P::finisherUnit, N, kP},
      {"Nin1", &P::nin1, N, kP},
      {"Staple", &P::valueOption, kStaple, kQ | kOpt},
      {"DefaultStaple", &P::defaultOf, kStaple, kP},
      {"Binding", &P::valueOption, kBinding, kQ | kOpt},
      {"DefaultBinding", &P::defaultOf, kBinding, kP},
      {"ReverseOrder", &P::valueOption, kReverseOrder, kQ | kOpt},
      {"DefaultReverseOrder", &P::defaultOf, kReverseOrder, kP},
      {"Finisher", &P::valueOption, kFinisher, kQ | kOpt},
      {"DefaultFinisher", &P::defaultOf, kFinisher, kP},
      {"TonorSave", &P::valueOption, kTonorSave, kQ | kOpt},
      {"DefaultTonorSave", &P::defaultOf, kTonorSave, kP},
      {"Codec", &P::codec, N, kP},
      {"DuplexAvailable", &P::duplexAvailable, kPageSize, kQ | kOpt},
      {"DuplexTurn", &P::duplexTurn, N, kP},
      {"GAMMA_300", &P::gamma300, N, kQP},
      {"GAMMA_600", &P::gamma600, N, kQP},
      {"FixedBins", &P::fixedBins, N, kP},
      {"ValiableMaxBins", &P::maxBins, N, kP},
      {"ValiableMinBins", &P::minBins, N, kP},
      {"InputSlotNum", &P::inputSlotNum, N, kP},
      {"LOGOBMPID", &P::logoBmpId, N, kQP},
      {"UIINIFILE", &P::uiIniFile, N, kQP},
      {"JobPatchFile", &P::jobPatch, N, kQ | kOpt},
  };
  if (variant != PpdVariant::kFirst) {
    std::erase_if(r, [](const KeywordRow& k) {
      return std::strcmp(k.keyword, "LOGOBMPID") == 0 || std::strcmp(k.keyword, "UIINIFILE") == 0;
    });
    if (variant == PpdVariant::kSecondWriter) {
      auto at = std::find_if(r.begin(), r.end(), [](const KeywordRow& k) { return std::strcmp(k.keyword, "FixedBins") == 0; });
      r.insert(at, KeywordRow{"MemoryOption", &P::memoryOption, N, kP});
    }
  }
  return r;
}

const KeywordTable& keywordTable(PpdVariant variant) {
  static std::once_flag once;
  static KeywordTable tables[3];
  std::call_once(once, [] {
    for (int v = 0; v < 3; ++v) {
      KeywordTable& t = tables[v];
      t.rows = makeRows(PpdVariant(v));
      t.slots.fill(-1);
      for (size_t i = 0; i < t.rows.size(); ++i) {
        unsigned slot = nameHash(t.rows[i].keyword) % 127;
        while (t.slots[slot] >= 0) slot = (slot + 1) % 127;
        t.slots[slot] = int16_t(i);
      }
    }
  });
  return tables[int(variant)];
}

}  // namespace

size_t keywordCount(PpdVariant variant) { return keywordTable(variant).rows.size(); }

std::unique_ptr<PpdModel> parsePpd(const uint8_t* data, size_t size, PpdVariant variant, const FontNames* names) {
  auto model = std::make_unique<PpdModel>();
  Parser parser(*model, names, keywordTable(variant));
  if (!parser.run(data, size)) return nullptr;
  return model;
}

std::unique_ptr<PpdModel> parsePpdFile(const std::string& path, PpdVariant variant, const FontNames* names) {
  plat::file::File f;
  if (f.openRead(path) != plat::file::Status::Ok) return nullptr;
  plat::file::Mapping map;
  if (map.map(f, false) != plat::file::Status::Ok) return nullptr;
  return parsePpd(map.data(), map.size(), variant, names);
}

}  // namespace ppd
