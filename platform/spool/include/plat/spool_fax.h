#pragma once
// The fax printer: a CUPS queue whose backend (NvFaxBackend, the scheme
// "nvfax") prints every job as black-and-white fax pages, 200 dots per
// inch and coded T.4 one-dimensionally, appended to the TIFF that the
// registry value "TIFFFILE NAME" of a key names, under the named lock its
// value "OBJECT NAME" names (the fax tools' document TIFF and TIFF lock).
// CUPS's own filters make the raster the backend reads, so any program
// that prints PDF, PostScript, text or images prints to it.
#include <plat/export.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace plat::spool {

inline constexpr const char* kFaxBackendScheme = "nvfax";
// The scheme of the gateway printer's backend (TelvoraFaxBackend), which
// writes each job as the fax TIFF of the gateway's send client.
inline constexpr const char* kGatewayBackendScheme = "telvorafax";

// The device URI of a fax printer for the registry key (under
// HKEY_LOCAL_MACHINE) of the two values, and the key back from a URI
// ("" for a URI of another scheme).
PLAT_EXPORT std::string faxPrinterUri(std::string_view faxKey);
PLAT_EXPORT std::string faxKeyOfUri(std::string_view uri);
// The queue's PPD: 200 dpi 1-bit black raster handed to the backend as it
// is (Ghostscript halftones pictures and grey; a threshold would make them
// black), A4 and Letter.
PLAT_EXPORT std::string faxPrinterPpdText();

// The CUPS queue of the fax printer `name` (CUPS takes no blanks in names).
PLAT_EXPORT std::string faxPrinterQueue(std::string_view name);
// Adds (or changes) the queue of printer `name`, accepting jobs; a job
// that cannot be printed is aborted, never the queue stopped.  0, or
// error::ServerUnavailable when CUPS does not take it.
PLAT_EXPORT uint32_t addFaxPrinter(std::string_view name, std::string_view faxKey);

// The note the backend holds beside the document TIFF while it works on a
// CUPS job, naming the job's document.  A job that ends without adding its
// pages (killed, or failed) leaves its note, no longer held, for the fax
// sender to tell the user; done() takes it away.  A new run of the job
// takes over the note its earlier run left.
class PLAT_EXPORT FaxJobNote {
 public:
  FaxJobNote(const std::string& document, int jobId, const std::string& title);
  ~FaxJobNote();
  FaxJobNote(const FaxJobNote&) = delete;
  FaxJobNote& operator=(const FaxJobNote&) = delete;
  // The job's pages were added, or it goes back to the queue: no word is due.
  void done();
  // The note's path ("" when it could not be made).
  const std::string& path() const { return path_; }

 private:
  int fd_ = -1;
  std::string path_;
};
// Where CUPS has a job: running it (or between its documents), waiting to
// run it (pending or held, as a job it runs again), ended (completed,
// cancelled, or stopped or aborted, as a job a filter or backend failed
// on), not known to it, or not to be asked.  `startedAt`, when given, has
// the time CUPS last began running the job (0 when it has not, or says
// nothing), which tells one run of the job from a later one.
enum class PrintJobState { Processing, Waiting, Completed, Cancelled, Failed, Unknown, Unreachable };
PLAT_EXPORT PrintJobState printJobState(int jobId, int* startedAt = nullptr);

// The documents of the jobs that ended without their pages, oldest first,
// from the notes beside `document` that no process holds and whose jobs
// CUPS will not run again (a job is left for later while CUPS runs it
// still or cannot be asked); those notes go.
PLAT_EXPORT std::vector<std::string> takeEndedFaxJobs(const std::string& document);

// The title of the print job whose pages began `document`, kept beside it
// (".<document>.title") for the fax sender's journal rows: the backend
// notes it when its job made the document, the fax sender forgets it when
// the document goes.  "" when none is noted.
PLAT_EXPORT void notePrintedFaxTitle(const std::string& document, const std::string& title);
PLAT_EXPORT std::string printedFaxTitle(const std::string& document);
PLAT_EXPORT void forgetPrintedFaxTitle(const std::string& document);

}  // namespace plat::spool
