#pragma once
// The port set-up definition read from "Pset.cfg", the selection preset
// from the registry, and the writing of the chosen values.
#include <array>
#include <cstdint>
#include <string>

namespace portreg {

inline constexpr int kMaxEntries = 20;

enum ListIndex { kPortList = 0, kBaudRateList, kDataBitList, kParityList, kStopBitsList, kFlowControlList, kListCount };

struct ChoiceList {
  bool shown = false;
  uint8_t count = 0;
  std::array<std::string, kMaxEntries> texts;  // display texts (the port list stores them too)
  std::array<uint32_t, kMaxEntries> numbers{};  // stored numbers (not for the port list)
  std::string label;
  std::string valueName;
};

enum class RootKey { ClassesRoot, CurrentUser, LocalMachine, Users };

struct PortSetupDefinition {
  std::string caption;
  std::string information;
  std::string okText;
  std::string cancelText;
  RootKey root = RootKey::LocalMachine;
  std::string subRoot, manufacturer, productFamily, productName;
  std::array<ChoiceList, kListCount> lists;

  // SubRoot\Manufacturer\ProductFamily\ProductName.
  std::string keyPath() const;
};

using Selection = std::array<int, kListCount>;

// Reads the definition key by key; false as soon as a required key is
// missing or empty, or a value is out of range.
bool loadPortDefinition(PortSetupDefinition& def, const std::string& path);

// Presets the selection from the stored values (0 where nothing matches).
Selection readCurrentSelection(const PortSetupDefinition& def);

// Writes the selected values of the shown lists; false when the key cannot
// be created or a value was not written.
bool writePortSettings(const Selection& sel, const PortSetupDefinition& def);

}  // namespace portreg
