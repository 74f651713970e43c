// The phone-book editor's paths and start-up checks.
#include <phonebook/labels.h>
#include <phonebook/settings.h>

#include <faxtools/settings.h>

#include <plat/path.h>
#include <plat/profile.h>
#include <plat/ui/message_box.h>

namespace phonebook {

void setFilePaths(PhonebookState& s, const std::string& programFolder) {
  s.programFolder = programFolder;
  s.databasePath = plat::path::join(programFolder, kFaxDatabase);
  s.labelFilePath = plat::path::join(programFolder, kLabelFile);
  s.dedidCfg = plat::path::join(programFolder, kDedidCfg);
}

int settingsFailureLabel(PhonebookState& s) {
  s.faxSubkey = dispatcher::readDedidCfg(s.dedidCfg, kInitSection, "fax_subkey");
  if (s.faxSubkey.empty()) return 129;
  // The integer reader: the leading digits, 0 for none.  A code without
  // folders of its own (anything but 1 and 81) cannot be shown either.
  s.countryCode = plat::profile::getInt(std::string(kInitSection).c_str(), "CountryCode", 0, s.dedidCfg);
  if (s.countryCode != 1 && s.countryCode != 81) return 129;
  if (dispatcher::readRegistryString(s.faxSubkey, "SOFTWARE NAME").empty()) return 130;
  s.nameSortColumn = s.countryCode == 1 ? "name" : "kananame";
  return 0;
}

bool checkFaxSettings(PhonebookState& s, const Labels& labels) {
  const int label = settingsFailureLabel(s);
  if (label == 0) return false;
  plat::ui::messageBox(nullptr, labels.get(label), "ERROR", plat::ui::mb::Ok | plat::ui::mb::IconError);
  return true;
}

bool readDirectoryPath(PhonebookState& s, std::string_view key) {
  s.directoryPath = dispatcher::readRegistryString(key, "Directory Path");
  return s.directoryPath.empty();
}

}  // namespace phonebook
