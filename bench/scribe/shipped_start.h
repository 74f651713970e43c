#pragma once
// Starts Scribe5 once for a benchmark program with the Scribe.cfg shipped
// in the program folder, copied into a fresh suite root; every benchmark
// of the program shares that start.
#include <plat/file.h>
#include <plat/path.h>
#include <scribe/scribe.h>
#include <testkit/suite_root.h>

#include <string>
#include <vector>

inline bool startScribeWithShippedConfig() {
  static testkit::TempRoot root;
  static const bool started = [] {
    std::vector<uint8_t> cfg;
    std::string cfgPath = root.at("Scribe.cfg");
    return plat::file::readWhole(plat::path::programFolder() + "/Scribe.cfg", cfg) == plat::file::Status::Ok &&
           plat::file::replaceContent(cfgPath, cfg) == plat::file::Status::Ok && ScribeInit(nullptr, cfgPath.c_str());
  }();
  return started;
}
