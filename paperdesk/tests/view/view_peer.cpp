// Another computer changing a shared folder while the test's document area
// shows it (NORVALENT_COMPUTER_NAME and NORVALENT_USER_NAME name it):
//   paperdesk_view_peer <program folder> <shared folder> <change> ...
// each change is "-<n>" (document n deleted and taken out of the list) or
// "+<name>" (a new one-page document of that name); all under the
// folder's handling lock.  Prints the new documents' numbers.
// Exit codes: 0 done, 2 no settings, 3 no image file library, 4 the lock
// not had within a minute, 5 a change failed.
#include <paperdesk/app.h>
#include <paperdesk/fdr_doc_ctrl.h>
#include <paperdesk/paperdesk_view.h>
#include <testkit/paperdesk_buffers.h>
#include <testkit/wait.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

int main(int argc, char** argv) {
  using namespace paperdesk;
  if (argc < 4) return 1;
  CPaperdeskApp app(argv[1]);
  if (!app.LoadSettings()) return 2;
  using Init = uint32_t (*)(void*, const char*);
  auto& lib = app.scribe;
  if (!lib.module || !lib.entry<Init>(ScribeEntry::ScribeInit)(nullptr, lib.configPath.c_str())) return 3;
  lib.initialised = true;
  const std::string dir = argv[2];
  constexpr FolderNo kFolder = 0x1000b;
  int status = 0;
  {
    CPaperdeskView view;
    view.folderFacts = [&](FolderNo, FolderFacts& f) {
      f.path = dir;
      f.kind = SharedFolder;
      return true;
    };
    int mine = 0;
    if (!testkit::waitUntil([&] { return view.SetDocumentHandlingInformation(kFolder, &mine); },
                            std::chrono::minutes(1)))
      return 4;
    for (int i = 3; i < argc && status == 0; ++i) {
      const std::string change = argv[i];
      CFdrDocCtrl t;
      t.SetFolder(kFolder, dir, SharedFolder, true);
      if (change[0] == '-') {
        const DocumentNo n = DocumentNo(std::atoi(change.c_str() + 1));
        if (!t.SetDocumentNo(n) || !t.DeleteDocument() || !view.DeleteFolderDocumentToFolderDocumentInformation(kFolder, n))
          status = 5;
      } else {
        const DocumentNo n = view.GetNewDocumentNo(kFolder);
        std::vector<II_PGINFO*> pages{nullptr, pdtest::pixelPage(1, {0, 200, 280, 200, 80, 112})};
        uint8_t* info = pdtest::imageInformation(change.substr(1), pages);
        if (n == 0 || !t.SetDocumentNo(n) || !t.CreateNewDocument(info, 0, nullptr)) status = 5;
        FreeOfImageInformation(&info);
        std::printf("%u\n", n);
      }
      t.SetDocumentNo(0);
    }
    view.ResetDocumentHandlingInformation(kFolder, &mine);
  }
  app.UnloadLibraries();
  return status;
}
