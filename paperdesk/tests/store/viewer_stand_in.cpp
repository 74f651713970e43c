// A stand-in for the viewer program, started by the document store with
// the document's image file path (after a switch, for a read-only start).
// What it does comes from its environment:
//   NORVALENT_TEST_VIEWER_LOG      a file it writes its arguments and
//                                  working folder to, one a line
//   NORVALENT_TEST_VIEWER_MODE     "rewrite" (the default): page 1 written
//                                  anew, 240 pixels wide, through the image
//                                  file library, then exit 0; "hold": exit
//                                  once the file NORVALENT_TEST_VIEWER_RELEASE
//                                  exists (two minutes at most); "hold-rewrite":
//                                  the same, then as "rewrite"; "crash"
//   NORVALENT_TEST_VIEWER_PROGRAM  the program folder whose settings bind
//                                  the library
//   NORVALENT_TEST_VIEWER_DOCUMENT the document's number in the Desktop
//                                  folder that holds the file
#include <paperdesk/app.h>
#include <paperdesk/fdr_doc_ctrl.h>
#include <plat/path.h>
#include <testkit/paperdesk_buffers.h>
#include <testkit/wait.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

namespace {

std::string env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 1;
  if (const std::string log = env("NORVALENT_TEST_VIEWER_LOG"); !log.empty()) {
    if (FILE* f = std::fopen(log.c_str(), "w")) {
      for (int i = 1; i < argc; ++i) std::fprintf(f, "%s\n", argv[i]);
      char cwd[4096] = {};
      std::fprintf(f, "%s\n", ::getcwd(cwd, sizeof cwd) ? cwd : "?");
      std::fclose(f);
    }
  }
  const std::string mode = env("NORVALENT_TEST_VIEWER_MODE");
  if (mode == "crash") std::abort();
  if (mode == "hold" || mode == "hold-rewrite") {
    const std::string release = env("NORVALENT_TEST_VIEWER_RELEASE");
    testkit::waitUntil([&] { return std::filesystem::exists(release); }, std::chrono::minutes(2),
                       std::chrono::milliseconds(20));
    if (mode == "hold") return 0;
  }
  using namespace paperdesk;
  CPaperdeskApp app(env("NORVALENT_TEST_VIEWER_PROGRAM"));
  if (!app.LoadSettings()) return 2;
  using Init = uint32_t (*)(void*, const char*);
  auto& lib = app.scribe;
  if (!lib.module || !lib.entry<Init>(ScribeEntry::ScribeInit)(nullptr, lib.configPath.c_str())) return 3;
  lib.initialised = true;
  int status = 0;
  {
    CFdrDocCtrl t;
    t.SetFolder(3, plat::path::folderOf(argv[argc - 1]), DesktopFolder, true);
    if (!t.SetDocumentNo(DocumentNo(std::atoi(env("NORVALENT_TEST_VIEWER_DOCUMENT").c_str())))) status = 4;
    II_PGINFO* page = pdtest::pixelPage(1, {0, 240, 40, 200, 120, 20});
    if (status == 0 && !t.UpdatePage(page, false)) status = 5;
    FreeOfPageInformation(&page);
    t.SetDocumentNo(0);
  }
  app.UnloadLibraries();
  return status;
}
