// The entries of the older-system driver half: argument repacking and
// forwarding to the version dialog, the colour library (by ordinal) and the
// bitmap library.  Built twice: QtxThk32 and, with NV_THUNK_SECOND_BUILD,
// QtxITh32, which binds the second build's colour and bitmap libraries.
#include <plat/library.h>
#include <plat/ui/message_box.h>
#include <qtxthk/qtxthk.h>
#include <retouch/ic_types.h>

#include <cstring>
#include <mutex>

namespace {

#ifdef NV_THUNK_SECOND_BUILD
constexpr const char* kThunkColourLibrary = "PXCMIM.dll";
constexpr const char* kThunkBitmapLibrary = "QtxDibIm.dll";
#else
constexpr const char* kThunkColourLibrary = "PXCM32.dll";
constexpr const char* kThunkBitmapLibrary = "QtxDib32.dll";
#endif
constexpr const char* kThunkVersionLibrary = "qtxrzdlg.dll";
// Both builds show the first build's caption.
constexpr const char* kThunkCaption = "QtxThk32";

// A library bound on first use and kept for the process, as an import.
class ThunkBinding {
 public:
  explicit ThunkBinding(const char* name) : name_(name) {}
  void* entry(uint32_t ordinal) {
    std::lock_guard lock(mutex_);
    if (!lib_.loaded()) lib_ = plat::Library::load(name_);
    return lib_.loaded() ? lib_.symbol(ordinal) : nullptr;
  }
  void* entry(const char* symbol) {
    std::lock_guard lock(mutex_);
    if (!lib_.loaded()) lib_ = plat::Library::load(name_);
    return lib_.loaded() ? lib_.symbol(symbol) : nullptr;
  }

 private:
  const char* name_;
  std::mutex mutex_;
  plat::Library lib_;
};

ThunkBinding& thunkColour() {
  static ThunkBinding b(kThunkColourLibrary);
  return b;
}
ThunkBinding& thunkBitmap() {
  static ThunkBinding b(kThunkBitmapLibrary);
  return b;
}
ThunkBinding& thunkVersion() {
  static ThunkBinding b(kThunkVersionLibrary);
  return b;
}

IC_MEMINFO repackImage(const IcImage16& in, uint8_t* bits) {
  IC_MEMINFO out{};
  out.wImgType = in.wImgType;
  out.wBGROrder = in.wBGROrder;
  out.wBottomUp = in.wBottomUp;
  out.dwX = in.dwX;
  out.dwY = in.dwY;
  out.dwWidth = in.dwWidth;
  out.dwHeight = in.dwHeight;
  out.lpBits = bits;
  out.dwBytesPerLine = in.dwBytesPerLine;
  out.dwLines = in.dwLines;
  return out;
}

using ThunkTableProc = uint8_t (*)(const void*, uint8_t*);

uint32_t callTableOrdinal(uint32_t ordinal, const void* value, uint8_t* table) {
  auto f = reinterpret_cast<ThunkTableProc>(thunkColour().entry(ordinal));
  return f ? f(value, table) : 0;
}

}  // namespace

NV_ENTRY uint32_t Thunk1632(uint8_t* buffer, uint32_t size) {
  return plat::guardedEntry<uint32_t>(0, [&]() -> uint32_t {
    if (buffer == nullptr || size < kThunkTestBytes) return 0;
    plat::ui::messageBox(nullptr, "Thunk1632 in", kThunkCaption, plat::ui::mb::Ok);
    for (uint32_t i = 0; i < kThunkTestBytes; ++i) {
      if (buffer[i] != 0xA1) {
        plat::ui::messageBox(nullptr, "not 0xA1", kThunkCaption, plat::ui::mb::Ok);
        break;
      }
    }
    std::memset(buffer, 0x06, kThunkTestBytes);
    return 1;
  });
}

NV_ENTRY uint32_t ShowVersionDialog1632(uint32_t window, const char* driverName, uint16_t major, uint16_t minor) {
  return plat::guardedEntry<uint32_t>(1, [&]() -> uint32_t {
    // Window handles are already 32-bit here.
    using Show = uint32_t (*)(uint32_t, const char*, uint16_t, uint16_t);
    if (auto f = reinterpret_cast<Show>(thunkVersion().entry("ShowVersionDialog3232")))
      f(window, driverName, major, minor);
    return 1;
  });
}

NV_ENTRY uint32_t icImageTypeConvertToBWDitherHalftone1632(void* columnPhase, void* rowPhase, void* matrix,
                                                           const IcImage16* source, const IcImage16* destination,
                                                           uint8_t* sourceBits, uint8_t* destinationBits) {
  return plat::guardedEntry<uint32_t>(0, [&]() -> uint32_t {
    if (source == nullptr || destination == nullptr) return 0;
    using Dither = uint8_t (*)(void*, void*, void*, const IC_MEMINFO*, IC_MEMINFO*);
    auto f = reinterpret_cast<Dither>(thunkColour().entry(3));
    if (f == nullptr) return 0;
    IC_MEMINFO src = repackImage(*source, sourceBits), dst = repackImage(*destination, destinationBits);
    return f(columnPhase, rowPhase, matrix, &src, &dst);
  });
}

NV_ENTRY uint32_t icGammaCorrection1632(const uint8_t* table, const IcImage16* area, uint8_t* bits) {
  return plat::guardedEntry<uint32_t>(0, [&]() -> uint32_t {
    if (area == nullptr) return 0;
    using Gamma = uint8_t (*)(const uint8_t*, IC_MEMINFO*);
    auto f = reinterpret_cast<Gamma>(thunkColour().entry(9));
    if (f == nullptr) return 0;
    IC_MEMINFO a = repackImage(*area, bits);
    return f(table, &a);
  });
}

NV_ENTRY uint32_t icBrightnessReflectionToGammaCorretionTable1632(const void* value, uint8_t* table) {
  return plat::guardedEntry<uint32_t>(0, [&] { return callTableOrdinal(21, value, table); });
}
NV_ENTRY uint32_t icContrastReflectionToGammaCorrectionTable1632(const void* value, uint8_t* table) {
  return plat::guardedEntry<uint32_t>(0, [&] { return callTableOrdinal(22, value, table); });
}
NV_ENTRY uint32_t icGammaReflectionToGammaCorrectionTable1632(const void* value, uint8_t* table) {
  return plat::guardedEntry<uint32_t>(0, [&] { return callTableOrdinal(23, value, table); });
}

NV_ENTRY void memset1632(uint8_t* buffer, uint32_t fill, uint32_t count) {
  plat::guardedEntry([&] {
    if (buffer == nullptr) return;
    const uint8_t b = static_cast<uint8_t>(fill);
    const uint32_t word = 0x01010101u * b;
    uint32_t i = 0;
    for (; i + 4 <= count; i += 4) std::memcpy(buffer + i, &word, 4);
    for (; i < count; ++i) buffer[i] = b;
  });
}

NV_ENTRY void BitInvert1632(uint8_t* buffer, uint32_t count) {
  plat::guardedEntry([&] {
    if (buffer == nullptr) return;
    uint32_t i = 0;
    for (; i + 4 <= count; i += 4) {
      uint32_t w;
      std::memcpy(&w, buffer + i, 4);
      w = ~w;
      std::memcpy(buffer + i, &w, 4);
    }
    for (; i < count; ++i) buffer[i] = static_cast<uint8_t>(~buffer[i]);
  });
}

NV_ENTRY uint32_t LEAD_ConvBitmap1632(const char* fileName, ConvBitmapRecord16* record, uint16_t format,
                                      uint16_t bitsPerPixel, uint16_t quality) {
  return plat::guardedEntry<uint32_t>(0, [&]() -> uint32_t {
    if (record == nullptr) return 0;
    using Conv = uint32_t (*)(const char*, ConvBitmapRecord*, int32_t, int32_t, int32_t);
    auto f = reinterpret_cast<Conv>(thunkBitmap().entry("LEAD_ConvBitmap3232"));
    if (f == nullptr) return 0;
    ConvBitmapRecord r{record->reserved0, record->x,          record->y,       record->width,
                       record->height,    record->trimColumn, record->trimRow, record->trimWidth,
                       record->trimHeight, record->reserved1, {record->clip[0], record->clip[1], record->clip[2],
                                                               record->clip[3]}};
    const uint32_t result = f(fileName, &r, static_cast<int16_t>(format), static_cast<int16_t>(bitsPerPixel),
                              static_cast<int16_t>(quality));
    record->reserved0 = r.reserved0;
    record->x = r.x;
    record->y = r.y;
    record->width = r.width;
    record->height = r.height;
    record->trimColumn = r.trimColumn;
    record->trimRow = r.trimRow;
    record->trimWidth = r.trimWidth;
    record->trimHeight = r.trimHeight;
    record->reserved1 = r.reserved1;
    for (int i = 0; i < 4; ++i) record->clip[i] = static_cast<int16_t>(r.clip[i]);
    return result;
  });
}
