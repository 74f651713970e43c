// Another computer and user on a shared folder, for the two-process tests
// (NORVALENT_COMPUTER_NAME and NORVALENT_USER_NAME name it):
//   paperdesk_store_peer <program folder> <shared folder> allocate <n>
//     takes the folder's lock (trying again while another holds it), gets
//     a new document number, releases the lock, prints the number; n times
//   paperdesk_store_peer <program folder> <shared folder> hold
//     takes the lock, prints "held", keeps it until its input ends
//   paperdesk_store_peer <program folder> <shared folder> open <document>
//     writes the document's open record as the viewer's start does,
//     prints "open", removes it when its input ends
//   paperdesk_store_peer <program folder> <shared folder> copyall <other shared folder> <rounds>
//     prints "ready", waits for a line of input, then copies every
//     document of the first folder into the other one `rounds` times,
//     printing for each "<result> <other's count before> <after>"
// Exit codes: 0 done, 2 no settings, 3 the lock not had within a minute,
// 4 no number.
#include <paperdesk/app.h>
#include <paperdesk/fdr_doc_ctrl.h>
#include <paperdesk/paperdesk_view.h>

#include <QApplication>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include <testkit/wait.h>

int main(int argc, char** argv) {
  using namespace paperdesk;
  if (argc < 4) return 1;
  CPaperdeskApp app(argv[1]);
  if (!app.LoadSettings()) return 2;
  const std::string dir = argv[2], mode = argv[3];
  const std::string other = mode == "copyall" && argc > 5 ? argv[4] : dir;
  constexpr FolderNo kFolder = 0x1000a, kOther = 0x1000b;
  CPaperdeskView view;
  view.folderFacts = [&](FolderNo f, FolderFacts& facts) {
    facts.path = f == kOther ? other : dir;
    facts.kind = SharedFolder;
    return true;
  };
  const auto lock = [&](int& mine) {
    return testkit::waitUntil([&] { return view.SetDocumentHandlingInformation(kFolder, &mine); },
                              std::chrono::minutes(1), std::chrono::milliseconds(1));
  };
  int status = 0;
  if (mode == "allocate" && argc > 4) {
    for (int i = 0, n = std::atoi(argv[4]); i < n && status == 0; ++i) {
      int mine = 0;
      if (!lock(mine)) {
        status = 3;
        break;
      }
      const DocumentNo d = view.GetNewDocumentNo(kFolder);
      view.ResetDocumentHandlingInformation(kFolder, &mine);
      if (!d) status = 4;
      std::printf("%u\n", d);
    }
  } else if (mode == "hold") {
    int mine = 0;
    if (!lock(mine)) {
      status = 3;
    } else {
      std::printf("held\n");
      std::fflush(stdout);
      while (std::getchar() != EOF) {
      }
      view.ResetDocumentHandlingInformation(kFolder, &mine);
    }
  } else if (mode == "copyall" && argc > 5) {
    // The copy shows a wait cursor, and a wait for the other's lock its
    // window; it reads and writes pages through the image file library,
    // which the main window starts in the program.
    int qtArgc = 1;
    QApplication qt(qtArgc, argv);
    using Init = uint32_t (*)(void*, const char*);
    app.scribe.initialised = app.scribe.module && app.scribe.entry<Init>(ScribeEntry::ScribeInit)(
                                                      nullptr, app.scribe.configPath.c_str()) != 0;
    std::printf("ready\n");
    std::fflush(stdout);
    std::getchar();
    for (int i = 0, n = std::atoi(argv[5]); i < n; ++i) {
      const uint32_t before = view.GetNumberOfFolderDocument(kOther);
      const int result = view.DuplicatingAllFolderDocumentToSpecificFolder(kFolder, kOther, 0, 0);
      std::printf("%d %u %u\n", result, before, view.GetNumberOfFolderDocument(kOther));
      std::fflush(stdout);
    }
  } else if (mode == "open" && argc > 4) {
    CFdrDocCtrl t;
    t.SetFolder(kFolder, dir, SharedFolder, true);
    if (!t.SetDocumentNo(DocumentNo(std::atoi(argv[4]))) || !t.CreateDocumentOpenInformation()) {
      status = 4;
    } else {
      std::printf("open\n");
      std::fflush(stdout);
      while (std::getchar() != EOF) {
      }
      t.DeleteDocumentOpenInformation();
    }
    t.SetDocumentNo(0);
  }
  std::fflush(stdout);
  app.UnloadLibraries();
  return status;
}
