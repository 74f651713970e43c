#pragma once
// The menu list's insides: nodes in a chain whose ends link to themselves,
// each carrying its position; an empty list is one node of position 0.
#include <zelcmn/menu_list.h>

#include <cstdint>
#include <string>
#include <string_view>

struct MenuLstNode {
  int32_t position = 0;
  MenuLstNode* previous = this;
  MenuLstNode* next = this;
  std::string key, caption, tooltip, description;
  uint8_t accelKey = 0;
  int32_t accelModifier = ZEL_ACCEL_NONE;
  uint32_t commandId = 0;
};

struct ZelMenuLst {
  MenuLstNode* first = nullptr;
  MenuLstNode* cursor = nullptr;
  MenuLstNode* last = nullptr;
};

namespace zel::menu {

// The accelerator that a caption carries.
void accelerator(std::string_view caption, uint8_t& key, int32_t& modifier);

// The longest text a key, value, tooltip or description keeps in a list
// read from a configuration file (longer ones are cut at a character
// boundary).
inline constexpr size_t kKeyBytes = 99;
inline constexpr size_t kTextBytes = 999;
// The entries of one section take at most this many bytes as
// "key=value\0" strings; entries past it are left out.
inline constexpr size_t kSectionBytes = 32000;

// One key=value entry of a section as the list builders take it: an entry
// beginning with '/' or ';' ends the list (false), one with an empty value
// is skipped; key and value are cut to their limits.
struct SectionEntry {
  std::string key, value;
};
bool takeEntry(std::string_view line, SectionEntry& out, bool& skip);

}  // namespace zel::menu
