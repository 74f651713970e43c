#pragma once
// Printing a file to a printer, where Win32 had the shell's "print" and
// "printto" verbs.  By the file's type in the shared MIME database: PDF,
// PostScript, text and images go to the printer's CUPS queue as they are
// (CUPS's filters make of them what the queue takes), office documents go
// through the office program printing headless to that queue, and no other
// type is printed.  Programs start from argument lists, never through a
// shell.  A job the queue took prints on its own from there: unless the
// caller waits for it, its pages reach the printer after the call has
// returned.
#include <plat/export.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace plat::spool {

enum class FilePrint {
  Printed,      // the queue (or the office program) took the job
  NoFile,       // no file at the path
  Empty,        // the file holds nothing to print
  NoPrinter,    // no printer or queue of that name
  Unsupported,  // a type that no road prints
  NoProgram,    // an office document, and no office program is installed
  Failed,       // the spooler refused the job, or the office program failed or did not end in time
};

// The CUPS queue of a printer: a suite printer's, a queue of that name, or
// a queue of the name CUPS makes of it ("Norvalent Fax" gives
// "Norvalent_Fax"); "" when there is none (a file printer has none).
PLAT_EXPORT std::string queueOfPrinter(std::string_view printer);

// True for the types of office documents: word-processor, spreadsheet and
// presentation files in the older binary formats, the office XML formats
// and the open document formats, and RTF.
PLAT_EXPORT bool isOfficeDocument(std::string_view mimeType);

// The office program: HKEY_LOCAL_MACHINE "SOFTWARE\Norvalent\Platform\Office"
// "Program", a path or a name looked up in PATH ("soffice" when unset).
// Its full path, or "" when it is not installed.
PLAT_EXPORT std::string officeProgram();

inline constexpr uint32_t kOfficeTimeoutMs = 120000;

// The office program prints `file` to the printer's queue without a
// window ("--headless --norestore --pt <queue> <file>", the file's path
// made absolute so that it never reads as an option), in a process group
// of its own, waited for at most `timeoutMs`.  Printed when it ended with
// 0, Failed when it ended otherwise or not in time; whatever of its group
// still runs then is ended, so no office program is left behind.
PLAT_EXPORT FilePrint printWithOffice(std::string_view file, std::string_view printer,
                                      uint32_t timeoutMs = kOfficeTimeoutMs);

// The file to the printer by its type, as above; `title` names the CUPS
// job ("": the file's name).  With `waitMs`, a CUPS job is waited for that
// long: Failed when it is cancelled, aborted or stopped, or the queue stops
// (its filters could not print it), Printed when it completed or prints on.
PLAT_EXPORT FilePrint printFile(std::string_view file, std::string_view printer, std::string_view title = {},
                                uint32_t waitMs = 0);

}  // namespace plat::spool
