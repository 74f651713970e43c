#pragma once
// Raw device streams through a printer DC, and the queue of a printer.
//
// The channel escapes let a program talk to the device in its own language
// while holding a printer DC: open channel starts one raw spooler job on the
// DC's printer, every pass-through block goes into that job without its
// leading count word, and close channel ends the job.  The device receives
// the blocks' bytes back to back.  Results follow the escape convention:
// above 0 done, 0 not supported, below 0 failed.
//
// The queue lists the jobs still waiting or printing, in the order the
// spooler took them, as the printer's queue shows them.
#include <plat/export.h>
#include <plat/spool.h>
#include <plat/spool_dc.h>

#include <cstdint>
#include <functional>
#include <vector>

namespace plat::spool {

namespace esc {
inline constexpr int QueryEscSupport = 8;  // input: the 16-bit code asked about
inline constexpr int PassThrough = 19;     // input: count word + that many bytes
inline constexpr int OpenChannel = 4110;   // input: the document name; output: a DocInfo or null
inline constexpr int CloseChannel = 4112;  // no data
}  // namespace esc

inline constexpr int kSpError = -1;

// Escape on a printer DC.  `count` is the size of `input` in bytes.
//  - OpenChannel: starts a raw job named by `output`'s docName when `output`
//    points to a DocInfo with a name, else by the `count` bytes of input.
//    Refused while the DC holds a document or a channel.  Answers 1.
//  - PassThrough: the first two bytes are the number of bytes that follow
//    (little-endian); that many go to the job.  Answers that number; refused
//    for a count word beyond `count`, and outside a channel.
//  - CloseChannel: ends the job (a channel that carried no byte cancels its
//    job: the spooler takes no empty document).  Answers 1, or kSpError when
//    the spooler refused the job.
//  - QueryEscSupport: 1 for the codes above, else 0.
// Other codes answer 0.  A DC destroyed with its channel open cancels the job.
PLAT_EXPORT int escape(PrinterDC& dc, int code, int count, const void* input, void* output);

// SetAbortProc: asked before every pass-through block whether to go on;
// false cancels the job, and the escape answers kSpError.  Answers 1.
using AbortProc = std::function<bool(PrinterDC& dc, int error)>;
PLAT_EXPORT int setAbortProc(PrinterDC& dc, AbortProc proc);

// The job of the DC's open channel (0 outside one).
PLAT_EXPORT uint32_t channelJob(const PrinterDC& dc);

// EnumJobs of the queue: up to `count` of the printer's pending, held and
// printing jobs from position `first`, oldest first.
PLAT_EXPORT uint32_t enumQueuedJobs(Handle printer, uint32_t first, uint32_t count, std::vector<JobInfo>& out);

}  // namespace plat::spool
