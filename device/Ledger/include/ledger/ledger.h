#pragma once
// The communication journal: the send journal T_OutLog of SndLogbook.mdb,
// which is also the send queue, and the receive journal T_InLog of
// RcvLogbook.mdb.  Every operation opens its database file, does its work
// in one write transaction and closes the file again, so the fax sender,
// the journal viewer and the port controller meet only in the files.
//
// The first argument of every record operation is the journal's folder
// (ending with a separator; one is added when it is missing).
#include <plat/bytes.h>

#include <cstddef>
#include <cstdint>
#include <initializer_list>

namespace ledger {

// What the operations return.
enum LedgerResult : int32_t {
  kDone = 1,
  kNothing = 0,             // no row to take, a lone row not being sent, a file that could not go
  kCannotCreate = -102,     // the database file cannot be created
  kOpenFailed = -103,       // the database does not open (or its write lock is not had)
  kRecordsetFailed = -104,  // a recordset does not open, or the row is not there
  kStatementFailed = -105,  // a statement (or the commit) fails
  kCloseFailed = -106,      // the database does not close
  kTableFull = 1000,        // every record id is in use
  kBroadcastBusy = 2,       // the broadcast is being sent: nothing deleted
  kRetryRefused = -1,
};

// Status of a journal row.
enum OutLogStatus : int16_t {
  kWaiting = 1,
  kSending = 2,
  kEntered = 3,
  kCancelRequested = 11,
  kCancelTaken = 12,
  kFinished = 16,
};

// Result codes of finished rows that the device stack writes.
inline constexpr int16_t kErrCancelled = 1040;
inline constexpr int16_t kErrInterrupted = -10;
// The device took the fax but never told what became of it (its answers
// stopped, or named another job).  It may have gone, so it is not tried
// again on its own: the user sees the row and decides.
inline constexpr int16_t kErrOutcomeUnknown = -401;
// The fax sender ended (was killed, or could not take the row back) after
// entering the row and before releasing it: the job was never queued.
inline constexpr int16_t kErrSenderEnded = -402;
// The job's page file held no page to send when its turn came (removed,
// emptied or cut after the job was queued): nothing went to the device to
// dial with, and a try again would find nothing again, so the job ends.
inline constexpr int16_t kErrNoPageToSend = -403;
// The job's page file (its device job file, or the TIFF it sends from) was
// damaged (cut short or overwritten after the job was queued): only its
// whole pages before the damage were sent, and a try again would meet the
// damage again, so the job ends.
inline constexpr int16_t kErrJobFileDamaged = -404;
// The device ended the job's last try (code 128) with fewer pages sent
// than the fax has: the row ends telling that not every page went, its
// count of pages sent kept for a retry from the first page not sent.
inline constexpr int16_t kErrNotAllPagesSent = -405;
// The port server could not open the device's port: the user has no right
// to open it (its mode or group), or another program holds it.  Nothing
// reached the device; the job is tried again as after any try that did not
// reach it, and the row tells the user what to see to meanwhile.
inline constexpr int16_t kErrPortDenied = -406;
inline constexpr int16_t kErrPortHeldElsewhere = -407;

// A try that did not go for a reason that passes: the device busy, the
// device not answering (off, unplugged) or the remote line busy or not
// answering.  Such a job is tried again under the host's retry rule.
inline bool IsTransientSendResult(int32_t code) {
  if (code >= 128 && code <= 141) return true;  // the device is busy
  // Busy (10, 16 to 20, 1038), no answer from the device (-1, -400, 1024),
  // its port refused (-406, -407), remote busy or not answering (1003, 1022).
  for (const int32_t passing : {10, 16, 17, 18, 19, 20, 1038, -1, -400, 1024, int32_t{kErrPortDenied},
                                int32_t{kErrPortHeldElsewhere}, 1003, 1022})
    if (code == passing) return true;
  return false;
}

// The host's retries of a send job: at most `tries` tries in all, the next
// one `intervalSeconds` after a try that failed for a passing reason.  A
// rule of 0 tries leaves the rows to the device's codes (128 to 140 back
// into the queue at once, everything else finished), with one bound: tries
// that end 128 without a page more sent are counted, and the
// kTriesWithoutProgress-th of them in a row ends the job.
struct SendRetryRule {
  int32_t tries;
  int32_t intervalSeconds;
};
inline constexpr int32_t kTriesWithoutProgress = 3;

// The record with which a send job is entered: 24 fixed-width text fields,
// left-aligned and padded with blanks, 407 characters of UTF-8 whose
// offsets and widths count characters, so that a name holds its width in
// any script (a record of one-byte characters is 407 bytes).  A record
// with longer characters ends with a zero byte.
inline constexpr size_t kSendJobRecordSize = 407;
// The packed image of one send row, and the packed receive record.
inline constexpr size_t kOutJobRowSize = 418;
inline constexpr size_t kInJobRowSize = 256;

// A field of a fixed record: offset and width.
struct Field {
  size_t offset;
  size_t width;
};

// In characters.
namespace send_job {
inline constexpr Field JobId{0, 1}, DRVName{1, 16}, DRVType{17, 1}, PortId{18, 1}, JobFile{19, 24}, Pages{43, 3},
    EntryTime{46, 20}, EndTime{66, 20}, APName{132, 24}, OFName{156, 32}, ComName{188, 16}, CSName{204, 32},
    CSNumber{236, 80}, CSSubAdr{316, 20}, CSPass{336, 20}, CSRemote{356, 20}, CSPages{376, 3}, CSBps{379, 10},
    CSRetry{389, 2}, CSDuration{391, 3}, DelFlag{403, 1}, RestRecCnt{404, 3};
}  // namespace send_job

// In bytes.
namespace out_job {
// Little-endian integers.
inline constexpr Field RecId{0, 4}, Status{5, 2}, ErrCode{7, 2}, BcId{94, 4}, RestRecCnt{416, 2};
// Texts.
inline constexpr Field JobId{4, 1}, DRVName{9, 16}, DRVType{25, 1}, PortId{26, 1}, JobFile{27, 24}, Pages{51, 3},
    EntryTime{54, 20}, EndTime{74, 20}, APName{144, 24}, OFName{168, 32}, ComName{200, 16}, CSName{216, 32},
    CSNumber{248, 80}, CSSubAdr{328, 20}, CSPass{348, 20}, CSRemote{368, 20}, CSPages{388, 3}, CSBps{391, 10},
    CSRetry{401, 2}, CSDuration{403, 3}, DelFlag{415, 1};
}  // namespace out_job

namespace in_job {
// Little-endian integers.
inline constexpr Field RecId{0, 4}, Status{5, 2}, ErrCode{7, 2};
// Texts, read up to their first zero byte.
inline constexpr Field JobId{4, 1}, DRVType{25, 1}, PortId{26, 1}, JobFile{27, 24}, ScanPages{51, 3},
    EntryTime{54, 20}, EndTime{74, 20}, CSRemote{152, 20}, CSSubAdr{172, 20}, CSPass{192, 20}, CSPages{212, 3},
    CSBps{215, 10}, CSDuration{225, 3}, DelFlag{255, 1};
}  // namespace in_job

// A little-endian integer field of a record (int16 or int32 by its width).
inline int32_t FieldInt(const uint8_t* record, Field f) {
  if (f.width == 2) return static_cast<int16_t>(plat::bytes::le16(record + f.offset));
  return static_cast<int32_t>(plat::bytes::le32(record + f.offset));
}
inline void PutFieldInt(uint8_t* record, Field f, int32_t value) {
  if (f.width == 2) {
    plat::bytes::putLe16(record + f.offset, static_cast<uint16_t>(value));
  } else {
    plat::bytes::putLe32(record + f.offset, static_cast<uint32_t>(value));
  }
}

// The confirmation that the delete operations ask for a row that is not
// finished: 2 keeps the row.
using DeleteConfirmProc = int32_t (*)();

// The argument of the delete operations.
struct DeleteRequest {
  int32_t RecId;
  DeleteConfirmProc Confirm;  // or null
};

// The exports, for callers that bind them by name.
using MfpCreateRecordFn = int32_t (*)(const char* folder, const char* record, const int32_t* broadcastId);
using MfpTiffFileRenameFn = int32_t (*)(const char* folder, const int32_t* recId);
using MfpRemakeRecordFn = int32_t (*)(const char* folder, const int32_t* bcId);
using MfpWaitReadyFn = int32_t (*)(const char* folder, const int32_t* recId);
using MfpSendRecordFn = int32_t (*)(const char* folder, uint8_t* outJobRow);
using MfpDoingNowDoneFn = int32_t (*)(const char* folder, uint8_t* outJobRow, const int32_t* recId);
// MfpDoingNowDone under a retry rule: a try that failed for a passing
// reason goes back into the queue, not before its next try's time, until
// the rule's tries are used; the last one ends the row with its code
// (kErrNotAllPagesSent for a 128 with pages unsent).  A rule of 0 tries
// queues as MfpDoingNowDone does, but for its bound on tries without
// progress.  The row's Status and ErrCode fields are given back as written
// (Status 1 waiting again, 16 ended).
using MfpEndSendTryFn = int32_t (*)(const char* folder, uint8_t* outJobRow, const int32_t* recId,
                                    const SendRetryRule* rule);
// Whether the row `recId` is still the job of `outJobRow` (live, being sent
// or cancelled, with the row's EntryTime): 1 yes, 0 no (deleted, ended, or
// its id given to another job).
using MfpSendRowInWorkFn = int32_t (*)(const char* folder, const uint8_t* outJobRow, const int32_t* recId);
// The send row `recId` as the journal holds it (the fax number as entered,
// not in the form the device dials), read into `outJobRow` and nothing
// written: 1, 0 when there is no such row, or a failure code below 0.
using MfpReadSendRecordFn = int32_t (*)(const char* folder, const int32_t* recId, uint8_t* outJobRow);
using MfpRetryRecordFn = int32_t (*)(const char* folder, const int32_t* recId, const int32_t* pageChoice);
using MfpCancelRecordFn = int32_t (*)(const char* folder, const int32_t* recId);
using MfpDelSendRecordFn = int32_t (*)(const char* folder, const DeleteRequest* request);
// Deletes `count` send rows, in the order given, each as MfpDelSendRecord
// would (its question, its files, its own result in `results`), but in a
// few visits of the journal rather than two a row.  Returns 1, or -104 for
// a missing array.
using MfpDelSendRecordsFn = int32_t (*)(const char* folder, const int32_t* recIds, int32_t count,
                                        DeleteConfirmProc confirm, int32_t* results);
using MfpCreateRecvRecordFn = int32_t (*)(const char* folder, uint8_t* inJobRow, int32_t* recId);
using MfpWaitRecvReadyFn = int32_t (*)(const char* folder, uint8_t* inJobRow, const int32_t* recId);
// At the port controller's start: receive rows that a cut-off reception
// left "being received", other than the noted one, are settled (ended when
// their file is there, deleted when it never came).
using MfpSettleRecvRecordsFn = int32_t (*)(const char* folder, const int32_t* keepRecId);
// A send row settled by MfpSettleSendRecords: its id, recipient name and
// dial string.
using SettledSendProc = void (*)(void* context, int32_t recId, const char* name, const char* number);
// At the fax sender's start: rows that a fax sender of this computer
// entered and never released, because it ended first, end as failed with
// kErrSenderEnded, their job files removed unless rows of their broadcast
// still use them; rows whose sender still runs are left as they are.
// Each settled row goes to `each` (may be null).  Returns how many rows
// were settled, or a failure code below 0.
using MfpSettleSendRecordsFn = int32_t (*)(const char* folder, SettledSendProc each, void* context);
using MfpDelRecvRecordFn = int32_t (*)(const char* folder, const DeleteRequest* request);
using MfpSetNetworkFn = int32_t (*)();
using MfpReleaseNetworkFn = int32_t (*)();

}  // namespace ledger
