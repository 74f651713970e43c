// The colour translation library's eleven entries in one process-wide
// table (only GetColorTypeFromBMFORMAT may be missing), and the bitmap
// conversion that reads the formats and sizes through them.
#include <hueshift/hueshift.h>
#include <plat/export.h>
#include <plat/library.h>
#include <scribe/records.h>
#include <zelcmn/colour.h>
#include <zelcmn/errors.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "bridges/cmm_bridge.h"
#include "base/gen.h"
#include "document/pgmem.h"

// One list yields both the table's fields and the names looked up at binding, so a new entry is
// added here once, spelled as the library exports it.
#define ZEL_CMM_ENTRIES(X)                                                                                            \
  X(CreateTransform)                                                                                                  \
  X(DeleteTransform) X(TransColor) X(HueShift) X(GetInputColorType) X(GetOutputColorType) X(GetBMFORMATFromColorType) \
      X(GetColorTypeFromBMFORMAT) X(GetColorChannelFromBMFORMAT) X(GetBytePerPixelFromBMFORMAT) X(SelectCMEngine)

namespace zel::cmm {
namespace {

// The library object sits beside the pointers taken from it, so both go together when the table is
// deleted.
struct ZelCmmTable {
  plat::Library library;
#define ZEL_CMM_FIELD(name) decltype(&::name) name = nullptr;
  ZEL_CMM_ENTRIES(ZEL_CMM_FIELD)
#undef ZEL_CMM_FIELD
};

// Set and cleared on the viewer's main thread, at its start and exit.
ZelCmmTable* loaded = nullptr;

// The header the library's 24-bit bitmaps carry: BITMAPINFOHEADER and one
// spare word.
constexpr size_t kHeaderBytes = sizeof(BITMAPINFOHEADER) + 4;

// Follows the profiles to colour types, the types to pixel formats, and the output format to a
// pixel size, with a separate code for each step that fails. The caller's two pointers are set
// only after the translation succeeds; from then on the caller owns both blocks.
int32_t transfer(const ZelCmmTable& t, const ZelCmmInfo& info, const BITMAPINFOHEADER& header,
                 BITMAPINFOHEADER** newHeader, const void* bits, void** newBits, uint32_t flag) {
  const uint8_t gamut = uint8_t(info.gamut);
  const uint32_t inputType = t.GetInputColorType(info.sourceProfile);
  if (!inputType) return ZEL_CMM_NO_INPUT_TYPE;
  const uint32_t outputType = t.GetOutputColorType(info.sourceProfile, info.destinationProfile, nullptr, gamut);
  if (!outputType) return ZEL_CMM_NO_OUTPUT_TYPE;
  const uint32_t inputFormat = t.GetBMFORMATFromColorType(inputType);
  // Only the low 16 bits decide: all ones there means no format, whatever the upper bits hold.
  if ((inputFormat & 0xFFFF) == 0xFFFF) return ZEL_CMM_NO_INPUT_FORMAT;
  const uint32_t outputFormat = t.GetBMFORMATFromColorType(outputType);
  if ((outputFormat & 0xFFFF) == 0xFFFF) return ZEL_CMM_NO_OUTPUT_FORMAT;
  // Only the low byte of the answer counts, so 0x100 is taken as no size.
  const uint32_t pixelBytes = t.GetBytePerPixelFromBMFORMAT(outputFormat) & 0xFF;
  if (!pixelBytes) return ZEL_CMM_NO_PIXEL_SIZE;
  // Sizes from a caller's header: computed in 64 bits and held to what a
  // page block holds.
  if (header.biWidth <= 0 || header.biHeight == 0) return ZEL_CMM_TRANSFER_FAILED;
  // The height may be negative for a top-down bitmap. It is widened before abs because -2147483648
  // has no positive counterpart in 32 bits.
  const uint64_t width = uint64_t(header.biWidth), height = uint64_t(std::abs(int64_t(header.biHeight)));
  const uint64_t bytes = pixelBlockBytes(pixelBytes, width, height);
  // The sides are tested as well as the byte count, because the product can wrap: 8 bytes a pixel
  // with both sides near 2^31 passes 2^64 and could come out small.
  if (width > pgmem::kMostSide || height > pgmem::kMostSide || bytes > pgmem::kMostImageBytes)
    return ZEL_CMM_TRANSFER_FAILED;
  // The smart pointers free both blocks on every failure return below; release hands them over at
  // the end.
  std::unique_ptr<uint8_t, decltype(&iiGlobalFree)> head(static_cast<uint8_t*>(iiGlobalAlloc(kHeaderBytes)),
                                                         iiGlobalFree);
  std::unique_ptr<uint8_t, decltype(&iiGlobalFree)> pixels(static_cast<uint8_t*>(iiGlobalAlloc(bytes)), iiGlobalFree);
  if (!head || !pixels) return ZEL_CMM_TRANSFER_FAILED;
  // This copies 44 bytes, the 40 of the header and the spare word, so the caller's header must
  // have that word behind it.
  std::memcpy(head.get(), &header, kHeaderBytes);
  if ((t.TransColor(info.transform, bits, pixels.get(), uint32_t(width), uint32_t(height), inputFormat, outputFormat,
                    gamut, flag) &
       0xFF) == 0)
    return ZEL_CMM_TRANSFER_FAILED;
  *newHeader = reinterpret_cast<BITMAPINFOHEADER*>(head.release());
  *newBits = pixels.release();
  return 0;
}

}  // namespace

// For 5 by 2 pixels, an output of 1 byte a pixel still gets 24-bit lines: 15 bytes padded to 16,
// so 32 in all. At 4 bytes a pixel it is 4 * 5 * 2 = 40, with no padding.
uint64_t pixelBlockBytes(uint32_t pixelBytes, uint64_t width, uint64_t height) {
  return pixelBytes <= 3 ? gen::rowBytes(24, int64_t(width)) * height : pixelBytes * width * height;
}

}  // namespace zel::cmm

namespace cmm = zel::cmm;

NV_ENTRY int32_t ZelCmmLibInit(const char* path) {
  return plat::guardedEntry(ZEL_CMM_NO_MEMORY, [&]() -> int32_t {
    // The earlier binding goes first, so a failed start leaves nothing bound rather than the old
    // library.
    ZelCmmLibExit();
    std::unique_ptr<cmm::ZelCmmTable> made(new (std::nothrow) cmm::ZelCmmTable);
    if (!made) return ZEL_CMM_NO_MEMORY;
    made->library = plat::Library::load(path ? path : "");
    if (!made->library) return ZEL_CMM_NOT_LOADED;
    bool all = true;
// GetColorTypeFromBMFORMAT may stay null after a successful start, so a caller of that entry has
// to test it first.
#define ZEL_CMM_BIND(name)                                       \
  made->name = made->library.function<decltype(&::name)>(#name); \
  all = all && (made->name != nullptr || std::strcmp(#name, "GetColorTypeFromBMFORMAT") == 0);
    ZEL_CMM_ENTRIES(ZEL_CMM_BIND)
#undef ZEL_CMM_BIND
    if (!all) return ZEL_CMM_NO_ENTRY;
    // Published only when complete; until here the smart pointer drops the table and its library
    // on any failure.
    cmm::loaded = made.release();
    return 0;
  });
}

NV_ENTRY void ZelCmmLibExit(void) {
  plat::guardedEntry([] {
    delete cmm::loaded;
    cmm::loaded = nullptr;
  });
}

NV_ENTRY int32_t ZelCmmLibLoaded(void) { return cmm::loaded ? 1 : 0; }

// The engine number is cut to its low byte before the call, and only the low byte of the answer is
// tested.
NV_ENTRY int32_t ZelCmmLibSelectCmmEngine(const ZelCmmInfo* info) {
  return plat::guardedEntry(ZEL_CMM_NO_ENGINE, [&]() -> int32_t {
    if (!cmm::loaded) return ZEL_CMM_NOT_BOUND;
    if (!info) return ZEL_CMM_NO_ENGINE;
    return (cmm::loaded->SelectCMEngine(uint8_t(info->engine)) & 0xFF) ? 0 : ZEL_CMM_NO_ENGINE;
  });
}

NV_ENTRY int32_t ZelCmmLibCreateTranform(ZelCmmInfo* info) {
  return plat::guardedEntry(ZEL_CMM_NO_TRANSFORM, [&]() -> int32_t {
    if (!cmm::loaded) return ZEL_CMM_NOT_BOUND;
    if (!info) return ZEL_CMM_NO_PROFILE;
    // Texts from the registry: read within their fields.
    info->sourceProfile[sizeof info->sourceProfile - 1] = 0;
    // The terminators are written into the caller's own record, which this call may change.
    info->destinationProfile[sizeof info->destinationProfile - 1] = 0;
    // One profile is enough; only when both are empty is the call refused.
    if (!info->sourceProfile[0] && !info->destinationProfile[0]) return ZEL_CMM_NO_PROFILE;
    // The old transform is deleted and its field zeroed before the new one is made. If the
    // creation fails, the record then holds 0 and not a handle already deleted, which a later call
    // would delete again.
    if (info->transform) cmm::loaded->DeleteTransform(info->transform);
    info->transform = 0;
    const uint32_t made =
        cmm::loaded->CreateTransform(info->sourceProfile, info->destinationProfile, nullptr, info->intent);
    if (!made) return ZEL_CMM_NO_TRANSFORM;
    info->transform = made;
    return 0;
  });
}

// A null pointer or a zero handle counts as done. The handle is zeroed after deletion, so a second
// call with the same variable does nothing.
NV_ENTRY int32_t ZelCmmLibDeleteTranform(uint32_t* transform) {
  return plat::guardedEntry(ZEL_CMM_NOT_BOUND, [&]() -> int32_t {
    if (!cmm::loaded) return ZEL_CMM_NOT_BOUND;
    if (!transform || !*transform) return 0;
    cmm::loaded->DeleteTransform(*transform);
    *transform = 0;
    return 0;
  });
}

NV_ENTRY int32_t ZelCmmLibColorTransfer(const ZelCmmInfo* info, const BITMAPINFOHEADER* header,
                                        BITMAPINFOHEADER** newHeader, const void* bits, void** newBits, uint32_t flag) {
  // Cleared ahead of all checks, so a caller who ignores the code finds null and not an old
  // pointer.
  if (newHeader) *newHeader = nullptr;
  if (newBits) *newBits = nullptr;
  return plat::guardedEntry(ZEL_CMM_TRANSFER_FAILED, [&]() -> int32_t {
    if (!cmm::loaded) return ZEL_CMM_NOT_BOUND;
    if (!info || !header || !bits || !newHeader || !newBits) return ZEL_CMM_TRANSFER_FAILED;
    // The profile texts are read within their fields.
    ZelCmmInfo copy = *info;
    // The caller's record is const here, so the terminators go into a copy.
    copy.sourceProfile[sizeof copy.sourceProfile - 1] = 0;
    copy.destinationProfile[sizeof copy.destinationProfile - 1] = 0;
    return cmm::transfer(*cmm::loaded, copy, *header, newHeader, bits, newBits, flag);
  });
}
