#pragma once
// The fake data source of the tests, as a test drives it.  FakeSourceA.so
// and FakeSourceB.so (the same source built twice) live in the folder
// sourcesFolder(); each reads its script from "<suite root>/twain_fake/
// <library name>.txt" at MSG_OPENDS and at DAT_IDENTITY / MSG_GET, and
// appends one line per triplet it receives to "<library name>.record" there.
//
// Script lines (one directive a line, '#' starts a comment):
//   identity <product name>                  the ProductName (default: the library name)
//   cap <id> onevalue <type> <value>         MSG_GET answers a one-value container
//   cap <id> enum <type> <current> <v> ...   an enumeration
//   cap <id> range <type> <min> <max> <step> a range
//   cap <id> fail <condition code>           MSG_GET fails with that code
//   claim <id> <n>                           the enumeration (given before) claims n items
//   set <id> fail                            MSG_SET fails
//   image <bpp> <width> <height> <dpi> <pels: 0|set> <done|cancel|failure|null>
//                                            one pending image and the answer of its transfer
//   imageinfo fail                           DAT_IMAGEINFO fails
//   open fail <condition code>               MSG_OPENDS fails
//   enable fail                              MSG_ENABLEDS fails
//   notice enable xferready|closedsreq       sent through the manager after MSG_ENABLEDS
//   notice end closedsreq                    sent when the last pending image is ended or reset
// <id> is a capability number (0x0101); <type> a TWTY_ name without the
// prefix (uint16, int16, bool, fix32) or a number; fix32 values are decimals.
//
// Record lines:
//   IDENTITY GET | IDENTITY OPENDS | IDENTITY CLOSEDS | STATUS GET
//   CAPABILITY GET <id> <contype>        CAPABILITY SET <id> <contype> <type> <value>
//   USERINTERFACE ENABLEDS <ShowUI> <ModalUI> <parent>   USERINTERFACE DISABLEDS <ShowUI>
//   IMAGEINFO GET | IMAGENATIVEXFER GET | PENDINGXFERS ENDXFER | PENDINGXFERS RESET
//   NOTICE XFERREADY|CLOSEDSREQ <manager's return code>
// Numbers are decimal except capability and container ids (0x%04x).
#include <plat/path.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace fakesource {

inline std::string sourcesFolder() { return plat::path::join(plat::path::programFolder(), "../tests/twain_sources"); }

inline std::string scriptFolder() { return plat::path::join(plat::path::suiteRoot(), "twain_fake"); }

inline bool writeScript(const std::string& library, const std::string& text) {
  plat::path::ensureFolder(scriptFolder());
  std::ofstream out(plat::path::join(scriptFolder(), library + ".txt"), std::ios::trunc);
  out << text;
  return bool(out.flush());
}

// The recorded lines of a source, in order.
inline std::vector<std::string> record(const std::string& library) {
  std::vector<std::string> lines;
  std::ifstream in(plat::path::join(scriptFolder(), library + ".record"));
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

inline void clearRecord(const std::string& library) {
  std::ofstream(plat::path::join(scriptFolder(), library + ".record"), std::ios::trunc);
}

// The recorded lines that begin with `prefix`.
inline std::vector<std::string> recordOf(const std::string& library, const std::string& prefix) {
  std::vector<std::string> out;
  for (auto& l : record(library)) {
    if (l.rfind(prefix, 0) == 0) out.push_back(l);
  }
  return out;
}

}  // namespace fakesource
