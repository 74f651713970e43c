// The exports of the document-access library.
#include <plat/export.h>
#include <plat/file.h>
#include <plat/path.h>
#include <plat/regular_file.h>
#include <plat/text.h>
#include <qmb/qmb.h>

#include <cstring>
#include <memory>
#include <new>

#include "formats.h"

namespace qmb {
namespace {

namespace pf = plat::file;

// What a list handle points to. The folder is kept because relative document paths of the records
// are resolved against it.
struct List {
  std::string folder;
  std::vector<MvpfRecord> records;
};

// What a document handle points to. Reading and setting command texts share the one position
// `next`, so each moves the other.
struct Document {
  std::string path;
  Vpf vpf;
  bool fresh = false;  // made by QmbVpfNewOpen: written at the close
  size_t next = 0;     // the next command text to give or take
};

int32_t readText(const std::string& path, std::string& text) {
  std::vector<uint8_t> bytes;
  pf::File f;
  uint64_t size = 0;
  // Only a regular file: the open of a pipe would wait for a writer.
  if (pf::openRegularRead(f, path) != pf::Status::Ok || f.size(size) != pf::Status::Ok) return QMB_NOT_FOUND;
  // Checked before the text is resized, so an oversized file costs no memory.
  if (size > kMostFileBytes) return QMB_BAD_FORMAT;
  text.resize(size);
  if (size && f.readAt(0, text.data(), size) != pf::Status::Ok) return QMB_NOT_FOUND;
  return 0;
}

// `size` includes the ending zero: a 1024-byte buffer takes up to 1023 bytes of text. A longer
// text is not cut but refused, leaving an empty string.
int32_t copyOut(char* out, size_t size, std::string_view text) {
  if (!out) return QMB_BAD_ARGUMENT;
  if (text.size() >= size) {
    out[0] = 0;
    return QMB_NO_SUCH_RECORD;
  }
  std::memcpy(out, text.data(), text.size());
  out[text.size()] = 0;
  return 0;
}

std::string nativeOf(const char* path) {
  std::string p = path ? path : "";
  return plat::path::isWindowsPath(p) ? plat::path::fromWindows(p) : p;
}

// Null for a null list and for a number outside 1 to the record count. Zero has to be caught
// before the subtraction, which would wrap. The record belongs to the list and lasts until the
// list is closed.
const MvpfRecord* recordOf(void* list, uint32_t record) {
  auto* l = static_cast<List*>(list);
  if (!l || record == 0 || record > l->records.size()) return nullptr;
  return &l->records[record - 1];
}

// Shared by the keyword, title and jump entries; `pick` chooses the member. An unsound record is
// refused here although it is counted and QmbMvpfGetRecStr still gives its line.
template <class Field>
int32_t field(void* list, uint32_t record, char* out, Field pick) {
  if (out) out[0] = 0;
  const MvpfRecord* r = recordOf(list, record);
  if (!r || !r->sound) return QMB_NO_SUCH_RECORD;
  return copyOut(out, QMB_FIELD_SIZE, pick(*r));
}

// The source is read whole before the target is touched, so an unreadable source leaves the target
// as it was. The size limit of readText holds for images too: a larger one answers QMB_BAD_FORMAT.
int32_t copyFile(const std::string& from, const std::string& to) {
  std::string text;
  if (int32_t r = readText(from, text)) return r;
  if (pf::replaceContent(to, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()), 0600) !=
      pf::Status::Ok)
    return QMB_WRITE_FAILED;
  return 0;
}

// A file name of the document resolved: plain names in `folder`.
std::string resolve(const std::string& name, const std::string& folder) {
  // With an empty folder a plain name stays relative and so resolves in the current folder.
  if (plat::path::isPlainFileName(name)) return folder.empty() ? name : plat::path::join(folder, name);
  return plat::path::isWindowsPath(name) ? plat::path::fromWindows(name) : name;
}

int32_t loadDocument(const std::string& path, Document& d) {
  std::string text;
  if (int32_t r = readText(path, text)) return r;
  if (!parseVpf(text, d.vpf)) return QMB_BAD_FORMAT;
  // Set only on success; after a failed parse `d.vpf` may hold the part read so far.
  d.path = path;
  return 0;
}

int32_t writeDocument(const Document& d) {
  std::string text = formatVpf(d.vpf);
  return pf::replaceContent(d.path, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()), 0644) ==
                 pf::Status::Ok
             ? 0
             : QMB_WRITE_FAILED;
}

}  // namespace
}  // namespace qmb

using qmb::Document;
using qmb::List;

namespace {
// The one interface of the process: a token, opened and closed once.
int interfaceToken = 0;
}  // namespace

// Every open hands out the address of the same token, so there is nothing to allocate or free.
NV_ENTRY int32_t QmbOpenInterface(void*, const char*, void** interfaceOut) {
  return plat::guardedEntry(QMB_BAD_ARGUMENT, [&] {
    if (!interfaceOut) return QMB_BAD_ARGUMENT;
    *interfaceOut = &interfaceToken;
    return 0;
  });
}

NV_ENTRY int32_t QmbCloseInterface(void* interfaceHandle) {
  return interfaceHandle == &interfaceToken ? 0 : QMB_BAD_ARGUMENT;
}

NV_ENTRY int32_t QmbMvpfOpen(const char* path, void** list) {
  return plat::guardedEntry(QMB_BAD_FORMAT, [&] {
    if (!list) return QMB_BAD_ARGUMENT;
    *list = nullptr;
    std::string native = qmb::nativeOf(path), text;
    if (int32_t r = qmb::readText(native, text)) return r;
    // Owned here until the release below, so a failed parse frees it; afterwards the caller owns
    // it and gives it back through QmbMvpfClose.
    auto made = std::make_unique<List>();
    if (!qmb::parseMvpf(text, made->records)) return QMB_BAD_FORMAT;
    made->folder = plat::path::folderOf(native);
    *list = made.release();
    return 0;
  });
}

NV_ENTRY int32_t QmbMvpfClose(void* list) {
  // Deleting null does nothing, so closing a null list answers 0, unlike QmbVpfClose.
  delete static_cast<List*>(list);
  return 0;
}

NV_ENTRY int32_t QmbMvpfGetRecCount(void* list, uint32_t* count) {
  if (!list || !count) return QMB_BAD_ARGUMENT;
  *count = uint32_t(static_cast<List*>(list)->records.size());
  return 0;
}

NV_ENTRY int32_t QmbMvpfGetRecStr(void* list, uint32_t record, char* out) {
  return plat::guardedEntry(QMB_BAD_ARGUMENT, [&] {
    // Emptied first, so that a caller who ignores the code finds an empty text and not an old one.
    if (out) out[0] = 0;
    const qmb::MvpfRecord* r = qmb::recordOf(list, record);
    return r ? qmb::copyOut(out, QMB_TEXT_SIZE, r->line) : QMB_NO_SUCH_RECORD;
  });
}

NV_ENTRY int32_t QmbMvpfGetKeywordStr(void* list, uint32_t record, char* out) {
  return plat::guardedEntry(QMB_BAD_ARGUMENT,
                            [&] { return qmb::field(list, record, out, [](auto& r) { return r.keyword; }); });
}

NV_ENTRY int32_t QmbMvpfGetTitleStr(void* list, uint32_t record, char* out) {
  return plat::guardedEntry(QMB_BAD_ARGUMENT,
                            [&] { return qmb::field(list, record, out, [](auto& r) { return r.title; }); });
}

NV_ENTRY int32_t QmbMvpfGetJampPage(void* list, uint32_t record, char* out) {
  return plat::guardedEntry(QMB_BAD_ARGUMENT,
                            [&] { return qmb::field(list, record, out, [](auto& r) { return r.jump; }); });
}

NV_ENTRY int32_t QmbMvpfGetVpfPath(void* list, uint32_t record, char* out) {
  return plat::guardedEntry(QMB_BAD_ARGUMENT, [&] {
    if (out) out[0] = 0;
    const qmb::MvpfRecord* r = qmb::recordOf(list, record);
    if (!r || !r->sound) return QMB_NO_SUCH_RECORD;
    // An empty path is answered as success with an empty text; joined, it would name the list's
    // folder.
    if (r->path.empty()) return 0;
    std::string path = r->path;
    // In a list from "/lists", "a/b.vpf" becomes "/lists/a/b.vpf". A Windows path is handed out as
    // stored, not converted.
    if (!plat::path::isWindowsPath(path) && path[0] != '/') path = plat::path::join(static_cast<List*>(list)->folder, path);
    return qmb::copyOut(out, QMB_TEXT_SIZE, path);
  });
}

NV_ENTRY int32_t QmbVpfOpen(const char* path, void** document) {
  return plat::guardedEntry(QMB_BAD_FORMAT, [&] {
    if (!document) return QMB_BAD_ARGUMENT;
    *document = nullptr;
    auto made = std::make_unique<Document>();
    if (int32_t r = qmb::loadDocument(qmb::nativeOf(path), *made)) return r;
    *document = made.release();
    return 0;
  });
}

NV_ENTRY int32_t QmbVpfNewOpen(const char* path, void** document) {
  return plat::guardedEntry(QMB_BAD_ARGUMENT, [&] {
    if (!document) return QMB_BAD_ARGUMENT;
    *document = nullptr;
    if (!path || !*path) return QMB_BAD_ARGUMENT;
    auto made = std::make_unique<Document>();
    made->path = qmb::nativeOf(path);
    // A document written again keeps its annotation file; its pages are new.
    Document old;
    // A failed load is no error here: a missing or unreadable old document just leaves the
    // annotation name empty. The old file itself stays untouched until the close.
    if (qmb::loadDocument(made->path, old) == 0) made->vpf.annotations = old.vpf.annotations;
    made->fresh = true;
    *document = made.release();
    return 0;
  });
}

NV_ENTRY int32_t QmbVpfClose(void* document) {
  return plat::guardedEntry(QMB_WRITE_FAILED, [&] {
    // Taken over at once, so the document is freed even when the write fails; the handle must not
    // be used again after any answer.
    std::unique_ptr<Document> d(static_cast<Document*>(document));
    if (!d) return QMB_BAD_ARGUMENT;
    // Texts set on a document from QmbVpfOpen change it in memory only, because `fresh` is false
    // there.
    return d->fresh ? qmb::writeDocument(*d) : 0;
  });
}

NV_ENTRY int32_t QmbVpfGetPageCount(void* document, uint32_t* count) {
  if (!document || !count) return QMB_BAD_ARGUMENT;
  *count = uint32_t(static_cast<Document*>(document)->vpf.pages.size());
  return 0;
}

NV_ENTRY int32_t QmbVpfGetFleCommandStr(void* document, int32_t first, char* out) {
  return plat::guardedEntry(QMB_BAD_ARGUMENT, [&] {
    if (out) out[0] = 0;
    auto* d = static_cast<Document*>(document);
    if (!d || !out) return QMB_BAD_ARGUMENT;
    if (first) d->next = 0;
    if (d->next >= d->vpf.pages.size()) return QMB_NO_SUCH_RECORD;
    // The position moves on with each text given, and the call after the last page answers
    // QMB_NO_SUCH_RECORD, which ends a caller's loop.
    return qmb::copyOut(out, QMB_TEXT_SIZE, d->vpf.pages[d->next++]);
  });
}

NV_ENTRY int32_t QmbVpfSetFleCommandStr(void* document, int32_t first, const char* text) {
  return plat::guardedEntry(QMB_BAD_ARGUMENT, [&] {
    auto* d = static_cast<Document*>(document);
    if (!d || !text) return QMB_BAD_ARGUMENT;
    qmb::PageFiles files;
    std::string t = text;
    // The 5 is the length of "Page=": 1018 + 5 = 1023, the longest line the parser reads back. The
    // check comes before the clearing, so a refused text leaves the pages as they were.
    if (t.size() > qmb::kMostLineBytes - 5 || !qmb::parseCommand(t, files)) return QMB_BAD_REFERENCE;
    if (first) {
      d->vpf.pages.clear();
      d->next = 0;
    }
    // Replaces the page at the position, or appends at the end. With pages A, B, C and one text
    // read from the start, the position is 1 and the new text replaces B.
    if (d->next < d->vpf.pages.size()) d->vpf.pages[d->next] = t;
    else if (d->vpf.pages.size() < qmb::kMostPages) d->vpf.pages.push_back(t);
    else return QMB_NO_SUCH_RECORD;
    ++d->next;
    return 0;
  });
}

NV_ENTRY int32_t QmbAcsLoadImageFileEx(const char* command, const char* target, int32_t mode, int32_t* highRes) {
  return plat::guardedEntry(QMB_BAD_ARGUMENT, [&] {
    if (highRes) *highRes = 0;
    if (!command || !target || !*target) return QMB_BAD_ARGUMENT;
    qmb::PageFiles files;
    // Both names must be acceptable, even though just one of them is copied.
    if (!qmb::parseCommand(command, files) || !qmb::acceptableName(files.full) ||
        (!files.display.empty() && !qmb::acceptableName(files.display)))
      return QMB_BAD_REFERENCE;
    bool display = mode == 0 && !files.display.empty();
    if (int32_t r = qmb::copyFile(qmb::resolve(display ? files.display : files.full, ""), qmb::nativeOf(target))) return r;
    // Tells whether the page has a display image of its own, whichever image the mode chose; it
    // stays 0 when the copy fails.
    if (highRes) *highRes = files.display.empty() ? 0 : 1;
    return 0;
  });
}

NV_ENTRY int32_t QmbAcsLoadImageFile(const char* command, const char* target) {
  return QmbAcsLoadImageFileEx(command, target, 1, nullptr);
}

NV_ENTRY int32_t QmbGetPageData(void* document, uint32_t page, char* out) {
  return plat::guardedEntry(QMB_BAD_ARGUMENT, [&] {
    if (out) out[0] = 0;
    auto* d = static_cast<Document*>(document);
    // Direct access by number from 1; the position of QmbVpfGetFleCommandStr does not move.
    if (!d || page == 0 || page > d->vpf.pages.size()) return QMB_NO_SUCH_RECORD;
    return qmb::copyOut(out, QMB_TEXT_SIZE, d->vpf.pages[page - 1]);
  });
}

NV_ENTRY int32_t QmbAcsLoadRqtnFile(const char* documentPath, const char* target) {
  return plat::guardedEntry(QMB_BAD_ARGUMENT, [&] {
    Document d;
    if (!target || !*target) return QMB_BAD_ARGUMENT;
    std::string native = qmb::nativeOf(documentPath);
    if (int32_t r = qmb::loadDocument(native, d)) return r;
    if (d.vpf.annotations.empty()) return QMB_NO_ANNOTATIONS;
    // The name is joined to the document's folder, so one that is not plain is refused before it
    // can lead elsewhere.
    if (!plat::path::isPlainFileName(d.vpf.annotations)) return QMB_BAD_REFERENCE;
    return qmb::copyFile(plat::path::join(plat::path::folderOf(native), d.vpf.annotations), qmb::nativeOf(target));
  });
}

NV_ENTRY int32_t QmbAcsUpdateRqtnFile(const char* documentPath, const char* original) {
  return plat::guardedEntry(QMB_WRITE_FAILED, [&] {
    Document d;
    std::string native = qmb::nativeOf(documentPath);
    if (!original) return QMB_BAD_ARGUMENT;
    if (int32_t r = qmb::loadDocument(native, d)) return r;
    // A plain name already in the document is used again; otherwise "a.vpf" gets "a.vpf.pdk".
    std::string name = plat::path::isPlainFileName(d.vpf.annotations)
                           ? d.vpf.annotations
                           : plat::path::fileNameOf(native) + ".pdk";
    // Copied before the document is written, so a failed copy leaves the document without a name
    // for a file that is not there.
    if (int32_t r = qmb::copyFile(qmb::nativeOf(original), plat::path::join(plat::path::folderOf(native), name))) return r;
    d.vpf.annotations = name;
    return qmb::writeDocument(d);
  });
}

NV_ENTRY int32_t QmbAcsUpdateVpfFile(const char* documentPath) {
  return plat::guardedEntry(QMB_WRITE_FAILED, [&] {
    Document d;
    std::string native = qmb::nativeOf(documentPath);
    if (int32_t r = qmb::loadDocument(native, d)) return r;
    const std::string folder = plat::path::folderOf(native), stem = plat::path::fileNameOf(native);
    // The texts change in memory and the document is written once after the last page. An error on
    // the way leaves the document file unchanged, though files copied for earlier pages remain.
    for (size_t i = 0; i < d.vpf.pages.size(); ++i) {
      qmb::PageFiles files;
      if (!qmb::parseCommand(d.vpf.pages[i], files)) return QMB_BAD_REFERENCE;
      std::string text = "L,";
      int part = 0;
      // parseCommand guarantees a full name, so `part` is 0 for the full image and 1 for the
      // display image.
      for (const std::string* name : {&files.full, &files.display}) {
        if (name->empty()) continue;
        if (!qmb::acceptableName(*name)) return QMB_BAD_REFERENCE;
        std::string kept = *name;
        if (!plat::path::isPlainFileName(kept)) {
          // For page 2 of "a.vpf" the copies are "a.vpf_2.tif" and "a.vpf_2d.tif", and the text
          // becomes "L,a.vpf_2.tif,a.vpf_2d.tif". The page number and the "d" keep the names of
          // one document apart.
          kept = stem + "_" + std::to_string(i + 1) + (part ? "d" : "") + ".tif";
          if (int32_t r = qmb::copyFile(qmb::resolve(*name, ""), plat::path::join(folder, kept))) return r;
        }
        text += (part ? "," : "") + kept;
        ++part;
      }
      d.vpf.pages[i] = text;
    }
    return qmb::writeDocument(d);
  });
}
