// Jobs: raw and rendered jobs as CUPS jobs, and inside the backend the
// writes of a job to its port.
#include "internal.h"

#include "cups_library.h"
#include "job_notes.h"

#include <plat/file.h>
#include <plat/path.h>
#include <plat/spool_backend.h>

#include <sys/stat.h>

#include <strings.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace plat::spool {
namespace {

// The job attribute that marks a rendered job for the backend.
constexpr const char* kRenderedOption = "norvalent-job";

uint32_t statusOf(ipp_jstate_t state) {
  switch (state) {
    case IPP_JSTATE_HELD: return kJobPaused;
    case IPP_JSTATE_PROCESSING: return kJobPrinting;
    case IPP_JSTATE_STOPPED: return kJobPaused | kJobError;
    case IPP_JSTATE_CANCELED: return kJobDeleted;
    case IPP_JSTATE_ABORTED: return kJobError;
    case IPP_JSTATE_COMPLETED: return kJobPrinted;
    default: return 0;
  }
}

// The port of the server this process reaches, as the server's backends
// are given it; 0 (not known) when it is reached through a local socket:
// that server may listen on any port besides, and its backends name that.
int serverPortSeen() {
  const char* server = cupsServer();
  return server && server[0] == '/' ? 0 : ippPort();
}

// The job `job` as its server names it, for the notes of jobs.
detail::JobMark markOf(const cups_job_t& job) {
  return {job.dest ? job.dest : "", static_cast<long long>(job.creation_time), serverPortSeen()};
}

// The note of `job` at `path`, when it is the job's: of its queue and of
// its creation at this server (an older note that names no job: not older
// than `since`); none otherwise.
std::optional<detail::JobNote> noteOf(const std::string& path, const cups_job_t& job, time_t since) {
  struct stat st {};
  if (!job.dest || ::stat(path.c_str(), &st) != 0) return std::nullopt;
  std::optional<detail::JobNote> note = detail::readJobNote(path);
  if (!note || !detail::noteIsOf(*note, st.st_mtime, markOf(job), since)) return std::nullopt;
  return note;
}

// Whether the note at `path` is the note of `job` going out (one that
// names no job: not older than the job's start).
bool noteOfJob(const std::string& path, const cups_job_t& job) {
  return noteOf(path, job, job.processing_time).has_value();
}

// The words on job `job` printed through a printer DC: the driver's at its
// document's end, and what the backend's boxes said in its last run; none
// when the note is not the job's.
std::string driverWordsOf(const cups_job_t& job) {
  const std::optional<detail::JobNote> note =
      noteOf(detail::jobMessagePath(static_cast<uint32_t>(job.id)), job, job.creation_time);
  return note ? note->words() : std::string();
}

// A job that ended with its backend's note of the job going out left (the
// backend was killed midway) did not print whole: CUPS calls a raw job
// completed, and one with filters before the backend stopped or aborted
// with the words of the filter that lost its reader, not of the cause.
bool cutOff(const cups_job_t& job) {
  const bool ended =
      job.state == IPP_JSTATE_COMPLETED || job.state == IPP_JSTATE_STOPPED || job.state == IPP_JSTATE_ABORTED;
  return ended && noteOfJob(detail::jobNotePath(static_cast<uint32_t>(job.id)), job);
}

// A cut-off job failed; a stopped one still waits in its queue (paused)
// and prints again when resumed, so it keeps that bit.
uint32_t cutOffStatus(ipp_jstate_t state) { return (statusOf(state) & kJobPaused) | kJobError; }

// The server's answer to a Get-Job-Attributes of job `jobId` asking for
// `attribute` (null when none came); the caller deletes it.
ipp_t* jobAttributes(http_t* http, int jobId, const char* attribute) {
  ipp_t* request = ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
  char uri[HTTP_MAX_URI];
  httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof(uri), "ipp", nullptr, "localhost", ippPort(), "/jobs/%d", jobId);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "job-uri", nullptr, uri);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr, attribute);
  return cupsDoRequest(http, request, "/");
}

std::string jobStateMessage(http_t* http, int jobId) {
  ipp_t* response = jobAttributes(http, jobId, "job-printer-state-message");
  std::string text;
  if (ipp_attribute_t* a = response ? ippFindAttribute(response, "job-printer-state-message", IPP_TAG_TEXT) : nullptr) {
    text = ippGetString(a, 0, nullptr);
  }
  ippDelete(response);
  return text;
}

// The job's time-at-creation as the server gives it; 0 when it gives none.
long long jobCreation(http_t* http, int jobId) {
  ipp_t* response = jobAttributes(http, jobId, "time-at-creation");
  ipp_attribute_t* a = response ? ippFindAttribute(response, "time-at-creation", IPP_TAG_INTEGER) : nullptr;
  const long long created = a ? ippGetInteger(a, 0) : 0;
  ippDelete(response);
  return created;
}

uint32_t ippJobOperation(const std::string& queue, int jobId, ipp_op_t op, const char* nameAttribute = nullptr,
                         const char* nameValue = nullptr) {
  detail::Http http = detail::connect();
  if (!http) return error::ServerUnavailable;
  ipp_t* request = ippNewRequest(op);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, detail::printerUri(queue).c_str());
  ippAddInteger(request, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "job-id", jobId);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
  if (nameAttribute) ippAddString(request, IPP_TAG_JOB, IPP_TAG_NAME, nameAttribute, nullptr, nameValue);
  ippDelete(cupsDoRequest(http.get(), request, "/jobs/"));
  if (detail::ippOk()) return error::Ok;
  return cupsLastError() == IPP_STATUS_ERROR_NOT_FOUND ? error::InvalidParameter : error::AccessDenied;
}

}  // namespace

namespace detail {

void noteJobMessage(Handle printer, uint32_t jobId, const std::vector<std::string>& notes) {
  const PrinterObject* p = lookup(printer);
  if (!p || p->port || notes.empty()) return;
  const std::string path = jobMessagePath(jobId);
  if (path.empty()) return;
  // The note names the job as the server does, so that the backend and
  // getJob know it for this job's whatever the clocks of the server and of
  // the suite root's file system say.
  const long long created = p->jobId == static_cast<int>(jobId) ? p->jobCreated : 0;
  JobNote note{{p->queue, created, serverPortSeen()}, {}, {}};
  for (size_t i = 0; i < notes.size(); ++i) note.document += (i ? " " : "") + notes[i];
  writeJobNote(path, note);
}

}  // namespace detail

uint32_t closePrinter(Handle printer) {
  std::unique_ptr<detail::PrinterObject> p = detail::unregisterHandle(printer);
  if (!p) return error::InvalidHandle;
  uint32_t err = error::Ok;
  if (p->port) err = p->port->close();
  if (p->docStarted && p->http) {
    // A document left open is ended, as closing the printer ends its job.
    if (p->documentOpen) cupsFinishDocument(p->http, p->queue.c_str());
  }
  if (p->http) httpClose(p->http);
  return err;
}

uint32_t startDocPrinter(Handle printer, const DocInfo& doc, uint32_t* jobId) {
  detail::PrinterObject* p = detail::lookup(printer);
  if (!p) return error::InvalidHandle;
  if (p->port) {
    // Inside the backend the job exists already.
    p->docStarted = true;
    if (jobId) *jobId = p->portJobId;
    return error::Ok;
  }
  if (p->docStarted) return error::InvalidParameter;
  const bool raw = doc.datatype.empty() || strcasecmp(doc.datatype.c_str(), "RAW") == 0;
  const bool rendered = doc.datatype == kRenderedDatatype;
  if (!raw && !rendered) return error::InvalidDatatype;
  if (!p->http && detail::cupsLibraryPresent())
    p->http = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, 30000, nullptr);
  if (!p->http) return error::ServerUnavailable;
  cups_option_t* options = nullptr;
  int count = 0;
  if (rendered) count = cupsAddOption(kRenderedOption, "rendered", count, &options);
  const std::string title = doc.docName.empty() ? "Untitled" : doc.docName;
  const int id = cupsCreateJob(p->http, p->queue.c_str(), title.c_str(), count, options);
  cupsFreeOptions(count, options);
  if (id <= 0) return error::AccessDenied;
  // Asked on this connection before the document holds it: the job's notes
  // name the job by its creation.
  p->jobCreated = jobCreation(p->http, id);
  if (cupsStartDocument(p->http, p->queue.c_str(), id, title.c_str(), CUPS_FORMAT_RAW, 1) != HTTP_STATUS_CONTINUE) {
    cupsCancelJob2(p->http, p->queue.c_str(), id, 0);
    return error::AccessDenied;
  }
  p->jobId = id;
  p->docStarted = true;
  p->documentOpen = true;
  if (jobId) *jobId = static_cast<uint32_t>(id);
  return error::Ok;
}

uint32_t startPagePrinter(Handle printer) {
  detail::PrinterObject* p = detail::lookup(printer);
  if (!p) return error::InvalidHandle;
  return p->docStarted ? error::Ok : error::NoStartDoc;
}

uint32_t endPagePrinter(Handle printer) { return startPagePrinter(printer); }

uint32_t writePrinter(Handle printer, const void* data, uint32_t size, uint32_t* written) {
  if (written) *written = 0;
  detail::PrinterObject* p = detail::lookup(printer);
  if (!p) return error::InvalidHandle;
  if (p->port) return p->port->write(data, size, written);
  if (!p->documentOpen) return error::NoStartDoc;
  if (size == 0) return error::Ok;
  if (cupsWriteRequestData(p->http, static_cast<const char*>(data), size) != HTTP_STATUS_CONTINUE) {
    return error::WriteFault;
  }
  if (written) *written = size;
  return error::Ok;
}

uint32_t endDocPrinter(Handle printer) {
  detail::PrinterObject* p = detail::lookup(printer);
  if (!p) return error::InvalidHandle;
  if (p->port) return error::Ok;
  if (!p->documentOpen) return error::NoStartDoc;
  p->documentOpen = false;
  p->docStarted = false;
  const ipp_status_t status = cupsFinishDocument(p->http, p->queue.c_str());
  return status <= IPP_STATUS_OK_EVENTS_COMPLETE ? error::Ok : error::WriteFault;
}

uint32_t abortPrinter(Handle printer) {
  detail::PrinterObject* p = detail::lookup(printer);
  if (!p) return error::InvalidHandle;
  if (p->port) {
    // The job on the port is deleted: the port drops what it holds of it.
    backend::stopWrites();
    return error::Ok;
  }
  if (!p->docStarted) return error::NoStartDoc;
  // The open document request is dropped with its connection.
  httpClose(p->http);
  p->http = nullptr;
  p->documentOpen = false;
  p->docStarted = false;
  return ippJobOperation(p->queue, p->jobId, IPP_OP_CANCEL_JOB);
}

namespace backend {

void dropStaleJobNotes(uint32_t ownJobId) {
  // The notes first, then the jobs: a note seen here was written before the
  // list was asked for, so a job still under way is in the list.
  // A job's driver notes (".notes") stay while the server still knows the
  // job, whose state they complete.
  struct Note {
    uint32_t id;
    std::string path;
    bool sending;
  };
  const std::string folder = detail::jobNotesFolder();
  if (folder.empty()) return;
  std::vector<Note> notes;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
    const std::string name = entry.path().filename().string();
    const size_t dot = name.find('.');
    if (dot == 0 || dot == std::string::npos || name.find_first_not_of("0123456789") != dot) continue;
    const std::string kind = name.substr(dot);
    if (kind != ".sending" && kind != ".notes") continue;
    const unsigned long id = std::strtoul(name.c_str(), nullptr, 10);
    // The backend's own notes are the sending note it has just written and
    // the message note noteJobSending has judged by the job's mark.
    if (id > UINT32_MAX || id == ownJobId) continue;
    // Another server's note (a cut-off job of its own, its driver's words)
    // is that server's to judge: its job of this number is not this one's.
    const std::optional<detail::JobNote> content = detail::readJobNote(entry.path().string());
    if (content && detail::namesOtherServer(*content, detail::backendServerPort())) continue;
    notes.push_back({static_cast<uint32_t>(id), entry.path().string(), kind == ".sending"});
  }
  if (notes.empty()) return;
  detail::Http http = detail::connect();
  if (!http) return;
  cups_job_t* jobs = nullptr;
  const int n = cupsGetJobs2(http.get(), &jobs, nullptr, 0, CUPS_WHICHJOBS_ALL);
  std::map<uint32_t, const cups_job_t*> known;
  for (int i = 0; i < n; ++i) known[static_cast<uint32_t>(jobs[i].id)] = &jobs[i];
  // A list without this backend's own job is not of the server that runs
  // it: nothing is judged by it.
  if (known.contains(ownJobId)) {
    for (const Note& note : notes) {
      const auto job = known.find(note.id);
      if (!note.sending) {
        if (job == known.end()) plat::file::remove(note.path);
        continue;
      }
      const bool active = job != known.end() && job->second->state < IPP_JSTATE_CANCELED;
      const bool cut = job != known.end() && cutOff(*job->second);
      if (!active && !cut) plat::file::remove(note.path);
    }
  }
  cupsFreeJobs(n, jobs);
}

}  // namespace backend

uint32_t enumJobs(Handle printer, std::vector<JobInfo>& out) {
  out.clear();
  detail::PrinterObject* p = detail::lookup(printer);
  if (!p) return error::InvalidHandle;
  detail::Http http = detail::connect();
  if (!http) return error::ServerUnavailable;
  cups_job_t* jobs = nullptr;
  const int n = cupsGetJobs2(http.get(), &jobs, p->queue.c_str(), 0, CUPS_WHICHJOBS_ALL);
  for (int i = 0; i < n; ++i) {
    JobInfo info;
    info.jobId = static_cast<uint32_t>(jobs[i].id);
    info.printerName = p->name;
    info.userName = jobs[i].user ? jobs[i].user : "";
    info.document = jobs[i].title ? jobs[i].title : "";
    info.datatype = "RAW";
    info.status = statusOf(jobs[i].state);
    if (cutOff(jobs[i])) {
      info.status = cutOffStatus(jobs[i].state);
      info.statusText = backend::kCutOffJobMessage;
    } else {
      info.statusText = driverWordsOf(jobs[i]);
    }
    info.priority = static_cast<uint32_t>(jobs[i].priority);
    info.size = static_cast<uint32_t>(jobs[i].size) * 1024;
    out.push_back(std::move(info));
  }
  cupsFreeJobs(n, jobs);
  return error::Ok;
}

uint32_t getJob(Handle printer, uint32_t jobId, JobInfo& out) {
  std::vector<JobInfo> jobs;
  if (uint32_t err = enumJobs(printer, jobs)) return err;
  for (auto& j : jobs) {
    if (j.jobId == jobId) {
      out = std::move(j);
      if (const detail::PrinterObject* p = detail::lookup(printer); p && p->port && p->portJobId == jobId)
        out.document = p->portDocument;
      // The server's message of the job, and after it what the driver said
      // of a job printed through a printer DC.
      if (out.statusText != backend::kCutOffJobMessage)
        if (detail::Http http = detail::connect()) {
          const std::string server = jobStateMessage(http.get(), static_cast<int>(jobId));
          if (!server.empty()) out.statusText = out.statusText.empty() ? server : server + " " + out.statusText;
        }
      return error::Ok;
    }
  }
  return error::InvalidParameter;
}

uint32_t setJob(Handle printer, uint32_t jobId, uint32_t command) {
  detail::PrinterObject* p = detail::lookup(printer);
  if (!p) return error::InvalidHandle;
  const int id = static_cast<int>(jobId);
  switch (command) {
    case kJobControlPause: return ippJobOperation(p->queue, id, IPP_OP_HOLD_JOB);
    case kJobControlResume: return ippJobOperation(p->queue, id, IPP_OP_RELEASE_JOB);
    case kJobControlCancel:
    case kJobControlDelete: return ippJobOperation(p->queue, id, IPP_OP_CANCEL_JOB);
    case kJobControlRestart: return ippJobOperation(p->queue, id, IPP_OP_RESTART_JOB);
    default: return error::InvalidParameter;
  }
}

uint32_t setJobDocument(Handle printer, uint32_t jobId, std::string_view document) {
  detail::PrinterObject* p = detail::lookup(printer);
  if (!p) return error::InvalidHandle;
  const std::string name(document);
  return ippJobOperation(p->queue, static_cast<int>(jobId), IPP_OP_SET_JOB_ATTRIBUTES, "job-name", name.c_str());
}

}  // namespace plat::spool
