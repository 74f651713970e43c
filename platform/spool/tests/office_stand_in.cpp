// Stands in for the office program in tests: "--headless --norestore --pt
// <queue> <file>" prints the file's text to the CUPS queue and ends with 0.
// A file whose first line is "fail" ends with 1; "hang" leaves a child in
// its process group and both wait for ever.  Each start appends a line to
// the file OFFICE_STAND_IN_LOG names: its arguments, or "hang <pid>
// <child pid>".
#include <cups/cups.h>
#include <signal.h>
#include <unistd.h>

#include <fstream>
#include <string>

namespace {

void log(const std::string& line) {
  if (const char* path = ::getenv("OFFICE_STAND_IN_LOG")) std::ofstream(path, std::ios::app) << line << "\n";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 6 || std::string(argv[1]) != "--headless" || std::string(argv[2]) != "--norestore" ||
      std::string(argv[3]) != "--pt")
    return 64;
  const std::string queue = argv[4], file = argv[5];
  log(std::string(argv[1]) + " " + argv[2] + " " + argv[3] + " " + queue + " " + file);
  std::string first;
  std::getline(std::ifstream(file), first);
  if (first == "fail") return 1;
  if (first == "hang") {
    const pid_t child = ::fork();
    if (child == 0) {
      for (;;) ::pause();
    }
    log("hang " + std::to_string(::getpid()) + " " + std::to_string(child));
    for (;;) ::pause();
  }
  cups_option_t* options = nullptr;
  const int count = cupsAddOption("document-format", CUPS_FORMAT_TEXT, 0, &options);
  const int job = cupsPrintFile(queue.c_str(), file.c_str(), "office document", count, options);
  cupsFreeOptions(count, options);
  return job > 0 ? 0 : 2;
}
