#pragma once
// Shared set-up of the journal viewer's tests: a program folder with
// Dedid.cfg and the shipped texts, the registry values of the fax tools,
// and journals made through Ledger and brought to the states the device
// stack leaves.  Every text key the tests' labels ask for must be in the
// shipped Language_Log.ini.
#include <logbook/journal_views.h>
#include <logbook/main_window.h>
#include <logbook/settings.h>

#include <plat/db.h>
#include <testkit/fixture.h>
#include <testkit/journal_client.h>
#include <testkit/program_folder.h>

#include <ios>
#include <map>
#include <set>
#include <string>

namespace logbook::testing {

inline constexpr const char* kFaxKey = "SOFTWARE\\Norvalent\\FaxTools";
inline constexpr const char* kMfpKey = "SOFTWARE\\Norvalent\\MFP Control";
inline constexpr const char* kViewerKey = "SOFTWARE\\Norvalent\\Viewer";

using testkit::buildProgramFolder;

// A send row: the fields the journal viewer reads; `status` and the rest
// are set after Ledger has entered the row.
struct SendRow {
  std::string entryTime = "26/12/01 09:00:00";
  int status = 1;
  int errCode = 0;
  int bcId = 0;
  int pages = 3;
  int sentPages = 0;
  std::string comName = "DESK1";
  std::string name = "Smith";
  std::string number = "0123456";
  int delFlag = 0;
};
struct ReceiveRow {
  std::string entryTime = "26/12/01 09:00:00";
  int status = 16;
  int errCode = 0;
  int scanPages = 1;
  std::string remote = "";  // the identification the sending station gave
};

class JournalTest : public testkit::SuiteRootTest {
 public:
  void SetUp() override;
  void TearDown() override;

  // Writes Dedid.cfg keys ("key" of [initialization]; "" removes it) and
  // registry values (texts, numbers as "#<n>", "" removes the value).
  void setDedid(const std::string& key, const std::string& value);
  void setFaxValue(const std::string& name, const std::string& value);
  void setMfpValue(const std::string& name, const std::string& value);
  // The start-up as the program runs it (the single instance taken).
  bool start(const std::string& commandLine = "");
  // The start-up, then the journal window loaded and shown, in `window`.
  MainWindow& openWindow(const std::string& commandLine = "");

  // Rows entered through Ledger; the record id.
  int32_t addSend(const SendRow& row = {});
  int32_t addReceive(const ReceiveRow& row = {});
  // A statement on a journal ("SndLogbook.mdb" or "RcvLogbook.mdb").
  void execute(const std::string& file, const std::string& sql, const plat::db::Params& params = {});
  // Finished send rows 1 to `count` of one computer in place of the
  // journal's rows, entered a second apart in the order of their ids, with
  // the pages `pages` gives for id i.
  void addFinishedRows(int count, const std::string& pages);

  // A table leaf page of the send journal damaged as a disk fault leaves
  // it: where it lies, its old bytes and the record ids it holds.
  struct DamagedPage {
    std::streamoff at = -1;
    std::string bytes;
    std::set<int64_t> ids;
  };
  // Overwrites the first byte (the page type) of the send journal's table
  // leaf page holding `id`, the journal written into its file first.
  DamagedPage damageLeafHolding(int64_t id);
  // Puts the page's old bytes back.
  void mend(const DamagedPage& page);

  std::string folder, outFolder, inFolder;
  LogbookSettings s;
  Labels labels;
  // Keys a test asks for on purpose that the file lacks.
  std::set<std::string> lacking;
  ledger::testing::Journal j;
  std::unique_ptr<MainWindow> window;
};

}  // namespace logbook::testing
