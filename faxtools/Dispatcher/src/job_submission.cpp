// The send queue from the fax sender's side.
#include <faxtools/form_helpers.h>
#include <dispatcher/job_submission.h>
#include <dispatcher/messages.h>
#include <faxtools/sheetkit_api.h>

#include <plat/file.h>
#include <plat/process.h>
#include <plat/text.h>
#include <plat/ui/message_box.h>

#include <chrono>
#include <cstdio>
#include <thread>

namespace dispatcher {

namespace mb = plat::ui::mb;

// Enters send jobs into a queue kept by a library loaded at run time, and keeps a note of
// recipients not yet entered so that an interrupted send can be told later. JournalApi must be
// loaded before the queue is used. JobQueue wraps its calls in up to three attempts, and jobs are
// passed between the calls by their number. SendNote writes the recipients to a file, and takeLeft
// reads them back once the process that wrote them has ended.
bool JournalApi::load(std::string& why) {
  library = plat::Library::load("Ledger.dll");
  if (!library) {
    why = library.error();
    return false;
  }
  createRecord = library.function<ledger::MfpCreateRecordFn>("MfpCreateRecord");
  tiffFileRename = library.function<ledger::MfpTiffFileRenameFn>("MfpTiffFileRename");
  remakeRecord = library.function<ledger::MfpRemakeRecordFn>("MfpRemakeRecord");
  waitReady = library.function<ledger::MfpWaitReadyFn>("MfpWaitReady");
  delSendRecord = library.function<ledger::MfpDelSendRecordFn>("MfpDelSendRecord");
  settleSendRecords = library.function<ledger::MfpSettleSendRecordsFn>("MfpSettleSendRecords");
  // settleSendRecords is not required here: settleLeftRows returns an empty list without it.
  if (createRecord && tiffFileRename && remakeRecord && waitReady && delSendRecord) return true;
  why = "an entry of Ledger is missing";
  return false;
}

std::string sendJobRecord(const SendJobValues& v) {
  // The fields in record order, each its width in characters.
  std::string record;
  size_t at = 0;
  // Fields must be put in ascending offset order, because the gap before each is filled with
  // blanks and f.offset - at would wrap if a field lay further back. Positions count characters,
  // so the record may be longer in bytes.
  auto put = [&](ledger::Field f, std::string_view text) {
    record.append(f.offset - at, ' ');
    record += plat::text::padToCharacters(text, f.width);
    at = f.offset + f.width;
  };
  namespace sj = ledger::send_job;
  put(sj::JobId, "0");
  put(sj::DRVName, "FaxDriver");
  put(sj::DRVType, "0");
  put(sj::PortId, "2");
  put(sj::JobFile, "Send0000.rqt");
  put(sj::Pages, std::to_string(v.pages));
  put(sj::OFName, plat::text::trim(v.title));
  put(sj::ComName, v.computer);
  // A recipient without a name is listed under its company.
  put(sj::CSName, v.name.empty() ? v.company : v.name);
  put(sj::CSNumber, v.dialString);
  put(sj::CSPages, "0");
  put(sj::CSBps, "0");
  put(sj::CSRetry, "0");
  put(sj::CSDuration, "0");
  put(sj::DelFlag, "0");
  put(sj::RestRecCnt, std::to_string(v.restRecCnt));
  record.append(ledger::kSendJobRecordSize - at, ' ');
  return record;
}

std::vector<QueueRecipient> settleLeftRows(const JournalApi& journal, const std::string& outFolder) {
  std::vector<QueueRecipient> names;
  if (journal.settleSendRecords == nullptr) return names;
  // The callback captures nothing, so that it can be passed as a plain function pointer; the list
  // reaches it through the last argument.
  journal.settleSendRecords(
      outFolder.c_str(),
      [](void* to, int32_t rowId, const char* name, const char* number) {
        static_cast<std::vector<QueueRecipient>*>(to)->push_back({name, number, rowId});
      },
      &names);
  return names;
}

namespace {

// The note's writer: this process and this computer, as the queue's rows
// name who enters them.
std::string noteWriter() { return plat::process::ownerMark() + " " + plat::process::computerName(); }

// A name or dial string on one line of its own.
std::string oneLine(std::string text) {
  // Line breaks and tabs separate the note's parts; one inside a name would make takeLeft read a
  // wrong recipient.
  for (char& c : text)
    if (c == '\n' || c == '\r' || c == '\t') c = ' ';
  return text;
}

}  // namespace

// After the writer, a line of the row entered last and of the recipient
// entered next (its place among the lines below), then one line a
// recipient: its name, a tab, its dial string.
bool SendNote::write(const Content& content) const {
  std::string text = noteWriter() + "\n" + std::to_string(content.lastRowId) + " " + std::to_string(content.next) + "\n";
  for (const QueueRecipient& r : content.unentered) text += oneLine(r.name) + "\t" + oneLine(r.dialString) + "\n";
  return plat::file::replaceContent(path_, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size())) ==
         plat::file::Status::Ok;
}

void SendNote::remove() const { std::remove(path_.c_str()); }

// An empty result means no readable note, a note of another computer or one whose writer still
// runs, and the file then stays. Otherwise the note is deleted once read, so its content is handed
// out only once.
SendNote::Content SendNote::takeLeft() const {
  Content left;
  std::vector<uint8_t> bytes;
  if (plat::file::readWhole(path_, bytes) != plat::file::Status::Ok) return left;
  std::vector<std::string> lines(1);
  for (const uint8_t c : bytes)
    if (c == '\n')
      lines.emplace_back();
    else
      lines.back() += static_cast<char>(c);
  const std::string& writer = lines[0];
  const size_t blank = writer.find(' ');
  // A note of another computer (a shared program folder) is its own to tell.
  if (blank == std::string::npos || writer.substr(blank + 1) != plat::process::computerName()) return left;
  // A running writer may still be sending and needs its note.
  if (plat::process::ownerRunning(writer.substr(0, blank))) return left;
  // A second line that does not read as two numbers marks no recipient.
  size_t first = 1;
  long long row = 0;
  unsigned long long next = 0;
  char extra = 0;
  // SIZE_MAX is the place of no line, so no recipient is marked unless the second line gives one.
  left.next = SIZE_MAX;
  // The %c must find nothing: "17 2" reads two values and is taken, "17 2x" reads three and is
  // not. A refused line is then read as a recipient.
  if (lines.size() > 1 && std::sscanf(lines[1].c_str(), "%lld %llu%c", &row, &next, &extra) == 2) {
    left.lastRowId = static_cast<int32_t>(row);
    left.next = static_cast<size_t>(next);
    first = 2;
  }
  for (size_t i = first; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    const size_t tab = line.find('\t');
    // The piece after the last line break is empty and skipped. A line without a tab becomes a
    // name with an empty dial string.
    if (!line.empty()) left.unentered.push_back({line.substr(0, tab), tab == std::string::npos ? "" : line.substr(tab + 1)});
  }
  remove();
  return left;
}

// Any quality but 0 picks the photo row: kaizoudo 2 gives 300 with quality 0 and 600 with quality
// 1. A kaizoudo outside 0 to 3 gives 0.
int32_t resolutionCode(int32_t kaizoudo, int32_t quality) {
  static constexpr int32_t kText[4] = {102, 100, 300, 200}, kPhoto[4] = {402, 400, 600, 500};
  if (kaizoudo < 0 || kaizoudo > 3) return 0;
  return quality == 0 ? kText[kaizoudo] : kPhoto[kaizoudo];
}

// Job 42 in folder "out" gives "out/SND00042.tif"; an empty folder gives the bare file name.
std::string jobTiffName(const std::string& outFolder, int32_t job) {
  char stem[16];
  std::snprintf(stem, sizeof stem, "SND%05d.tif", job);
  return outFolder + (outFolder.empty() || outFolder.back() == '/' ? "" : "/") + stem;
}

// Returns 1 to send the document, 2 to send the cover sheet alone and 0 to stop. The user has been
// told or asked before each 0.
int32_t checkSendContents(const SheetKitApi& kit, const Messages& messages, int32_t crossAddition, int32_t coverMsg,
                          const std::string& document, const std::string& renderedCoverSheet, bool& documentPresent) {
  const bool cover = crossAddition != 2;
  documentPresent = fileExists(document);
  if (!cover && !documentPresent) {
    messages.show({"Message15"}, "MessageCaption8", mb::IconWarning);
    return 0;
  }
  if (!documentPresent) {
    if (coverMsg != 1) return 2;
    return messages.show({"Message40"}, "MessageCaption9", mb::IconInformation | mb::OkCancel) == plat::ui::id::Ok ? 2
                                                                                                                  : 0;
  }
  // The rendered cover sheet is checked only when one is in use.
  const bool valid = (!cover || kit.tiffCheck(renderedCoverSheet.c_str()) == 1) && kit.tiffCheck(document.c_str()) == 1;
  if (valid) return 1;
  messages.show({"Message22"}, "MessageCaption5", mb::IconWarning);
  // Cleared although the file exists, so the caller does not go on with a document that failed the
  // check.
  documentPresent = false;
  return 0;
}

JobQueue::JobQueue(const JournalApi& journal, const SheetKitApi& kit, const Messages& messages, std::string folder,
                   std::function<void(int ms)> pause)
    : journal_(journal), kit_(kit), messages_(messages), folder_(std::move(folder)), pause_(std::move(pause)) {
  if (folder_.empty() || folder_.back() != '/') folder_ += '/';
}

void JobQueue::pause(int ms) const {
  if (pause_) pause_(ms);
  else std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// Positive results and those from -1 to -99 are final and go back to the caller as they are.
// Others are tried three times, 100 ms apart, and then give 0. A full table gives 0 at once and
// also sets full_, which tells the two cases apart.
int32_t JobQueue::createJobRecord(const std::string& record, int32_t broadcastId) const {
  const char* folder = folder_.c_str();
  for (int attempt = 1; attempt <= 3; ++attempt) {
    const int32_t r = journal_.createRecord(folder, record.c_str(), &broadcastId);
    if (r == ledger::kTableFull) {
      // Only a deleted row is ever used again: trying again at once cannot
      // help, so the user is told once how to make room.
      messages_.show({"Message7"}, "MessageCaption2", mb::IconInformation);
      full_ = true;
      if (broadcastId != 0) journal_.remakeRecord(folder, &broadcastId);
      return 0;
    }
    if ((r > 0) || (r >= -99 && r <= -1)) return r;
    if (attempt < 3) pause(100);
    else if (broadcastId != 0) journal_.remakeRecord(folder, &broadcastId);
  }
  return 0;
}

// Gives up after the third failure, with no pause after it, and then has the job's record remade.
bool JobQueue::renameJobTiff(int32_t job) const {
  for (int attempt = 1; attempt <= 3; ++attempt) {
    if (journal_.tiffFileRename(folder_.c_str(), &job) == 1) return true;
    if (attempt < 3) pause(100);
  }
  journal_.remakeRecord(folder_.c_str(), &job);
  return false;
}

// Unlike renameJobTiff, a failure here leaves the record alone; what to do with the job is up to
// the caller.
bool JobQueue::waitDeviceReady(int32_t job) const {
  for (int attempt = 1; attempt <= 3; ++attempt) {
    if (journal_.waitReady(folder_.c_str(), &job) == 1) return true;
    if (attempt < 3) pause(100);
  }
  return false;
}

// Writes nothing itself: it asks whether the tag can be read from the job's TIFF and shows an
// error when it cannot.
int32_t JobQueue::makeDeviceJobFile(const std::string& jobTiff) const {
  if (kit_.readTiffTag(jobTiff.c_str(), 0) == 1) return 1;
  messages_.show({"Message17"}, "MessageCaption6", mb::IconError);
  return 0;
}

// The result of the deletion is not passed on, so a caller cannot learn from here whether the row
// is gone.
void JobQueue::takeBack(int32_t job) const {
  const ledger::DeleteRequest request{job, nullptr};
  journal_.delSendRecord(folder_.c_str(), &request);
}

}  // namespace dispatcher
