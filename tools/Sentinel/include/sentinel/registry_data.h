#pragma once
// CRegistryData: what the status monitor keeps in the registry below
// HKEY_LOCAL_MACHINE: the ErrorPopup switch (REG_DWORD) under the base key,
// the paper type saved for each input tray (PaperType, REG_SZ, under
// <base>\Version1\LPT1\Trays\<tray key>) and the program paths of the
// settings editor and the scanner tool (REG_SZ).  Failures are boolean
// results and trace lines; a failed read leaves the members as they were,
// except the tray list, which a read empties first.
#include <string>
#include <utility>
#include <vector>

namespace sentinel {

struct TrayPaper {
  std::string trayKey, paperType;
  bool operator==(const TrayPaper&) const = default;
};

class CRegistryData {
 public:
  bool ReadErrorPopup(const std::string& base);
  bool WriteErrorPopup(const std::string& base);
  bool ReadInfoIntray(const std::string& base);
  bool WriteInfoIntray(const std::string& base);
  bool ReadSetngToolPath(const std::string& key, const std::string& valueName);
  bool ReadScannerToolPath(const std::string& key, const std::string& valueName);

  // The key below the base that holds the trays.
  static std::string TraysKey(const std::string& base);
  // A tray key that may name a subkey of Trays: not empty, no key separator
  // ('\' or '/') and no control character.
  static bool IsTrayKeyName(const std::string& trayKey);

  bool errorPopup = false;
  std::vector<TrayPaper> trays;
  std::string setngToolPath, scannerToolPath;
  std::string setngToolKey, setngToolValueName;
  std::string scannerToolKey, scannerToolValueName;
};

}  // namespace sentinel
