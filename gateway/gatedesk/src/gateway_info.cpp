// Gateway records: the server's fixed layout and the record list.
#include <gatedesk/GatewayInfo.h>

#include <gatecommon/archive.h>
#include <gatedb/records.h>
#include <plat/bytes.h>
#include <plat/text.h>

#include <algorithm>
#include <cstring>
#include <unordered_map>

namespace gatedesk {

namespace {

// Field offsets and widths of the stored record.
struct RecordField {
  size_t offset;
  size_t width;
  std::string GatewayInfo::*text;
};
constexpr RecordField kRecordTexts[] = {
    {4, 20, &GatewayInfo::name},
    {24, 20, &GatewayInfo::dialOutLocalPrefix},
    {44, 20, &GatewayInfo::dialOutLongDistancePrefix},
    {64, 20, &GatewayInfo::internationalAccessCode},
    {84, 20, &GatewayInfo::longDistanceAccessCode},
    {104, 20, &GatewayInfo::pinCode},
    {124, 19, &GatewayInfo::countryCode},
    {143, 19, &GatewayInfo::areaCode},
    {162, 23, &GatewayInfo::localNumber},
    {185, 50, &GatewayInfo::smtpHostDomain},
    {235, 21, &GatewayInfo::relayPassword},
};
constexpr size_t kPinPositionAt = 256;
constexpr size_t kGroupCountAt = 260;
constexpr size_t kUsageAt = 268;
constexpr size_t kFlagsAt = 272;
constexpr size_t kGroupsAt = 348;
constexpr size_t kGroupSize = 788;
constexpr size_t kCodeWidth = 19;
constexpr size_t kAreaCountAt = 780;
constexpr size_t kAllAreasAt = 784;

static_assert(kGroupsAt + gatedb::kGroups * kGroupSize == gatedb::kRecordSize);

void putRecordInt(uint8_t* p, int32_t v) { plat::bytes::putLe32(p, static_cast<uint32_t>(v)); }

int32_t getRecordInt(const uint8_t* p) { return static_cast<int32_t>(plat::bytes::le32(p)); }

// A shorter text ends with zeros; a text that fills the field has none; a
// longer one is cut to the width (never inside a character).
void putRecordText(uint8_t* p, size_t width, std::string_view s) {
  plat::text::putField(reinterpret_cast<char*>(p), width, s, '\0');
}

std::string getRecordText(const uint8_t* p, size_t width) {
  return gatecommon::asUtf8(plat::text::terminatedText(reinterpret_cast<const char*>(p), width));
}

int32_t clampCount(int32_t n, int32_t limit) { return std::clamp(n, 0, limit); }

void packRecord(const GatewayInfo& g, uint8_t* r) {
  putRecordInt(r, static_cast<int32_t>(g.id));
  for (const RecordField& f : kRecordTexts) putRecordText(r + f.offset, f.width, g.*f.text);
  putRecordInt(r + kPinPositionAt, g.pinPosition);
  const auto groups = std::min(g.serviceGroups.size(), gatedb::kGroups);
  putRecordInt(r + kGroupCountAt, static_cast<int32_t>(groups));
  putRecordInt(r + kUsageAt, g.usageCounter);
  putRecordInt(r + kFlagsAt, g.flags);
  for (size_t i = 0; i < groups; ++i) {
    const ServiceAreaGroup& group = g.serviceGroups[i];
    uint8_t* p = r + kGroupsAt + i * kGroupSize;
    putRecordText(p, kCodeWidth, group.countryCode);
    const auto areas = std::min(group.areaCodes.size(), gatedb::kAreasPerGroup);
    for (size_t k = 0; k < areas; ++k) putRecordText(p + kCodeWidth * (k + 1), kCodeWidth, group.areaCodes[k]);
    putRecordInt(p + kAreaCountAt, static_cast<int32_t>(areas));
    putRecordInt(p + kAllAreasAt, group.supportAllAreas);
  }
}

GatewayInfo unpackRecord(const uint8_t* r) {
  GatewayInfo g;
  g.id = static_cast<uint32_t>(getRecordInt(r));
  for (const RecordField& f : kRecordTexts) g.*f.text = getRecordText(r + f.offset, f.width);
  g.pinPosition = getRecordInt(r + kPinPositionAt);
  g.usageCounter = getRecordInt(r + kUsageAt);
  g.flags = getRecordInt(r + kFlagsAt);
  const int32_t groups = clampCount(getRecordInt(r + kGroupCountAt), gatedb::kGroups);
  for (int32_t i = 0; i < groups; ++i) {
    const uint8_t* p = r + kGroupsAt + static_cast<size_t>(i) * kGroupSize;
    ServiceAreaGroup group;
    group.countryCode = getRecordText(p, kCodeWidth);
    const int32_t areas = clampCount(getRecordInt(p + kAreaCountAt), gatedb::kAreasPerGroup);
    for (int32_t k = 0; k < areas; ++k)
      group.areaCodes.push_back(getRecordText(p + kCodeWidth * (static_cast<size_t>(k) + 1), kCodeWidth));
    group.supportAllAreas = getRecordInt(p + kAllAreasAt);
    g.serviceGroups.push_back(std::move(group));
  }
  return g;
}

}  // namespace

void PackGatewayRecords(const std::vector<GatewayInfo>& records, std::span<uint8_t> out) {
  const size_t n = std::min(records.size(), out.size() / gatedb::kRecordSize);
  for (size_t i = 0; i < n; ++i) {
    uint8_t* r = out.data() + i * gatedb::kRecordSize;
    std::memset(r, 0, gatedb::kRecordSize);
    packRecord(records[i], r);
  }
}

void UnpackGatewayRecords(std::span<const uint8_t> bytes, std::vector<GatewayInfo>& records) {
  for (size_t at = 0; at + gatedb::kRecordSize <= bytes.size(); at += gatedb::kRecordSize)
    records.push_back(unpackRecord(bytes.data() + at));
}

bool GatewayRecordList::FindRecordByName(std::string_view name, GatewayInfo& out) const {
  auto it = std::find_if(records_.begin(), records_.end(), [&](const GatewayInfo& g) { return g.name == name; });
  if (it == records_.end()) return false;
  out = *it;
  return true;
}

bool GatewayRecordList::UpdateRecord(const GatewayInfo& record) {
  auto it = std::find_if(records_.begin(), records_.end(), [&](const GatewayInfo& g) { return g.id == record.id; });
  if (it == records_.end()) return false;
  *it = record;
  return true;
}

bool GatewayRecordList::RemoveRecordByName(std::string_view name) {
  auto it = std::find_if(records_.begin(), records_.end(),
                         [&](const GatewayInfo& g) { return plat::text::iequals(g.name, name); });
  if (it == records_.end()) return false;
  records_.erase(it);
  return true;
}

size_t GatewayRecordList::RemoveRecordsByName(const std::vector<std::string>& names) {
  // Names compare ignoring ASCII case, as RemoveRecordByName compares them.
  auto folded = [](std::string_view name) {
    std::string s(name);
    for (char& c : s)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    return s;
  };
  std::unordered_map<std::string, size_t> wanted;
  for (const std::string& name : names) ++wanted[folded(name)];
  // The records that stay move up in order, the first ones of each wanted
  // name are passed over.
  size_t kept = 0;
  for (size_t i = 0; i < records_.size(); ++i) {
    auto it = wanted.find(folded(records_[i].name));
    if (it != wanted.end() && it->second > 0) {
      --it->second;
      continue;
    }
    if (kept != i) records_[kept] = std::move(records_[i]);
    ++kept;
  }
  const size_t removed = records_.size() - kept;
  records_.resize(kept);
  return removed;
}

std::string RemoveInnerDashes(std::string_view text) {
  size_t lastDigit = std::string_view::npos;
  for (size_t i = 0; i < text.size(); ++i)
    if (text[i] >= '0' && text[i] <= '9') lastDigit = i;
  if (lastDigit == std::string_view::npos) return std::string(text);
  std::string out;
  for (size_t i = 0; i < text.size(); ++i)
    if (text[i] != '-' || i > lastDigit) out += text[i];
  return out;
}

}  // namespace gatedesk
