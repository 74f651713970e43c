#pragma once
// A capture job's status file as the capture printer and the document
// manager both read it: the key that names a running job's process, and the
// end of a job whose process is gone.  The library CaptureStatus, which the
// document manager links without the rest of the capture printer.
#include <cstdint>
#include <string>

namespace capture {

// The status file's key that names a running job's process
// (plat::process::ownerMark), gone once the job has ended.
inline constexpr const char* kStatusWriterKey = "Writer";

// What endJobOfGoneWriter found and did.
struct LeftStatus {
  int32_t status = 0;       // [Status] Status after, 0 when there is no file
  bool writerGone = false;  // a job that said it runs was ended
  int32_t pages = 0;        // the pages that job finished
};

// The job of status file `sts`, once a job that says it runs while the
// process named as its writer is gone (the backend killed mid-job) has been
// ended: the pages it finished (the Page Count written after each) are a
// finished job's (status 2, its writer's key gone), for the document
// manager to take in; one that finished none leaves nothing to take, and
// its status file goes.  A file that names no writer (an earlier capture
// printer) or a writer that runs, or may run as far as this process can
// tell, is left as it is.  The file is read once and written at most once;
// the caller holds the lock of the file's folder (plat/folder_lock.h), so
// that a new job of the same status file cannot start between the read and
// the write.
LeftStatus endJobOfGoneWriter(const std::string& sts);

}  // namespace capture
