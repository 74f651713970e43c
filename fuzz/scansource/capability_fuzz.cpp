// Containers from an application and configuration tables from ScanHost,
// both from outside.  Input: a selector byte, a container-type byte, then
// the container (its own allocation, so that a read beyond it is caught),
// which also fills a configuration table and a settings block for the
// image-type rules.
#include "capability.h"
#include "image_types.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

using scansource::BitDepthList;
using scansource::CapEnum;
using scansource::CheckContainer;
using scansource::ChooseResolution;
using scansource::Container;
using scansource::DefaultBitDepthIndex;
using scansource::DefaultPixelTypeIndex;
using scansource::InitialCapValues;
using scansource::PixelTypeList;
using scansource::RefitToImageType;
using scansource::Session;
using scansource::SettingsFit;
using scansource::ThresholdScale;
using scansource::TwnIfCapability;
using scansource::TwnIfContainerToFloat;
using scansource::TwnIfContainerToInt16;
using scansource::TwnIfContainerToInt32;
using scansource::TwnIfContainerToInt8;
using scansource::TwnIfContainerToUInt16;
using scansource::TwnIfContainerToUInt32;
using scansource::TwnIfContainerToUInt8;
using scansource::TwnIfSession;
using scansource::TypeCount;

// The capabilities whose sets need no ScanHost, and the message each gets.
constexpr TW_UINT16 kCaps[] = {CAP_EXTENDEDCAPS, CAP_FEEDERENABLED, CAP_AUTOFEED,  CAP_FEEDPAGE,
                               CAP_REWINDPAGE,   CAP_INDICATORS,    CAP_XFERCOUNT, ICAP_BITORDER,
                               ICAP_COMPRESSION, ICAP_IMAGEFILEFORMAT, ICAP_PIXELFLAVOR, ICAP_UNITS,
                               ICAP_XFERMECH,    CAP_SUPPORTEDCAPS};
constexpr TW_UINT16 kConTypes[] = {TWON_ONEVALUE, TWON_ENUMERATION, TWON_ARRAY, TWON_RANGE, 0};
constexpr TW_UINT16 kMessages[] = {MSG_SET, MSG_SET, MSG_SET, MSG_GET, MSG_GETCURRENT, MSG_GETDEFAULT, MSG_RESET};

void readers(const uint8_t* block, size_t size, TW_UINT16 conType) {
  Container c;
  if (!CheckContainer(block, size, conType, c)) return;
  uint8_t u8;
  int8_t i8;
  TW_UINT16 u16;
  TW_INT16 i16;
  TW_UINT32 u32;
  TW_INT32 i32;
  float f;
  TwnIfContainerToUInt8(u8, c);
  TwnIfContainerToInt8(i8, c);
  TwnIfContainerToUInt16(u16, c);
  TwnIfContainerToInt16(i16, c);
  TwnIfContainerToUInt32(u32, c);
  TwnIfContainerToInt32(i32, c);
  TwnIfContainerToFloat(f, c);
}

void negotiate(const uint8_t* data, size_t size, uint8_t selector, TW_UINT16 conType) {
  TwnIfSession& s = Session();
  CapEnum formats;
  formats.NumItems = selector % 6;
  for (TW_UINT32 i = 0; i < formats.NumItems; ++i) formats.ItemList[i] = TW_UINT16(i);
  s.CapValues = InitialCapValues(selector & 1, formats);
  s.State = 4 + (selector >> 6) % 4;
  TW_CAPABILITY cap{kCaps[(selector >> 1) % std::size(kCaps)], conType, nullptr};
  const TW_UINT16 message = kMessages[(selector >> 3) % std::size(kMessages)];
  if (message == MSG_SET) {
    // Sometimes a block smaller than the container claims.
    cap.hContainer = twGlobalAlloc(size);
    std::memcpy(cap.hContainer, data, size);
  }
  TwnIfCapability(s, message, cap);
  if (cap.hContainer) twGlobalFree(cap.hContainer);
  s.State = 3;
}

// A table and settings from the input, as a ScanHost of another process
// could hand them over.
void imageTypes(const uint8_t* data, size_t size) {
  if (size < sizeof(scanner::ScanParaBlock) + 1) return;
  auto table = std::make_unique<scanner::ScanConfigTable>();
  auto* bytes = reinterpret_cast<uint8_t*>(table.get());
  for (size_t at = 0; at < sizeof *table; at += size) std::memcpy(bytes + at, data, std::min(size, sizeof *table - at));
  table->TypeNum = data[0] % 20;
  scanner::ScanParaBlock s;
  std::memcpy(&s, data + 1, sizeof s);
  const auto pixelTypes = PixelTypeList(*table);
  DefaultPixelTypeIndex(pixelTypes);
  if (!SettingsFit(*table, s)) return;
  const scanner::ScanTypeEntry& current = table->Types[s.Head.ImageType];
  DefaultBitDepthIndex(BitDepthList(*table, current.PixelType));
  RefitToImageType(*table, s, s.Head.ImageType, static_cast<uint8_t>(data[size - 1] % TypeCount(*table)));
  float wanted;
  std::memcpy(&wanted, data + size - 5, sizeof wanted);
  ChooseResolution(current, s.Head.Resolution, wanted, data[2] & 1, data[3] & 1);
  ThresholdScale(current.Threshold);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const uint8_t selector = data[0];
  const TW_UINT16 conType = kConTypes[data[1] % std::size(kConTypes)];
  data += 2;
  size -= 2;
  auto block = std::make_unique<uint8_t[]>(size);
  std::memcpy(block.get(), data, size);
  readers(block.get(), size, conType);
  negotiate(block.get(), size, selector, conType);
  imageTypes(block.get(), size);
  return 0;
}
