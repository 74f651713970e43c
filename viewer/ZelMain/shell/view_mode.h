/*
 * Names single bits of one 32-bit word that holds many on/off view choices at once, with a helper
 * that switches one of them and leaves the others untouched.
 */
#pragma once
// The bits of the "ViewMode" setting: what the frame shows.
#include <cstdint>

namespace zelmain::viewmode {

inline constexpr uint32_t LeftWnd = 1u << 0;
// Bit 1 has no name here. Renumbering a bit would change the meaning of words already stored.
inline constexpr uint32_t PluginBar = 1u << 2;
inline constexpr uint32_t ThumbnailTab = 1u << 3;
inline constexpr uint32_t BookmarkTree = 1u << 4;
inline constexpr uint32_t PanWnd = 1u << 5;
inline constexpr uint32_t MainBar = 1u << 6;
inline constexpr uint32_t PageBar = 1u << 7;
inline constexpr uint32_t AntBar = 1u << 8;
inline constexpr uint32_t ImgBar = 1u << 9;
inline constexpr uint32_t StatusBar = 1u << 10;
inline constexpr uint32_t Rulers = 1u << 11;
inline constexpr uint32_t ThumbImages = 1u << 12;
inline constexpr uint32_t GrayDisplay = 1u << 13;
inline constexpr uint32_t PrintImage = 1u << 14;
inline constexpr uint32_t QualityFirst = 1u << 15;
inline constexpr uint32_t PaperName = 1u << 16;
inline constexpr uint32_t FileSize = 1u << 17;
inline constexpr uint32_t Continuous = 1u << 18;
inline constexpr uint32_t ThumbAnnotations = 1u << 19;

// Changes the caller's word in place: clearing MainBar (0x40) in 0x41 leaves 0x01.
inline void setBit(uint32_t& mode, uint32_t bit, bool on) { mode = on ? (mode | bit) : (mode & ~bit); }

}  // namespace zelmain::viewmode
