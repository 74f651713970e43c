/*
 * Builds the simulator's help as one string and hands it to main, which prints it and ends with
 * exit code 0. Nearly all of it is fixed text; two pieces are put in when the call runs, the model
 * name kModelId and the condition names that MfpFaultPlan::conditions() gives. The options and
 * rules described here are read elsewhere, the options by main's argument loop and the link rules
 * by FaultPlan::parse, and nothing ties this wording to them. A new option or action therefore has
 * to be written in here by hand as well.
 */
#include "devsim_help.h"

#include <devsim/mfp_model.h>

namespace devsim {

// The string is built anew on every call and returned by value, so the caller owns it and no state
// is kept. It needs neither a port nor a device, which lets main answer --help before it checks
// that a port name was given.
std::string DevSimHelp() {
  // Joined up front, so that the return below can stay a single expression with the finished list
  // dropped into the paragraph on status rules.
  std::string conditions;
  // The separator goes in front of a name only when something is already there: "paper-out" and
  // "cover-open" become "paper-out, cover-open", with no comma at either end. The parentheses are
  // needed because + binds tighter than ?:.
  for (const std::string& c : MfpFaultPlan::conditions()) conditions += (conditions.empty() ? "" : ", ") + c;
  // Neighbouring literals are joined by the compiler and need no +; only the two inserted values
  // have one on each side. The std::string made from kModelId turns the chain into string joins,
  // since two bare literals cannot be added. Each line of the help carries its own \n, so a new
  // line needs one too.
  return "usage: DevSim --port NAME [options]\n"
         "\n"
         "The simulated multifunction device behind the port NAME (a pseudo-terminal\n"
         "registered under that name).  It plays the whole device: fax and print with\n"
         "an empty memory, the direct channel with the \"@MFP\" commands of the setting\n"
         "tools (model \"" +
         std::string(kModelId) +
         "\": settings, address book, journal, lists,\n"
         "status, configuration, page count), and, with --scanner, the scanner.  A\n"
         "firmware job printed to the port or the parallel cable (job start ESC ' 1,\n"
         "the \"h\" record, the file, job end) is taken whole and recorded as\n"
         "\"firmware\" with its file name, size, destination and checksum.  It ends on\n"
         "SIGTERM or SIGINT, or when its fault plan removes the cable.\n"
         "\n"
         "options:\n"
         "  --port NAME      the port name to serve (required)\n"
         "  --events         also the USB event channel \"NAME EVENTS\"\n"         "  --parallel NAME  the parallel cable too, a port registered as NAME that\n"
         "                   takes printed jobs\n"
         "  --fax            kept for older callers: the fax side is always there\n"
         "  --profile FILE   the device profile (INI: [Device] Name, BufferKilobytes,\n"
         "                   DownloadWords, Commands; [Extended] Items)\n"
         "  --faults FILE    the fault plan (below)\n"
         "  --record FILE    the record of the device's work, written as it goes\n"
         "  --ready FILE     \"ready\" is written into FILE once the port serves\n"
         "  --scanner FILE   scan as the set-up file says (INI [Scanner]: ImageType,\n"
         "                   Coding, Width, Height, Seed, Pages, Chunks, ...); the\n"
         "                   page is drawn from the scan's own settings\n"
         "  --pages FILE     the pages taken into memory, rewritten as they arrive\n"
         "  --hold TIFF      a received fax (from \"Norvalent Sample\") waiting to be\n"
         "                   fetched; may be given more than once.  T.4 pages may\n"
         "                   come in several strips; a T.6 page must be one strip\n"
         "  --unlisted       held faxes are not listed among the device's files\n"
         "  --help           this text\n"
         "  --version        the suite's version\n"
         "\n"
         "fault plan: one rule a line; '#' starts a comment.\n"
         "  link rules: SELECTOR ACTION [COUNT] [MS]\n"
         "    selectors: frame N (the N-th new frame), code N (every frame of command\n"
         "               code N), code N from K (from its K-th frame on), any\n"
         "    actions:   nak K, silent K, can, ack-only K, badsum K, pieces K MS,\n"
         "               late-ack MS, late-answer MS, unplug, enq, direct,\n"
         "               error N (device error code N: 1033 paper jam, 71 no paper,\n"
         "               16 busy), sleep MS (power save)\n"
         "    of a fax sent from memory (code 9 or any): takes MS, result N,\n"
         "               outcome-at-end, pages K\n"
         "    of the fax side: code 19 other-job K (JobStatus answers name the asked\n"
         "               job + K), code 20 other-job K (the same for EnquiryStatus;\n"
         "               any: both), any free K (K kilobytes of memory: ListFiles\n"
         "               tells what the stored documents leave of them, and a\n"
         "               page that does not fit is refused with error 70)\n"
         "  \"@MFP\" rules:\n"
         "    status CONDITION [after MS] [for MS]\n"
         "               the device reports CONDITION from MS after its start, for MS\n"
         "               (for ever without \"for\"); conditions: " +
         conditions +
         "\n"
         "    mfp late MS [after MS] [for MS]\n"
         "               every \"@MFP\" reply is ready only MS after its command\n"
         "    mfp code OBJECT CODE [after MS] [for MS]\n"
         "               commands naming OBJECT (ADDRESS, FAX, a print list ...)\n"
         "               are answered CODE=CODE and store nothing (a device\n"
         "               that refuses them, e.g. a full address book)\n"
         "    the direct channel's link rules: code 38 error 16 (opens answered\n"
         "               busy), code 40 from K unplug (the cable cut in the\n"
         "               K-th transfer), code 40 silent K (transfers unanswered)\n"
         "\n"
         "example:\n"
         "  any direct\n"
         "  status paper-out after 5000 for 20000\n"
         "  status cover-open after 30000\n";
}

}  // namespace devsim
