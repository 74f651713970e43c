// COleDelayCopy: naming, writing and listing the copies of a clipboard
// list, and the picture of its first document's current page.
#include "delay_copy.h"

#include <paperdesk/app.h>
#include <paperdesk/drop_files.h>
#include <plat/bytes.h>
#include <plat/file.h>
#include <plat/path.h>
#include <plat/text.h>
#include <plat/ui/cursors.h>
#include <scribe/records.h>

#include <QImage>
#include <QWidget>

#include <cstdlib>
#include <cstring>
#include <unistd.h>

#include "attach_file_dlg.h"
#include "document_area.h"
#include "store_app.h"
#include "view_log.h"

namespace paperdesk {

namespace {

// Tests only the lowest bit of the setting, so a value of 3 means on and 2 means off. The
// functions below ask again on each call, so a list may have been prepared under the other state.
bool attachFunctionOn() { return (theApp().settings().expandFunction & 1) != 0; }

void logDelayCopy(const char* method) { traceClipboardEntry("COleDelayCopy", method); }

// The length is bounded by the field's size, so a name that fills its field without a closing zero
// is still read within it.
std::string entryName(const char* field, size_t size) { return std::string(field, strnlen(field, size)); }

// The copy names given so far, to number a clashing one (case does not
// tell names apart).
struct TakenNames {
  // Holds document and attached-file names alike, since both kinds of copy land in the same
  // folder.
  std::vector<std::string> names;
  bool taken(const std::string& n) const {
    for (const std::string& t : names)
      if (plat::text::iequals(t, n)) return true;
    return false;
  }
  // The first free of `name`, Invoice(2).pdk, Invoice(3).pdk, ...; empty
  // when it is 261 characters or more.
  std::string give(const std::string& name) {
    // Each number is applied to the original name, not to the last candidate. With Invoice.pdk and
    // Invoice(2).pdk taken, the result is Invoice(3).pdk, not Invoice(2)(3).pdk.
    std::string candidate = name;
    for (unsigned n = 2; taken(candidate); ++n) candidate = CPaperdeskApp::NumberedFileName(name, n);
    // The length is tested after numbering, because the added number can push a name over the
    // limit. At most 260 characters pass, which leaves room for the closing zero in the 261-byte
    // name of an AttachCopy.
    if (candidate.size() >= 261) return {};
    names.push_back(candidate);
    return candidate;
  }
};

// Every name the list's entries and copies hold.
TakenNames namesOf(ClipboardHeader& head, ClipboardEntry* entries, bool attached) {
  // With `attached` false only the document names are gathered, which suits a caller that is about
  // to rebuild the attached lists.
  TakenNames t;
  for (uint32_t i = 0; i < head.count; ++i) {
    if (entries[i].fileName[0]) t.names.push_back(entryName(entries[i].fileName, sizeof entries[i].fileName));
    if (!attached) continue;
    AttachCopy* c = attachCopies(entries[i]);
    for (uint32_t k = 0, n = attachCopyCount(entries[i]); c && k < n; ++k)
      if (c[k].name[0]) t.names.push_back(entryName(c[k].name, sizeof c[k].name));
  }
  return t;
}

void removeCopy(const std::string& path) {
  namespace pf = plat::file;
  uint8_t a = 0;
  // A copy that does not exist, perhaps because the receiver moved it, ends here without an error.
  if (pf::attributes(path, a) != pf::Status::Ok) return;
  // The read-only mark is taken off first, since it could make the removal fail.
  if (a & pf::kAttrReadOnly) pf::setAttributes(path, a & ~pf::kAttrReadOnly);
  pf::remove(path);
}

// A page image as a picture: palette entries where the page gives them,
// else a grey ramp; 24-bit pixels in either channel order.
QImage pictureOf(const II_PGIMGINFO& page) {
  const uint32_t w = page.dwNumHPxl, h = page.dwNumVPxl, bpp = page.dwBpp;
  if (w == 0 || h == 0 || w > 30000 || h > 30000 || !(bpp == 1 || bpp == 4 || bpp == 8 || bpp == 24)) return {};
  // The geometry is checked before any pixel is read. A line must hold its pixels, all lines must
  // fit the image size, and the block must hold the image. A 1-bit page 10 pixels wide needs (10 +
  // 7) / 8 = 2 bytes a line. The 64-bit products keep large values from wrapping past the tests.
  if (page.dwLineBytes < (uint64_t(w) * bpp + 7) / 8 || uint64_t(page.dwLineBytes) * h > page.dwImgSize ||
      page.dwSize < II_PGIMGINFO_BLOCK(page.dwImgSize))
    return {};
  const uint8_t* bits = reinterpret_cast<const uint8_t*>(&page) + II_PGIMGINFO_BITS;
  QImage out(int(w), int(h), QImage::Format_RGB32);
  // A 24-bit page has no table, so the count is 0 and the loop below, with its division by levels
  // - 1, does not run.
  const uint32_t levels = bpp == 24 ? 0 : 1u << bpp;
  std::vector<QRgb> colours(levels);
  for (uint32_t i = 0; i < levels; ++i) {
    const uint8_t* e = page.byPalette + 3 * i;
    // Spreads the indexes over 0 to 255: at 4 bits, index 1 becomes 17 and index 15 becomes 255.
    // The ramp also fills the indexes from wNumColors upwards.
    const int grey = int(i * 255 / (levels - 1));
    colours[i] = i < page.wNumColors ? qRgb(e[0], e[1], e[2]) : qRgb(grey, grey, grey);
  }
  for (uint32_t y = 0; y < h; ++y) {
    const uint8_t* line = bits + size_t(page.dwBottomUp ? h - 1 - y : y) * page.dwLineBytes;
    auto* to = reinterpret_cast<QRgb*>(out.scanLine(int(y)));
    for (uint32_t x = 0; x < w; ++x) {
      if (bpp == 24) {
        const uint8_t* p = line + 3 * x;
        // Channel order 1 is blue, green, red; else red, green, blue.
        to[x] = 0xFF000000u | (page.dwChannelOrder == 1 ? plat::bytes::le24(p) : plat::bytes::be24(p));
      } else {
        const uint32_t bit = x * bpp;
        // Pixels are packed from the high bits down. At 4 bits, x = 0 shifts by 4 and takes the
        // upper half of the byte, and x = 1 shifts by 0 and takes the lower half.
        const uint32_t v = (line[bit / 8] >> (8 - bpp - bit % 8)) & (levels - 1);
        to[x] = colours[v];
      }
    }
  }
  return out;
}

}  // namespace

namespace {
// Shared by the whole program: the current folder with its trailing slash, and the base it was
// made under. An empty folder string means that none is in use.
std::string copyFolder_, copyFolderBase_;
}

std::string clipboardCopyFolder() {
  CPaperdeskApp& app = theApp();
  std::string base = app.settings().majorVer >= 2 ? app.tempPath() : app.directoryPath();
  if (base.empty()) return {};
  if (base.back() != '/') base += '/';
  // The folder is reused only while the base is unchanged and the folder still exists. A changed
  // setting or a folder deleted from outside leads to a new one.
  if (!copyFolder_.empty() && copyFolderBase_ == base && plat::path::exists(copyFolder_)) return copyFolder_;
  // mkdtemp makes a folder of a name nobody had, open to its owner only.
  std::string pattern = base + "Copies-XXXXXX";
  // mkdtemp writes the chosen name over the X characters, so it needs the string's own writable
  // buffer.
  if (!::mkdtemp(pattern.data())) {
    app.WriteLog("COleDelayCopy : ", "the folder of the copies could not be made in " + base);
    return {};
  }
  copyFolder_ = pattern + "/";
  copyFolderBase_ = base;
  return copyFolder_;
}

// rmdir takes away only an empty folder, so the entries' copies have to be deleted first. The path
// is forgotten whether or not that succeeds; afterwards DeleteClipboardDocumentFile finds nothing
// to do, and the next clipboardCopyFolder call makes a new folder.
void removeClipboardCopyFolder() {
  if (!copyFolder_.empty()) ::rmdir(copyFolder_.c_str());
  copyFolder_.clear();
}

// Nothing is named or written here. The base class gets the offered types and a callback, and the
// work starts when render is called.
COleDelayCopy::COleDelayCopy(CPaperdeskViewPane& area, plat::memory::Global information)
    : DelayedMimeData({"text/uri-list", plat::ui::kCopiedFilesMimeType, "image/png"},
                      [this](const QString& type) { return render(type); }),
      window_(area.widget()),
      area_(&area),
      information_(information) {}

bool COleDelayCopy::PrepareClipboardDocument(plat::memory::Global information) {
  logDelayCopy("PrepareClipboardDocument");
  ClipboardHeader* head = clipboardHeader(information);
  if (!head || head->count == 0) return false;
  // A prepared list keeps its names, so files already written still match their entries on a
  // second request.
  if (head->prepared) return true;
  // Documents are named first, because the attached files must avoid those names. On failure the
  // list stays unprepared and the next call starts over.
  if (!SetClipboardDocumentFileName(information) || !SetClipboardAttachFileName(information)) return false;
  head->prepared = 1;
  return true;
}

bool COleDelayCopy::SetClipboardDocumentFileName(plat::memory::Global information) {
  logDelayCopy("SetClipboardDocumentFileName");
  ClipboardHeader* head = clipboardHeader(information);
  ClipboardEntry* e = clipboardEntries(information);
  if (!head || !e) return false;
  // All entries are reset before the first is named, so a failure halfway leaves no old name, flag
  // or attached list in the later ones.
  for (uint32_t i = 0; i < head->count; ++i) {
    e[i].copyMade = e[i].reserved = 0;
    std::memset(e[i].fileName, 0, sizeof e[i].fileName);
    plat::memory::globalFree(e[i].attachCopies);
    e[i].attachCopies = 0;
  }
  TakenNames taken;
  for (uint32_t i = 0; i < head->count; ++i) {
    std::string name;
    if (!theApp().GetFolderDocumentName(e[i].folder, e[i].document, &name)) return false;
    const std::string given = taken.give(SafeFileName(name) + ".pdk");
    if (given.empty()) return false;
    // Only the characters are copied; the closing zero comes from the clearing above.
    std::memcpy(e[i].fileName, given.data(), given.size());
  }
  return true;
}

bool COleDelayCopy::SetClipboardAttachFileName(plat::memory::Global information) {
  logDelayCopy("SetClipboardAttachFileName");
  if (!attachFunctionOn()) return true;
  CPaperdeskApp& app = theApp();
  ClipboardHeader* head = clipboardHeader(information);
  ClipboardEntry* e = clipboardEntries(information);
  if (!head || !e) return false;
  // Starting from the document names makes an attached Invoice.pdk become Invoice(2).pdk when a
  // document copy already has that name.
  TakenNames taken = namesOf(*head, e, false);
  for (uint32_t i = 0; i < head->count; ++i) {
    ClipboardEntry& entry = e[i];
    plat::memory::globalFree(entry.attachCopies);
    entry.attachCopies = 0;
    uint32_t count = 0, total = 0;
    if (!app.GetFolderDocumentNumberOfAttachOriginalData(entry.folder, entry.document, 0, &count, &total)) return false;
    if (total == 0) continue;
    // The block is a 32-bit count followed by the records: three attached files take 4 + 3 * 276 =
    // 832 bytes.
    entry.attachCopies = plat::memory::globalAlloc(sizeof(uint32_t) + size_t(total) * sizeof(AttachCopy));
    uint8_t* block = plat::memory::globalLock(entry.attachCopies);
    if (!block) return false;
    auto* list = reinterpret_cast<AttachCopy*>(block + sizeof(uint32_t));
    uint32_t made = 0;
    bool ok = true;
    const uint32_t pages = app.GetFolderDocumentNumberOfPages(entry.folder, entry.document);
    // Page 0 is asked as well as pages 1 to `pages`, so the loop runs at least once even for a
    // document without pages.
    for (uint32_t page = 0; page <= pages && ok; ++page) {
      uint32_t onPage = 0;
      if (!app.GetFolderDocumentNumberOfAttachOriginalData(entry.folder, entry.document, page, &onPage, &total)) {
        ok = false;
        break;
      }
      for (uint32_t k = 0; k < onPage && made < total; ++k) {
        std::string display;
        if (!app.GetFolderDocumentNameOfAttachOriginalData(entry.folder, entry.document, page, k, &display)) {
          ok = false;
          break;
        }
        // The record is taken before the name is judged. A refused file therefore stays in the
        // list with its page and index, and the other functions pass over it by its empty name.
        AttachCopy& c = list[made++];
        c.page = page;
        c.index = k;
        // A name that names a folder gets no copy; any other is made one
        // plain name of the copies' folder.
        if (display.empty() || display == "." || display == "..") {
          app.WriteLog("COleDelayCopy::SetClipboardAttachFileName : ", "Attached file name refused: " + display);
          continue;
        }
        const std::string given = taken.give(SafeFileName(display));
        if (given.empty()) {
          ok = false;
          break;
        }
        std::memcpy(c.name, given.data(), given.size());
      }
    }
    // The count is what was really recorded, which can be less than the total the block was sized
    // for.
    std::memcpy(block, &made, sizeof made);
    // Only this entry's list is dropped. Lists of earlier entries stay until the next preparation
    // frees them.
    if (!ok) {
      plat::memory::globalFree(entry.attachCopies);
      entry.attachCopies = 0;
      return false;
    }
  }
  return true;
}

// Can be called repeatedly: files whose flag is set are skipped. An unprepared list is refused, as
// its entries may have no names yet.
void COleDelayCopy::WriteEntryCopies(CPaperdeskViewPane& area, plat::memory::Global information, uint32_t index) {
  ClipboardHeader* head = clipboardHeader(information);
  ClipboardEntry* e = clipboardEntries(information);
  if (!head || !e || index >= head->count || !head->prepared) return;
  const std::string folder = clipboardCopyFolder();
  if (folder.empty()) return;
  CPaperdeskApp& app = theApp();
  ClipboardEntry& entry = e[index];
  const std::string name = entryName(entry.fileName, sizeof entry.fileName);
  if (!name.empty() && !entry.copyMade) {
    // A copy that cannot be written is left out.  A drag out counts it as
    // done, or the drag would wait for it for ever; a paste tries it again
    // next time while the document has pages.
    if (area.store.ExportDocumentToFile(entry.folder, entry.document, folder, name, false, 0, 0, true))
      entry.copyMade = kCopyWritten;
    else if (head->kind == ClipboardDragOut || app.GetFolderDocumentNumberOfPages(entry.folder, entry.document) == 0)
      entry.copyMade = 1;
  }
  if (!attachFunctionOn()) return;
  AttachCopy* c = attachCopies(entry);
  // Each attached file has its own flag, so one failure does not hold up the others. Outside a
  // drag out, a failed one keeps 0 and is tried again on the next call.
  for (uint32_t k = 0, n = attachCopyCount(entry); c && k < n; ++k) {
    if (!c[k].name[0] || c[k].copied) continue;
    std::string stored;
    if (app.GetFolderDocumentFileNameOfAttachOriginalData(entry.folder, entry.document, c[k].page, c[k].index,
                                                         &stored) &&
        copyAttachedFile(stored, folder + entryName(c[k].name, sizeof c[k].name), true, false))
      c[k].copied = kCopyWritten;
    else if (head->kind == ClipboardDragOut)
      c[k].copied = 1;
  }
}

bool COleDelayCopy::OnRenderGlobalData(CPaperdeskViewPane& area, plat::memory::Global information,
                                       std::vector<std::string>& paths) {
  logDelayCopy("OnRenderGlobalData");
  // Cleared before the first check, so a false result never leaves paths of an earlier request
  // behind.
  paths.clear();
  ClipboardHeader* head = clipboardHeader(information);
  ClipboardEntry* e = clipboardEntries(information);
  if (!head || !e || head->count == 0 || !PrepareClipboardDocument(information)) return false;
  const std::string folder = clipboardCopyFolder();
  if (folder.empty()) return false;
  const plat::ui::CursorOverride wait(plat::ui::systemCursor(plat::ui::idc::Wait));
  // Existence on disk decides, not the flag: a copy marked done without a file is not offered.
  const auto offer = [&](const char* name, size_t size) {
    const std::string path = folder + entryName(name, size);
    if (name[0] && plat::path::exists(path)) paths.push_back(path);
  };
  // The order of the paths follows the list, each document directly followed by its attached
  // files.
  for (uint32_t i = 0; i < head->count; ++i) {
    WriteEntryCopies(area, information, i);
    offer(e[i].fileName, sizeof e[i].fileName);
    AttachCopy* c = attachFunctionOn() ? attachCopies(e[i]) : nullptr;
    for (uint32_t k = 0, n = attachCopyCount(e[i]); c && k < n; ++k) offer(c[k].name, sizeof c[k].name);
  }
  return !paths.empty();
}

bool COleDelayCopy::CopiesTakenAway(const ClipboardEntry& entry) {
  // The remembered path is used directly, because clipboardCopyFolder could make a new folder just
  // to answer this question.
  if (copyFolder_.empty()) return false;
  bool written = false;
  const auto gone = [&](uint32_t flag, const char* name, size_t size) {
    // A copy that was not written cannot have been taken, so it does not stand in the way. If the
    // document has flag 2 and is gone while an attached file has flag 1, the answer is true; if
    // all flags are 1, `written` stays false and so does the answer.
    if (flag != kCopyWritten || !name[0]) return true;
    written = true;
    return !plat::path::exists(copyFolder_ + entryName(name, size));
  };
  if (!gone(entry.copyMade, entry.fileName, sizeof entry.fileName)) return false;
  if (attachFunctionOn()) {
    AttachCopy* c = attachCopies(entry);
    for (uint32_t k = 0, n = attachCopyCount(entry); c && k < n; ++k)
      if (!gone(c[k].copied, c[k].name, sizeof c[k].name)) return false;
  }
  return written;
}

bool COleDelayCopy::AllCopiesWritten(plat::memory::Global information) {
  ClipboardHeader* head = clipboardHeader(information);
  ClipboardEntry* e = clipboardEntries(information);
  if (!head || !e || !head->prepared) return false;
  for (uint32_t i = 0; i < head->count; ++i) {
    // Any nonzero flag counts, so a copy given up as 1 does not keep a drag out waiting.
    if (!e[i].copyMade) return false;
    if (!attachFunctionOn()) continue;
    AttachCopy* c = attachCopies(e[i]);
    for (uint32_t k = 0, n = attachCopyCount(e[i]); c && k < n; ++k)
      if (c[k].name[0] && !c[k].copied) return false;
  }
  return true;
}

int COleDelayCopy::DeleteClipboardDocumentFile(const ClipboardEntry& entry) {
  logDelayCopy("DeleteClipboardDocumentFile");
  if (copyFolder_.empty()) return 1;
  const std::string name = entryName(entry.fileName, sizeof entry.fileName);
  if (!name.empty()) removeCopy(copyFolder_ + name);
  // The attached copies are removed even if the function has been switched off since they were
  // written. The flags are left alone, so a file marked as written is not written again.
  AttachCopy* c = attachCopies(entry);
  for (uint32_t k = 0, n = attachCopyCount(entry); c && k < n; ++k)
    if (c[k].name[0]) removeCopy(copyFolder_ + entryName(c[k].name, sizeof c[k].name));
  return 1;
}

QByteArray COleDelayCopy::render(const QString& type) {
  // Nothing once the area is gone or the list is no longer the
  // application's (a later copy, cut or drag replaced it).
  if (!window_ || theApp().GetClipboardInformation() != information_) return {};
  const ClipboardHeader* head = clipboardHeader(information_);
  if (type == "image/png") {
    const ClipboardEntry* e = clipboardEntries(information_);
    if (!head || head->count == 0) return {};
    // Only an open folder is searched for a tile. Without a tile, or with a current page of 0,
    // page 1 is shown.
    CFdrDocCtrl* tile = area_->store.isOpenFolder(e[0].folder) ? area_->store.FindTile(e[0].document) : nullptr;
    const uint32_t page = tile ? std::max(tile->GetCurrentPage(), 1u) : 1;
    II_PGIMGINFO* image = nullptr;
    if (!area_->store.GetFolderDocumentPageImageInformation(e[0].folder, e[0].document, page, &image) || !image)
      return {};
    // pictureOf copies the pixels into its own image, so the page block can be freed right after
    // the conversion.
    const QByteArray png = plat::ui::pngOf(pictureOf(*image));
    iiGlobalFree(image);
    return png;
  }
  // A cut whose files an earlier paste moved away is done first.
  area_->CompleteClipboardCut();
  std::vector<std::string> paths;
  if (!OnRenderGlobalData(*area_, information_, paths)) return {};
  // Both file types come from the same paths, but only this one carries whether the list is a cut
  // or a copy.
  if (type == plat::ui::kCopiedFilesMimeType) return plat::ui::copiedFilesList(paths, head->kind == ClipboardCut);
  return plat::ui::uriList(paths);
}

}  // namespace paperdesk
