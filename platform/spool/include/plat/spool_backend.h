#pragma once
// What the suite's CUPS backend needs of the spooler module: the printer of
// a queue, a printer handle whose writes go to a port, and the job's
// headless message boxes.
#include <plat/spool.h>

#include <optional>
#include <string>
#include <string_view>

namespace plat::net {
class StopSignal;
}

namespace plat::spool::backend {

// The suite printer that owns a CUPS queue ("" when none does).
PLAT_EXPORT std::string printerOfQueue(std::string_view queue);

// Opens `port` for job `jobId` of `printer` and gives a handle whose
// writes go to it (startDocPrinter and the page calls are accepted and do
// nothing more); closePrinter ends the document on the port.
PLAT_EXPORT uint32_t openPortOutput(std::string_view printer, std::string_view port, uint32_t jobId,
                                    std::string_view docName, Handle& out);

// A device job that the port's bytes left begun and not ended (a job cut
// off midway: cancelled, its data ended early, a write failed) is ended on
// the device: the rest of the record it was in, then the job end, so that
// the device drops it and reads the next job from its start.  Device ports
// do this at their close too; the call tells the backend what happened.
enum class CutJobEnd {
  None,      // no job was left open
  Ended,     // the device took the job's end
  NotTaken,  // the device did not take it within its time
};
PLAT_EXPORT CutJobEnd endCutJob(Handle out);
// Asks the port's writes to stop at their next moment (the job was
// cancelled); safe in a signal handler.  abortPrinter on the port's handle
// asks the same.
PLAT_EXPORT void stopWrites();
// Raised once the port's writes are asked to stop: a port monitor that
// sends its job when the job ends drops a stopped job instead, and watches
// the signal while it sends, so that the job is ended where the peer drops
// it.  Null until enterBackend.
PLAT_EXPORT const plat::net::StopSignal* jobStop();

// While the backend sends job `jobId` of `queue` to its port it keeps a
// note of it in the suite root's "jobs" folder ("<jobId>.sending"), dropped
// when the backend ends.  A backend killed midway leaves it, and the job,
// which CUPS takes for completed, reads as cut off (kJobError with
// kCutOffJobMessage) in getJob and enumJobs.  The note names the job as its
// server does: the queue, `created` (the job's "time-at-creation" option;
// 0 when not given) and the server's port, so that another job of the
// number (an earlier server's, another server's) does not read as this
// one.  As the run starts, the job's message note ("<jobId>.notes") keeps
// the document's words (the driver's) and loses an earlier run's box words
// (a restarted job, one resumed after a cut); a message note of another
// job of the number goes.
PLAT_EXPORT void noteJobSending(uint32_t jobId, std::string_view queue, long long created);
PLAT_EXPORT void dropJobNote(uint32_t jobId);
// Removes the notes of other jobs that can no longer tell anything (the
// backend of job `ownJobId` calls it as it starts): notes of jobs the
// server no longer knows, of jobs it ended otherwise than as completed,
// and sending notes that are not of the job of their number (another
// queue, another creation or server; a note that names no job: older than
// the job's start).  Notes of jobs under way, and of completed jobs they
// mark as cut off, stay.  Nothing is removed when the server cannot be
// asked.
PLAT_EXPORT void dropStaleJobNotes(uint32_t ownJobId);
inline constexpr const char* kCutOffJobMessage =
    "The job was cut off while it went to the printer and did not print whole.";

// Makes this process the backend of a job: message boxes become state
// messages of the job (lines on the standard error that CUPS reads).  The
// job starts with no stop asked.
PLAT_EXPORT void enterBackend(uint32_t jobId);
// True when a box was answered Cancel or Abort.
PLAT_EXPORT bool cancelRequested();

// The port of a device URI of the backend ("norvalent:/<encoded port>"),
// and the URI of a port.
PLAT_EXPORT std::string portOfUri(std::string_view uri);
PLAT_EXPORT std::string uriOfPort(std::string_view port);
inline constexpr const char* kScheme = "norvalent";

// A system-wide print server starts the backends without the user's
// environment, so a queue names the suite root its jobs print into in its
// device URI: "<uri>?root=<encoded root>" (a port's or a fax key's URI
// never holds a plain '?').  suiteRootOfUri gives that root ("" when the
// URI names none), withoutSuiteRoot the URI before it.
PLAT_EXPORT std::string withSuiteRoot(std::string_view uri, std::string_view root);
PLAT_EXPORT std::string suiteRootOfUri(std::string_view uri);
PLAT_EXPORT std::string_view withoutSuiteRoot(std::string_view uri);
// True only when the suite root a queue names, or its registry, is known
// not to be there (moved or removed): its folder is there without the
// registry, or a folder on its path is missing below one that is there and
// holds other things or is empty and no mount point.  A root this user may
// not look into (another user's 0700 home) and one below an automounted
// folder or an empty mount point /etc/fstab names that is not mounted now
// (a home or disk waiting to be mounted) are living: their queues stay
// those roots'.  An empty disk mounted now is empty: its root is gone.
PLAT_EXPORT bool suiteRootGone(const std::string& root);
// One form of a folder's path for comparing roots: links, "." and ".."
// resolved as far as the folder is there.
PLAT_EXPORT std::string comparableFolder(const std::string& folder);
// Makes this program, which the print server runs for a job, wait at its
// end (up to two seconds) until the server has read the lines it wrote to
// its standard error.  The server takes the end of a filter that failed as
// its own word that the filter failed, which a job keeps as its state when
// it comes before the filter's ERROR line still in the pipe.
PLAT_EXPORT void awaitStatusReadAtExit();
// Makes the root that the job's DEVICE_URI names this backend's suite root
// (NORVALENT_ROOT); a queue of an earlier install, which names none, keeps
// the root of the environment.  "" when that root can be worked in, else
// the words for the job's state: the root is missing, or this user (the
// one the server runs the job as) cannot read and write it or its registry.
// In a root of another user, what the job makes from then on gets the
// access the root's folder grants (the process's umask follows its mode).
PLAT_EXPORT std::string adoptQueueRoot();

// The value of option `name` in a job's option text ("a=1 b='x y' c"), read
// as CUPS reads it (quotes, braces and backslashes; a bare name is "true",
// "no<name>" is <name>=false; names in any case, the last one counting);
// nothing when the job does not carry it.  The backend needs no more of
// libcups than this, which it would otherwise load with all it brings.
PLAT_EXPORT std::optional<std::string> jobOption(std::string_view options, std::string_view name);

}  // namespace plat::spool::backend
