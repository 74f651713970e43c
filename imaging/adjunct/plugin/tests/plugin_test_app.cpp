// A sending place's program for the tests: records its arguments and its
// working folder, then edits the file it was given as the environment says,
// and exits.
//   PLUGIN_APP_RECORD  file the record is appended to: "ARGS", one argument a
//                      line, "CWD <folder>", "PID <id>", "END"
//   PLUGIN_APP_ACTION  none | invert (every page of a black-and-white TIFF
//                      file) | append2 (two black pages added to it) |
//                      delete:<text> (deletes the file when its name holds
//                      text) | sleep (stays a minute, with no message loop)
//   PLUGIN_APP_EXIT    the exit code (0)
//   PLUGIN_APP_GATE    a file the program waits for (a minute at most)
//                      before it acts, so a test works while it runs
#include <libtiff_files.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <testkit/wait.h>

int main(int argc, char** argv) {
  const char* record = std::getenv("PLUGIN_APP_RECORD");
  if (record) {
    FILE* out = std::fopen(record, "a");
    if (out) {
      std::fprintf(out, "ARGS\n");
      for (int i = 1; i < argc; ++i) std::fprintf(out, "%s\n", argv[i]);
      char cwd[4096] = {};
      std::fprintf(out, "CWD %s\nPID %d\nEND\n", getcwd(cwd, sizeof cwd) ? cwd : "", int(getpid()));
      std::fclose(out);
    }
  }
  const char* exitText = std::getenv("PLUGIN_APP_EXIT");
  const int exitCode = exitText ? std::atoi(exitText) : 0;
  if (const char* gate = std::getenv("PLUGIN_APP_GATE"))
    testkit::waitUntil([&] { return access(gate, F_OK) == 0; }, std::chrono::minutes(1), std::chrono::milliseconds(10));
  std::string action = std::getenv("PLUGIN_APP_ACTION") ? std::getenv("PLUGIN_APP_ACTION") : "none";
  if (action == "sleep") {
    sleep(60);
    return exitCode;
  }
  if (argc < 2 || action == "none") return exitCode;
  std::string file = argv[argc - 1];
  if (action.rfind("delete:", 0) == 0) {
    if (file.find(action.substr(7)) != std::string::npos) std::remove(file.c_str());
    return exitCode;
  }
  std::vector<reference::LibtiffPage> read;
  if (!reference::readPagesWithLibtiff(file, read) || read.empty()) return 90;
  std::vector<testkit::Page> pages;
  for (auto& p : read) pages.push_back(p.page);
  if (action == "invert") {
    for (auto& p : pages)
      for (uint8_t& b : p.bits) b = uint8_t(~b);
  } else if (action == "append2") {
    testkit::Page black = pages.back();
    for (uint8_t& b : black.bits) b = 0xFF;
    pages.push_back(black);
    pages.push_back(black);
  }
  reference::LibtiffSpec spec;
  spec.compression = 1;
  spec.xResolution = read[0].xResolution;
  spec.yResolution = read[0].yResolution;
  std::string temp = file + ".new";
  if (!reference::writeWithLibtiff(temp, pages, spec) || std::rename(temp.c_str(), file.c_str()) != 0) return 91;
  return exitCode;
}
