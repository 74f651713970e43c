// Load and save of the sending-place list.  Every value is read on its own,
// so a missing or out-of-range value falls back to its default alone.
#include <adjunct/pluginbar/plugin_list.h>

#include <strings.h>

#include <optional>
#include <vector>

namespace adjunct::pluginbar {

namespace {

namespace reg = plat::registry;

// A string value is read into 300 bytes with its end: a longer one counts
// as absent.
constexpr size_t kListStringLimit = 300;

// A failed read, a missing value included, gives nullopt, so the caller picks the default for that
// one value.
std::optional<uint32_t> listDword(const reg::Key& key, const char* name, uint32_t index) {
  uint32_t v = 0;
  if (key.queryDword(indexedValueName(name, index), v) != reg::Result::Ok) return std::nullopt;
  return v;
}

// A text of 299 bytes is returned and one of 300 is dropped whole, not cut short.
std::optional<std::string> listString(const reg::Key& key, const char* name, uint32_t index) {
  std::string v;
  if (key.queryString(indexedValueName(name, index), v) != reg::Result::Ok || v.size() >= kListStringLimit) {
    return std::nullopt;
  }
  return v;
}

// Only a stored 1 switches on: a stored 2 reads as 0, as does a missing value.
uint8_t listSwitch(const reg::Key& key, const char* name, uint32_t index) {
  return listDword(key, name, index).value_or(0) == 1 ? 1 : 0;
}

// Letter case is ignored. An empty path matches nothing, so a record without a file is not taken
// for an unset host program.
bool sameFile(const std::string& a, const std::string& b) {
  return !a.empty() && !b.empty() && strcasecmp(a.c_str(), b.c_str()) == 0;
}

// Reads record `index` over `rec`; false when it has no name.
bool readListRecord(const reg::Key& key, uint32_t index, PluginApplication& rec) {
  // The name is read first: without it the function returns with `rec` untouched and the caller
  // skips the index. Fields not assigned below keep what the caller put into `rec`.
  auto name = listString(key, value::kName, index);
  if (!name) return false;
  rec.name = *name;
  rec.programFile = listString(key, value::kFile, index).value_or("");
  rec.installType = listSwitch(key, value::kInstallType, index);
  rec.applicationType = int32_t(listDword(key, value::kType, index).value_or(0));
  rec.commandLineOption = listString(key, value::kCmdOption, index).value_or("");
  uint32_t format = listDword(key, value::kFileFormat, index).value_or(0);
  // The range is tested on all 32 bits before the cast: 259 gives 2, although its low byte is 3.
  rec.fileFormat = uint8_t(format >= 1 && format <= 9 ? format : 2);
  rec.saveInformationFile = listSwitch(key, value::kInfoFileSave, index);
  // A missing compression also resets the format, so this step has to follow the reading of the
  // format. A stored value keeps its low byte: 0x105 gives 5.
  if (auto compression = listDword(key, value::kCompression, index)) {
    rec.compression = uint8_t(*compression & 0xFF);
  } else {
    rec.compression = 0;
    rec.fileFormat = 2;
  }
  uint32_t quality = listDword(key, value::kQualityFactor, index).value_or(2);
  // Unlike compression, a value above 255 is not cut to its low byte but replaced by 2.
  rec.qualityFactor = uint8_t(quality < 256 ? quality : 2);
  uint32_t imageType = listDword(key, value::kImageType, index).value_or(255);
  rec.imageType = imageType <= 6 ? int32_t(imageType) : 255;
  // The halftone counts for image types 0 and 3 alone. For the others a stored value is ignored,
  // and the next save writes 0 over it.
  rec.halftoneType = 0;
  if (rec.imageType == 0 || rec.imageType == 3) {
    uint32_t halftone = listDword(key, value::kHalftone, index).value_or(0);
    rec.halftoneType = halftone <= 2 ? int32_t(halftone) : 0;
  }
  rec.xResolution = int32_t(listDword(key, value::kHRes, index).value_or(72));
  rec.yResolution = int32_t(listDword(key, value::kVRes, index).value_or(72));
  rec.imageUpdate = listSwitch(key, value::kUpdate, index);
  rec.annotationStick = listSwitch(key, value::kAnnoStick, index);
  // The tag depends on the stick read just above; a stored tag without it is dropped.
  rec.annotationTag = rec.annotationStick == 1 ? listSwitch(key, value::kAnnoTag, index) : 0;
  rec.noiseCorrect = listSwitch(key, value::kNoise, index);
  rec.slantCorrect = listSwitch(key, value::kSlant, index);
  rec.printSetting = listSwitch(key, value::kPrintSetting, index);
  // This switch is on by default, the reverse of listSwitch: only a stored 0 turns it off, while a
  // missing value or a 5 gives 1.
  auto check = listDword(key, value::kCheckMessage, index);
  rec.transmissionCheckMessage = check && *check == 0 ? 0 : 1;
  rec.transmissionCheckCount = 1;
  if (rec.transmissionCheckMessage == 1) {
    uint32_t n = listDword(key, value::kCheckCount, index).value_or(1);
    // The upper bound keeps the cast to int32_t from giving a negative count.
    rec.transmissionCheckCount = n >= 2 && n <= 0x7FFFFFFF ? int32_t(n) : 1;
  }
  return true;
}

// The values removed for an index no longer in use ("print setting" and
// "information file save" stay, as they always have).
constexpr const char* kClearedValues[] = {
    value::kName,       value::kFile,        value::kInstallType,   value::kType,       value::kCmdOption,
    value::kFileFormat, value::kCompression, value::kQualityFactor, value::kImageType,  value::kHalftone,
    value::kVRes,       value::kHRes,        value::kUpdate,        value::kAnnoStick,  value::kAnnoTag,
    value::kNoise,      value::kSlant,       value::kCheckMessage,  value::kCheckCount,
};

}  // namespace

// Joins the name, one space and the decimal index. Loading, saving and clearing all build their
// names here, so a change of the form would cut them off from lists already stored.
std::string indexedValueName(const char* name, uint32_t index) {
  return std::string(name) + " " + std::to_string(index);
}

// Fills the slots from 0 upwards and returns how many were filled; `table.count` is left for the
// caller to set. When the key cannot be opened the result is 0 and the table is unchanged.
uint32_t LoadPluginApplicationList(const PluginListPlace& place, uint32_t capacity, PluginTable& table) {
  if (capacity > kPluginCapacity) capacity = kPluginCapacity;
  reg::Key key;
  if (reg::Key::open(place.hive, place.key, key) != reg::Result::Ok) return 0;
  uint32_t stored = 0;
  if (key.queryDword(value::kCount, stored) != reg::Result::Ok) stored = 0;
  uint32_t loaded = 0;
  // `i` counts stored indexes and `loaded` counts slots, so gaps close up: with 3 stored and no
  // name at index 1, indexes 0 and 2 land in slots 0 and 1.
  for (uint32_t i = 0; i < stored && loaded < capacity; ++i) {
    // Starting from the record now in the slot keeps the fields that are not stored, such as
    // `printStatus`, across a reload.
    PluginApplication rec = table.apps[loaded];
    if (!readListRecord(key, i, rec)) continue;
    // This must run before the slot is overwritten, since the callback is given both the new
    // record and the old one.
    if (place.giveIcons) place.giveIcons(rec, table.apps[loaded]);
    // Hidden is worked out anew at each load and is not stored. It covers the host program itself
    // and, at a place without the printer driver, the printer types.
    rec.hidden =
        sameFile(rec.programFile, place.hostProgram) || (!place.printerDriver && isPrinterType(rec.applicationType))
            ? 1
            : 0;
    table.apps[loaded] = std::move(rec);
    ++loaded;
  }
  return loaded;
}

// Writes slot i under index i, hidden records included. The result is false only when the key
// cannot be created or opened.
bool SavePluginApplicationList(const PluginListPlace& place, const PluginTable& table) {
  reg::Key key;
  if (reg::Key::create(place.hive, place.key, key) != reg::Result::Ok) return false;
  uint32_t count = table.count < kPluginCapacity ? table.count : kPluginCapacity;
  key.setDword(value::kCount, count);
  for (uint32_t i = 0; i < count; ++i) {
    const PluginApplication& rec = table.apps[i];
    auto str = [&](const char* name, const std::string& v) { key.setString(indexedValueName(name, i), v); };
    auto num = [&](const char* name, uint32_t v) { key.setDword(indexedValueName(name, i), v); };
    str(value::kName, rec.name);
    str(value::kFile, rec.programFile);
    num(value::kInstallType, rec.installType);
    // Signed fields are stored as their 32-bit pattern; the cast back in readListRecord restores a
    // negative value.
    num(value::kType, uint32_t(rec.applicationType));
    str(value::kCmdOption, rec.commandLineOption);
    num(value::kFileFormat, rec.fileFormat);
    num(value::kCompression, rec.compression);
    num(value::kQualityFactor, rec.qualityFactor);
    num(value::kImageType, uint32_t(rec.imageType));
    num(value::kHalftone, uint32_t(rec.halftoneType));
    num(value::kHRes, uint32_t(rec.xResolution));
    num(value::kVRes, uint32_t(rec.yResolution));
    num(value::kUpdate, rec.imageUpdate);
    num(value::kAnnoStick, rec.annotationStick);
    num(value::kAnnoTag, rec.annotationTag);
    num(value::kNoise, rec.noiseCorrect);
    num(value::kSlant, rec.slantCorrect);
    num(value::kPrintSetting, rec.printSetting);
    num(value::kCheckMessage, rec.transmissionCheckMessage);
    num(value::kCheckCount, uint32_t(rec.transmissionCheckCount));
  }
  // The records past the count are cleared; only the values there are
  // deleted (each deletion is a store write of its own).
  std::vector<reg::ValueInfo> present;
  // One snapshot serves the whole loop, because each indexed name is looked up once and nothing is
  // added meanwhile.
  key.values(present);
  for (uint32_t i = count; i < kPluginCapacity; ++i) {
    for (const char* name : kClearedValues) {
      const std::string indexed = indexedValueName(name, i);
      for (const reg::ValueInfo& v : present)
        if (::strcasecmp(v.name.c_str(), indexed.c_str()) == 0) {
          key.deleteValue(indexed);
          break;
        }
    }
  }
  return true;
}

// Turns the n-th shown button into a table index. With three records and the middle one hidden, n
// = 1 gives 2 and n = 2 gives -1.
int32_t visibleSlot(const PluginTable& table, uint32_t n) {
  uint32_t seen = 0;
  for (uint32_t i = 0; i < table.count && i < kPluginCapacity; ++i) {
    if (table.apps[i].hidden) continue;
    if (seen == n) return int32_t(i);
    ++seen;
  }
  return -1;
}

// Values of `n` below this count are those for which visibleSlot finds a record.
uint32_t visibleCount(const PluginTable& table) {
  uint32_t seen = 0;
  for (uint32_t i = 0; i < table.count && i < kPluginCapacity; ++i) seen += table.apps[i].hidden ? 0 : 1;
  return seen;
}

}  // namespace adjunct::pluginbar
