// The dust box's files and its round trip: the list and the record as
// bytes, the name path, and documents that go into the dust box and come
// back equal (image documents, documents with attachments on their pages,
// documents of attachments only), through Undo of a deletion and through
// a restore of the chosen copies.
#include <gtest/gtest.h>
#include <plat/crash_point.h>
#include <plat/document_journal.h>
#include <plat/file.h>
#include <plat/process.h>
#include <plat/bytes.h>
#include <plat/ui/beep.h>
#include <plat/ui/message_box.h>
#include <plat/ui/script.h>
#include <plat/ui/script_frame.h>
#include <testkit/crash_steps.h>

#include <QApplication>
#include <QImage>

#include <dlfcn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>

#include "dust_dialogs.h"
#include "dust_fixture.h"

// Every file this process waits to be on the disk, while a test records
// them: the test executable's own fsync and fdatasync stand before the C
// library's for every library of the process.
namespace {
std::vector<std::string>* recordedSyncs = nullptr;
void recordSync(int fd) {
  if (!recordedSyncs) return;
  char path[4096];
  const ssize_t n = ::readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), path, sizeof path);
  if (n > 0) recordedSyncs->emplace_back(path, size_t(n));
}
}  // namespace
extern "C" __attribute__((visibility("default"))) int fdatasync(int fd) {
  static const auto real = reinterpret_cast<int (*)(int)>(::dlsym(RTLD_NEXT, "fdatasync"));
  recordSync(fd);
  return real(fd);
}
extern "C" __attribute__((visibility("default"))) int fsync(int fd) {
  static const auto real = reinterpret_cast<int (*)(int)>(::dlsym(RTLD_NEXT, "fsync"));
  recordSync(fd);
  return real(fd);
}

namespace pdtest {
namespace {

using paperdesk::CDustBoxWnd;
using paperdesk::CDustDocCtrl;

std::string withoutSlash(std::string p) {
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  return p;
}

// Each folder `<f><from>` copied whole to `<f><to>`, replacing what is
// there: the crash tests keep a folder's state and put it back.
void copyFolders(const std::vector<std::string>& folders, const std::string& from, const std::string& to) {
  namespace sfs = std::filesystem;
  for (const std::string& f : folders) {
    sfs::remove_all(f + to);
    sfs::copy(f + from, f + to, sfs::copy_options::recursive);
  }
}

TEST(DustBoxBytes, ListReadsByItsCountAndWritesWhole) {
  struct Case {
    std::vector<uint8_t> bytes;
    std::vector<uint32_t> numbers;
  };
  const Case cases[] = {
      {{}, {}},
      {{1, 0}, {}},
      {{2, 0, 0, 0, 7, 0, 0, 0, 9, 0, 0, 0, 5, 0, 0, 0}, {7, 9}},  // longer than its count
      {{3, 0, 0, 0, 7, 0, 0, 0}, {7}},                             // a count beyond the file
  };
  for (const Case& c : cases) EXPECT_EQ(paperdesk::decodeDustBoxList(c.bytes), c.numbers);
  EXPECT_EQ(paperdesk::encodeDustBoxList({1, 2, 4}),
            (std::vector<uint8_t>{3, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 4, 0, 0, 0}));
}

TEST(DustBoxBytes, NewNumberIsTheLowestFree) {
  EXPECT_EQ(paperdesk::lowestFreeDustNumber({}), 1u);
  EXPECT_EQ(paperdesk::lowestFreeDustNumber({1, 2, 4}), 3u);
  EXPECT_EQ(paperdesk::lowestFreeDustNumber({2, 3, 4}), 1u);
  EXPECT_EQ(paperdesk::lowestFreeDustNumber({3, 1, 2}), 4u);
}

TEST(DustBoxBytes, NamePathComponentsAndOriginalPlace) {
  struct Case {
    std::string path;
    uint32_t depth;
    std::vector<std::string> parts;
  };
  const Case cases[] = {
      {"Desktop\\Work\\Mail", 2, {"Desktop", "Work", "Mail"}},
      {"Desktop\\\\Work", 1, {"Desktop", "Work"}},  // a doubled backslash gives no empty component
      {"Desktop", 2, {"Desktop", "", ""}},
      {"D\x83\x5C\\x", 1, {"D\x83\x5C", "x"}},  // the second byte of a double-byte character ends nothing
  };
  for (const Case& c : cases) EXPECT_EQ(paperdesk::splitNamePath(c.path, c.depth), c.parts) << c.path;
  const std::vector<std::string> parts{"Desktop", "Work", "Mail"};
  struct Place {
    uint32_t from, to;
    std::string text;
  };
  for (const Place& p : {Place{0, 0, "Desktop\\Work\\Mail"}, Place{0, 1, "Desktop\\Work"}, Place{2, 2, "Mail"},
                         Place{5, 9, "Mail"}, Place{1, 0, "Work\\Mail"}})
    EXPECT_EQ(paperdesk::joinOriginalPlace(parts, p.from, p.to), p.text) << p.from << "," << p.to;
}

TEST(DustBoxBytes, RecordMustHoldItsOwnDepth) {
  std::vector<uint8_t> r(paperdesk::dustRecordBytes(2), 0);
  plat::bytes::putLe32(r.data() + 576, 2);
  EXPECT_EQ(r.size(), 2116u);
  EXPECT_TRUE(paperdesk::dustRecordFits(r.data(), r.size()));
  EXPECT_FALSE(paperdesk::dustRecordFits(r.data(), r.size() - 1));
  plat::bytes::putLe32(r.data() + 576, 0xFFFFFFFF);
  EXPECT_FALSE(paperdesk::dustRecordFits(r.data(), r.size()));
  EXPECT_FALSE(paperdesk::dustRecordFits(r.data(), 579));
}

// A document with pages, its annotations and an attachment on page 2:
// the record and list as golden bytes, then Undo brings it back equal.
TEST_F(DustTest, DeletedImageDocumentComesBackEqualThroughUndo) {
  const FolderNo bills = 3;
  const auto d = makeDocument(bills, "Invoice", 3, {{2, "plan.doc", "PLAN"}});
  const Facts before = factsOf(bills, d);
  ASSERT_EQ(before.pages, 3u);
  ASSERT_EQ(before.attachments, (std::vector<std::string>{"2:plan.doc=PLAN"}));
  {
    CDustBoxWnd box;
    ASSERT_EQ(box.Create(0, 0, 0, 0, &frame()), 1);
    ASSERT_EQ(box.AddDustDocument(bills, d, false, 0, 0), 1);
    box.DestroyWindow();
  }
  {
    paperdesk::CFdrDocCtrl gone;
    gone.SetFolder(bills, dirOf(bills));
    gone.SetDocumentNo(d);
    ASSERT_EQ(gone.DeleteDocument(0), 1);
    paperdesk::CPaperdeskView().DeleteFolderDocumentToFolderDocumentInformation(bills, d);
  }

  EXPECT_EQ(fileBytes(dust() + "dustbox.cfg"), (std::vector<uint8_t>{1, 0, 0, 0, 1, 0, 0, 0}));
  const auto record = fileBytes(dust() + "dustdoc1.cfg");
  ASSERT_EQ(record.size(), 580u + 512u * 4u);            // Bills is at depth 3 (the root is 0)
  EXPECT_EQ(plat::bytes::le32(record.data() + 0), 1u);   // status
  EXPECT_EQ(plat::bytes::le32(record.data() + 8), 1u);   // type: attachments
  EXPECT_EQ(plat::bytes::le32(record.data() + 12), 1u);  // current page
  EXPECT_EQ(plat::bytes::le32(record.data() + 16), 3u);  // pages
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(record.data() + 36)), "Invoice");
  EXPECT_EQ(plat::bytes::le32(record.data() + 308), bills);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(record.data() + 312)), dirOf(bills));
  EXPECT_EQ(plat::bytes::le32(record.data() + 576), 3u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(record.data() + 580 + 512)), "Letters");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(record.data() + 580 + 1024)), "2001");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(record.data() + 580 + 1536)), "Bills");
  const auto list = fileBytes(dust() + "org1.cfg");
  ASSERT_EQ(list.size(), 8u + 308u);
  EXPECT_EQ(plat::bytes::le32(list.data()), 1u);
  EXPECT_EQ(plat::bytes::le32(list.data() + 12), 2u);  // the entry's page
  EXPECT_TRUE(exists(dust() + "org1.00001.doc"));
  CDustDocCtrl copy;
  copy.SetDustDocumentNo(1);
  std::string place;
  ASSERT_EQ(copy.GetOriginalPlace(place, 1, 2), 1);
  EXPECT_EQ(place, "Letters\\2001");

  ASSERT_TRUE(app().undo().valid);
  ASSERT_EQ(app().undo().kind, 2);
  ASSERT_TRUE(app().dustBoxUndo && app().dustBoxUndo());
  EXPECT_FALSE(app().undo().valid);
  EXPECT_EQ(app().GetCurrentFolderNo(), bills);
  const auto now = documentsOf(bills);
  ASSERT_EQ(now.size(), 1u);
  const Facts after = factsOf(bills, now[0]);
  EXPECT_EQ(after.name, before.name);
  EXPECT_EQ(after.type, before.type);
  EXPECT_EQ(after.pages, before.pages);
  EXPECT_EQ(after.pageHeights, before.pageHeights);
  EXPECT_TRUE(after.date == before.date);
  EXPECT_EQ(after.attachments, before.attachments);
  EXPECT_EQ(after.firstPageAnnotationAreas, before.firstPageAnnotationAreas);
  // The copy is gone from the dust box, files and all.
  EXPECT_EQ(CDustBoxWnd().GetNumberOfDustDocument(), 0u);
  EXPECT_FALSE(exists(dust() + "dustdoc1.cfg"));
  EXPECT_FALSE(exists(dust() + "org1.cfg"));
  EXPECT_FALSE(exists(dust() + "org1.00001.doc"));
}

TEST_F(DustTest, AttachmentOnlyDocumentKeepsItsFilesAndComesBack) {
  namespace fs = plat::file;
  const FolderNo letters = 1;
  const auto d = makeDocument(letters, "Notes", 0, {{0, "a.txt", "AAA"}, {0, "b.csv", "BBB"}});
  const Facts before = factsOf(letters, d);
  ASSERT_EQ(before.type, 1u);
  // The first file is read-only, and stays so in the dust box and back.
  auto readOnly = [](const std::string& path) {
    uint8_t a = 0;
    return fs::attributes(path, a) == fs::Status::Ok && (a & fs::kAttrReadOnly) != 0;
  };
  auto storedFile = [&](paperdesk::DocumentNo doc, uint32_t k) {
    paperdesk::CFdrDocCtrl t;
    t.SetFolder(letters, dirOf(letters));
    t.SetDocumentNo(doc);
    std::string file;
    t.GetFileNameOfOriginalData(file, 0, k);
    return file;
  };
  {
    const std::string first = storedFile(d, 0);
    uint8_t a = 0;
    ASSERT_EQ(fs::attributes(first, a), fs::Status::Ok);
    ASSERT_EQ(fs::setAttributes(first, a | fs::kAttrReadOnly), fs::Status::Ok);
  }
  CDustBoxWnd box;
  ASSERT_EQ(box.Create(0, 0, 0, 0, &frame()), 1);
  ASSERT_EQ(box.AddDustDocument(letters, d, false, 0, 0), 1);
  EXPECT_TRUE(exists(dust() + "org1.00001.txt"));
  EXPECT_TRUE(exists(dust() + "org1.00002.csv"));
  EXPECT_TRUE(readOnly(dust() + "org1.00001.txt"));
  EXPECT_FALSE(readOnly(dust() + "org1.00002.csv"));
  EXPECT_FALSE(exists(dust() + "dustdoc1." + paperdesk::CFdrDocCtrl::originalExtension()));
  EXPECT_EQ(fileBytes(dust() + "org1.cfg").size(), 8u + 2 * 308u);
  CDustDocCtrl* copy = box.tile(0);
  ASSERT_NE(copy, nullptr);
  ASSERT_EQ(copy->RestoreDustDocument(false, 0, 0), 1);
  const auto now = documentsOf(letters);
  ASSERT_EQ(now.size(), 2u);
  const Facts after = factsOf(letters, now[1]);
  EXPECT_EQ(after.type, 1u);
  EXPECT_EQ(after.pages, 0u);
  EXPECT_EQ(after.name, "Notes");
  EXPECT_EQ(after.attachments, before.attachments);
  EXPECT_TRUE(readOnly(storedFile(now[1], 0)));
  EXPECT_FALSE(readOnly(storedFile(now[1], 1)));
  box.DestroyWindow();
}

// A page-less image document could never be restored: it is refused, and
// the user is asked before it is deleted for good.
TEST_F(DustTest, PagelessImageDocumentIsRefusedAndAsked) {
  const FolderNo letters = 1;
  const auto d = makeDocument(letters, "Empty", 0);
  CDustBoxWnd box;
  ASSERT_EQ(box.Create(0, 0, 0, 0, &frame()), 1);
  std::vector<int> asked;
  box.confirmDialog = [&](uint8_t kind, FolderNo f, paperdesk::DocumentNo doc, bool several) {
    asked = {kind, int(f), int(doc), several};
    return 2;
  };
  EXPECT_EQ(box.ConfirmDeleteOnAddError(false), 2);  // nothing failed: no question
  EXPECT_TRUE(asked.empty());
  EXPECT_EQ(box.AddDustDocument(letters, d, false, 0, 0), 0);
  EXPECT_EQ(box.lastAddStatus(), 1);
  EXPECT_EQ(box.ConfirmDeleteOnAddError(true), 2);
  EXPECT_EQ(asked, (std::vector<int>{1, int(letters), int(d), 1}));
  EXPECT_FALSE(exists(dust() + "dustdoc1.cfg"));  // nothing of the copy is left
  EXPECT_EQ(box.tileCount(), 0u);
}

TEST_F(DustTest, FullDustBoxRefusesWithStatusTwo) {
  const auto d = makeDocument(1, "One more", 1);
  std::vector<uint32_t> numbers(paperdesk::kMaxDustDocuments);
  for (uint32_t i = 0; i < numbers.size(); ++i) numbers[i] = i + 1;
  ASSERT_EQ(plat::file::replaceContent(dust() + "dustbox.cfg", paperdesk::encodeDustBoxList(numbers)),
            plat::file::Status::Ok);
  CDustBoxWnd box;
  ASSERT_EQ(box.Create(0, 0, 0, 0, &frame()), 1);
  int kind = 0;
  box.confirmDialog = [&](uint8_t k, FolderNo, paperdesk::DocumentNo, bool) {
    kind = k;
    return 2;
  };
  EXPECT_EQ(box.AddDustDocument(1, d, false, 0, 0), 0);
  EXPECT_EQ(box.lastAddStatus(), 2);
  box.ConfirmDeleteOnAddError(false);
  EXPECT_EQ(kind, 2);
  EXPECT_EQ(documentsOf(1).size(), 1u);
}

// Consecutive deletions are one undo step; Undo puts each document into
// its own folder, and the last folder ends up selected.
TEST_F(DustTest, UndoOfThreeDeletionsFromTwoFolders) {
  const auto a = makeDocument(1, "A", 1), b = makeDocument(1, "B", 2), c = makeDocument(5, "C", 1);
  auto& docs = view();
  (void)docs;
  CDustBoxWnd box;
  ASSERT_EQ(box.Create(0, 0, 0, 0, &frame()), 1);
  for (auto [f, d] : {std::pair<FolderNo, paperdesk::DocumentNo>{1, a}, {1, b}, {5, c}}) {
    ASSERT_EQ(box.AddDustDocument(f, d, false, 0, 0), 1);
    paperdesk::CFdrDocCtrl t;
    t.SetFolder(f, dirOf(f));
    t.SetDocumentNo(d);
    t.DeleteDocument(0);
    paperdesk::CPaperdeskView().DeleteFolderDocumentToFolderDocumentInformation(f, d);
  }
  const auto* record = static_cast<paperdesk::DustUndoRecord*>(app().undo().data);
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->count, 3u);
  EXPECT_EQ(box.Undo(), 1);
  box.DestroyWindow();
  EXPECT_EQ(documentsOf(1).size(), 2u);
  EXPECT_EQ(documentsOf(5).size(), 1u);
  EXPECT_EQ(app().GetCurrentFolderNo(), 5u);
  EXPECT_EQ(CDustBoxWnd().GetNumberOfDustDocument(), 0u);
  EXPECT_EQ(CDustBoxWnd().Undo(), 0);  // nothing pending
}

// Deleting all documents of a folder into the dust box, as the folder
// tree's delete does; emptying then removes every copy.
TEST_F(DustTest, FolderDeleteGoesThroughTheDustBoxAndEmptyRemovesIt) {
  makeDocument(5, "X", 1);
  makeDocument(5, "Y", 1);
  auto docs = paperdesk::tree::makeStoreFolderDocuments();
  ASSERT_TRUE(docs->HasDustBox());
  ASSERT_EQ(docs->DeleteAllFolderDocumentInSpecificFolder(5, 1, 0, 0), 1);
  EXPECT_TRUE(documentsOf(5).empty());
  EXPECT_EQ(CDustBoxWnd().GetNumberOfDustDocument(), 2u);
  EXPECT_EQ(app().GetDustBoxStatus(), 1);
  CDustBoxWnd box;
  ASSERT_EQ(box.Create(0, 0, 0, 0, &frame()), 1);
  bool asked = false;
  box.askYesNo = [&](const std::string& text, const std::string& caption) {
    asked = true;
    EXPECT_EQ(caption, "Dust box");
    EXPECT_EQ(text, "It becomes impossible to return to origin, if a dust box is emptied.\nMay I empty a dust box?");
    return true;
  };
  EXPECT_EQ(box.EmptyDustBox(), 1);
  EXPECT_TRUE(asked);
  box.DestroyWindow();
  EXPECT_EQ(CDustBoxWnd().GetNumberOfDustDocument(), 0u);
  EXPECT_FALSE(exists(dust() + "dustdoc1.cfg"));
  EXPECT_FALSE(exists(dust() + "dustdoc2.cfg"));
  EXPECT_FALSE(app().undo().valid);
}

// What a killed deletion into the dust box (a copy made, its number not
// yet listed) or a killed emptying (a write's temporary file) left goes
// when the dust box is next opened, however new; the listed copy, a copy
// another process is making or deleting (its journal names it) and other
// files stay.
TEST_F(DustTest, WhatACrashLeftOfAnUnlistedCopyGoesAtTheNextOpen) {
  const auto d = makeDocument(1, "Kept", 2, {{1, "a.txt", "A"}});
  {
    CDustBoxWnd box;
    ASSERT_EQ(box.Create(0, 0, 0, 0, &frame()), 1);
    ASSERT_EQ(box.AddDustDocument(1, d, false, 0, 0), 1);
    box.DestroyWindow();
  }
  std::vector<std::string> listedFiles;
  for (const auto& e : std::filesystem::directory_iterator(dust())) listedFiles.push_back(e.path().filename().string());
  std::sort(listedFiles.begin(), listedFiles.end());
  // Left an hour ago, and number 8 a moment ago; another process (the
  // parent, alive) is making a copy of number 3 and deleting number 4.
  const std::vector<std::string> left{"dustdoc2.cfg",
                                      "dustdoc2.pdk",
                                      "dustdoc2.00001.tif",
                                      "org2.cfg",
                                      "org2.00001.txt",
                                      "org2_00001.txt",
                                      ".dustdoc7.00001.tif.0000002A.tmp",
                                      "dustdoc8.cfg"};
  const auto now = std::filesystem::file_time_type::clock::now();
  for (const std::string& name : left) {
    std::ofstream(dust() + name) << "left";
    if (name != "dustdoc8.cfg") std::filesystem::last_write_time(dust() + name, now - std::chrono::hours(1));
  }
  const std::string atWork = " " + std::to_string(::getppid()) + " " + plat::process::computerName();
  std::ofstream(dust() + ".journal-dustdoc3") << "new 3" << atWork;
  std::ofstream(dust() + ".journal-dustdoc4") << "delete 4" << atWork;
  const std::vector<std::string> others{"dustdoc.txt",  "dustdoc12x.cfg",    "notes.txt",        "dustdoc3.cfg",
                                        "dustdoc4.pdk", ".journal-dustdoc3", ".journal-dustdoc4"};
  for (const std::string& name : others)
    if (!name.starts_with(".")) std::ofstream(dust() + name) << "other";
  {
    CDustBoxWnd box;
    ASSERT_EQ(box.Create(0, 0, 0, 0, &frame()), 1);
    box.DestroyWindow();
  }
  std::vector<std::string> found;
  for (const auto& e : std::filesystem::directory_iterator(dust())) found.push_back(e.path().filename().string());
  std::vector<std::string> expected = listedFiles;
  expected.insert(expected.end(), others.begin(), others.end());
  std::sort(found.begin(), found.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(found, expected);
  EXPECT_EQ(CDustBoxWnd().GetNumberOfDustDocument(), 1u);
}

// A record that is too short for its depth is kept and the copy shows as
// not found; nothing is deleted by reading it.
TEST_F(DustTest, DamagedRecordIsKept) {
  ASSERT_EQ(plat::file::replaceContent(dust() + "dustbox.cfg", paperdesk::encodeDustBoxList({1, 4})),
            plat::file::Status::Ok);
  std::vector<uint8_t> shortRecord(600, 0);
  plat::bytes::putLe32(shortRecord.data() + 576, 3);
  ASSERT_EQ(plat::file::replaceContent(dust() + "dustdoc1.cfg", shortRecord), plat::file::Status::Ok);
  CDustBoxWnd box;
  ASSERT_EQ(box.Create(0, 0, 300, 200, &frame()), 1);
  EXPECT_EQ(box.tileCount(), 2u);
  std::string name;
  EXPECT_EQ(box.tile(0)->GetDocumentName(name), 0);
  EXPECT_EQ(box.tile(0)->RestoreDustDocument(false, 0, 0), 1);  // counts as restored, does nothing
  box.DestroyWindow();
  EXPECT_TRUE(exists(dust() + "dustdoc1.cfg"));
  EXPECT_EQ(fileBytes(dust() + "dustdoc1.cfg").size(), 600u);
  EXPECT_EQ(CDustBoxWnd().GetNumberOfDustDocument(), 2u);
}

// A copy whose folder was deleted: restoring re-creates the folder under
// the deepest ancestor that still has its name path, and selects it.
TEST_F(DustTest, RestoreRecreatesAMissingFolder) {
  const auto d = makeDocument(3, "Lost", 1);
  CDustBoxWnd box;
  ASSERT_EQ(box.Create(0, 0, 0, 0, &frame()), 1);
  ASSERT_EQ(box.AddDustDocument(3, d, false, 0, 0), 1);
  paperdesk::CFdrDocCtrl t;
  t.SetFolder(3, dirOf(3));
  t.SetDocumentNo(d);
  t.DeleteDocument(0);
  paperdesk::CPaperdeskView().DeleteFolderDocumentToFolderDocumentInformation(3, d);
  ASSERT_EQ(view().DeleteFolder(3, 0, 0, 0, 1), 1);
  ASSERT_EQ(folderNamed("Bills"), 0u);
  ASSERT_EQ(box.tile(0)->RestoreDustDocument(false, 0, 0), 1);
  const FolderNo made = folderNamed("Bills");
  ASSERT_NE(made, 0u);
  std::string path;
  app().GetFolderName(made, &path, 1);
  std::string parentPath;
  app().GetFolderName(2, &parentPath, 1);
  EXPECT_EQ(path, parentPath + "\\Bills");
  EXPECT_EQ(app().GetCurrentFolderNo(), made);
  EXPECT_EQ(documentsOf(made).size(), 1u);
  box.DestroyWindow();
}

// A restore killed at each of its steps (NORVALENT_CRASH_AT, in a child
// process), each from the folders as they were: the folder's next open
// finds no document or the whole one, no number without its document and
// no file of a document it does not list.  The tile's restore leaves the
// copy in the dust box; the Dust box dialog's restore takes it out, and
// the document is then in exactly one of the two places (before, a kill
// after the restore's end left it in both).
TEST_F(DustTest, ARestoreKilledAtEachStepLeavesNoDocumentOrAWholeOne) {
  const FolderNo bills = 3;
  const auto d = makeDocument(bills, "Invoice", 3, {{2, "plan.doc", "PLAN"}});
  const Facts before = factsOf(bills, d);
  CDustBoxWnd box;
  ASSERT_EQ(box.Create(0, 0, 0, 0, &frame()), 1);
  ASSERT_EQ(box.AddDustDocument(bills, d, false, 0, 0), 1);
  {
    paperdesk::CFdrDocCtrl gone;
    gone.SetFolder(bills, dirOf(bills));
    gone.SetDocumentNo(d);
    ASSERT_EQ(gone.DeleteDocument(0), 1);
    paperdesk::CPaperdeskView().DeleteFolderDocumentToFolderDocumentInformation(bills, d);
  }

  namespace sfs = std::filesystem;
  const std::vector<std::string> folders{withoutSlash(dirOf(bills)), withoutSlash(dust())};
  const auto putBack = [&](const std::string& from, const std::string& to) { copyFolders(folders, from, to); };
  putBack("", ".kept");
  // What the folder's next open finds: each listed document as a user
  // compares it, then the names of the folder's document files and of
  // whatever a change left ('.' or '~'; a write's temporary file is
  // removed once it is old, and is not counted).
  const std::string stem = "doc" + std::to_string(bills) + "'s", org = "org" + std::to_string(bills) + "'s";
  const auto found = [&] {
    paperdesk::CPaperdeskView().RecoverDocuments(bills);
    std::ostringstream out;
    for (const paperdesk::DocumentNo n : documentsOf(bills)) {
      const Facts f = factsOf(bills, n);
      out << "document " << f.name << " pages " << f.pages << " annotations " << f.firstPageAnnotationAreas;
      for (const uint32_t h : f.pageHeights) out << " " << h;
      for (const std::string& a : f.attachments) out << " " << a;
      out << (f.date == before.date ? " dated\n" : " undated\n");
    }
    std::vector<std::string> names;
    for (const auto& e : sfs::directory_iterator(folders[0])) {
      const std::string name = e.path().filename().string();
      const bool temporary = (name.starts_with(".") || name.starts_with("~")) && name.ends_with(".tmp");
      if (!temporary &&
          (name.starts_with(stem) || name.starts_with(org) || name.starts_with(".") || name.starts_with("~")))
        names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) out << name << "\n";
    out << "in the dust box " << CDustBoxWnd().GetNumberOfDustDocument() << ":";
    std::vector<std::string> dustNames;
    for (const auto& e : sfs::directory_iterator(folders[1])) {
      // An unlisted copy's write temporary goes at the dust box's open once it is old.
      const std::string name = e.path().filename().string();
      if (name != "dustbox.cfg" && !(name.starts_with(".") && name.ends_with(".tmp"))) dustNames.push_back(name);
    }
    std::sort(dustNames.begin(), dustNames.end());
    for (const std::string& name : dustNames) out << " " << name;
    out << "\n";
    return out.str();
  };
  const std::string none = found();
  ASSERT_EQ(none,
            "in the dust box 1: dustdoc1.00001.tif dustdoc1.00002.tif dustdoc1.00003.tif dustdoc1.cfg dustdoc1.pdk "
            "org1.00001.doc org1.cfg\n");
  for (const bool fromTheDialog : {false, true}) {
    SCOPED_TRACE(fromTheDialog ? "from the dialog" : "the tile's restore");
    // The restore in a child process killed at `step` (0: never); -1 when
    // killed, else its exit status.
    const auto restoreIn = [&](int step) {
      putBack(".kept", "");
      return killedAtStep(step, [&] {
        if (!fromTheDialog) return box.tile(0)->RestoreDustDocument(false, 0, 0) == 1 ? 0 : 4;
        box.tile(0)->Select();
        box.OnDustDocSelect(box.tile(0)->GetDustDocumentNo(), 0);
        return box.RestoreSelectedDustDocument() == 1 && box.GetNumberOfDustDocument() == 0 ? 0 : 4;
      });
    };
    ASSERT_EQ(restoreIn(0), 0);
    const std::string whole = found();
    ASSERT_EQ(whole.substr(0, whole.find('\n') + 1),
              "document Invoice pages 3 annotations 1 40 48 56 2:plan.doc=PLAN dated\n");
    if (fromTheDialog) EXPECT_TRUE(whole.ends_with("in the dust box 0:\n")) << whole;
    else EXPECT_TRUE(whole.ends_with(none)) << whole;
    EXPECT_GT(testkit::expectNoneOrWholeAtEachStep(restoreIn, found, none, whole), 30);
    putBack(".kept", "");
  }
  for (const std::string& f : folders) sfs::remove_all(f + ".kept");
  box.DestroyWindow();
}

// A copy whose number cannot be listed (here the list's name is taken by
// a folder) is refused and leaves nothing, so that the user is asked
// before the document goes (before, it was reported kept, the document
// was deleted and the unlisted copy swept away later).
TEST_F(DustTest, ACopyThatCannotBeListedIsRefused) {
  const auto d = makeDocument(3, "Invoice", 2);
  namespace sfs = std::filesystem;
  sfs::create_directories(dust() + "dustbox.cfg/held");
  CDustBoxWnd box;
  ASSERT_EQ(box.Create(0, 0, 0, 0, &frame()), 1);
  std::optional<plat::DocumentMove> move;
  EXPECT_EQ(box.AddDustDocument(3, d, false, 0, 0, &move), 0);
  EXPECT_FALSE(move.has_value());
  int left = 0;
  for (const auto& e : sfs::directory_iterator(dust())) left += e.path().filename() != "dustbox.cfg";
  EXPECT_EQ(left, 0);
  EXPECT_EQ(factsOf(3, d).name, "Invoice");
  box.DestroyWindow();
  sfs::remove_all(dust() + "dustbox.cfg");
}

// A delete into the dust box killed at each step: the next open of the
// dust box and of the folder, in either order, finds the document whole in
// exactly one of them (before, a kill after the copy was listed left it in
// both), and no journal.
TEST_F(DustTest, ADeleteIntoTheDustBoxKilledAtEachStepLeavesTheDocumentInExactlyOnePlace) {
  const FolderNo bills = 3;
  makeDocument(bills, "Invoice", 3, {{2, "plan.doc", "PLAN"}});
  namespace sfs = std::filesystem;
  const std::vector<std::string> folders{withoutSlash(dirOf(bills)), withoutSlash(dust())};
  const auto putBack = [&](const std::string& from, const std::string& to) { copyFolders(folders, from, to); };
  putBack("", ".kept");
  bool dustBoxFirst = true;
  uint32_t copiesTakenAway = 0;
  const auto found = [&] {
    const auto openDustBox = [&] {
      copiesTakenAway += paperdesk::recoverDustBox().copiesTakenAway;
      CDustBoxWnd box;
      box.Create(0, 0, 0, 0, &frame());
      box.DestroyWindow();
    };
    if (dustBoxFirst) openDustBox();
    paperdesk::CPaperdeskView().RecoverDocuments(bills);
    if (!dustBoxFirst) openDustBox();
    std::ostringstream out;
    for (const paperdesk::DocumentNo n : documentsOf(bills)) {
      const Facts f = factsOf(bills, n);
      out << "document " << f.name << " pages " << f.pages;
      for (const std::string& a : f.attachments) out << " " << a;
      out << "\n";
    }
    for (const std::string& f : folders) {
      std::vector<std::string> names;
      for (const auto& e : sfs::directory_iterator(f)) {
        const std::string name = e.path().filename().string();
        if (name != "dustbox.cfg" && !(name.starts_with(".") && name.ends_with(".tmp"))) names.push_back(name);
      }
      std::sort(names.begin(), names.end());
      for (const std::string& name : names) out << " " << name;
      out << "\n";
    }
    out << "in the dust box " << CDustBoxWnd().GetNumberOfDustDocument() << "\n";
    return out.str();
  };
  const std::string none = found();
  ASSERT_TRUE(none.starts_with("document Invoice pages 3 2:plan.doc=PLAN\n")) << none;
  ASSERT_TRUE(none.ends_with("\n\nin the dust box 0\n")) << none;
  const auto deleteIn = [&](int step) {
    putBack(".kept", "");
    return killedAtStep(step, [&] {
      plat::crashCountFromHere();  // every file step of the delete counts, journaled or not
      return paperdesk::tree::makeStoreFolderDocuments()->DeleteAllFolderDocumentInSpecificFolder(bills, 1, 0, 0) == 1
                 ? 0
                 : 4;
    });
  };
  ASSERT_EQ(deleteIn(0), 0);
  const std::string whole = found();
  ASSERT_EQ(whole.find("document "), std::string::npos) << whole;  // none left in the folder
  ASSERT_TRUE(whole.ends_with(" org1.00001.doc org1.cfg\nin the dust box 1\n")) << whole;
  for (const bool first : {true, false}) {
    SCOPED_TRACE(first ? "the dust box opened first" : "the folder opened first");
    dustBoxFirst = first;
    copiesTakenAway = 0;
    EXPECT_GT(testkit::expectNoneOrWholeAtEachStep(deleteIn, found, none, whole), 10);
    EXPECT_GT(copiesTakenAway, 0u);  // counted for the start's box
  }
  putBack(".kept", "");
  for (const std::string& f : folders) sfs::remove_all(f + ".kept");
}

// Emptying the dust box, and deleting one chosen copy, killed at each
// step: the dust box's next open finds every copy whole with its name, or
// the deleted ones gone with all their files, and no journal.  Before, a
// kill left listed numbers whose records were gone: nameless copies.
TEST_F(DustTest, ADeletionForGoodKilledAtEachStepLeavesEachCopyWholeOrGone) {
  const FolderNo bills = 3;
  {
    CDustBoxWnd box;
    ASSERT_EQ(box.Create(0, 0, 0, 0, &frame()), 1);
    ASSERT_EQ(box.AddDustDocument(bills, makeDocument(bills, "Invoice", 3, {{2, "plan.doc", "PLAN"}}), false, 0, 0), 1);
    ASSERT_EQ(box.AddDustDocument(bills, makeDocument(bills, "Memo", 2), false, 0, 0), 1);
    box.DestroyWindow();
  }
  namespace sfs = std::filesystem;
  const std::vector<std::string> folders{withoutSlash(dust())};
  copyFolders(folders, "", ".kept");
  // The dust box's files after the next start's recovery (an emptied box
  // is not opened again), then the copies as its next open shows them.
  const auto found = [&] {
    app().dustBoxRecover();
    std::vector<std::string> names;
    for (const auto& e : sfs::directory_iterator(dust())) {
      // A list write's temporary goes with the next write of the list.
      const std::string name = e.path().filename().string();
      if (!(name.starts_with(".") && name.ends_with(".tmp"))) names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    std::ostringstream out;
    CDustBoxWnd box;
    box.Create(0, 0, 0, 0, &frame());
    for (uint32_t i = 0; box.tile(i); ++i) {
      std::string name;
      box.tile(i)->GetDocumentName(name);
      out << "copy '" << name << "'\n";
    }
    box.DestroyWindow();
    for (const std::string& name : names) out << " " << name;
    return out.str() + "\n";
  };
  const std::string both = found();
  ASSERT_TRUE(both.starts_with("copy 'Invoice'\ncopy 'Memo'\n")) << both;
  const struct {
    const char* what;
    std::function<int(CDustBoxWnd&)> remove;
    std::string after;
  } cases[] = {
      {"emptying", [](CDustBoxWnd& box) { return box.EmptyDustBox(); }, " dustbox.cfg\n"},
      {"one chosen copy",
       [](CDustBoxWnd& box) {
         box.tile(0)->Select();
         box.OnDustDocSelect(box.tile(0)->GetDustDocumentNo(), 0);
         return box.DeleteSelectedDustDocument();
       },
       "copy 'Memo'\n dustbox.cfg dustdoc2.00001.tif dustdoc2.00002.tif dustdoc2.cfg dustdoc2.pdk\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto removeIn = [&](int step) {
      copyFolders(folders, ".kept", "");
      return killedAtStep(step, [&] {
        CDustBoxWnd box;
        if (!box.Create(0, 0, 0, 0, &frame())) return 4;
        box.askYesNo = [](const std::string&, const std::string&) { return true; };
        plat::crashCountFromHere();
        const int done = c.remove(box);
        box.DestroyWindow();
        return done == 1 ? 0 : 4;
      });
    };
    ASSERT_EQ(removeIn(0), 0);
    ASSERT_EQ(found(), c.after);
    EXPECT_GT(testkit::expectNoneOrWholeAtEachStep(removeIn, found, both, c.after), 10);
  }
  copyFolders(folders, ".kept", "");
  sfs::remove_all(folders[0] + ".kept");
}

// The end of a folder operation's description after a start: the dust
// box's count and any folder operation's journal left.
std::string dustAndFolderJournals(const std::string& desktop) {
  std::string out = "in the dust box " + std::to_string(CDustBoxWnd().GetNumberOfDustDocument()) + "\n";
  for (const char* journal : {".folder-delete", ".folder-move"})
    if (std::filesystem::exists(desktop + journal)) out += std::string(journal) + " left\n";
  return out;
}

// A folder's delete into the dust box killed at each step: the next start
// ends it (what is left of the folder and its sub-folders goes into the
// dust box, without asking again), or it never began.  Before, a kill left
// the folder half emptied, some documents in the dust box, some still there.
TEST_F(DustTest, AFolderDeleteKilledAtEachStepIsEndedAtTheNextStart) {
  makeDocument(2, "Memo", 1);
  makeDocument(3, "Invoice", 2);
  makeDocument(3, "Plan", 1, {{1, "plan.doc", "PLAN"}});
  namespace sfs = std::filesystem;
  const std::vector<std::string> folders{withoutSlash(app().desktopPath()), withoutSlash(dust())};
  copyFolders(folders, "", ".kept");
  // The folder tree as the next start finds it: the dust box's and the
  // folder operations' recoveries run on a frame made afresh from the files.
  const auto afterAStart = [&] {
    closeFrame();
    paperdesk::recoverDustBox();
    view().RecoverFolderOperations();
    std::ostringstream out;
    for (const char* name : {"Letters", "2001", "Bills"}) {
      const FolderNo f = folderNamed(name);
      if (!f) continue;
      out << name << ":";
      for (const paperdesk::DocumentNo d : documentsOf(f)) out << " " << factsOf(f, d).name;
      out << "\n";
    }
    return out.str() + dustAndFolderJournals(app().desktopPath());
  };
  const std::string none = afterAStart();
  ASSERT_EQ(none, "Letters:\n2001: Memo\nBills: Invoice Plan\nin the dust box 0\n");
  const auto deleteIn = [&](int step) {
    copyFolders(folders, ".kept", "");
    closeFrame();
    frame();  // made here: a child cannot paint
    return killedAtStep(step, [&] { return view().DeleteFolder(2, 0, 1, 0, 1) == 1 ? 0 : 4; });
  };
  ASSERT_EQ(deleteIn(0), 0);
  const std::string whole = afterAStart();
  ASSERT_EQ(whole, "Letters:\nin the dust box 3\n");
  EXPECT_GT(testkit::expectNoneOrWholeAtEachStep(deleteIn, afterAStart, none, whole), 10);
  copyFolders(folders, ".kept", "");
  for (const std::string& f : folders) sfs::remove_all(f + ".kept");
}

// A Desktop folder moved into a shared one (a copy, then the source
// deleted) killed at each step: the next start takes a half-made copy away
// or, once the copy was whole, deletes the source.  Before, a kill left the
// documents in both folders, or a half copy beside the whole source.
TEST_F(DustTest, AFolderMoveKilledAtEachStepEndsInExactlyOneOfTheFolders) {
  makeDocument(3, "Invoice", 2);
  makeDocument(3, "Plan", 1, {{1, "plan.doc", "PLAN"}});
  sharedFolder("Plans");
  ASSERT_GT(view().AddShareTopFolder("Team", share()), paperdesk::kSharedRoot);
  namespace sfs = std::filesystem;
  const std::vector<std::string> folders{withoutSlash(app().desktopPath()), withoutSlash(dust()),
                                         withoutSlash(share())};
  closeFrame();
  copyFolders(folders, "", ".kept");
  const auto afterAStart = [&] {
    closeFrame();
    paperdesk::recoverDustBox();
    view().RecoverFolderOperations();
    std::ostringstream out;
    for (int list : {0, 1})
      for (uint32_t i = 0; i < view().GetNumberOfFolders(list); ++i) {
        const FolderNo f = view().GetFolderNoByIndex(i, list);
        std::string name;
        if (!f || !view().GetFolderName(f, &name, 1)) continue;
        out << name << ":";
        paperdesk::CPaperdeskView().RecoverDocuments(f);
        for (const paperdesk::DocumentNo d : documentsOf(f)) out << " " << factsOf(f, d).name;
        out << "\n";
      }
    return out.str() + dustAndFolderJournals(app().desktopPath());
  };
  const std::string none = afterAStart();
  ASSERT_NE(none.find("Letters\\2001\\Bills: Invoice Plan\n"), std::string::npos) << none;
  const auto moveIn = [&](int step) {
    copyFolders(folders, ".kept", "");
    closeFrame();
    frame();  // made here: a child cannot paint
    const FolderNo team = folderNamed("Team");
    return killedAtStep(step, [&] {
      plat::crashCountFromHere();
      return view().MoveFolder(3, team, 1) == 1 ? 0 : 4;
    });
  };
  ASSERT_EQ(moveIn(0), 0);
  const std::string whole = afterAStart();
  ASSERT_EQ(whole.find("Letters\\2001\\Bills:"), std::string::npos) << whole;
  ASSERT_NE(whole.find("Team\\Bills: Invoice Plan\n"), std::string::npos) << whole;
  // Each death: both documents whole in one of the two folders, no journal.
  // (A folder's making or a document's removal killed midway may leave an
  // empty folder or a listed number without its record beside them.)
  int step = 1;
  for (; step < 400; ++step) {
    const int ended = moveIn(step);
    const std::string now = afterAStart();
    if (ended != -1) {
      EXPECT_EQ(ended, 0);
      EXPECT_EQ(now, whole);
      break;
    }
    const bool inSource = now.find("Letters\\2001\\Bills: Invoice Plan\n") != std::string::npos;
    const bool inCopy = now.find("Team\\Bills: Invoice Plan\n") != std::string::npos;
    const auto times = [&](const std::string& word) {
      size_t n = 0;
      for (size_t at = now.find(word); at != std::string::npos; at = now.find(word, at + 1)) ++n;
      return n;
    };
    EXPECT_TRUE(inSource != inCopy && times(" Invoice") == 1 && times(" Plan") == 1 &&
                now.find(" left\n") == std::string::npos)
        << "step " << step << " left:\n"
        << now;
  }
  EXPECT_GT(step, 100);
  copyFolders(folders, ".kept", "");
  for (const std::string& f : folders) sfs::remove_all(f + ".kept");
}

// Each file of a copy is on the disk before its document leaves its
// folder: a power cut after a delete loses neither (before, only the list
// and the move's journal were synced).
TEST_F(DustTest, EveryFileOfACopyIsSyncedBeforeItsDocumentGoes) {
  const FolderNo bills = 3;
  const paperdesk::DocumentNo d = makeDocument(bills, "Invoice", 3, {{2, "plan.doc", "PLAN"}});
  std::string record;
  {
    paperdesk::CFdrDocCtrl source;
    ASSERT_EQ(source.SetFolder(bills, dirOf(bills)), 1);
    ASSERT_EQ(source.SetDocumentNo(d), 1);
    ASSERT_TRUE(source.GetDocumentInformationFileName(record, true, true));
  }
  std::vector<std::string> synced;
  std::vector<std::string> syncedWhenTheSourceWent;
  recordedSyncs = &synced;
  {
    CDustBoxWnd box;
    ASSERT_EQ(box.Create(0, 0, 0, 0, &frame()), 1);
    std::optional<plat::DocumentMove> move;
    ASSERT_EQ(box.AddDustDocument(bills, d, false, 0, 0, &move), 1);
    syncedWhenTheSourceWent = synced;
    box.DestroyWindow();
  }
  recordedSyncs = nullptr;
  ASSERT_TRUE(exists(record));
  std::vector<std::string> copyFiles;
  for (const auto& e : std::filesystem::recursive_directory_iterator(dust())) {
    const std::string name = e.path().filename().string();
    if (e.is_regular_file() && (name.starts_with("dustdoc1") || name.starts_with("org1")))
      copyFiles.push_back(std::filesystem::canonical(e.path()).string());
  }
  ASSERT_GE(copyFiles.size(), 5u);
  for (auto& x : synced)
    fprintf(stderr, "SYNC %s\n", x.c_str());  // record, image file, pages, attachment list, attachment
  for (std::string& p : syncedWhenTheSourceWent) p = std::filesystem::weakly_canonical(p).string();
  for (const std::string& f : copyFiles)
    EXPECT_NE(std::find(syncedWhenTheSourceWent.begin(), syncedWhenTheSourceWent.end(), f),
              syncedWhenTheSourceWent.end())
        << f << " is not on the disk when the document may go";
}

// A copy that a crash left half made is taken away when the dust box
// opens (its document stayed in its folder), and the user is told so in
// the start's recovery box, once.
TEST_F(DustTest, AHalfMadeCopyTakenAwayWhenTheDustBoxOpensIsTold) {
  ASSERT_EQ(killedAtStep(0,
                         [&] {
                           // Begun and never ended: the child ends with the journal in place.
                           new plat::DocumentJournal(dust(), "dustdoc7", plat::DocumentJournal::Kind::NewDocument, 7);
                           std::ofstream(dust() + "dustdoc7.cfg") << "half";
                           return 0;
                         }),
            0);
  ASSERT_TRUE(exists(dust() + "dustdoc7.cfg"));
  frame().show();
  // The box comes from the event loop, once the main window shows.
  const auto openAndWait = [&](plat::ui::script::Script& script) {
    const size_t before = script.asked().size();
    CDustBoxWnd box;
    ASSERT_EQ(box.Create(0, 0, 0, 0, &frame()), 1);
    box.DestroyWindow();
    for (int i = 0; i < 50 && script.asked().size() == before; ++i) {
      QApplication::processEvents();
      ::usleep(20000);
    }
  };
  plat::ui::script::Script script;
  script.messageBox(plat::ui::id::Ok, "1 document(s) being deleted into the dust box");
  openAndWait(script);
  EXPECT_FALSE(exists(dust() + "dustdoc7.cfg"));
  ASSERT_EQ(script.asked().size(), 1u);
  EXPECT_EQ(script.asked()[0].caption, "Document Operation");
  EXPECT_EQ(script.unanswered(), 0u);
  openAndWait(script);
  EXPECT_EQ(script.asked().size(), 1u);
}

// A folder's delete that the start ends: the document whose copy a crash
// left half made (taken away by the dust box's recovery) goes into the
// dust box with the rest, and the start's box tells it as deleted, not
// as a delete to do again.
TEST_F(DustTest, AFolderDeleteEndedAtTheStartTellsItsHalfMadeCopyAsDeleted) {
  makeDocument(2, "Memo", 1);
  ASSERT_EQ(killedAtStep(0,
                         [&] {
                           // Begun and never ended: the child ends with both journals in place.
                           new plat::FolderJournal(app().desktopPath() + ".folder-delete", "delete 2 0 0 ");
                           new plat::DocumentJournal(dust(), "dustdoc1", plat::DocumentJournal::Kind::NewDocument, 1);
                           std::ofstream(dust() + "dustdoc1.cfg") << "half";
                           return 0;
                         }),
            0);
  closeFrame();
  frame().show();
  plat::ui::script::Script script;
  script.messageBox(plat::ui::id::Ok, "1 document(s) being deleted when the program last ended were deleted.");
  paperdesk::tellDustBoxRecovered();
  view().RecoverFolderOperations();
  for (int i = 0; i < 50 && script.asked().empty(); ++i) {
    QApplication::processEvents();
    ::usleep(20000);
  }
  ASSERT_EQ(script.asked().size(), 1u);
  EXPECT_EQ(script.asked()[0].text.find("again"), std::string::npos) << script.asked()[0].text;
  EXPECT_EQ(script.unanswered(), 0u);
  EXPECT_EQ(CDustBoxWnd().GetNumberOfDustDocument(), 1u);
  EXPECT_EQ(folderNamed("2001"), 0u);
}

}  // namespace
}  // namespace pdtest

namespace pdtest {
namespace {

std::vector<uint32_t> barCalls;
int32_t (*realSetDustBoxStatus)(uint32_t) = nullptr;
int32_t recordSetDustBoxStatus(uint32_t status) {
  barCalls.push_back(status);
  return realSetDustBoxStatus(status);
}

// The real plug-in bar hears the dust box's state only when it changes.
TEST_F(DustTest, PluginBarIconFollowsTheDustBox) {
  ASSERT_NE(app().GetPluginWindow(), nullptr);
  auto& slot = app().adjunct.entries[size_t(paperdesk::AdjunctEntry::PluginWndSetDustBoxStatus)];
  realSetDustBoxStatus = reinterpret_cast<int32_t (*)(uint32_t)>(slot);
  slot = reinterpret_cast<void*>(&recordSetDustBoxStatus);
  barCalls.clear();
  QRect bar;
  ASSERT_EQ(app().GetPluginBarRect(&bar), 1);
  const QImage empty = frame().grab().toImage();

  makeDocument(5, "X", 1);
  makeDocument(3, "Y", 1);
  auto docs = paperdesk::tree::makeStoreFolderDocuments();
  ASSERT_EQ(docs->DeleteAllFolderDocumentInSpecificFolder(5, 1, 0, 0), 1);
  EXPECT_EQ(barCalls, (std::vector<uint32_t>{1}));
  QApplication::processEvents();
  const QImage full = frame().grab().toImage();
  EXPECT_NE(full, empty);  // the icon was repainted in its full form
  ASSERT_EQ(docs->DeleteAllFolderDocumentInSpecificFolder(3, 1, 0, 0), 1);
  EXPECT_EQ(barCalls, (std::vector<uint32_t>{1}));  // no change, no call

  plat::ui::script::Script script;
  script.messageBox(plat::ui::id::Yes, "May I empty a dust box?");
  ASSERT_TRUE(app().dustBoxEmpty && app().dustBoxEmpty());
  app().UpdateDustBoxStatus();
  EXPECT_EQ(barCalls, (std::vector<uint32_t>{1, 0}));
  slot = reinterpret_cast<void*>(realSetDustBoxStatus);
}

}  // namespace
}  // namespace pdtest

namespace pdtest {
namespace {

// Without a dust box folder nothing is deleted silently: each document is
// asked about, No keeps it, All delete deletes it and the rest.
TEST_F(DustTest, MissingDustBoxFolderAsksForEachDocument) {
  const auto a = makeDocument(5, "A", 1);
  makeDocument(5, "B", 1);
  makeDocument(5, "C", 1);
  std::filesystem::remove_all(dust());
  auto docs = paperdesk::tree::makeStoreFolderDocuments();
  using Err = paperdesk::CDustBoxErrorDlg;
  plat::ui::script::Script script;
  std::vector<std::string> messages;
  const auto answer = [&](int button) {
    script.dialog("Dust box", [&, button](plat::ui::script::DialogDriver& d) {
      messages.push_back(d.text(Err::IdMessage));
      EXPECT_TRUE(d.visible(Err::IdAllDelete));  // several documents
      d.click(button);
    });
  };
  answer(Err::IdNo);
  answer(Err::IdAllDelete);
  ASSERT_EQ(docs->DeleteAllFolderDocumentInSpecificFolder(5, 1, 0, 0), 1);
  EXPECT_EQ(documentsOf(5), (std::vector<paperdesk::DocumentNo>{a}));  // B and C deleted with All delete
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[0], "'A' was unmovable to the dust box.\n\nIs this document deleted completely?");
  EXPECT_EQ(script.unanswered(), 0u);
}

}  // namespace
}  // namespace pdtest

namespace pdtest {
namespace {

// The main frame's Edit > Undo and File > Dust Box > Empty reach the dust box.
TEST_F(DustTest, FrameCommandsUndoAndEmpty) {
  const auto d = makeDocument(1, "Menu", 1);
  auto docs = paperdesk::tree::makeStoreFolderDocuments();
  ASSERT_EQ(docs->DeleteAllFolderDocumentInSpecificFolder(1, 1, 0, 0), 1);
  ASSERT_TRUE(documentsOf(1).empty());
  frame().UpdateMenuStatus();
  plat::ui::script::FrameDriver menu(frame());
  menu.chooseMenuCommand(32814);  // Undo
  ASSERT_EQ(documentsOf(1).size(), 1u);
  EXPECT_EQ(factsOf(1, documentsOf(1)[0]).name, "Menu");
  EXPECT_EQ(app().GetDustBoxStatus(), 0);
  (void)d;

  makeDocument(5, "Gone", 1);
  ASSERT_EQ(docs->DeleteAllFolderDocumentInSpecificFolder(5, 1, 0, 0), 1);
  EXPECT_EQ(app().GetDustBoxStatus(), 1);
  frame().UpdateMenuStatus();
  plat::ui::script::Script script;
  script.messageBox(plat::ui::id::Yes, "May I empty a dust box?");
  menu.chooseMenuCommand(32812);  // Empty Dust Box
  EXPECT_EQ(paperdesk::CDustBoxWnd().GetNumberOfDustDocument(), 0u);
  EXPECT_EQ(app().GetDustBoxStatus(), 0);
  EXPECT_EQ(script.unanswered(), 0u);
}

}  // namespace
}  // namespace pdtest

namespace pdtest {
namespace {

// The plug-in bar's dust box button and File > Dust Box > Open: an empty
// dust box only beeps, a filled one opens the dialog over the real store.
TEST_F(DustTest, TheDustBoxButtonAndMenuOpenTheDialogOrBeepWhenEmpty) {
  const uint32_t beeps = plat::ui::beepCount();
  frame().OnPluginDustBox();
  EXPECT_EQ(plat::ui::beepCount(), beeps + 1);
  frame().UpdateMenuStatus();
  EXPECT_FALSE(frame().command(32811));  // Open, disabled

  makeDocument(5, "Kept", 1);
  auto docs = paperdesk::tree::makeStoreFolderDocuments();
  ASSERT_EQ(docs->DeleteAllFolderDocumentInSpecificFolder(5, 1, 0, 0), 1);
  int shown = 0;
  plat::ui::script::Script script;
  for (int i = 0; i < 2; ++i) {
    script.dialog("Dust box", [&](plat::ui::script::DialogDriver& d) {
      ++shown;
      d.click(paperdesk::CDustBoxDlg::IdClose);
    });
  }
  frame().OnPluginDustBox();
  frame().UpdateMenuStatus();
  plat::ui::script::FrameDriver(frame()).chooseMenuCommand(32811);
  EXPECT_EQ(shown, 2);
  EXPECT_EQ(plat::ui::beepCount(), beeps + 1);
  EXPECT_EQ(CDustBoxWnd().GetNumberOfDustDocument(), 1u);  // closing keeps the box as it was
}

}  // namespace
}  // namespace pdtest
