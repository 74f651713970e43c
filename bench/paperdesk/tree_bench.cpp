// The folder tree's refresh of its shared folders, which runs on every
// click in the main window: 10 shared top folders with 500 sub-folders in
// all (each top folder 10 sub-folders of 4 sub-folders), unchanged and with
// one folder added by another computer, against a plain walk that stats
// the same directories and reads their subfdr.cfg.  Goal: under 20 ms
// unchanged, within twice the walk.
#include <benchmark/benchmark.h>
#include <paperdesk/app.h>
#include <plat/file.h>
#include <plat/path.h>
#include <plat/registry.h>
#include <plat/ui/script.h>

#include <QApplication>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

#include "fdr_view.h"
#include "folder_record.h"
#include "store_fixture.h"

namespace {

namespace fs = std::filesystem;
using paperdesk::CPaperdeskFdrView;
using paperdesk::tree::SubFolderList;

constexpr int kTops = 10, kSubs = 10, kSubSubs = 4;

void makeFolder(const std::string& dir, const std::vector<std::string>& names) {
  fs::create_directories(dir);
  SubFolderList l;
  l.create(dir);
  for (const std::string& n : names) l.append(n);
}

// A program folder with the shared-folder function on, a suite root, the
// share and the Desktop folder that shares its top folders.
struct TreeBench {
  std::unique_ptr<QApplication> qt;
  std::unique_ptr<paperdesk::CPaperdeskApp> app;
  std::unique_ptr<CPaperdeskFdrView> view;
  std::string share;
  std::vector<std::string> dirs;  // every shared directory, for the walk

  static TreeBench& get() {
    static TreeBench* b = [] {
      if (!std::getenv("NORVALENT_PROGRAM_DIR"))
        setenv("NORVALENT_PROGRAM_DIR", (plat::path::programFolder() + "/../bin").c_str(), 1);
      setenv("QT_QPA_PLATFORM", "offscreen", 0);
      const std::string top = testkit::benchScratchFolder("paperdesk_tree_bench");
      setenv("NORVALENT_ROOT", (top + "/root").c_str(), 1);
      plat::registry::Key key;
      plat::registry::Key::create(plat::registry::Hive::LocalMachine,
                                  "SOFTWARE\\RQTN\\Norvalent\\Common Sub-routines", key);
      const std::string program = pdbench::programFolderCopy(
          top, [](std::string& cfg) { cfg.replace(cfg.find("ExpandFunction=0"), 16, "ExpandFunction=2"); });

      auto* s = new TreeBench;
      static int argc = 1;
      static char name[] = "tree_bench";
      static char* argv[] = {name, nullptr};
      if (!QApplication::instance()) s->qt = std::make_unique<QApplication>(argc, argv);
      s->app = std::make_unique<paperdesk::CPaperdeskApp>(program);
      {
        // The common sub-routines start once in a process: when another
        // benchmark's application object holds them, the settings load up
        // to that last step, which is all the tree needs.
        plat::ui::script::Script answers;
        answers.messageBox(1, "CommSubRoutinesInit");
        s->app->LoadSettings();
      }
      s->share = top + "/share";
      std::vector<paperdesk::FolderNo> tops;
      for (int t = 0; t < kTops; ++t) {
        const std::string td = s->share + "/T" + std::to_string(t);
        std::vector<std::string> subs;
        for (int i = 0; i < kSubs; ++i) subs.push_back("S" + std::to_string(i));
        makeFolder(td, subs);
        s->dirs.push_back(td);
        for (const std::string& sub : subs) {
          std::vector<std::string> leaves;
          for (int k = 0; k < kSubSubs; ++k) leaves.push_back("L" + std::to_string(k));
          makeFolder(td + "/" + sub, leaves);
          s->dirs.push_back(td + "/" + sub);
          for (const std::string& leaf : leaves) {
            makeFolder(td + "/" + sub + "/" + leaf, {});
            s->dirs.push_back(td + "/" + sub + "/" + leaf);
          }
        }
        const paperdesk::FolderNo no = 0x10001 + uint32_t(t);
        std::vector<uint8_t> rec(paperdesk::tree::kFolderRecordSize, 0);
        paperdesk::tree::FolderRecord(std::span<uint8_t, paperdesk::tree::kFolderRecordSize>(rec.data(), rec.size()))
            .create(no, 0x10000, 0, 1, "T" + std::to_string(t), td + "/");
        plat::file::replaceContent(s->app->desktopPath() + paperdesk::tree::recordFileName(no), rec);
        tops.push_back(no);
      }
      plat::file::replaceContent(s->app->desktopPath() + "sharetop.cfg",
                                 paperdesk::tree::encodeShareList({true, tops}));
      s->view = std::make_unique<CPaperdeskFdrView>();
      return s;
    }();
    return *b;
  }
};

void BM_RefreshSharedFoldersUnchanged(benchmark::State& state) {
  TreeBench& b = TreeBench::get();
  if (b.view->GetNumberOfFolders(1) != kTops * (1 + kSubs * (1 + kSubSubs))) state.SkipWithError("not built");
  for (auto _ : state) b.view->RefreshShareFolders();
}
BENCHMARK(BM_RefreshSharedFoldersUnchanged)->Unit(benchmark::kMillisecond);

void BM_RefreshSharedFoldersWithOneAdded(benchmark::State& state) {
  TreeBench& b = TreeBench::get();
  const std::string parent = b.share + "/T5/S5";
  for (auto _ : state) {
    state.PauseTiming();
    makeFolder(parent + "/New", {});
    SubFolderList l;
    l.open(parent, false);
    l.append("New");
    l.close();
    state.ResumeTiming();
    b.view->RefreshShareFolders();
    state.PauseTiming();
    l.open(parent, false);
    l.remove("New");
    l.close();
    fs::remove_all(parent + "/New");
    b.view->RefreshShareFolders();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_RefreshSharedFoldersWithOneAdded)->Unit(benchmark::kMillisecond);

// The same directories stat'ed and their lists read with plain calls.
void BM_PlainWalkOfTheShare(benchmark::State& state) {
  TreeBench& b = TreeBench::get();
  std::vector<char> buf(4096);
  for (auto _ : state) {
    for (const std::string& d : b.dirs) {
      struct stat st {};
      ::stat(d.c_str(), &st);
      const int fd = ::open((d + "/subfdr.cfg").c_str(), O_RDONLY);
      if (fd < 0) continue;
      benchmark::DoNotOptimize(::read(fd, buf.data(), buf.size()));
      ::close(fd);
    }
  }
}
BENCHMARK(BM_PlainWalkOfTheShare)->Unit(benchmark::kMillisecond);

}  // namespace
