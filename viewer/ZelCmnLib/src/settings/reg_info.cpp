// The viewer's registry settings: one table of values, read in its order
// with each missing value's default written back, and written whole.
#include "settings/reg_info.h"

#include <plat/export.h>
#include <plat/gfx/fonts.h>
#include <plat/registry.h>
#include <plat/text.h>
#include <plat/ui/screen.h>
#include <zelcmn/errors.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <optional>
#include <string>

#include "base/gen.h"

namespace zel::reg {
namespace {

namespace pr = plat::registry;

// How a missing value's default is found.
enum class Default {
  Number,     // `value`
  Top,        // (H - DH) / 2
  LeftEdge,   // (W - DW) / 2
  Dw,         // 2W / 3
  Dh,         // 3H / 4
  HalfDh,     // DH / 2
  Field,      // the field at `from`, divided by `value`
  Program,    // the program folder
  Stamp,      // "CurrentDir" and "Stamp/"
  Empty,      // ""
};

enum class Kind { Dword, Text };

// One row of the settings table, used by both the reader and the writer. A new setting needs a row
// here and a field of matching kind in ZelRegInfo.
struct Value {
  const char* name;
  Kind kind;
  // Byte offset of the field inside ZelRegInfo.
  size_t field;
  Default def;
  // The default itself for Number; for Field it is the divisor and so must not be 0.
  uint32_t value = 0;
  size_t from = 0;
  bool emptyIsMissing = false;  // an empty text takes the default
};

#define ZEL_AT(f) offsetof(ZelRegInfo, f)
constexpr Value dwordValue(const char* name, size_t field, uint32_t v) { return {name, Kind::Dword, field, Default::Number, v}; }
constexpr Value screenValue(const char* name, size_t field, Default d) { return {name, Kind::Dword, field, d}; }
// A default taken as a share of another field. That field's row has to stand earlier in the table,
// since the division uses what has been read by then.
constexpr Value shareValue(const char* name, size_t field, size_t from, uint32_t divisor) {
  return {name, Kind::Dword, field, Default::Field, divisor, from};
}
constexpr Value textValue(const char* name, size_t field, Default d, bool emptyIsMissing) {
  return {name, Kind::Text, field, d, 0, 0, emptyIsMissing};
}

// In the order of reading; defaults that name another field use it as read.
constexpr Value kValues[] = {
    screenValue("Top", ZEL_AT(Top), Default::Top),
    screenValue("Left", ZEL_AT(Left), Default::LeftEdge),
    screenValue("Width", ZEL_AT(Width), Default::Dw),
    screenValue("Height", ZEL_AT(Height), Default::Dh),
    dwordValue("ViewerStyle", ZEL_AT(ViewerStyle), 0),
    dwordValue("LinkHeight", ZEL_AT(LinkHeight), 60),
    dwordValue("SplitterWidth", ZEL_AT(SplitterWidth), 5),
    dwordValue("ThumbnailWidth", ZEL_AT(ThumbnailWidth), 120),
    dwordValue("ThumbnailHeight", ZEL_AT(ThumbnailHeight), 120),
    dwordValue("ThumbnailStyle", ZEL_AT(ThumbnailStyle), 2),
    dwordValue("ImgOffsetPos", ZEL_AT(ImgOffsetPos), 5),
    dwordValue("ToolBarMainStyle", ZEL_AT(ToolBarMainStyle), 4204580),
    dwordValue("ToolBarMainTop", ZEL_AT(ToolBarMainTop), 0),
    dwordValue("ToolBarMainLeft", ZEL_AT(ToolBarMainLeft), 0),
    dwordValue("ToolBarPageStyle", ZEL_AT(ToolBarPageStyle), 4204580),
    dwordValue("ToolBarPageTop", ZEL_AT(ToolBarPageTop), 0),
    dwordValue("ToolBarPageLeft", ZEL_AT(ToolBarPageLeft), 0),
    dwordValue("ToolBarAnnotationStyle", ZEL_AT(ToolBarAnnotationStyle), 4204580),
    dwordValue("ToolBarAnnotationTop", ZEL_AT(ToolBarAnnotationTop), 0),
    dwordValue("ToolBarAnnotationLeft", ZEL_AT(ToolBarAnnotationLeft), 0),
    dwordValue("ToolBarImageStyle", ZEL_AT(ToolBarImageStyle), 4204580),
    dwordValue("ToolBarImageTop", ZEL_AT(ToolBarImageTop), 0),
    dwordValue("ToolBarImageLeft", ZEL_AT(ToolBarImageLeft), 0),
    dwordValue("ZoomMode", ZEL_AT(ZoomMode), 0),
    dwordValue("Zoom", ZEL_AT(Zoom), 100),
    dwordValue("ZoomMinmum", ZEL_AT(ZoomMinmum), 1),
    dwordValue("ZoomMaximum", ZEL_AT(ZoomMaximum), 1000),
    dwordValue("AutoPagerMode", ZEL_AT(AutoPagerMode), 0),
    dwordValue("AutoPagerSpeed", ZEL_AT(AutoPagerSpeed), 5),
    dwordValue("AutoPagerMaxTime", ZEL_AT(AutoPagerMaxTime), 20),
    dwordValue("AnnotationMode", ZEL_AT(AnnotationMode), 0),
    dwordValue("RulerUnit", ZEL_AT(RulerUnit), 2),
    dwordValue("HeaderHorizontalOffset", ZEL_AT(HeaderHorizontalOffset), 10),
    dwordValue("HeaderVerticalOffset", ZEL_AT(HeaderVerticalOffset), 10),
    dwordValue("HeaderHeight", ZEL_AT(HeaderHeight), 20),
    textValue("CurrentDir", ZEL_AT(CurrentDir), Default::Program, false),
    textValue("LastOpenDir", ZEL_AT(LastOpenDir), Default::Program, false),
    textValue("StampDir", ZEL_AT(StampDir), Default::Stamp, true),
    dwordValue("EditMode", ZEL_AT(EditMode), 1),
    dwordValue("LastHRes", ZEL_AT(LastHRes), 0),
    dwordValue("LastVRes", ZEL_AT(LastVRes), 0),
    dwordValue("CmmMode", ZEL_AT(CmmMode), 0),
    dwordValue("CmmEngineNo", ZEL_AT(CmmEngineNo), 0),
    dwordValue("CmmIntent", ZEL_AT(CmmIntent), 4),
    dwordValue("CmmGamut", ZEL_AT(CmmGamut), 0),
    textValue("SrcProfile", ZEL_AT(SrcProfile), Default::Empty, true),
    textValue("DstProfile", ZEL_AT(DstProfile), Default::Empty, true),
    textValue("TrgProfile", ZEL_AT(TrgProfile), Default::Empty, true),
    screenValue("DplgTop", ZEL_AT(DplgTop), Default::Top),
    screenValue("DplgLeft", ZEL_AT(DplgLeft), Default::LeftEdge),
    dwordValue("DplgWidth", ZEL_AT(DplgWidth), 170),
    screenValue("DplgHeight", ZEL_AT(DplgHeight), Default::Dh),
    dwordValue("PanStyle", ZEL_AT(PanStyle), 1),
    shareValue("PanScrTop", ZEL_AT(PanScrTop), ZEL_AT(Top), 1),
    shareValue("PanScrLeft", ZEL_AT(PanScrLeft), ZEL_AT(Left), 1),
    shareValue("PanScrWidth", ZEL_AT(PanScrWidth), ZEL_AT(Width), 4),
    screenValue("PanScrHeight", ZEL_AT(PanScrHeight), Default::HalfDh),
    dwordValue("PanTop", ZEL_AT(PanTop), 0),
    dwordValue("PanLeft", ZEL_AT(PanLeft), 0),
    shareValue("PanWidth", ZEL_AT(PanWidth), ZEL_AT(Width), 3),
    shareValue("PanHeight", ZEL_AT(PanHeight), ZEL_AT(Height), 3),
    dwordValue("LeftStyle", ZEL_AT(LeftStyle), 4),
    shareValue("LeftScrTop", ZEL_AT(LeftScrTop), ZEL_AT(Top), 1),
    shareValue("LeftScrLeft", ZEL_AT(LeftScrLeft), ZEL_AT(Left), 1),
    shareValue("LeftScrWidth", ZEL_AT(LeftScrWidth), ZEL_AT(Width), 3),
    shareValue("LeftScrHeight", ZEL_AT(LeftScrHeight), ZEL_AT(Height), 1),
    dwordValue("LeftTop", ZEL_AT(LeftTop), 0),
    dwordValue("LeftLeft", ZEL_AT(LeftLeft), 0),
    dwordValue("LeftWidth", ZEL_AT(LeftWidth), 200),
    shareValue("LeftHeight", ZEL_AT(LeftHeight), ZEL_AT(Height), 3),
    dwordValue("ViewMode", ZEL_AT(ViewMode), 0x3FFCF),
};
#undef ZEL_AT

constexpr size_t kAttrBytes = sizeof(ZelDefAntInfo) * ZEL_ANT_KINDS;
// The annotation records go to the registry as one raw block, and the reader takes a block of
// exactly this size. A change in the structure's layout would make stored blocks unusable, so the
// build stops on it.
static_assert(kAttrBytes == 1768);

// The offset must belong to a four-byte field; nothing here checks that, the table's rows vouch
// for it.
uint32_t& dwordAt(ZelRegInfo& info, size_t field) {
  return *reinterpret_cast<uint32_t*>(reinterpret_cast<char*>(&info) + field);
}
char* textAt(ZelRegInfo& info, size_t field) { return reinterpret_cast<char*>(&info) + field; }

std::optional<pr::Key> openViewerKey(const ZelRegistrySec& names) {
  // The names sit in fixed fields, so the length is bounded by the field in case the text fills it
  // without a NUL.
  std::string parts[] = {std::string(names.Manufacturer, strnlen(names.Manufacturer, sizeof names.Manufacturer)),
                         std::string(names.Group, strnlen(names.Group, sizeof names.Group)),
                         std::string(names.Name, strnlen(names.Name, sizeof names.Name))};
  std::string path = "SOFTWARE";
  for (const std::string& p : parts) {
    // An empty part would shift the path to a key further up, so it counts as no key at all. With
    // "M", "G" and "N" the path is SOFTWARE\M\G\N.
    if (p.empty()) return std::nullopt;
    path += "\\" + p;
  }
  pr::Key key;
  if (pr::Key::create(pr::Hive::LocalMachine, path, key) != pr::Result::Ok) return std::nullopt;
  return key;
}

// The stored bytes of a value, when there are at most `most` of them.
std::optional<std::vector<uint8_t>> stored(const pr::Key& key, const char* name, size_t most) {
  pr::Value v;
  // A value too long for its field is treated as missing, so the caller falls back to the default.
  if (key.query(name, v) != pr::Result::Ok || v.data.size() > most) return std::nullopt;
  return std::move(v.data);
}

// The key's values read in one query for a start's eighty lookups.  A name
// matches as the registry matches it, without case, which for names all of
// ASCII is ASCII's case; when a stored name is not ASCII, the registry
// itself is asked for each name.
class StoredValues {
 public:
  explicit StoredValues(const pr::Key& key) : key_(key) {
    std::vector<pr::ValueInfo> all;
    // If the query fails, or a name is not ASCII, read_ stays false and each lookup goes to the
    // registry itself.
    if (key.values(all) != pr::Result::Ok) return;
    for (const pr::ValueInfo& v : all)
      if (!std::all_of(v.name.begin(), v.name.end(), [](char c) { return (c & 0x80) == 0; })) return;
    all_ = std::move(all);
    read_ = true;
  }

  std::optional<std::vector<uint8_t>> operator()(const char* name, size_t most) const {
    if (!read_) return stored(key_, name, most);
    for (const pr::ValueInfo& v : all_) {
      if (!plat::text::iequals(v.name, name)) continue;
      // The same length rule as in stored(), so both ways of looking up give the same answer.
      if (v.value.data.size() > most) return std::nullopt;
      return v.value.data;
    }
    return std::nullopt;  // every stored name was compared
  }

 private:
  // Held by reference: the key has to outlive this object. The values are a snapshot, so defaults
  // written back while reading do not show up in it.
  const pr::Key& key_;
  std::vector<pr::ValueInfo> all_;
  bool read_ = false;
};

// Puts a stored value's bytes at the front of a field; an empty value puts
// nothing (its data may be null).
void copyStored(void* field, const std::vector<uint8_t>& bytes) {
  if (!bytes.empty()) std::memcpy(field, bytes.data(), bytes.size());
}

// Screen size in w and h, and the default window size taken from it in dw and dh.
struct Screen {
  uint32_t w, h, dw, dh;
};

// On a 1920 by 1080 screen dw is 1280 and dh is 810, so Top is (1080 - 810) / 2 = 135 and LeftEdge
// is (1920 - 1280) / 2 = 320. With Width at 1280, a Field default with divisor 3 gives 426.
uint32_t defaultNumber(const Value& v, ZelRegInfo& info, const Screen& s) {
  switch (v.def) {
    case Default::Top: return (s.h - s.dh) / 2;
    case Default::LeftEdge: return (s.w - s.dw) / 2;
    case Default::Dw: return s.dw;
    case Default::Dh: return s.dh;
    case Default::HalfDh: return s.dh / 2;
    case Default::Field: return dwordAt(info, v.from) / v.value;
    default: return v.value;
  }
}

std::string defaultText(const Value& v, ZelRegInfo& info) {
  switch (v.def) {
    case Default::Program: return gen::programFolder();
    // Uses CurrentDir as already read, which is why its row stands before StampDir's. The parts
    // are joined without a separator, so CurrentDir has to bring its own closing slash.
    case Default::Stamp: return std::string(info.CurrentDir) + "Stamp/";
    default: return "";
  }
}

// Fills one field from the stored value or, failing that, from the default, which is also written
// back so that the next start finds it. Values are told apart by size, not by their registry type.
void readValue(const pr::Key& key, const StoredValues& stored, const Value& v, ZelRegInfo& info, const Screen& s) {
  if (v.kind == Kind::Dword) {
    uint32_t& field = dwordAt(info, v.field);
    if (auto bytes = stored(v.name, sizeof field)) {
      // The stored value may be shorter than four bytes; clearing first keeps old bytes of the
      // field out of the result, and an empty value reads as 0.
      field = 0;
      copyStored(&field, *bytes);
      return;
    }
    field = defaultNumber(v, info, s);
    key.setDword(v.name, field);
    return;
  }
  char* field = textAt(info, v.field);
  // A text fills its field with room for the terminating NUL.
  auto bytes = stored(v.name, ZEL_REG_TEXT - 1);
  // An empty stored text is kept as the user's choice for some rows, while rows with
  // emptyIsMissing take the default instead.
  if (bytes && !(v.emptyIsMissing && bytes->empty())) {
    // At most ZEL_REG_TEXT - 1 bytes are copied over the zeros, so the text ends within its field.
    std::memset(field, 0, ZEL_REG_TEXT);
    copyStored(field, *bytes);
    return;
  }
  std::string def = defaultText(v, info);
  gen::copyOut(field, ZEL_REG_TEXT, def);
  // The field is written, not the default string, so registry and record hold the same text even
  // if the copy was cut.
  key.setString(v.name, field);
}

// Turns the stored whole percent into hundredths of a percent. Four steps get back the fraction
// that whole percents lose: 6 becomes 625, that is 6.25 %, while 100 becomes 10000. The writer's
// division by 100 brings 625, 1250, 1666 and 3333 back to 6, 12, 16 and 33.
uint32_t heldZoom(uint32_t percent) {
  switch (percent) {
    case 6: return 625;
    case 12: return 1250;
    case 16: return 1666;
    case 33: return 3333;
    default: return percent * 100;
  }
}

void markUnset(ZelRegInfo& info) {
  // The mark tells ZelILLoadIniInfo to fill in the factory records; it looks at the first record
  // only, so all must be marked together.
  for (ZelDefAntInfo& a : info.DefaultAnnotationAttr) a.Kind = ZEL_NO_ANT_KIND;
}

// Face names and date formats of stored records end within their fields.
void terminateTexts(ZelRegInfo& info) {
  // The records were copied as raw bytes, so a stored text may lack its NUL; the last byte of each
  // field is given up for it.
  for (ZelDefAntInfo& a : info.DefaultAnnotationAttr) {
    a.Font.lfFaceName[sizeof a.Font.lfFaceName - 1] = '\0';
    a.DateFormat[sizeof a.DateFormat - 1] = '\0';
  }
  info.DefaultAnnotationFont.lfFaceName[sizeof info.DefaultAnnotationFont.lfFaceName - 1] = '\0';
}

// The version value decides whether stored annotation records are looked at: without it they count
// as unset and version 1 is written. Font and colour are read on their own, each with its own
// default written back.
void readAnnotationDefaults(const pr::Key& key, const StoredValues& stored, ZelRegInfo& info) {
  if (auto ver = stored("DefaultAnnotationAttrVer", 4)) {
    info.DefaultAnnotationAttrVer = 0;
    copyStored(&info.DefaultAnnotationAttrVer, *ver);
    // Only the whole record set is taken.
    auto attr = stored("DefaultAnnotationAttr", kAttrBytes);
    // A shorter block would leave some records half filled, so anything but the exact size marks
    // the set as unset.
    if (attr && attr->size() == kAttrBytes) std::memcpy(info.DefaultAnnotationAttr, attr->data(), kAttrBytes);
    else markUnset(info);
  } else {
    info.DefaultAnnotationAttrVer = 1;
    key.setDword("DefaultAnnotationAttrVer", 1);
    markUnset(info);
  }
  auto font = stored("DefaultAnnotationFont", sizeof(LOGFONTA));
  // As with the records, a font of another size is replaced by the system's default GUI font and
  // not taken in part.
  if (font && font->size() == sizeof(LOGFONTA)) {
    std::memcpy(&info.DefaultAnnotationFont, font->data(), sizeof(LOGFONTA));
  } else {
    info.DefaultAnnotationFont = plat::gfx::fonts::defaultGuiFont();
    key.setBinary("DefaultAnnotationFont", &info.DefaultAnnotationFont, sizeof(LOGFONTA));
  }
  if (auto colour = stored("DefaultAnnotationFontColor", 4)) {
    info.DefaultAnnotationFontColor = 0;
    copyStored(&info.DefaultAnnotationFontColor, *colour);
  } else {
    info.DefaultAnnotationFontColor = kWindowTextColour;
    key.setDword("DefaultAnnotationFontColor", kWindowTextColour);
  }
  // Comes last, once both the records and the font have their final bytes.
  terminateTexts(info);
}

}  // namespace

// Reads the settings into `info`, with the screen size deciding the default window places. Zoom
// values are stored in percent and held in hundredths of a percent, so they are converted on the
// way in.
int32_t read(ZelRegInfo& info, const ZelRegistrySec& names, int screenWidth, int screenHeight) {
  Screen s{uint32_t(screenWidth), uint32_t(screenHeight), 0, 0};
  // Multiplying before dividing keeps the precision: 2 * 1000 / 3 is 666, where 2 * (1000 / 3)
  // would be 666 as well but 2 * (1001 / 3) loses one against 667.
  s.dw = 2 * s.w / 3;
  s.dh = 3 * s.h / 4;
  std::optional<pr::Key> key = openViewerKey(names);
  if (!key) return ZEL_REG_NO_KEY;
  // One snapshot serves the table and the annotation values; `key` stays alive beside it as it
  // requires.
  const StoredValues stored(*key);
  for (const Value& v : kValues) {
    readValue(*key, stored, v, info, s);
    // The conversion follows readValue, so a missing Zoom has been written back as 100 percent
    // before the field becomes 10000.
    if (std::strcmp(v.name, "Zoom") == 0) info.Zoom = heldZoom(info.Zoom);
  }
  // The limits have no fractional steps and are simply scaled: the defaults 1 and 1000 become 100
  // and 100000.
  info.ZoomMinmum *= 100;
  info.ZoomMaximum *= 100;
  readAnnotationDefaults(*key, stored, info);
  return 0;
}

// Writes the whole record, table rows first and then the values outside the table. The key is
// opened before the record is touched, so a failure there leaves the zoom fields as they were.
int32_t write(ZelRegInfo& info, const ZelRegistrySec& names) {
  std::optional<pr::Key> key = openViewerKey(names);
  if (!key) return ZEL_REG_NO_KEY;
  // The division works on the caller's record, so after a write the three zoom fields hold
  // percent, not hundredths; read() brings them back to hundredths.
  info.Zoom /= 100;
  info.ZoomMinmum /= 100;
  info.ZoomMaximum /= 100;
  for (const Value& v : kValues) {
    if (v.kind == Kind::Dword) {
      key->setDword(v.name, dwordAt(info, v.field));
    } else {
      const char* field = textAt(info, v.field);
      // The length is bounded by the field, so a text that fills it without a NUL is not read past
      // its end.
      key->setString(v.name, std::string_view(field, strnlen(field, ZEL_REG_TEXT)));
    }
  }
  key->setDword("PageListMinimum", info.PageListMinimum);
  // Written as one raw block of kAttrBytes, the size the reader insists on.
  key->setBinary("DefaultAnnotationAttr", info.DefaultAnnotationAttr, kAttrBytes);
  key->setBinary("DefaultAnnotationFont", &info.DefaultAnnotationFont, sizeof(LOGFONTA));
  // Stored as binary here and as a number when the reader writes its default; the reader copies up
  // to four bytes whatever the type, so both forms read back.
  key->setBinary("DefaultAnnotationFontColor", &info.DefaultAnnotationFontColor, 4);
  key->setDword("DefaultAnnotationAttrVer", info.DefaultAnnotationAttrVer);
  return 0;
}

}  // namespace zel::reg

// A null argument gives the same code as a key that can't be opened. The primary screen's size is
// taken at each call, so the defaults follow the current screen.
NV_ENTRY int32_t ZelRegGetRegInfo(ZelRegInfo* info, const ZelRegistrySec* names) {
  return plat::guardedEntry(ZEL_REG_NO_KEY, [&] {
    if (!info || !names) return ZEL_REG_NO_KEY;
    plat::ui::ScreenSize s = plat::ui::primaryScreenSize();
    return zel::reg::read(*info, *names, s.width, s.height);
  });
}

NV_ENTRY int32_t ZelRegSetRegInfo(ZelRegInfo* info, const ZelRegistrySec* names) {
  // The record is not const because write() rescales its zoom fields.
  return plat::guardedEntry(ZEL_REG_NO_KEY, [&] { return info && names ? zel::reg::write(*info, *names) : ZEL_REG_NO_KEY; });
}
