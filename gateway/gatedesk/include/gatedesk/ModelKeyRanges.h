#pragma once
// Per device model: the entry types, number ranges and program key types
// that the auto-dial dialogs, the list window, the script builders and the
// reply import follow.
#include <string_view>

namespace gatedesk {

struct KeyRange {
  int low = 0;
  int high = -1;  // low > high: no number is in the range
  bool contains(int v) const { return low <= high && v >= low && v <= high; }
  bool present() const { return low <= high; }
};

struct ModelKeyRanges {
  const char* model;  // nullptr for the row of every other text
  KeyRange abbr;
  KeyRange oneTouch;
  KeyRange program;
  KeyRange groupMembers;  // empty where the model has no group keys
  bool offersGroup;       // program key types offered
  bool offersPop;
  bool offersOneTouchProgram;
  bool groupAndPopRefused;  // listed but refused (KV-5100)
  bool keyNameField;        // ABBR, Group and POP entries carry a key name
  int programBase;          // program number n = entry number - base + 1
};

// The row of `model` (compared exactly); every other text gets the last row.
const ModelKeyRanges& KeyRangesFor(std::string_view model);

// Model groups of the remote-operation scripts.
bool IsListHeaderModel(std::string_view model);  // all but KV-5200, RZ-1100, RZ-1600, RZ-2100
bool IsKeyNameModel(std::string_view model);     // RZ-1600, RZ-2100
bool IsDomainModel(std::string_view model);      // RZ-1100, RZ-1600, RZ-2100

}  // namespace gatedesk
