// The Find sheet's search over 1,000 documents in 20 folders below the
// Desktop root (50 a folder, each with five text annotations on its page),
// by name, by date and by text: the sheet's Find through its search thread,
// every fact asked of the sheet's window by a sent message and answered
// through the application facade, the found documents listed; against the
// same facts read in the same program through the facade on one thread,
// without messages, and the same documents listed.  Goal: the name search
// under 300 ms and within twice the direct reading.
#include <benchmark/benchmark.h>
#include <paperdesk/app.h>
#include <paperdesk/folder_tree.h>
#include <plat/qt_message_pump.h>
#include <plat/ui/script.h>
#include <scribe/memblk.h>
#include <testkit/paperdesk_buffers.h>
#include <testkit/paperdesk_facts_area.h>
#include <testkit/qt_app.h>

#include <QApplication>
#include <QDateTimeEdit>

#include <cstdlib>
#include <memory>

#include "doc_find_dlg.h"
#include "find_pages.h"
#include "find_thread.h"
#include "main_frame.h"
#include "store_fixture.h"

namespace {

using paperdesk::CDateFindPg;
using paperdesk::CDocFindDlg;
using paperdesk::CFdrDocCtrl;
using paperdesk::CFindPage;
using paperdesk::CMainFrame;
using paperdesk::CNameFindPg;
using paperdesk::ContainsSequence;
using paperdesk::CPaperdeskApp;
using paperdesk::CPaperdeskView;
using paperdesk::CTextFindPg;
using paperdesk::DateInRange;
using paperdesk::DocumentAreaPane;
using paperdesk::DocumentDate;
using paperdesk::DocumentNo;
using paperdesk::FolderFacts;
using paperdesk::FolderNo;
using paperdesk::FolderTreePane;
using paperdesk::FreeOfAnnotationInformation;
using paperdesk::FreeOfImageInformation;
using paperdesk::GetMemoryBlockPointer;
using paperdesk::globalBlock;
using paperdesk::makeFolderTree;
using paperdesk::PaneFactory;
using paperdesk::ScribeEntry;
using pdbench::StoreBench;

constexpr int kPerFolder = 50, kNotes = 5;
// The smoke run (one short pass, to keep the benchmark running) searches
// two folders: making the thousand documents is most of its time.
int folderCount() { return std::getenv("NORVALENT_BENCH_SMOKE") ? 2 : 20; }

// Five text items of one area: "note <n> of <document>".
II_ANNOINFO* notes(int document) {
  auto* list = static_cast<II_ANNOINFO*>(iiGlobalAlloc(II_ANNOINFO_SIZE(1)));
  list->dwSize = uint32_t(II_ANNOINFO_SIZE(1));
  auto* area = static_cast<II_ANNOAREA*>(iiGlobalAlloc(II_ANNOAREA_SIZE(kNotes)));
  area->dwSize = uint32_t(II_ANNOAREA_SIZE(kNotes));
  area->dwAreaKind = 1;
  area->lWidth = area->lHeight = 100;
  area->dwNumItems = kNotes;
  for (int n = 0; n < kNotes; ++n) {
    const std::string text = "note " + std::to_string(n) + " of " + std::to_string(document);
    auto* part = static_cast<II_ANNOTEXT*>(iiGlobalAlloc(II_ANNOTEXT_SIZE(text.size())));
    part->dwSize = uint32_t(II_ANNOTEXT_SIZE(text.size()));
    part->lfHeight = -12;
    part->dwTextLen = uint32_t(text.size());
    std::memcpy(iiText(part), text.c_str(), text.size());
    auto* item = static_cast<II_ANNOITEM*>(iiGlobalAlloc(II_ANNOITEM_SIZE(1)));
    item->dwSize = uint32_t(II_ANNOITEM_SIZE(1));
    item->dwItemKind = II_ITEM_TEXT;
    item->lWidth = 90;
    item->lHeight = 12;
    item->dwNumParts = 1;
    item->Part[0] = globalBlock(part);
    area->Item[n] = globalBlock(item);
  }
  list->dwNumAreas = 1;
  list->Area[0] = globalBlock(area);
  return list;
}

class BenchPanes : public PaneFactory {
 public:
  std::unique_ptr<FolderTreePane> makeTree(QWidget* parent) override { return makeFolderTree(parent); }
  std::unique_ptr<DocumentAreaPane> makeArea(QWidget* parent) override {
    return std::make_unique<pdtest::StoreFactsArea>(parent);
  }
};

// The frame over the folder tree and the store, the folders and documents
// made once, and the sheet.
struct FindBench {
  std::unique_ptr<plat::qt::MessagePump> pump;
  BenchPanes panes;
  std::unique_ptr<CMainFrame> frame;
  std::unique_ptr<CDocFindDlg> sheet;
  std::vector<FolderNo> folders;

  std::unique_ptr<CPaperdeskApp> app;

  static FindBench& get() {
    static FindBench* b = [] {
      testkit::qtApp();
      StoreBench& store = StoreBench::get();  // the suite root and the common sub-routines' key
      // The image file library starts once in a process: the main frame starts it anew.
      if (store.app->scribe.initialised) {
        store.app->scribe.entry<uint32_t (*)()>(ScribeEntry::ScribeExit)();
        store.app->scribe.initialised = false;
      }
      auto* s = new FindBench;
      s->app = std::make_unique<CPaperdeskApp>(pdbench::programFolderCopy(testkit::benchScratchFolder("paperdesk_find_bench")));
      {
        // The common sub-routines may have started for another benchmark's
        // application object already.
        plat::ui::script::Script answers;
        answers.messageBox(1, "CommSubRoutinesInit");
        s->app->LoadSettings();
      }
      s->pump = std::make_unique<plat::qt::MessagePump>();
      s->frame = std::make_unique<CMainFrame>(&s->panes);
      s->frame->OnCreate();
      s->frame->show();
      CPaperdeskApp& app = *s->app;
      CPaperdeskView view;
      int document = 0;
      for (int f = 0; f < folderCount(); ++f) {
        const std::string name = "Folder " + std::to_string(f);
        const FolderNo no = app.CreateFolder(0, name, app.desktopPath() + name);
        s->folders.push_back(no);
        FolderFacts facts;
        view.folderFacts(no, facts);
        for (int d = 0; d < kPerFolder; ++d, ++document) {
          const DocumentNo number = view.GetNewDocumentNo(no);
          CFdrDocCtrl tile;
          tile.SetFolder(no, facts.path, facts.kind, true);
          tile.SetDocumentNo(number);
          // One document in twenty is an invoice; the dates run over 1,000 days.
          const std::string title = (document % 20 == 0 ? "Invoice " : "Letter ") + std::to_string(document);
          const DocumentDate date{uint16_t(2020 + document / 365), uint16_t(1 + document % 12),
                                  uint16_t(1 + document % 28), 9, 0, 0, 0};
          uint8_t* info = pdtest::imageInformation(
              title, {nullptr, pdtest::pixelPage(1, {0, 64, 90, 200, 40, 56}, notes(document))}, date);
          tile.CreateNewDocument(info, 0, nullptr);
          FreeOfImageInformation(&info);
        }
      }
      s->sheet = std::make_unique<CDocFindDlg>("Find", s->frame.get());
      s->sheet->CreateSheet();
      for (int page = 2; page >= 0; --page) s->sheet->setCurrentPage(page);  // every page made
      QApplication::processEvents();
      return s;
    }();
    return *b;
  }

  // The conditions: a name, a range of dates, or a sequence in text
  // annotations, from the Desktop root through every folder below it.
  void conditions(const std::string& name, bool byDate, const std::string& sequence) {
    CNameFindPg& n = *sheet->namePage();
    n.SetDlgItemText(CNameFindPg::IdName, name);
    n.CheckDlgButton(CNameFindPg::IdSubFolders, plat::ui::BST_CHECKED);
    CDateFindPg& d = *sheet->datePage();
    d.CheckDlgButton(CDateFindPg::IdAll, byDate ? 0 : 1);
    d.CheckDlgButton(CDateFindPg::IdPeriod, byDate ? 1 : 0);
    d.CheckRadioButton(CDateFindPg::IdSpecification, CDateFindPg::IdPastDays, CDateFindPg::IdSpecification);
    d.GetDlgItem<QDateTimeEdit>(CDateFindPg::IdFromPicker)->setDate(QDate(2021, 1, 1));
    d.GetDlgItem<QDateTimeEdit>(CDateFindPg::IdToPicker)->setDate(QDate(2021, 3, 31));
    sheet->textPage()->SetDlgItemText(CTextFindPg::IdSequence, sequence);
  }
  // One Find, waited for until its list is filled; the documents found.
  uint32_t find() {
    sheet->OnFind();
    while (sheet->searching() || !sheet->IsDlgItemEnabled(CDocFindDlg::IdFind)) QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return sheet->findThreadInfo().numberOfResults;
  }
};

// What the search reads, read straight through the facade on this thread,
// and what the sheet reads of each document found.
struct Direct {
  CPaperdeskApp& app = *FindBench::get().app;
  template <class Test>
  uint32_t walk(Test test) {
    uint32_t found = 0;
    const auto folder = [&](FolderNo f) {
      const uint32_t n = app.GetNumberOfFolderDocument(f);
      for (uint32_t i = 0; i < n; ++i) {
        const DocumentNo d = app.GetFolderDocumentNo(f, i);
        if (d == 0 || !test(f, d)) continue;
        std::string name, path;
        DocumentDate date;
        app.GetFolderDocumentName(f, d, &name);
        app.GetFolderName(f, &path, 1);
        app.GetFolderDocumentUpdateDate(f, d, &date);
        ++found;
      }
    };
    folder(0);
    const uint32_t below = app.GetNumberOfSubFolders(0);
    for (uint32_t n = 0; n < below; ++n)
      if (const FolderNo f = app.GetSubFolderNo(0, n)) folder(f);
    return found;
  }
};

// The sheet's search on the conditions, and the direct reading with `test`.
void sheetSearch(benchmark::State& state, const std::string& name, bool byDate, const std::string& sequence) {
  FindBench& b = FindBench::get();
  b.conditions(name, byDate, sequence);
  uint32_t found = 0;
  for (auto _ : state) found = b.find();
  state.counters["found"] = double(found);
}
template <class Test>
void directSearch(benchmark::State& state, Test test) {
  Direct direct;
  uint32_t found = 0;
  for (auto _ : state) found = direct.walk([&](FolderNo f, DocumentNo d) { return test(direct.app, f, d); });
  state.counters["found"] = double(found);
}

void BM_FindByName(benchmark::State& state) { sheetSearch(state, "Invoice", false, ""); }
BENCHMARK(BM_FindByName)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FindByNameDirect(benchmark::State& state) {
  directSearch(state, [](CPaperdeskApp& app, FolderNo f, DocumentNo d) {
    std::string name;
    return app.GetFolderDocumentName(f, d, &name) && ContainsSequence(name, "Invoice");
  });
}
BENCHMARK(BM_FindByNameDirect)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FindByDate(benchmark::State& state) { sheetSearch(state, "", true, ""); }
BENCHMARK(BM_FindByDate)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FindByDateDirect(benchmark::State& state) {
  directSearch(state, [](CPaperdeskApp& app, FolderNo f, DocumentNo d) {
    DocumentDate date;
    return app.GetFolderDocumentUpdateDate(f, d, &date) &&
           DateInRange(date, {2021, 1, 1, 0, 0, 0, 0}, {2021, 3, 31, 0, 0, 0, 0});
  });
}
BENCHMARK(BM_FindByDateDirect)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FindByText(benchmark::State& state) { sheetSearch(state, "", false, "note 4 of 99"); }
BENCHMARK(BM_FindByText)->Unit(benchmark::kMillisecond)->UseRealTime();

// The text parts of the text items of one list, reached as the sheet reaches them.
bool listHolds(II_ANNOINFO* list, std::string_view sequence) {
  for (uint32_t a = 0; a < list->dwNumAreas; ++a) {
    auto* area = static_cast<II_ANNOAREA*>(GetMemoryBlockPointer(&list->Area[a]));
    for (uint32_t i = 0; area && i < area->dwNumItems; ++i) {
      auto* item = static_cast<II_ANNOITEM*>(GetMemoryBlockPointer(&area->Item[i]));
      for (uint32_t k = 0; item && item->dwItemKind == II_ITEM_TEXT && k < item->dwNumParts; ++k) {
        auto* text = static_cast<II_ANNOTEXT*>(GetMemoryBlockPointer(&item->Part[k]));
        if (text && ContainsSequence(std::string_view(iiText(text), text->dwTextLen), sequence)) return true;
      }
    }
  }
  return false;
}

void BM_FindByTextDirect(benchmark::State& state) {
  directSearch(state, [](CPaperdeskApp& app, FolderNo f, DocumentNo d) {
    const uint32_t pages = app.GetFolderDocumentNumberOfPages(f, d);
    bool matched = false;
    for (uint32_t p = 0; p <= pages && pages > 0 && !matched; ++p) {
      II_ANNOINFO* list = nullptr;
      app.GetFolderDocumentAnnotation(f, d, p, &list, 0);
      if (!list) continue;
      matched = listHolds(list, "note 4 of 99");
      FreeOfAnnotationInformation(&list);
    }
    return matched;
  });
}
BENCHMARK(BM_FindByTextDirect)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
