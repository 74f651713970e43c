// QTXBACG: prints a finished job file through the rewriter on a printer it
// opens itself.  Arguments: job file, document name, output file, printer
// name and, optionally, the data type.
#include "rewriter.h"

#include <plat/path.h>
#include <plat/profile.h>
#include <plat/program_options.h>
#include <plat/spool.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// The low byte of the system's default language: 9 English, 17 Japanese.
int languageByte() {
  // The first variable that is set and not empty decides, even when its language is neither of the
  // two: de_DE in LC_ALL gives 0 whatever LANG holds.
  for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* v = std::getenv(var);
    if (!v || !*v) continue;
    const std::string lang = v;
    if (lang.rfind("ja", 0) == 0) return 17;
    if (lang.rfind("en", 0) == 0 || lang == "C" || lang.rfind("C.", 0) == 0 || lang == "POSIX") return 9;
    return 0;
  }
  return 9;
}

// The key in the ini file is the error in lower-case hex without a prefix, so error 26 is looked
// up as 1a.
void showError(int language, int error) {
  char key[16];
  std::snprintf(key, sizeof(key), "%x", error);
  const std::string ini = plat::path::join(plat::path::programFolder(), "RqtnErr.ini");
  std::string text;
  if (language == 9) {
    text = plat::profile::getTextWithin("ENGLISH", key, "An unknown error occurred.", 1024, ini);
  } else if (language == 17) {
    text = plat::profile::getTextWithin("JAPANESE", key, "原因不明のエラーが発生しました", 512, ini);
  }
  plat::spool::spoolerMessageBox(text, "", 0);
}

}  // namespace

int main(int argc, char** argv) {
  plat::options::answer(argc, argv,
                        {.program = "QTXBACG",
                         .arguments = "JOB-FILE DOCUMENT OUTPUT PRINTER [DATA-TYPE]",
                         .about = "Prints a finished job file through the rewriter.",
                         .firstOnly = true});
  const int language = languageByte();
  int error = 0;
  plat::spool::Handle printer = nullptr;
  if (argc < 5) {
    // argc counts the program name too, so 5 means the four required arguments are there.
    error = rewriter::kErrTooFewArguments;
  } else {
    std::string datatype = argc > 5 ? argv[5] : "";
    // Just the first character is tested: No and yes both become RAW, while TEXT is passed on as
    // given.
    if (datatype.empty() || std::string("NnYy").find(datatype[0]) != std::string::npos) datatype = "RAW";
    if (plat::spool::openPrinter(argv[4], printer) != 0) {
      error = rewriter::kErrWrite;
    } else if (plat::spool::startDocPrinter(printer, {argv[2], argv[3], datatype}, nullptr) != 0) {
      error = rewriter::kErrStartDoc;
    } else {
      // KVS_DllCall removes the job file whether or not printing works. When the printer or the
      // document cannot be started, this point is not reached and the file stays.
      const int deleteFile = 1;
      KVS_DllCall(argv[1], &printer, &deleteFile, &error);
    }
  }
  // Does nothing when the printer was never opened, because the handle is still null then.
  KVS_EndFunction(&printer, true);
  if (printer) plat::spool::closePrinter(printer);
  if (error) showError(language, error);
  return 1;
}
