#pragma once
// The journal operations as functions; the exported names wrap them.
#include <plat/path.h>
#include <ledger/ledger.h>

#include <cstdint>
#include <string>

namespace ledger {

int32_t CreateRecord(const std::string& folder, const char* record, int32_t broadcastId);
int32_t TiffFileRename(const std::string& folder, int32_t recId);
int32_t RemakeRecord(const std::string& folder, int32_t bcId);
int32_t WaitReady(const std::string& folder, int32_t recId);
int32_t SendRecord(const std::string& folder, uint8_t* row);
int32_t DoingNowDone(const std::string& folder, uint8_t* row, int32_t recId);
int32_t EndSendTry(const std::string& folder, uint8_t* row, int32_t recId, const SendRetryRule* rule);
// 1 when the row `recId` is still the job of `row` (live, being sent or
// cancelled, entered at the same time), 0 when it is not.
int32_t SendRowInWork(const std::string& folder, const uint8_t* row, int32_t recId);
// The row `recId` read into `row`: 1, 0 when there is none, or a failure.
int32_t ReadSendRecord(const std::string& folder, int32_t recId, uint8_t* row);
// Seconds since 1970, the clock of the next-try times.
int64_t NowSeconds();
// The entering process as a row's EntryOwner: "<pid>@<start> <computer>".
std::string SendEntryOwner();
// Rows entered by a sender of this computer that ended before releasing
// them become failed (kErrSenderEnded), each told to `each`; the number of
// such rows, or a failure code.
int32_t SettleSendRecords(const std::string& folder, SettledSendProc each, void* context);
int32_t RetryRecord(const std::string& folder, int32_t recId, int32_t pageChoice);
int32_t CancelRecord(const std::string& folder, int32_t recId);
int32_t DelSendRecord(const std::string& folder, const DeleteRequest& request);
// Rows a delete visit takes in one transaction.  Fewer commits write the
// same pages fewer times (rows chosen by a name lie all over the file); the
// other processes wait for the journal no longer than such a part takes
// (about a tenth of a second).
inline constexpr size_t kDeletePart = 2048;
// Each of `count` rows deleted as DelSendRecord does, its result in
// `results`, up to `part` rows to a transaction.
void DelSendRecords(const std::string& folder, const int32_t* recIds, size_t count, DeleteConfirmProc confirm,
                    int32_t* results, size_t part = kDeletePart);

int32_t CreateRecvRecord(const std::string& folder, uint8_t* row, int32_t* recId);
int32_t WaitRecvReady(const std::string& folder, const uint8_t* row, int32_t recId);
int32_t DelRecvRecord(const std::string& folder, const DeleteRequest& request);
// At the port controller's start, before any reception: rows left "being
// received" but `keepRecId` (the noted reception's, settled on its own) end
// as received when their file is there, and go when it never came.
int32_t SettleRecvRecords(const std::string& folder, int32_t keepRecId);

// Every suite process runs as the desktop user, so there is no other
// identity to take: both succeed without doing anything.
int32_t SetNetwork();
int32_t ReleaseNetwork();

// A job file name that may be deleted from the journal's folder: a plain
// name, no folder part.
inline bool IsPlainFileName(const std::string& name) { return plat::path::isPlainFileName(name); }
// Removes a file; true also when it was not there.
bool RemoveIfThere(const std::string& path);
// Whether RemoveIfThere can remove the path, as far as can be known before
// it is tried: nothing there, or a file (not a folder) in a folder this
// process may write.  A delete asks first, so that a file that would stay
// keeps its row, and removes the file only once the row's delete is
// committed.
bool CanRemove(const std::string& path);
// Removes a send row's job file ("<name>.rqt", a plain name) and its
// page file "<name>.tif" from the journal's folder; true when both are
// gone, false for another kind of name or a failed removal.
bool RemoveJobFiles(const std::string& folder, const std::string& jobFile);

}  // namespace ledger
