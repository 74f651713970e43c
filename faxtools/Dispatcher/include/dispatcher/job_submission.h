#pragma once
// The fax sender's side of the send queue: the record of one recipient's
// job, the entry of its row through Ledger with the retries, the naming of
// its files, the job TIFF's name, the device job file beside it, the
// release, and the check of what a send holds.  Ledger's calls are bound
// by name; so are SheetKit's.
#include <ledger/ledger.h>
#include <plat/library.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace dispatcher {

struct SheetKitApi;
class Messages;

// The queue calls of "Ledger.dll".
struct JournalApi {
  plat::Library library;
  ledger::MfpCreateRecordFn createRecord = nullptr;
  ledger::MfpTiffFileRenameFn tiffFileRename = nullptr;
  ledger::MfpRemakeRecordFn remakeRecord = nullptr;
  ledger::MfpWaitReadyFn waitReady = nullptr;
  ledger::MfpDelSendRecordFn delSendRecord = nullptr;
  ledger::MfpSettleSendRecordsFn settleSendRecords = nullptr;  // null in a Ledger without it
  // False (with `why`) when the library or an entry is missing.
  bool load(std::string& why);
};

// The values of one recipient's SendJobRecord; the rest are the fax
// sender's constants.
struct SendJobValues {
  int32_t pages = 0;
  std::string title;       // OFName, trimmed
  std::string computer;    // ComName
  std::string name;        // CSName; the company when the name is empty
  std::string company;
  std::string dialString;  // CSNumber
  int32_t restRecCnt = 0;  // rows of the broadcast still to come
};
// The record's 407 characters: every field left-aligned, cut to its width
// in characters and padded with blanks.
std::string sendJobRecord(const SendJobValues& values);

// A recipient of a send: the name (else the company; empty when neither,
// the boxes then show the dial string), the dial string, and the id of
// its row in the journal (0 for none).
struct QueueRecipient {
  std::string name, dialString;
  int32_t rowId = 0;
};

// The recipients of the rows that a fax sender of this computer entered
// and never released because it ended, now failed in the journal; empty
// when there are none or the journal cannot say.
std::vector<QueueRecipient> settleLeftRows(const JournalApi& journal, const std::string& outFolder);

// The recipients of a send not yet entered in the queue, kept in a note
// while the send runs: a sender killed part-way leaves rows entered and
// never released, which settleLeftRows names, and recipients it never came
// to, which only the note names.  The note goes when the send ends.
class SendNote {
 public:
  struct Content {
    std::vector<QueueRecipient> unentered;
    // The recipient of `unentered` whose row is entered next (none past
    // the end), and the row entered last (0 before the first): a left row
    // other than that one is the next recipient's, entered as the sender
    // ended and before the note could say so.
    size_t next = 0;
    int32_t lastRowId = 0;
  };
  explicit SendNote(std::string path) : path_(std::move(path)) {}
  // The note rewritten whole, its writer first; false when it could not be.
  bool write(const Content& content) const;
  void remove() const;
  // The content of a note whose sender of this computer ended, and the
  // note taken away; empty for no note, or a note whose sender still runs.
  Content takeLeft() const;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// ImgFineToStd's code for the resolution and the quality; 0 when the
// resolution has none (outside 0 to 3).
int32_t resolutionCode(int32_t kaizoudo, int32_t quality);

// MakeJobTiffName: "SND" + the job number in five digits + ".tif" in `outFolder`.
std::string jobTiffName(const std::string& outFolder, int32_t job);

// CheckSendContents: 0 nothing to send, 1 a valid document (with or
// without a cover sheet), 2 a cover sheet alone; `documentPresent` set to
// whether the document TIFF exists, cleared when a check fails.
int32_t checkSendContents(const SheetKitApi& kit, const Messages& messages, int32_t crossAddition, int32_t coverMsg,
                          const std::string& document, const std::string& renderedCoverSheet, bool& documentPresent);

// The retrying calls of PrintFuncMdl.  `pause` sleeps between tries
// (tests record it).
class JobQueue {
 public:
  JobQueue(const JournalApi& journal, const SheetKitApi& kit, const Messages& messages, std::string folder,
           std::function<void(int ms)> pause = {});

  // CreateJobRecord: the job number, a Ledger result from -99 to -1, or 0
  // when no try entered a row.  A full queue (1000) shows Message7 once and
  // ends the tries; other failures are tried again after 100 ms.  Both take
  // back the rows of the broadcast after their last try.
  int32_t createJobRecord(const std::string& record, int32_t broadcastId) const;
  // Whether a try found the queue full: ids come free only when the user
  // deletes jobs, so no later recipient of the send can get one.
  bool queueFull() const { return full_; }
  // RenameJobTiff: the row's job file named; after three failures the rows
  // of its broadcast id are taken back and false is returned.
  bool renameJobTiff(int32_t job) const;
  // WaitDeviceReady: the row released for sending (three tries).
  bool waitDeviceReady(int32_t job) const;
  // MakeDeviceJobFile: the device job file beside the job TIFF; 0 after Message17.
  int32_t makeDeviceJobFile(const std::string& jobTiff) const;
  // A row that was entered but will never be released is marked deleted
  // (its job files with it, unless other rows of its broadcast still use
  // them), so that it holds no record number.
  void takeBack(int32_t job) const;
  const std::string& folder() const { return folder_; }

 private:
  void pause(int ms) const;
  const JournalApi& journal_;
  const SheetKitApi& kit_;
  const Messages& messages_;
  std::string folder_;  // ending with a separator
  std::function<void(int)> pause_;
  mutable bool full_ = false;
};

}  // namespace dispatcher
