// QueueSample: the main job's fax sender part, run from the device stack's
// folder: enters a fax document into the send queue through the journal
// library as the fax sender does, and reads the rows back.
//   QueueSample set NAME NUMBER     a number of the device-stack settings
//   QueueSample folder NAME PATH    a folder setting ("Out Data Path"), made when missing
//   QueueSample enter TIFF NUMBER   enters and releases a send job; prints its id
//   QueueSample wait ID SECONDS     waits until the job has finished; prints
//                                   its status, result, pages and remote id
//   QueueSample received SECONDS [AFTER]
//                                   waits until a received fax has its finished
//                                   row (one after row AFTER); prints the file,
//                                   its pages and the row
//   QueueSample newest              prints the newest finished receive row's id
//                                   (0 when there is none)
#include <ledger/ledger.h>
#include <mfp/settings.h>

#include <plat/db.h>
#include <plat/file.h>
#include <plat/library.h>
#include <plat/path.h>
#include <plat/program_options.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

int fail(const std::string& why) {
  std::fprintf(stderr, "QueueSample: %s\n", why.c_str());
  return 1;
}

std::string dataFolder(const mfp::InitializationKeys& keys, const char* setting) {
  char folder[260] = {};
  mfp::ReadRegString(mfp::HKEY_LOCAL_MACHINE, keys.mfpSubkey, setting, folder, sizeof folder - 1, "");
  std::string f = folder;
  if (!f.empty() && f.back() != '/') f += '/';
  return f;
}
std::string outFolder(const mfp::InitializationKeys& keys) { return dataFolder(keys, "Out Data Path"); }

// The first row of a journal query once it is there; empty when not.
std::vector<plat::db::Value> firstRow(const std::string& file, const std::string& sql,
                                      const std::vector<plat::db::Value>& args) {
  plat::db::Database db;
  plat::db::OpenOptions o;
  o.access = plat::db::Access::ReadOnly;
  std::vector<plat::db::Value> row;
  if (plat::db::Database::open(file, db, o) == plat::db::Result::Ok)
    db.forEach(sql, args, [&](const std::vector<plat::db::Value>& v) {
      row = v;
      return false;
    });
  return row;
}

// A journal row's result in words; its code when the job failed.
std::string outcome(const std::string& code) { return code == "0" ? "no error" : "failed with result " + code; }

std::string put(const std::string& text, size_t width) {
  std::string s = text.substr(0, width);
  s.resize(width, ' ');
  return s;
}

int enter(const mfp::InitializationKeys& keys, const std::string& tiff, const std::string& number) {
  plat::Library journal = plat::Library::load("Ledger.DLL");
  plat::Library sheetkit = plat::Library::load("SheetKit.dll");
  if (!journal || !sheetkit) return fail("the journal or the page helpers do not load");
  auto create = journal.function<ledger::MfpCreateRecordFn>("MfpCreateRecord");
  auto rename = journal.function<ledger::MfpTiffFileRenameFn>("MfpTiffFileRename");
  auto release = journal.function<ledger::MfpWaitReadyFn>("MfpWaitReady");
  auto remove = journal.function<ledger::MfpDelSendRecordFn>("MfpDelSendRecord");
  auto setCode = sheetkit.function<int32_t (*)(const char*)>("SetFaxAndRqtncode");
  auto writeJobFile = sheetkit.function<int32_t (*)(const char*, int32_t)>("ImgReadTiffTag");
  if (!create || !rename || !release || !remove || !setCode || !writeJobFile) return fail("an entry is missing");
  const std::string folder = outFolder(keys);
  if (folder.empty() || !plat::path::ensureFolder(folder)) return fail("no Out Data Path");
  std::string record(ledger::kSendJobRecordSize, ' ');
  auto field = [&](ledger::Field f, const std::string& v) { record.replace(f.offset, f.width, put(v, f.width)); };
  namespace sj = ledger::send_job;
  field(sj::JobId, "0");
  field(sj::DRVName, "FaxDriver");
  field(sj::DRVType, "0");
  field(sj::PortId, "2");
  field(sj::JobFile, "SND00000.rqt");
  field(sj::Pages, "3");
  field(sj::APName, "SampleFax");
  field(sj::OFName, "SampleFax.tif");
  field(sj::CSName, "Sample recipient");
  field(sj::CSNumber, number);
  field(sj::DelFlag, "0");
  field(sj::RestRecCnt, "0");
  const int32_t lone = 0;
  const int32_t id = create(folder.c_str(), record.c_str(), &lone);
  if (id < 1 || id > 999) return fail("the journal refused the job (" + std::to_string(id) + ")");
  // A job that cannot be made ready is taken back with its files, as the
  // fax sender takes back its own: left entered, it would show in the
  // journal as if it were still being prepared, and never go.
  auto takeBack = [&](const std::string& why) {
    const ledger::DeleteRequest request{id, nullptr};
    if (remove(folder.c_str(), &request) == 1) return fail(why + "; the job was not queued and is taken back");
    return fail(why + "; the job was not queued, and job " + std::to_string(id) +
                " could not be taken back: it stays entered");
  };
  if (rename(folder.c_str(), &id) != 1) return takeBack("the job file name was not written");
  char stem[16];
  std::snprintf(stem, sizeof stem, "SND%05d", id);
  const std::string page = folder + stem + ".tif";
  std::vector<uint8_t> bytes;
  if (plat::file::readWhole(tiff, bytes) != plat::file::Status::Ok ||
      plat::file::replaceContent(page, bytes) != plat::file::Status::Ok)
    return takeBack("cannot copy " + tiff);
  if (setCode(number.c_str()) != 1 || writeJobFile(page.c_str(), 0) != 1)
    return takeBack("no device job file could be made from " + tiff);
  if (release(folder.c_str(), &id) != 1) return takeBack("the job was not released");
  std::printf("Entered send job %d: %s to %s\n", id, tiff.c_str(), number.c_str());
  return 0;
}

int wait(const mfp::InitializationKeys& keys, int32_t id, int seconds) {
  const std::string file = outFolder(keys) + "SndLogbook.mdb";
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  for (;;) {
    const std::vector<plat::db::Value> row =
        firstRow(file, "SELECT Status, ErrCode, CSPages, Pages, CSRemote FROM T_OutLog WHERE RecId = ?", {int64_t{id}});
    if (!row.empty() && row[0].asText() == "16") {
      std::printf("Send job %d: finished, %s, %s of %s pages sent, remote id \"%s\"\n", id,
                  outcome(row[1].asText()).c_str(), row[2].asText().c_str(), row[3].asText().c_str(),
                  row[4].asText().c_str());
      return row[1].asText() == "0" ? 0 : 1;
    }
    if (std::chrono::steady_clock::now() >= until)
      return fail("job " + std::to_string(id) + " has not finished (status " + (row.empty() ? "?" : row[0].asText()) +
                  ")");
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
}

// The receive journal's finished rows after `after`, oldest first.
std::vector<plat::db::Value> finishedReceive(const std::string& folder, int64_t after, const char* order) {
  return firstRow(folder + "RcvLogbook.mdb",
                  std::string("SELECT RecId, ErrCode, CSPages, CSRemote, JobFile FROM T_InLog WHERE Status = 16 "
                              "AND RecId > ? ORDER BY RecId ") +
                      order,
                  {after});
}

int newest(const mfp::InitializationKeys& keys) {
  const std::vector<plat::db::Value> row = finishedReceive(dataFolder(keys, "In Data Path"), 0, "DESC");
  std::printf("%s\n", row.empty() ? "0" : row[0].asText().c_str());
  return 0;
}

int received(const mfp::InitializationKeys& keys, int seconds, int64_t after) {
  const std::string folder = dataFolder(keys, "In Data Path");
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  for (;;) {
    const std::vector<plat::db::Value> row = finishedReceive(folder, after, "ASC");
    if (!row.empty()) {
      const std::string file = folder + row[4].asText();
      std::printf("Received fax: %s (%s)\n", file.c_str(), plat::path::exists(file) ? "stored" : "missing");
      std::printf("Receive row %s: finished, %s, %s pages, remote id \"%s\"\n", row[0].asText().c_str(),
                  outcome(row[1].asText()).c_str(), row[2].asText().c_str(), row[3].asText().c_str());
      return row[1].asText() == "0" && plat::path::exists(file) ? 0 : 1;
    }
    if (std::chrono::steady_clock::now() >= until) return fail("no fax was received");
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
}

}  // namespace

int main(int argc, char** argv) {
  plat::options::answer(argc, argv,
                        {.program = "QueueSample",
                         .arguments = "set NAME NUMBER | folder NAME PATH | enter TIFF NUMBER | ...",
                         .about = "Enters a fax document into the send queue as the fax sender does.",
                         .firstOnly = true,
                         .needsSuiteRoot = true});
  const mfp::InitializationKeys keys = mfp::ReadInitializationKeys(mfp::PtlCtrlPath());
  const std::string command = argc > 1 ? argv[1] : "";
  if (command == "set" && argc == 4) {
    if (!mfp::WriteRegDword(mfp::HKEY_LOCAL_MACHINE, keys.mfpSubkey, argv[2],
                            static_cast<uint32_t>(std::stoul(argv[3]))))
      return fail(std::string("cannot set ") + argv[2]);
    return 0;
  }
  if (command == "folder" && argc == 4) {
    const std::string path = argv[3];
    if (!plat::path::ensureFolder(path) || !mfp::WriteRegString(mfp::HKEY_LOCAL_MACHINE, keys.mfpSubkey, argv[2],
                                                                path.c_str(), static_cast<uint32_t>(path.size())))
      return fail(std::string("cannot set ") + argv[2]);
    return 0;
  }
  if (command == "enter" && argc == 4) return enter(keys, argv[2], argv[3]);
  if (command == "wait" && argc == 4) return wait(keys, std::stoi(argv[2]), std::stoi(argv[3]));
  if (command == "received" && (argc == 3 || argc == 4))
    return received(keys, std::stoi(argv[2]), argc == 4 ? std::stoll(argv[3]) : 0);
  if (command == "newest" && argc == 2) return newest(keys);
  std::fprintf(stderr,
               "usage: QueueSample set NAME NUMBER | folder NAME PATH | enter TIFF NUMBER | wait ID SECONDS | "
               "received SECONDS [AFTER] | newest\n");
  return 2;
}
