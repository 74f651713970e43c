#pragma once
// Shared set-up of the phone-book editor's tests: a program folder of its
// own (links to the build's programs and texts, a copy of the shipped
// DeDid.mdb, its own Dedid.cfg), the registry values of the fax tools, the
// program-wide values read from them, and the shipped texts: every label
// asked for that the file lacks fails the test.
#include <phonebook/labels.h>
#include <phonebook/settings.h>

#include <plat/db.h>
#include <testkit/fixture.h>
#include <testkit/program_folder.h>

#include <set>
#include <string>

namespace phonebook::testing {

inline constexpr const char* kFaxKey = "SOFTWARE\\Norvalent\\FaxTools";
inline constexpr const char* kMfpKey = "SOFTWARE\\Norvalent\\MFP Control";

using testkit::buildProgramFolder;
using testkit::helperPath;

struct Entry {
  int32_t id;
  int32_t folder = 102;
  std::string name = "Adams";
  std::string fax = "0123";
  std::string company = "";
  std::string kana = "";
};

class PhonebookTest : public testkit::SuiteRootTest {
 public:
  void SetUp() override;
  void TearDown() override;

  // A key of Dedid.cfg's [Initialization] ("" removes it); a registry
  // value under the fax or the device key ("" removes it).
  void setDedid(const std::string& key, const std::string& value);
  void setFaxValue(const std::string& name, const std::string& value);
  void setMfpValue(const std::string& name, const std::string& value);
  // The settings check as the start-up runs it, without its box; 0 when
  // it passed.
  int check();

  void execute(const std::string& sql, const plat::db::Params& params = {});
  std::string scalar(const std::string& sql, const plat::db::Params& params = {});
  void addEntry(const Entry& e);
  void addGroup(int32_t id, const std::string& name, int32_t countryCode = 1);
  void addMember(int32_t entry, int32_t group);

  std::string folder, deviceFolder;
  PhonebookState s;
  Labels labels;
  std::set<std::string> lacking;  // keys a test asks for on purpose that the file lacks
};

}  // namespace phonebook::testing
