#pragma once
// The in-memory model of one PPD as the parser builds it: the records of the
// BPD image held with pointers, all in one arena freed at once.
#include <ppd/bpd_layout.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace ppd {

// A chain of blocks of at least 4080 usable bytes behind a 16-byte header;
// requests take the first block with room, rounded up to 4 bytes.
class ParserArena {
 public:
  static constexpr size_t kBlockBytes = 4080;
  ParserArena() = default;
  ~ParserArena();
  ParserArena(const ParserArena&) = delete;
  ParserArena& operator=(const ParserArena&) = delete;
  // Zero-filled room, or nullptr when memory runs out.
  void* allocate(size_t n);
  const char* copy(std::string_view s);
  template <class T>
  T* make() {
    return static_cast<T*>(allocate(sizeof(T)));
  }

 private:
  struct Block {
    uint32_t size;
    uint32_t free;
    uint8_t* next;
    Block* link;
  };
  Block* first_ = nullptr;
};

struct PpdOption {
  PpdOption* next;
  const char* name;
  uint32_t hash;
  const char* translation;
  const char* invocation;
  uint32_t value;  // InputSlot: requires page region; VMOption: bytes; Staple ...: 1
  const char* jclResolution;
  const char* setResolution;
  PpdFixed resScreenAngle, resScreenFreq;
  const char* pageRegion;
  PpdFixed width, height;
  uint32_t fax[4];
  PpdFixed area[4];
  uint32_t duplexAvailable;
};

struct PpdFeature {
  PpdFeature* next;
  const char* name;
  uint32_t hash;
  const char* translation;
  const char* defaultName;
  uint16_t predefined;
  uint16_t flags;
  uint16_t uiType;
  uint16_t groupIndex;
  uint32_t installable;
  PpdOption* options;
};

struct PpdFont {
  PpdFont* next;
  const char* name;
  uint32_t hash;
  const char* display;
  uint16_t encoding, charSet, id, codePage, vertical;
};

struct PpdJobPatch {
  PpdJobPatch* next;
  const char* name;
  uint32_t hash;
  const char* translation;
  const char* code;
};

struct PpdOrderDependency {
  PpdOrderDependency* next;
  PpdFixed order;
  uint16_t section;
  const char* keyword;
  const char* option;
};

struct PpdConstraint {
  PpdConstraint* next;
  const char* keyword1;
  const char* option1;
  const char* keyword2;
  const char* option2;
};

struct PpdParamCustom {
  uint32_t order;
  uint16_t type;
  PpdFixed minimum, maximum;
};

struct PpdHeader {
  const char* nickName = nullptr;
  uint16_t checksum = 0, protocols = 0, landscape = 0, ttRasterizer = 0, languageEncoding = 0;
  uint32_t freeVm = 0, languageLevel = 1;
  const char* password = nullptr;
  const char* exitServer = nullptr;
  uint32_t jobTimeout = 0, waitTimeout = 240, colorDevice = 0, printPsError = 0, customPageSize = 0,
           hwMarginsPresent = 0;
  PpdFixed hwMargins[4] = {};
  const char* customPageSizeCode = nullptr;
  PpdParamCustom params[5] = {};
  PpdFixed maxMediaWidth = 0, maxMediaHeight = 0;
  uint16_t extensions = 0, resolutionKeyword = 0;
  PpdFixed screenAngle = 45 * kFixedOne, screenFreq = 60 * kFixedOne;
  const char* jclBegin = nullptr;
  const char* jclEnd = nullptr;
  const char* jclToPs = nullptr;
  const char* umpdName = nullptr;
  uint32_t addFaxWhite = 0;
  const char* dlgName = nullptr;
  const char* gamma300 = nullptr;
  const char* gamma600 = nullptr;
  const char* uiIniFile = nullptr;
  uint32_t copies = 0, duplexUnit = 0, finisherUnit = 0, nin1 = 0, duplexTurn = 0, memoryOption = 0,
           inputSlotNum = 0;
  uint16_t fixedBins = 0, maxBins = 0, minBins = 0;
  uint32_t logoBmpId = 0;
  uint16_t codec = 0;
  uint16_t fontOrder = 0;
};

// Which keyword set and layout a build uses.
enum class PpdVariant {
  kFirst,         // 91 keywords, BPD version 5
  kSecondWriter,  // 90 keywords: no LOGOBMPID or UIINIFILE, with MemoryOption; version 3
  kSecondReader,  // 89 keywords: no LOGOBMPID, UIINIFILE or MemoryOption; version 3
};
inline const BpdHeaderLayout& layoutOf(PpdVariant v) { return v == PpdVariant::kFirst ? kBpdV5 : kBpdV3; }

// Display names of East Asian fonts by font id (the driver's resources).
using FontNames = std::function<std::optional<std::string>(uint16_t id)>;

struct PpdModel {
  ParserArena arena;
  PpdHeader header;
  PpdFeature* features = nullptr;
  PpdFont* fonts = nullptr;
  PpdJobPatch* patches = nullptr;
  PpdOrderDependency* orders = nullptr;
  PpdConstraint* constraints = nullptr;
};

// Reads a PPD held in memory; nullptr when it does not parse.
std::unique_ptr<PpdModel> parsePpd(const uint8_t* data, size_t size, PpdVariant variant,
                                   const FontNames* names = nullptr);
// Reads a PPD file (UTF-8 path).
std::unique_ptr<PpdModel> parsePpdFile(const std::string& path, PpdVariant variant,
                                       const FontNames* names = nullptr);

// The number of rows of a build's keyword table, and the standard font table.
size_t keywordCount(PpdVariant variant);
size_t standardFontCount();
// The id of a standard font, or nullopt when the name is not in the table.
std::optional<uint16_t> standardFontId(std::string_view name);
// The driver's own display names of the East Asian standard fonts.
const FontNames& builtinFontNames();

}  // namespace ppd
