// A document's page operations in a process of their own, for the tests
// that end the process at each step of one (NORVALENT_CRASH_AT):
//   paperdesk_page_ops_peer <program folder> <Desktop folder> <folder no> <document> <operation>
// operations on the document:
//   make     a new document of two pages 40x30 and 50x30, made as
//            an import makes it (its number taken, page 1, then the others
//            appended)
//   rotate   page 1 written again as 30x40
//   delete   page 2 deleted
//   reorder  the pages in the order 2, 1
//   insert   a page 70x30 put before page 2
//   append   a page 70x30 put after the last
//   copy     the document copied into the next folder (folder no + 1) of
//            the same directory, as a paste into another folder copies it
//   move     the document moved into the next folder, as a move into
//            another folder moves it (copied, then removed here)
//   erase    the document deleted for good, as a delete that skips the
//            dust box deletes it
//   check    puts back what a crash left, as the folder's open does, then
//            prints "listed <0|1>", "record <pages>", "library <pages>",
//            "files <page files>" and "pages <w>x<h> ...", one a line
//   annotations  prints "annotations" and the number of annotation items
//            of each page
//   listed   prints the number of every document of the folder's list,
//            one a line (the document argument is not used)
//   each:<operation>  the operation run once for each of its steps in a
//            child process that SIGKILL ends at that step
//            (NORVALENT_CRASH_AT), from the first until a run ends by
//            itself, each from the folder as it was; prints for each
//            "step <n> killed" or "step <n> ended <exit code>", then
//            what "check" prints after it (for "copy": of document 1 of
//            the next folder; for "move": of both); the folder is put
//            back as it was
// Exit codes: 0 done, 2 no settings, 3 no image file library, 4 the
// operation failed, 1 bad arguments.
#include <paperdesk/app.h>
#include <paperdesk/fdr_doc_ctrl.h>
#include <paperdesk/image_information.h>
#include <paperdesk/page_buffers.h>
#include <paperdesk/paperdesk_view.h>
#include <plat/crash_point.h>
#include <plat/document_journal.h>
#include <testkit/paperdesk_buffers.h>

#include <dirent.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "document_journal.h"

namespace {

using paperdesk::CFdrDocCtrl;
using paperdesk::CPaperdeskApp;
using paperdesk::CPaperdeskView;
using paperdesk::DesktopFolder;
using paperdesk::DocumentJournal;
using paperdesk::DocumentNo;
using paperdesk::FolderFacts;
using paperdesk::FolderNo;
using paperdesk::freeAnnotation;
using paperdesk::FreeOfImageInformation;
using paperdesk::FreeOfPageInformation;
using paperdesk::GetMemoryBlockPointer;
using paperdesk::imageInformationBytes;
using paperdesk::imageInformationHead;
using paperdesk::ScribeEntry;

II_PGINFO* pageOfSize(uint32_t number, uint32_t width, uint32_t height) {
  return pdtest::pixelPage(number, {0, width, height, 200, 40, 30});
}

uint32_t pageFilesOf(const std::string& dir, const std::string& stem) {
  uint32_t n = 0;
  if (DIR* d = ::opendir(dir.c_str())) {
    while (const dirent* e = ::readdir(d)) {
      const std::string name = e->d_name;
      if (name.starts_with(stem + ".") && !name.ends_with(".cfg") && !name.ends_with(".pdk")) ++n;
    }
    ::closedir(d);
  }
  return n;
}

bool make(CPaperdeskView& view, FolderNo folder, CFdrDocCtrl& tile) {
  std::optional<DocumentJournal> journal;
  const DocumentNo d = view.GetNewDocumentNo(folder, [&](DocumentNo n) {
    tile.SetDocumentNo(n);
    journal.emplace(tile, DocumentJournal::Kind::NewDocument);
    return journal->kept();
  });
  if (d == 0) return false;
  uint8_t* info = pdtest::imageInformation("Crash", {nullptr, pageOfSize(1, 40, 30)});
  bool ok = tile.CreateNewDocument(info, 0, nullptr) != 0;
  FreeOfImageInformation(&info);
  for (uint32_t p = 2; ok && p <= 2; ++p) {
    II_PGINFO* page = pageOfSize(p, 30 + 10 * p, 30);
    ok = tile.AddPage(page, true, true) != 0;
    FreeOfPageInformation(&page);
  }
  return ok;
}

void check(CPaperdeskView& view, FolderNo folder, CFdrDocCtrl& tile, const std::string& dir) {
  view.RecoverDocuments(folder);
  std::vector<DocumentNo> listed;
  view.ReadFolderDocumentList(folder, listed);
  std::printf("listed %d\n", int(std::count(listed.begin(), listed.end(), tile.GetDocumentNo())));
  const uint32_t recorded = tile.GetNumberOfPages();
  std::printf("record %u\n", recorded);
  std::vector<uint8_t> info(imageInformationBytes(0));
  II_PGIMGINFO head{};
  uint32_t library = 0;
  if (tile.GetDocumentInformation(info.data(), 1, &head)) library = imageInformationHead(info.data())->pageCount;
  std::printf("library %u\n", library);
  std::string stem;
  tile.GetDocumentInformationFileName(stem, false, false);
  std::printf("files %u\npages", pageFilesOf(dir, stem));
  for (uint32_t p = 1; p <= library; ++p) {
    II_PGIMGINFO* image = nullptr;
    if (tile.GetPageImage(&image, p) && image) std::printf(" %ux%u", image->dwNumHPxl, image->dwNumVPxl);
    else std::printf(" unreadable");
    if (image) iiGlobalFree(image);
  }
  std::printf("\n");
}

// One operation on document `document` of the folder; false when it failed.
bool operate(const std::string& dir, FolderNo folder, DocumentNo document, const std::string& operation) {
  CPaperdeskView view;
  view.folderFacts = [&](FolderNo, FolderFacts& f) {
    f.path = dir;
    f.kind = DesktopFolder;
    return true;
  };
  CFdrDocCtrl tile;
  tile.SetFolder(folder, dir, DesktopFolder, true);
  tile.SetDocumentNo(document);
  bool ok = true;
  if (operation == "make") {
    ok = make(view, folder, tile);
  } else if (operation == "rotate") {
    II_PGINFO* page = pageOfSize(1, 30, 40);
    ok = tile.UpdatePage(page, true) != 0;
    FreeOfPageInformation(&page);
  } else if (operation == "delete") {
    ok = tile.DeletePage(2, true) != 0;
  } else if (operation == "reorder") {
    ok = tile.RearrangePages({2, 1}) != 0;
  } else if (operation == "insert") {
    II_PGINFO* page = pageOfSize(2, 70, 30);
    ok = tile.InsertPage(page, true) != 0;
    FreeOfPageInformation(&page);
  } else if (operation == "append") {
    II_PGINFO* page = pageOfSize(tile.GetNumberOfPages() + 1, 70, 30);
    ok = tile.AddPage(page, true, true) != 0;
    FreeOfPageInformation(&page);
  } else if (operation == "copy") {
    ok = view.DuplicatingFolderDocumentToSpecificFolder(folder, document, folder + 1, 0, 100) == 1;
  } else if (operation == "move") {
    std::optional<plat::DocumentMove> move;
    ok = view.DuplicatingFolderDocumentToSpecificFolder(folder, document, folder + 1, 0, 100, nullptr, &move) == 1 &&
         move && move->kept();
    ok = ok && view.DeletefolderDocumentInSpecificFolder(folder, document) == 1;
    move.reset();
  } else if (operation == "erase") {
    plat::crashCountFromHere();  // a deletion goes on counting: its steps count from here
    ok = view.DeletefolderDocumentInSpecificFolder(folder, document) == 1;
  } else if (operation == "check") {
    check(view, folder, tile, dir);
  } else if (operation == "annotations") {
    std::printf("annotations");
    for (uint32_t p = 1; p <= tile.GetNumberOfPages(); ++p) {
      II_ANNOINFO* list = nullptr;
      tile.GetPageAnnotation(&list, p, false);
      uint32_t items = 0;
      for (uint32_t a = 0; list && a < list->dwNumAreas; ++a)
        if (const auto* area = static_cast<const II_ANNOAREA*>(GetMemoryBlockPointer(&list->Area[a])))
          items += area->dwNumItems;
      std::printf(" %u", items);
      freeAnnotation(list);
    }
    std::printf("\n");
  } else if (operation == "listed") {
    std::vector<DocumentNo> listed;
    ok = view.ReadFolderDocumentList(folder, listed);
    for (const DocumentNo d : listed) std::printf("%u\n", d);
  } else {
    ok = false;
  }
  tile.SetDocumentNo(0);
  return ok;
}

// `work` in a child process of its own (started without loading anything
// again); its exit status, or -1 when SIGKILL ended it.
template <class Work>
int inChild(Work work) {
  std::fflush(stdout);
  const pid_t child = ::fork();
  if (child == 0) {
    const int status = work() ? 0 : 4;
    std::fflush(stdout);
    ::_exit(status);
  }
  int status = 0;
  if (child < 0 || ::waitpid(child, &status, 0) != child) return 1;
  if (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

// The folder's copy, put back before each run.
void copyFolder(const std::string& from, const std::string& to) {
  std::filesystem::remove_all(to);
  std::filesystem::copy(from, to, std::filesystem::copy_options::recursive);
}

// The operation run once for each step and killed there, from the
// first, until a run ends by itself; each run starts from the folder as
// it was and is followed by what the folder's next open finds.
void eachStep(const std::string& dir, FolderNo folder, DocumentNo document, const std::string& operation) {
  std::string folderPath = dir;
  while (folderPath.size() > 1 && folderPath.back() == '/') folderPath.pop_back();
  const std::string kept = folderPath + ".kept";
  copyFolder(folderPath, kept);
  for (int step = 1; step <= 1000; ++step) {
    copyFolder(kept, folderPath);
    const int ended = inChild([&] {
      ::setenv("NORVALENT_CRASH_AT", std::to_string(step).c_str(), 1);
      return operate(dir, folder, document, operation);
    });
    std::printf("step %d %s\n", step, ended == -1 ? "killed" : ("ended " + std::to_string(ended)).c_str());
    if (operation != "copy") inChild([&] { return operate(dir, folder, document, "check"); });
    if (operation == "copy" || operation == "move") inChild([&] { return operate(dir, folder + 1, 1, "check"); });
    if (ended != -1) break;
  }
  copyFolder(kept, folderPath);
  std::filesystem::remove_all(kept);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 6) return 1;
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication qt(argc, argv);  // the libraries' message boxes need one
  CPaperdeskApp app(argv[1]);
  if (!app.LoadSettings()) return 2;
  using Init = uint32_t (*)(void*, const char*);
  auto& lib = app.scribe;
  if (!lib.module || !lib.entry<Init>(ScribeEntry::ScribeInit)(nullptr, lib.configPath.c_str())) return 3;
  lib.initialised = true;
  const std::string dir = argv[2], operation = argv[5];
  const auto folder = FolderNo(std::strtoul(argv[3], nullptr, 0));
  const auto document = DocumentNo(std::atoi(argv[4]));
  int status = 0;
  if (operation.starts_with("each:")) eachStep(dir, folder, document, operation.substr(5));
  else if (!operate(dir, folder, document, operation)) status = 4;
  app.UnloadLibraries();
  return status;
}
