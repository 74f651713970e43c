// INI text from outside: parse it and read it through the profile functions.
#include <plat/profile.h>
#include <stdlib.h>

#include <cstdint>
#include <cstdio>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  auto sections = plat::profile::parse(text);

  // Built on the first input and kept, so each later input overwrites the same fuzz.ini.
  static const std::string file = [] {
    const char* root = std::getenv("NORVALENT_ROOT");
    return std::string(root ? root : "/tmp") + "/fuzz.ini";
  }();
  if (FILE* f = std::fopen(file.c_str(), "wb")) {
    std::fwrite(data, 1, size, f);
    std::fclose(f);
  }
  char buf[64];
  plat::profile::getString(nullptr, nullptr, "", buf, sizeof buf, file);
  // The names come from parsing the same text, so the lookups ask the file for what the parser
  // found; sizes 7 and 5, well under the 64 bytes of buf, make longer results meet the limit.
  for (const auto& s : sections) {
    plat::profile::getString(s.name.c_str(), nullptr, "", buf, sizeof buf, file);
    plat::profile::getSection(s.name.c_str(), buf, 7, file);
    for (const auto& e : s.entries) {
      plat::profile::getString(s.name.c_str(), e.key.c_str(), "d", buf, 5, file);
      plat::profile::getInt(s.name.c_str(), e.key.c_str(), -1, file);
    }
  }
  // Comes last because it changes the file; the next input's "wb" open truncates it again.
  if (!sections.empty()) plat::profile::writeString(sections[0].name.c_str(), "k", "v", file);
  return 0;
}
