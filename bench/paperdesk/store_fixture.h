#pragma once
// The store benchmarks' application object with its settings (the Temp
// Path and the bound libraries), and a folder of their own.
#include <paperdesk/app.h>
#include <paperdesk/image_information.h>
#include <paperdesk/page_buffers.h>
#include <plat/file.h>
#include <plat/path.h>
#include <plat/registry.h>
#include <testkit/bench.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

namespace pdbench {

// A program folder of its own below `top`: the build's libraries and their
// configuration files linked in, and the shipped Paperdesk.cfg as `edit`
// changes it (the Desktop folder is then the folder's own).
inline std::string programFolderCopy(const std::string& top, const std::function<void(std::string&)>& edit = {}) {
  if (!std::getenv("NORVALENT_PROGRAM_DIR"))
    setenv("NORVALENT_PROGRAM_DIR", (plat::path::programFolder() + "/../bin").c_str(), 1);
  const std::string program = top + "/program";
  std::filesystem::create_directories(program);
  const std::string bin = std::getenv("NORVALENT_PROGRAM_DIR");
  for (const auto& e : std::filesystem::directory_iterator(bin)) {
    const std::string name = e.path().filename().string();
    if (name.ends_with(".so") || name == "Scribe.cfg" || name == "Adjunct.cfg")
      std::filesystem::create_symlink(e.path(), program + "/" + name);
  }
  std::ifstream in(bin + "/Paperdesk.cfg", std::ios::binary);
  std::string cfg((std::istreambuf_iterator<char>(in)), {});
  if (edit) edit(cfg);
  std::ofstream(program + "/Paperdesk.cfg", std::ios::binary) << cfg;
  return program;
}

// The libraries another benchmark's application object holds are ended for
// a start of its own and started again after it, and that object is made
// current again: each library starts once in a process.
class LibrariesTakenOver {
 public:
  LibrariesTakenOver() : before_(paperdesk::CPaperdeskApp::live()) {
    if (!before_) return;
    if (before_->adjunct.initialised) {
      before_->adjunct.entry<int32_t (*)()>(paperdesk::AdjunctEntry::CommSubRoutinesExit)();
      adjunct_ = true;
    }
    if (before_->scribe.initialised) {
      before_->scribe.entry<uint32_t (*)()>(paperdesk::ScribeEntry::ScribeExit)();
      scribe_ = true;
    }
  }
  ~LibrariesTakenOver() {
    if (!before_) return;
    before_->makeCurrent();
    if (adjunct_)
      before_->adjunct.initialised = before_->adjunct.entry<int32_t (*)(const char*)>(
                                         paperdesk::AdjunctEntry::CommSubRoutinesInit)(
                                         before_->adjunct.configPath.c_str()) != 0;
    if (scribe_)
      before_->scribe.initialised = before_->scribe.entry<uint32_t (*)(void*, const char*)>(
                                        paperdesk::ScribeEntry::ScribeInit)(
                                        nullptr, before_->scribe.configPath.c_str()) != 0;
  }
  LibrariesTakenOver(const LibrariesTakenOver&) = delete;
  LibrariesTakenOver& operator=(const LibrariesTakenOver&) = delete;

 private:
  paperdesk::CPaperdeskApp* before_;
  bool adjunct_ = false, scribe_ = false;
};

struct StoreBench {
  std::unique_ptr<paperdesk::CPaperdeskApp> app;
  std::string folder;

  static StoreBench& get() {
    static StoreBench* b = [] {
      if (!std::getenv("NORVALENT_PROGRAM_DIR"))
        setenv("NORVALENT_PROGRAM_DIR", (plat::path::programFolder() + "/../bin").c_str(), 1);
      const std::string root = testkit::benchScratchFolder("paperdesk_store_bench");
      setenv("NORVALENT_ROOT", root.c_str(), 1);
      plat::registry::Key key;
      plat::registry::Key::create(plat::registry::Hive::LocalMachine, "SOFTWARE\\RQTN\\Norvalent\\Common Sub-routines",
                                  key);
      auto* s = new StoreBench;
      s->app = std::make_unique<paperdesk::CPaperdeskApp>();
      s->app->LoadSettings();
      s->folder = plat::path::join(root, "folder");
      std::filesystem::create_directories(s->folder);
      return s;
    }();
    return *b;
  }
  // The same, with the image file library started.
  static StoreBench& started() {
    StoreBench& b = get();
    auto& scribe = b.app->scribe;
    if (!scribe.initialised && scribe.module)
      scribe.initialised = scribe.entry<uint32_t (*)(void*, const char*)>(paperdesk::ScribeEntry::ScribeInit)(
                               nullptr, scribe.configPath.c_str()) != 0;
    return b;
  }
  std::string list() const { return plat::path::join(folder, "dfdocs1.cfg"); }
  // A list of 1..n in a shuffled order but for its number n / 2, missing.
  void writeList(uint32_t n) const {
    std::vector<uint32_t> words(n + 1);
    words[0] = n;
    std::iota(words.begin() + 1, words.end(), 1u);
    words[n / 2 + 1] = n + 1;
    std::reverse(words.begin() + 1, words.end());
    std::vector<uint8_t> bytes(words.size() * 4);
    std::memcpy(bytes.data(), words.data(), bytes.size());
    plat::file::replaceContent(list(), bytes);
  }
};

// One page with pixels written straight through the library.
inline bool writeDirect(paperdesk::CPaperdeskApp& app, const std::string& file, uint32_t page, uint32_t pages, II_PGINFO* p) {
  auto open = std::make_unique<ScribeOpenParam>();
  open->byAType = FIAT_WRITE;
  std::strncpy(open->szFileName, file.c_str(), 299);
  open->byPgFileForm = CFILEFRM_RQTN;
  open->byQuality = 2;
  open->dwPgNo = page;
  open->dwNumPgs = pages;
  std::memcpy(&open->PgImgInfo, paperdesk::GetMemoryBlockPointer(&p->PgImg), II_PGIMGINFO_SIZE - 1);
  std::memcpy(&open->TmbInfo, paperdesk::GetMemoryBlockPointer(&p->Tmb), II_TMBINFO_SIZE - 1);
  open->byPgFileMode = open->byAnnoMode = 1;
  const int8_t e = app.scribe.entry<int8_t (*)(ScribeOpenParam*)>(paperdesk::ScribeEntry::ScribeOpenFile)(open.get());
  if (e < 0) return false;
  auto a = std::make_unique<ScribeAccessParam>();
  const auto* image = static_cast<II_PGIMGINFO*>(paperdesk::GetMemoryBlockPointer(&p->PgImg));
  a->byAcsFlg = FIPA_PGIMGSBLK | FIPA_PGIMGEBLK | FIPA_TMBIMG | FIPA_ANNO;
  a->dwEndLine = image->dwNumLines - 1;
  a->PgImg = p->PgImg;
  a->Tmb = p->Tmb;
  II_ANNOINFO* empty = static_cast<II_ANNOINFO*>(iiGlobalAlloc(II_ANNOINFO_EMPTY));
  empty->dwSize = II_ANNOINFO_EMPTY;
  a->Anno = paperdesk::globalBlock(empty);
  const bool ok = app.scribe.entry<uint32_t (*)(int8_t, ScribeAccessParam*)>(paperdesk::ScribeEntry::ScribeWriteFile)(e, a.get()) != 0;
  app.scribe.entry<uint32_t (*)(int8_t)>(paperdesk::ScribeEntry::ScribeCloseFile)(e);
  paperdesk::freeAnnotation(empty);
  return ok;
}

}  // namespace pdbench
