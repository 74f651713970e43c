#pragma once
// The scan-setting capabilities' view of ScanHost's configuration table:
// the pixel-type and bit-depth lists of its image types, the re-fit of the
// other settings to a new image type, and resolutions, paper sizes and
// threshold levels in the application's units.  Everything here reads the
// table and a settings block only, so a table from ScanHost that holds
// more than its room, or an unknown unit, is never read past.
#include <scanner/records.h>

#include <plat/twain.h>

#include <cstdint>
#include <vector>

namespace scansource {

// A value of a list with the first image type that has it.
struct TypeChoice {
  TW_UINT16 value;
  uint8_t type;
};

// The image types that the table holds, within its room.
size_t TypeCount(const scanner::ScanConfigTable& t);
// TWPT_ of a pixel kind: 0 black and white, 1 grey, 3 palette, else RGB.
TW_UINT16 PixelTypeOf(uint8_t pixelKind);

// The distinct pixel types in the order they first occur.
std::vector<TypeChoice> PixelTypeList(const scanner::ScanConfigTable& t);
// The position of the first of RGB, palette, grey and black and white
// that the list holds; 0 when none.
size_t DefaultPixelTypeIndex(const std::vector<TypeChoice>& list);
// The distinct bit depths of the image types of one raw pixel kind.
std::vector<TypeChoice> BitDepthList(const scanner::ScanConfigTable& t, uint8_t pixelKind);
// The position of the largest depth.
size_t DefaultBitDepthIndex(const std::vector<TypeChoice>& list);

// The positions of an image type's resolution entries whose unit is dots
// per millimetre (0) or per inch (1); other entries are skipped.
std::vector<uint8_t> ResolutionEntries(const scanner::ScanTypeEntry& e);
// Settings whose image type and resolution name usable entries.
bool SettingsFit(const scanner::ScanConfigTable& t, const scanner::ScanParaBlock& s);

// The settings for target type `to`, from the settings `s` of type `from`:
// the same resolution when `to` lists it (else its first), every value
// that `to` takes kept (else its default), the area scaled to the new
// resolution.
scanner::ScanParaBlock RefitToImageType(const scanner::ScanConfigTable& t, const scanner::ScanParaBlock& s,
                                        uint8_t from, uint8_t to);

// An entry's horizontal (or vertical) resolution, and a paper size in
// millimetres, in TWUN_INCHES or TWUN_CENTIMETERS, in single precision.
float ResolutionInUnit(const scanner::ScanResEntry& r, bool horizontal, TW_UINT16 unit);
float PaperInUnit(int32_t millimetres, TW_UINT16 unit);

// The entry that a resolution request chooses: the entries whose
// resolution in that direction equals `value` exactly, the last of them
// whose other direction equals the current entry's; -1 when none matches.
int ChooseResolution(const scanner::ScanTypeEntry& e, uint8_t current, float value, TW_UINT16 unit, bool horizontal);

// The factor between device threshold levels and the 0..255 the
// application sees: 255 over the range's width, the width taken as 1 to
// 255 whatever the table holds.
int32_t ThresholdScale(const scanner::ScanParamRange& r);

}  // namespace scansource
