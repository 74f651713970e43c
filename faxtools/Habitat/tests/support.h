#pragma once
// Shared set-up of the settings panel's tests: a program folder of its own
// (links to the build's programs and texts, a copy of the shipped
// DeDid.mdb, its own Dedid.cfg naming the registry keys), the two registry
// keys with their values, and a Windows folder for Handoff.ini.
#include <habitat/labels.h>
#include <habitat/stores.h>

#include <plat/db.h>
#include <testkit/fixture.h>
#include <testkit/program_folder.h>

#include <string>

namespace habitat::testing {

inline constexpr const char* kFaxKey = "SOFTWARE\\Norvalent\\FaxTools";
inline constexpr const char* kMfpKey = "SOFTWARE\\Norvalent\\MFP Control";

using testkit::buildProgramFolder;

class HabitatTest : public testkit::SuiteRootTest {
 public:
  void SetUp() override;

  // A key of Dedid.cfg's [Initialization] ("" removes it).
  void setDedid(const std::string& key, const std::string& value, const char* section = "Initialization");
  // A registry value under the fax or the device key ("" removes it).
  void setFaxValue(const std::string& name, const std::string& value);
  void setMfpValue(const std::string& name, const std::string& value);
  std::string mfpValue(const std::string& name) const;
  void setHandoff(const std::string& key, const std::string& value);
  std::string handoff(const std::string& key) const;

  void execute(const std::string& sql, const plat::db::Params& params = {});
  // The first column of the first row; "NULL" for Null, "" for no row.
  std::string scalar(const std::string& sql);

  // The program values again after a change of Dedid.cfg.
  void reload() { p = programFor(folder); }

  std::string folder;
  Program p;
  Labels labels;
};

}  // namespace habitat::testing
