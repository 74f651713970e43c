#pragma once
// The dust box tests' fixture: a real frame over the real folder tree
// (Letters, 2001 below it, Bills below that, Archive), real documents
// written through the store, and the dust box installed in the application.
#include <paperdesk/dust_box.h>
#include <paperdesk/fdr_doc_ctrl.h>
#include <paperdesk/paperdesk_view.h>

#include <testkit/crash_steps.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "../tree/ops_fixture.h"
#include "pdk_writer.h"

namespace pdtest {

class DustTest : public OpsTest {
 protected:
  void SetUp() override {
    OpsTest::SetUp();
    if (oldVersion) replaceLine("MajorVer=2", "MajorVer=1");
    start(false);
    writeDesk();
    beforeFrame();
    frame();
    paperdesk::InstallDustBox();
    pdtest::PdkWriter startLibrary(app(), "");
  }
  void TearDown() override {
    app().dustBoxHoldsDocuments = nullptr;
    app().dustBoxCancelUndo = app().dustBoxUndo = app().dustBoxEmpty = app().dustBoxDialog = nullptr;
    if (app().undo().valid && app().undo().kind == 2) paperdesk::CDustBoxWnd().CancelUndo();
    OpsTest::TearDown();
  }

  bool oldVersion = false;  // MajorVer 1 instead of 2
  // Runs before the frame is made (another document area, for one).
  virtual void beforeFrame() {}

  std::string dirOf(FolderNo f) {
    std::string path;
    app().GetFolderPath(f, &path);
    return path;
  }
  std::string dust() { return app().dustboxPath(); }

  // `work` in a child process killed at file step `step` (0: never): -1
  // when killed, else its exit status.  The child has no painting threads,
  // so the frame paints nothing there.
  template <class Work>
  int killedAtStep(int step, Work work) {
    return testkit::inChildProcess([&] {
      frame().setUpdatesEnabled(false);
      if (step) ::setenv("NORVALENT_CRASH_AT", std::to_string(step).c_str(), 1);
      return work();
    });
  }

  // A document of `pages` pixel pages (page 2 and on of another size) with
  // the attachments named (display name, content) on the pages given.
  paperdesk::DocumentNo makeDocument(FolderNo folder, const std::string& title, uint32_t pages,
                                     const std::vector<std::tuple<uint32_t, std::string, std::string>>& files = {}) {
    paperdesk::CPaperdeskView store;
    int mine = 0;
    EXPECT_EQ(store.SetDocumentHandlingInformation(folder, &mine), 1);
    const paperdesk::DocumentNo d = store.GetNewDocumentNo(folder);
    paperdesk::CFdrDocCtrl tile;
    EXPECT_EQ(tile.SetFolder(folder, dirOf(folder)), 1);
    EXPECT_EQ(tile.SetDocumentNo(d), 1);
    std::vector<II_PGINFO*> list{nullptr};
    for (uint32_t p = 1; p <= pages; ++p) {
      PageSpec spec;
      spec.height = 32 + 8 * p;
      list.push_back(pixelPage(p, spec, p == 1 ? rectangleAnnotation(4, 4) : nullptr));
    }
    uint8_t* info = imageInformation(title, list);
    const bool attachOnly = pages == 0;
    std::vector<uint8_t> head(paperdesk::originalDataBytes(1));
    reinterpret_cast<paperdesk::OriginalDataInformation*>(head.data())->documentNo = d;
    EXPECT_EQ(tile.CreateNewDocument(info, attachOnly ? 1 : 0,
                                     attachOnly ? reinterpret_cast<paperdesk::OriginalDataInformation*>(head.data())
                                                : nullptr),
              1);
    paperdesk::FreeOfImageInformation(&info);
    for (const auto& [page, name, content] : files) {
      const std::string source = dirOf(folder) + "src_" + name;
      std::ofstream(source) << content;
      EXPECT_EQ(tile.AttachOriginalData(page, name.c_str(), source, true), 1) << name;
    }
    store.ResetDocumentHandlingInformation(folder, &mine);
    return d;
  }

  std::vector<paperdesk::DocumentNo> documentsOf(FolderNo folder) {
    std::vector<paperdesk::DocumentNo> out;
    paperdesk::CPaperdeskView().ReadFolderDocumentList(folder, out);
    return out;
  }

  // What a document is, as a user would compare it.
  struct Facts {
    std::string name;
    uint32_t type = 0, pages = 0;
    paperdesk::DocumentDate date;
    std::vector<std::string> attachments;  // "page:name=content"
    std::vector<uint32_t> pageHeights;
    uint32_t documentAnnotationAreas = 0, firstPageAnnotationAreas = 0;
  };
  Facts factsOf(FolderNo folder, paperdesk::DocumentNo d) {
    Facts f;
    paperdesk::CFdrDocCtrl t;
    t.SetFolder(folder, dirOf(folder));
    t.SetDocumentNo(d);
    t.GetDocumentName(f.name);
    f.type = t.GetDocumentType();
    f.pages = t.GetNumberOfPages();
    t.GetDocumentUpdateDate(f.date);
    for (uint32_t p = 0; p <= f.pages; ++p) {
      const int n = t.GetNumberOfOriginalData(p);
      for (int k = 0; k < n; ++k) {
        std::string name, file;
        t.GetNameOfOriginalData(name, p, uint32_t(k));
        t.GetFileNameOfOriginalData(file, p, uint32_t(k));
        std::ifstream in(file);
        std::string content((std::istreambuf_iterator<char>(in)), {});
        f.attachments.push_back(std::to_string(p) + ":" + name + "=" + content);
      }
      if (p >= 1) {
        std::vector<uint8_t> info(paperdesk::imageInformationBytes(0));
        II_PGIMGINFO head{};
        t.GetDocumentInformation(info.data(), p, &head);
        f.pageHeights.push_back(head.dwNumVPxl);
      }
    }
    II_ANNOINFO* list = nullptr;
    if (t.GetPageAnnotation(&list, 0, false) && list) f.documentAnnotationAreas = list->dwNumAreas;
    paperdesk::freeAnnotation(list);
    list = nullptr;
    if (f.pages && t.GetPageAnnotation(&list, 1, false) && list) f.firstPageAnnotationAreas = list->dwNumAreas;
    paperdesk::freeAnnotation(list);
    return f;
  }

  std::vector<uint8_t> fileBytes(const std::string& path) { return rawBytes(path); }
  bool exists(const std::string& path) { return std::filesystem::exists(path); }
};

inline bool operator==(const paperdesk::DocumentDate& a, const paperdesk::DocumentDate& b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

}  // namespace pdtest
