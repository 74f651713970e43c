// The working list of every shared folder: ~sharetop.cfg and the records of
// the shared sub-folders, built from sharetop.cfg and the subfdr.cfg lists
// of the shared directories.  Sub-folders get the smallest free low number,
// or, across a rebuild, the number they had in the previous list when
// their parent and name are the same; a number the previous list held is
// never given to another folder.
#include <paperdesk/app.h>
#include <plat/path.h>

#include <algorithm>

#include "fdr_items.h"
#include "fdr_lists.h"
#include "fdr_view.h"
#include "share_folders.h"

namespace paperdesk {

namespace pf = plat::file;
using tree::FolderRecord;
using tree::RecordFile;

namespace {
constexpr uint32_t kLowNumbers = 0x10000;
}

struct ShareFolders::Build {
  std::vector<bool> used = std::vector<bool>(kLowNumbers, false);   // low numbers in use
  std::vector<bool> given = std::vector<bool>(kLowNumbers, false);  // given out by this build
  uint32_t nextFree = 1;  // no free low number lies below it (numbers are only added)
  const std::vector<ShareFolderSnapshot>* previous = nullptr;
  std::vector<FolderNo> numbers;

  void use(uint32_t low) {
    used[low] = true;
    given[low] = true;
  }
  // The smallest low number from 1 that is not in use; 0 when all are.
  uint32_t newLow() {
    while (nextFree < kLowNumbers && used[nextFree]) ++nextFree;
    return nextFree < kLowNumbers ? nextFree : 0;
  }
};

int ShareFolders::BuildShareFolderList(const std::vector<ShareFolderSnapshot>& previous) {
  const auto bytes = lists().readListFile("sharetop.cfg");
  if (!bytes) return 0;
  const auto top = tree::decodeShareList(*bytes);
  Build build;
  build.previous = &previous;
  std::vector<FolderNo> tops;
  if (top) {
    for (FolderNo no : top->folders)
      if (no >> 16 == 1 && no != kSharedRoot && std::find(tops.begin(), tops.end(), no) == tops.end()) tops.push_back(no);
  }
  for (FolderNo no : tops) build.used[no & 0xFFFF] = true;
  for (const ShareFolderSnapshot& s : previous)
    if (s.valid && s.number >> 16 == 1) build.used[s.number & 0xFFFF] = true;
  for (FolderNo no : tops) {
    RecordFile r;
    if (!lists().OpenFolderInformation(no, r)) continue;
    FolderRecord rec = r.record();
    // A top folder stands at the Shared root whatever its record says.
    rec.setParent(kSharedRoot);
    rec.setLevel(0);
    build.numbers.push_back(no);
    const int read = buildSubFolderRecords(rec, build);
    rec.setState(read != 0, rec.readOnly());
  }
  const std::string work = lists().desktopFolder() + "~sharetop.cfg";
  if (!build.numbers.empty()) {
    const tree::ShareFolderList all{top->rootExpanded, build.numbers};
    if (pf::replaceContent(work, tree::encodeShareList(all)) == pf::Status::Ok) return 1;
  }
  // No folder to list, or no working list could be made: a copy of the
  // top folders serves.
  if (!plat::path::exists(work)) pf::replaceContent(work, *bytes);
  return 1;
}

int ShareFolders::buildSubFolderRecords(FolderRecord folder, Build& build) {
  tree::SubFolderList list;
  if (list.open(folder.directory(), true) != pf::Status::Ok) return 0;
  const std::vector<std::string> names = list.names();
  list.close();
  // The previous list's window of this folder's sub-tree.
  const std::vector<ShareFolderSnapshot>& prev = *build.previous;
  size_t from = prev.size(), to = prev.size();
  for (size_t i = 0; i < prev.size(); ++i) {
    if (prev[i].valid && prev[i].parent == folder.number()) {
      from = i;
      for (to = i + 1; to < prev.size() && !(prev[to].valid && prev[to].level < prev[i].level); ++to) {
      }
      break;
    }
  }
  const uint32_t level = folder.level() + 1;
  const uint32_t state = (folder.stateWord() & 0xFFFF0000u) | 1u;
  for (const std::string& name : names) {
    const std::string dir = tree::joinPath(folder.directory(), name);
    if (!tree::fitsRecord(dir)) continue;
    uint32_t low = 0;
    for (size_t i = from; i < to && low == 0; ++i) {
      const ShareFolderSnapshot& s = prev[i];
      if (s.valid && s.level == level && s.name == name && !build.given[s.number & 0xFFFF]) low = s.number & 0xFFFF;
    }
    if (low == 0) low = build.newLow();
    if (low == 0) break;  // every shared number is in use
    const FolderNo no = (folder.number() & 0xFFFF0000u) | low;
    RecordFile r;
    if (!lists().CreateFolderInformation(no, r)) continue;
    r.record().create(no, folder.number(), level, state, name, dir);
    build.numbers.push_back(no);
    build.use(low);
    buildSubFolderRecords(r.record(), build);
  }
  return 1;
}

// --- the snapshot of a rebuild ----------------------------------------------------------------

std::vector<ShareFolderSnapshot> ShareFolders::SaveShareFolderTreeState() {
  std::vector<ShareFolderSnapshot> out;
  const FolderNo current = CPaperdeskApp::current().GetCurrentFolderNo();
  bool failed = false;
  for (const RecordFile& r : shared()) {
    if (!r.isOpen() || r.record().level() != 0) continue;
    const FolderRecord rec = r.record();
    out.push_back({true, rec.number(), rec.parent(), rec.level(), rec.name(), rec.directory(), rec.expanded(),
                   rec.number() == current});
    addSnapshotEntries(rec, out, failed);
  }
  if (failed) out.clear();
  return out;
}

void ShareFolders::addSnapshotEntries(const FolderRecord& folder, std::vector<ShareFolderSnapshot>& out, bool& failed) {
  tree::SubFolderList list;
  // A list that cannot be read holds nothing now; the build finds the same.
  if (list.open(folder.directory(), true) != pf::Status::Ok) return;
  const std::vector<std::string> names = list.names();
  list.close();
  const size_t at = FolderLists::indexIn(shared(), folder.number());
  if (at == shared().size()) {
    failed = true;
    return;
  }
  const size_t end = FolderLists::subtreeEnd(shared(), at);
  const FolderNo current = CPaperdeskApp::current().GetCurrentFolderNo();
  for (const std::string& name : names) {
    const std::string dir = tree::joinPath(folder.directory(), name);
    if (!tree::fitsRecord(dir)) continue;
    size_t found = end;
    for (size_t i = at + 1; i < end && found == end; ++i) {
      if (!shared()[i].isOpen()) continue;
      const FolderRecord e = shared()[i].record();
      if (e.level() == folder.level() + 1 && e.name() == name) found = i;
    }
    if (found == end) {
      out.resize(out.size() + 1 + tree::countAllSubFolders(dir));  // placeholders keep the positions
      continue;
    }
    const FolderRecord e = shared()[found].record();
    out.push_back({true, e.number(), e.parent(), e.level(), e.name(), e.directory(), e.expanded(),
                   e.number() == current});
    addSnapshotEntries(e, out, failed);
  }
}

void ShareFolders::RestoreShareFolderTreeState(const std::vector<ShareFolderSnapshot>& snapshot) {
  for (size_t i = 0; i < snapshot.size() && i < shared().size(); ++i) {
    if (!shared()[i].isOpen()) continue;
    FolderRecord rec = shared()[i].record();
    QTreeWidgetItem* item = items().itemOfRecord(rec);
    if (!item) continue;
    if (snapshot[i].expanded) {
      item->setExpanded(true);
      rec.setExpanded(true);
    }
    if (snapshot[i].current) items().widget()->setCurrentItem(item);
  }
}

ShareFolders::ShareFolders(CPaperdeskFdrView& view) : view_(view) {}

FolderLists& ShareFolders::lists() { return view_.Lists(); }
FolderTreeItems& ShareFolders::items() { return view_.Items(); }
std::vector<RecordFile>& ShareFolders::shared() { return view_.Lists().shared(); }

}  // namespace paperdesk
