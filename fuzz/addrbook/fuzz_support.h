#pragma once
// Shared by the address-book fuzz targets: the input as a file of the
// target's suite root, and message boxes that answer themselves.
#include <plat/ui/script.h>
#include <stdlib.h>
#include <testkit/suite_root.h>
#include <vornaddrbook/VornAddrBook.h>

#include <cstdint>
#include <memory>
#include <string>

namespace addrbookfuzz {

inline std::string inputPath(const char* name) {
  const char* root = std::getenv("NORVALENT_ROOT");
  return std::string(root ? root : "/tmp") + "/" + name;
}

inline bool writeInput(const std::string& path, const uint8_t* data, size_t size) {
  return testkit::writeFile(path, std::string_view(reinterpret_cast<const char*>(data), size));
}

// Boxes are answered by the script's failure path: noted and cancelled,
// which for an OK box is OK.
class QuietBoxes {
 public:
  QuietBoxes() {
    static const bool once = [] {
      plat::ui::script::setFailureHandler([](const std::string&) {});
      return true;
    }();
    (void)once;
    script_ = std::make_unique<plat::ui::script::Script>();
  }

 private:
  std::unique_ptr<plat::ui::script::Script> script_;
};

// Touches every value the way callers do.
inline size_t walkEntries(const CVornAddrArray& entries) {
  size_t n = 0;
  for (const CVornAddr& e : entries) {
    n += e.GetVornAddrAlias().size() + e.GetVornAddrEmailString().size();
    for (int i = 0; i < e.GetPDLMemberCount(); ++i) {
      CVornAddr m;
      if (e.GetPDLMemberAddr(i, m)) n += m.GetVornAddrAlias().size();
    }
  }
  return n;
}

}  // namespace addrbookfuzz
