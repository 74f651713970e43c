// A file printed to a printer by its type: through CUPS, or through the
// office program printing headless to the printer's queue.
#include "internal.h"
#include "tiff_pages_pdf.h"

#include <plat/process.h>
#include <plat/registry.h>
#include <plat/shell.h>
#include <plat/spool_file.h>
#include <plat/text.h>

#include "cups_library.h"

#include <chrono>
#include <csignal>
#include <filesystem>
#include <initializer_list>
#include <thread>

#include <unistd.h>

namespace plat::spool {

namespace {

constexpr const char* kOfficeKey = "SOFTWARE\\Norvalent\\Platform\\Office";

bool startsWith(std::string_view text, std::string_view head) { return text.substr(0, head.size()) == head; }

// The absolute, normal path of an existing regular file in `path`: NoFile
// when there is none, Empty when it holds nothing, else Printed (nothing
// against printing it).  An empty file has nothing to print: as a job it
// would only fail in CUPS's filters (it reads as text of no pages).
FilePrint existingFile(std::string_view file, std::string& path) {
  std::error_code ec;
  path.clear();
  if (file.empty()) return FilePrint::NoFile;
  const std::filesystem::path absolute = std::filesystem::absolute(std::filesystem::path(std::string(file)), ec);
  if (ec || !std::filesystem::is_regular_file(absolute, ec)) return FilePrint::NoFile;
  const auto size = std::filesystem::file_size(absolute, ec);
  if (ec) return FilePrint::NoFile;
  if (size == 0) return FilePrint::Empty;
  path = absolute.lexically_normal().string();
  return FilePrint::Printed;
}

// An integer attribute of a job or a printer; -1 when it cannot be read.
int stateOf(http_t* http, const std::string& printerUri, int job, const char* attribute) {
  ipp_t* request = ippNewRequest(job > 0 ? IPP_OP_GET_JOB_ATTRIBUTES : IPP_OP_GET_PRINTER_ATTRIBUTES);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, printerUri.c_str());
  if (job > 0) ippAddInteger(request, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "job-id", job);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr, attribute);
  ipp_t* response = cupsDoRequest(http, request, "/");
  ipp_attribute_t* a = response ? ippFindAttribute(response, attribute, IPP_TAG_ENUM) : nullptr;
  const int state = a ? ippGetInteger(a, 0) : -1;
  ippDelete(response);
  return state;
}

// Waits until the job has ended: Printed when it completed, Failed when it
// was cancelled, aborted or stopped or the queue stopped (a job that cannot
// print then), Printed still when it prints on past the wait.
FilePrint waitForJob(http_t* http, const std::string& queue, int job, uint32_t waitMs) {
  const std::string uri = detail::printerUri(queue);
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
  for (;;) {
    const int state = stateOf(http, uri, job, "job-state");
    if (state == IPP_JSTATE_COMPLETED) return FilePrint::Printed;
    if (state == IPP_JSTATE_STOPPED || state == IPP_JSTATE_CANCELED || state == IPP_JSTATE_ABORTED)
      return FilePrint::Failed;
    if (stateOf(http, uri, 0, "printer-state") == IPP_PSTATE_STOPPED) return FilePrint::Failed;
    if (std::chrono::steady_clock::now() >= until) return FilePrint::Printed;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

}  // namespace

std::string queueOfPrinter(std::string_view printer) {
  // As openPrinter: a backslash or a comma never names a printer.
  if (printer.empty() || printer.find_first_of("\\,") != std::string_view::npos) return {};
  std::string queue;
  bool suite = false;
  if (detail::findPrinter(printer, queue, suite)) return queue;
  const std::string cupsName = detail::queueNameFor(printer);
  if (cupsName != printer && detail::findPrinter(cupsName, queue, suite)) return queue;
  return {};
}

bool isOfficeDocument(std::string_view mimeType) {
  for (const char* exact : {"application/msword", "application/rtf", "text/rtf"})
    if (mimeType == exact) return true;
  for (const char* family : {"application/vnd.ms-word", "application/vnd.ms-excel", "application/vnd.ms-powerpoint",
                             "application/vnd.openxmlformats-officedocument.", "application/vnd.oasis.opendocument."})
    if (startsWith(mimeType, family)) return true;
  return false;
}

std::string officeProgram() {
  std::string program = "soffice";
  registry::Key key;
  if (registry::Key::open(registry::Hive::LocalMachine, kOfficeKey, key) == registry::Result::Ok) {
    std::string named;
    if (key.queryString("Program", named) == registry::Result::Ok && !text::trim(named).empty())
      program = std::string(text::trim(named));
  }
  return process::findProgram(program);
}

FilePrint printWithOffice(std::string_view file, std::string_view printer, uint32_t timeoutMs) {
  std::string path;
  if (const FilePrint found = existingFile(file, path); found != FilePrint::Printed) return found;
  const std::string queue = queueOfPrinter(printer);
  if (queue.empty()) return FilePrint::NoPrinter;
  const std::string program = officeProgram();
  if (program.empty()) return FilePrint::NoProgram;

  process::StartOptions options;
  options.newProcessGroup = true;
  options.standardFilesOnly = true;
  process::Process office;
  if (process::Process::start({program, "--headless", "--norestore", "--pt", queue, path}, options, office) !=
      process::Result::Ok)
    return FilePrint::Failed;
  const bool ended = office.wait(timeoutMs).signalled();
  const bool printed = ended && office.exitCode() == 0;
  // The group goes whole: the program itself when it did not end in time,
  // and whatever it left running.
  ::kill(-static_cast<pid_t>(office.id()), SIGKILL);
  if (!ended) office.wait(5000);
  return printed ? FilePrint::Printed : FilePrint::Failed;
}

FilePrint printFile(std::string_view file, std::string_view printer, std::string_view title, uint32_t waitMs) {
  std::string path;
  if (const FilePrint found = existingFile(file, path); found != FilePrint::Printed) return found;
  const std::string type = shell::mimeType(path);
  if (isOfficeDocument(type)) return printWithOffice(path, printer);
  // What CUPS's filters convert; text of every kind as plain text, the
  // rest typed by CUPS itself.
  const bool text = shell::mimeTypeIs(type, "text/plain");
  if (!text && type != "application/pdf" && !shell::mimeTypeIs(type, "application/postscript") &&
      !startsWith(type, "image/"))
    return FilePrint::Unsupported;
  const std::string queue = queueOfPrinter(printer);
  if (queue.empty()) return FilePrint::NoPrinter;
  detail::Http http = detail::connect();
  if (!http) return FilePrint::Failed;
  // CUPS's image filters print the first page of a TIFF alone: a TIFF of
  // several pages goes as a PDF of all of them.
  std::string printed = path;
  std::string pagesPdf;
  if (const uint32_t pages = shell::mimeTypeIs(type, "image/tiff") ? detail::tiffPageCount(path) : 0; pages > 1) {
    pagesPdf = (std::filesystem::temp_directory_path() /
                ("nv-print-" + std::to_string(::getpid()) + "-" + std::filesystem::path(path).stem().string() + ".pdf"))
                   .string();
    if (!detail::writeTiffPagesAsPdf(path, pages, pagesPdf)) {
      std::filesystem::remove(pagesPdf);
      return FilePrint::Failed;
    }
    printed = pagesPdf;
  }
  cups_option_t* options = nullptr;
  int count = 0;
  if (text) count = cupsAddOption("document-format", CUPS_FORMAT_TEXT, count, &options);
  const std::string name = title.empty() ? std::filesystem::path(path).filename().string() : std::string(title);
  const int job = cupsPrintFile2(http.get(), queue.c_str(), printed.c_str(), name.c_str(), count, options);
  cupsFreeOptions(count, options);
  if (!pagesPdf.empty()) {
    std::error_code ec;
    std::filesystem::remove(pagesPdf, ec);  // CUPS has taken its bytes
  }
  if (job > 0) return waitMs > 0 ? waitForJob(http.get(), queue, job, waitMs) : FilePrint::Printed;
  switch (cupsLastError()) {
    case IPP_STATUS_ERROR_DOCUMENT_FORMAT_NOT_SUPPORTED: return FilePrint::Unsupported;
    case IPP_STATUS_ERROR_NOT_FOUND: return FilePrint::NoPrinter;
    default: return FilePrint::Failed;
  }
}

}  // namespace plat::spool
