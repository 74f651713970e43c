// The fax tools: the fax sender's registry values, Dedid.cfg with the
// keys every fax tool reads, the empty send and receive journals (so that
// the journal viewer opens before a first fax), and the viewer that the
// journal viewer opens a page in.
#include "steps.h"

#include <ledger/journal.h>
#include <mfp/settings.h>

#include <plat/path.h>
#include <plat/profile.h>

namespace suitesetup {

namespace {

// Seconds between two refreshes of the journal viewer.
constexpr uint32_t kJournalRefreshSeconds = 10;
// The name of the fax printer, which the fax sender prints cover sheets
// and documents through.
constexpr const char* kFaxPrinter = "Norvalent Fax";

bool makeJournal(const std::string& folder, const char* file, const plat::db::Table& table, Installation& out) {
  ledger::JournalDb db;
  const std::string path = plat::path::join(folder, file);
  if (db.CreateIfMissing(path, table)) return true;
  return failOnFileSystem(out, "cannot make the journal " + path);
}

}  // namespace

bool installFaxTools(const Options&, Installation& out) {
  plat::registry::Key fax;
  if (out.faxSubkey.empty()) {
    return failOnSettingsFile(out, mfp::kPtlCtrlFileName, "names no fax_subkey");
  }
  if (!machineKey(out.faxSubkey, fax, out)) return false;
  const std::string tools = plat::path::join(out.root, "c/Norvalent/FaxTools");
  if (!plat::path::ensureFolder(tools)) {
    return failOnFileSystem(out, "cannot make " + tools);
  }
  const std::string viewer = plat::path::join(out.programFolder, "ZelMain");
  fax.setString("TIFFFILE NAME", plat::path::join(tools, "FaxDocument.tif"));
  fax.setString("Mfp Data Path", out.programFolder);
  fax.setString("OBJECT NAME", "Norvalent.FaxDocument");
  chooseString(fax, "PRINTER DRIVER NAME", kFaxPrinter);
  fax.queryString("PRINTER DRIVER NAME", out.faxPrinter);
  chooseDword(fax, "TIFFFILE TIME OUT", 10000);
  chooseString(fax, "Connected Form", "Local");
  // The fax sender starts the port controller when its panel opens and
  // before each send.
  chooseDword(fax, "PORTCTRL SEND START", 0);
  chooseDword(fax, "PORTCTRL STARTED START", 0);
  chooseDword(fax, "Update Timer", kJournalRefreshSeconds);
  chooseString(fax, "Viewer", viewer);

  const std::string cfg = plat::path::join(out.programFolder, "Dedid.cfg");
  for (auto [key, value] : {std::pair{"fax_subkey", out.faxSubkey}, std::pair{"mfp_subkey", out.mfpSubkey},
                            std::pair{"Viewer_subkey", out.faxSubkey}})
    plat::profile::writeString("Initialization", key, value.c_str(), cfg);
  chooseCfg(cfg, "Initialization", "CountryCode", "1");
  chooseCfg(cfg, "Initialization", "FontSwitch", "0");
  chooseCfg(cfg, "device_com", "retry", "2");
  chooseCfg(cfg, "device_com", "interval", "500");

  if (!makeJournal(out.outFolder, ledger::kSendFile, ledger::OutLogTable(), out) ||
      !makeJournal(out.inFolder, ledger::kReceiveFile, ledger::InLogTable(), out))
    return false;
  if (!plat::path::exists(plat::path::join(out.programFolder, "DeDid.mdb"))) {
    out.error = "no fax database DeDid.mdb in the program folder";
    return false;
  }
  if (!installCoverSheet(out)) return false;
  out.report.push_back("Fax tools: Dedid.cfg, the journals in " + out.outFolder + " and " + out.inFolder +
                       ", the fax printer's name \"" + out.faxPrinter + "\", the journal refreshed every " +
                       std::to_string(kJournalRefreshSeconds) + " s, pages opened in " + viewer);
  return true;
}

}  // namespace suitesetup
