#pragma once
// COleDelayCopy: the documents of a clipboard list as files for other
// programs, written only when a receiver asks for them.  It offers the
// files as text/uri-list and as the file managers' copy-or-cut list, and
// the first document's current page as image/png.  Each document becomes
// one ".pdk" copy and, with the attached-file function on, a copy of
// every attached file, all in one private folder (mode 0700) of the
// program's temporary folder.  Copy names are plain names made from the
// documents' and files' names (separators replaced, "." and ".." refused)
// and numbered where they clash: Invoice.pdk, Invoice(2).pdk.
#include <paperdesk/records.h>
#include <plat/ui/mime_data.h>

#include <QPointer>

#include <string>
#include <vector>

namespace paperdesk {

class CPaperdeskViewPane;

// An entry's or a copy's flag once its file was written (1: done without
// a file, as for a document without pages).
inline constexpr uint32_t kCopyWritten = 2;

// One copy of an attached file in an entry's list (276 bytes, after the
// list's count).
struct AttachCopy {
  uint32_t copied;
  uint32_t page;
  uint32_t index;
  char name[261];
  uint8_t pad[3];
};
static_assert(sizeof(AttachCopy) == kAttachCopyEntryBytes);

// The private folder the copies are written to, with a trailing "/", made
// on first use; empty when it cannot be made.
std::string clipboardCopyFolder();
// Removes the folder again when it is empty.
void removeClipboardCopyFolder();

class COleDelayCopy : public plat::ui::DelayedMimeData {
 public:
  COleDelayCopy(CPaperdeskViewPane& area, plat::memory::Global information);

  plat::memory::Global information() const { return information_; }

  // Gives the copy names once per list: false with no list, no entry, or
  // a name that cannot be given.
  static bool PrepareClipboardDocument(plat::memory::Global information);
  static bool SetClipboardDocumentFileName(plat::memory::Global information);
  static bool SetClipboardAttachFileName(plat::memory::Global information);
  // Writes entry `index`'s copies that are not written yet (the drag
  // out's worker asks for them one entry at a time).
  static void WriteEntryCopies(CPaperdeskViewPane& area, plat::memory::Global information, uint32_t index);
  // The receiver takes the files: every copy not written yet is written
  // (one that fails is left out), and `paths` gets those that exist; false
  // when there is nothing to offer.
  static bool OnRenderGlobalData(CPaperdeskViewPane& area, plat::memory::Global information,
                                 std::vector<std::string>& paths);
  // Deletes an entry's copies; 1.
  static int DeleteClipboardDocumentFile(const ClipboardEntry& entry);
  // Whether the receiver took the entry's files away: some were written
  // and none of them is left in the folder (a file manager moves the
  // files of a cut; a clipboard manager that only reads them does not).
  static bool CopiesTakenAway(const ClipboardEntry& entry);
  // Every copy of the list written (a list that is not prepared: false).
  static bool AllCopiesWritten(plat::memory::Global information);

 private:
  QByteArray render(const QString& type);

  QPointer<QWidget> window_;  // the area's; nothing is rendered once it is gone
  CPaperdeskViewPane* area_;
  plat::memory::Global information_;
};

// The attached-copy list of an entry and its copies; none without a list.
inline uint32_t attachCopyCount(const ClipboardEntry& e) {
  const uint8_t* p = plat::memory::globalLock(e.attachCopies);
  return p ? *reinterpret_cast<const uint32_t*>(p) : 0;
}
inline AttachCopy* attachCopies(const ClipboardEntry& e) {
  uint8_t* p = plat::memory::globalLock(e.attachCopies);
  return p ? reinterpret_cast<AttachCopy*>(p + sizeof(uint32_t)) : nullptr;
}

}  // namespace paperdesk
