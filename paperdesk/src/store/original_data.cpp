// AttachedOriginalData: the attached original data of a document, the entries of
// its attachment list (AttachmentListAccess); each entry's file is stored
// beside the list as "<list stem>_<position+1>" with five digits at least
// and the extension of its display name.
#include <paperdesk/attached_original_data.h>
#include <paperdesk/fdr_doc_ctrl.h>
#include <paperdesk/name_text.h>
#include <plat/ui/icons.h>
#include <plat/last_error.h>
#include <plat/shell.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

#include "store_app.h"
#include "whole_copy.h"

namespace paperdesk {

namespace fs = plat::file;

namespace {

constexpr size_t kNameCut = 299;

void putDisplayName(OriginalDataEntry& e, const std::string& name) {
  std::memset(e.name, 0, sizeof e.name);
  const std::string_view kept = plat::text::cutAtBoundary(name, kNameCut);
  std::memcpy(e.name, kept.data(), kept.size());
}

std::string displayNameOf(const OriginalDataEntry& e) { return std::string(e.name, strnlen(e.name, sizeof e.name)); }

bool isFile(const std::string& path) {
  fs::File f;
  return f.open(path, fs::kRead, fs::kShareAll, fs::Create::OpenExisting) == fs::Status::Ok;
}

// Deletes a file that may be read-only.
void removeFile(const std::string& path) {
  uint8_t attributes = 0;
  if (fs::attributes(path, attributes) == fs::Status::Ok && (attributes & fs::kAttrReadOnly))
    fs::setAttributes(path, attributes & ~fs::kAttrReadOnly);
  fs::remove(path);
}

}  // namespace

std::string storedExtension(const std::string& displayName) {
  const size_t dot = displayName.rfind('.');
  if (dot == std::string::npos) return {};
  const std::string ext = displayName.substr(dot + 1);
  if (ext.empty() || ext.size() > 16) return {};
  for (const char c : ext)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-')) return {};
  return ext;
}

int AttachedOriginalData::GetStoredFileNameOfOriginalData(std::string& out, const OriginalDataEntry& entry,
                                                          uint32_t number) {
  tile_.GetOriginalDataInformationFileName(out, true, false);
  char digits[16];
  std::snprintf(digits, sizeof digits, "_%05u", number);
  out += digits;
  const std::string ext = storedExtension(displayNameOf(entry));
  if (!ext.empty()) out += "." + ext;
  return 1;
}

// --- the entries --------------------------------------------------------------------

long AttachedOriginalData::findOriginalData(OriginalDataInformation* list, uint32_t page, uint32_t index) const {
  uint32_t seen = 0;
  for (uint32_t p = 0; p < list->count; ++p)
    if (list->entries()[p].page == page && seen++ == index) return long(p);
  return -1;
}

OriginalDataInformation* AttachedOriginalData::lockAttachments(bool reread, DocumentInformation*& record) {
  record = tile_.LockDocumentInformation(false);
  if (!record) return nullptr;
  OriginalDataInformation* list = record->type == 1 ? tile_.LockOriginalDataInformation(reread) : nullptr;
  if (!list) {
    tile_.UnlockDocumentInformation(record, false);
    record = nullptr;
  }
  return list;
}

void AttachedOriginalData::releaseAttachments(OriginalDataInformation* list, DocumentInformation* record, bool write) {
  tile_.UnlockOriginalDataInformation(list, write);
  tile_.UnlockDocumentInformation(record, false);
}

int AttachedOriginalData::GetNumberOfOriginalData(uint32_t page, uint32_t* total) {
  if (total) *total = 0;
  DocumentInformation* record = nullptr;
  OriginalDataInformation* list = lockAttachments(true, record);
  if (!list) return 0;
  int n = 0;
  for (uint32_t p = 0; p < list->count; ++p) n += list->entries()[p].page == page;
  if (total) *total = list->count;
  releaseAttachments(list, record, false);
  return n;
}

int AttachedOriginalData::GetNameOfOriginalData(std::string& out, uint32_t page, uint32_t index) {
  DocumentInformation* record = nullptr;
  OriginalDataInformation* list = lockAttachments(false, record);
  if (!list) return 0;
  const long at = findOriginalData(list, page, index);
  if (at >= 0) out = displayNameOf(list->entries()[at]);
  releaseAttachments(list, record, false);
  return at >= 0;
}

int AttachedOriginalData::SetNameOfOriginalData(const std::string& name, uint32_t page, uint32_t index) {
  DocumentInformation* record = nullptr;
  OriginalDataInformation* list = lockAttachments(true, record);
  if (!list) return 0;
  const long at = findOriginalData(list, page, index);
  if (at >= 0) putDisplayName(list->entries()[at], name);
  releaseAttachments(list, record, at >= 0);
  return at >= 0;
}

int AttachedOriginalData::GetFileNameOfOriginalData(std::string& out, uint32_t page, uint32_t index) {
  DocumentInformation* record = nullptr;
  OriginalDataInformation* list = lockAttachments(false, record);
  if (!list) return 0;
  const long at = findOriginalData(list, page, index);
  if (at >= 0) GetStoredFileNameOfOriginalData(out, list->entries()[at], uint32_t(at) + 1);
  releaseAttachments(list, record, false);
  return at >= 0;
}

int AttachedOriginalData::GetTypeNameOfOriginalData(std::string& out, uint32_t page, bool common, uint32_t index) {
  DocumentInformation* record = nullptr;
  OriginalDataInformation* list = lockAttachments(false, record);
  if (!list) return 0;
  const auto typeOf = [&](long at) {
    std::string path;
    GetStoredFileNameOfOriginalData(path, list->entries()[at], uint32_t(at) + 1);
    std::string type;
    CPaperdeskApp::GetFileTypeName(path, &type);
    return type;
  };
  const long at = findOriginalData(list, page, common ? 0 : index);
  std::string type = at >= 0 ? typeOf(at) : std::string();
  for (long p = at + 1; common && !type.empty() && p < long(list->count); ++p)
    if (list->entries()[p].page == page && typeOf(p) != type) type.clear();
  releaseAttachments(list, record, false);
  if (type.empty()) return 0;
  out = type;
  return 1;
}

uint32_t AttachedOriginalData::GetIconOfOriginalData(uint32_t page, uint32_t index, bool large) {
  std::string path;
  if (!GetFileNameOfOriginalData(path, page, index)) return 0;
  return plat::ui::icons::ofFile(path, large ? 32 : 16);
}

int AttachedOriginalData::ImportOriginalDataFile(const std::string& source, uint32_t page,
                                                 OriginalDataInformation* list, const char* displayName) {
  tile_.trace("ImportOriginalDataFile");
  // A program is never copied in: the list is another user's to open.
  if (source.empty() || !list || list != tile_.attachments_.held() || list->count >= tile_.attachments_.capacity() ||
      plat::shell::runsAsProgram(source))
    return 0;
  OriginalDataEntry& e = list->entries()[list->count];
  std::memset(&e, 0, sizeof e);
  const size_t slash = source.rfind('/');
  // The source keeps its bytes to be copied; the name shown is their text.
  putDisplayName(e,
                 textOfName(displayName ? std::string_view(displayName)
                                        : std::string_view(source).substr(slash == std::string::npos ? 0 : slash + 1)));
  std::string stored;
  GetStoredFileNameOfOriginalData(stored, e, list->count + 1);
  removeFile(stored);
  // A copy the disk stopped goes again: nothing of it stays in the folder,
  // and the full disk stays the last error for the failure's box.
  // The copy keeps the source's times and its read-only attribute.
  if (!copyIntoStore(source, stored, {true, ReadOnlyCopy::AsSource})) {
    const uint32_t error = plat::GetLastError();
    tile_.failure("ImportOriginalDataFile", "copy " + stored);
    std::memset(&e, 0, sizeof e);
    plat::SetLastError(error);
    return 0;
  }
  e.page = page;
  ++list->count;
  return 1;
}

int AttachedOriginalData::AttachOriginalData(uint32_t page, const char* displayName, const std::string& source,
                                             bool write) {
  tile_.trace("AttachOriginalData");
  // Refused before the list is touched (a missing file cannot be told from a program).
  if (source.empty() || plat::shell::runsAsProgram(source)) return 0;
  uint32_t total = 0;
  GetNumberOfOriginalData(page, &total);
  int ok = 0;
  if (total > 0) {
    OriginalDataInformation* list = tile_.LockOriginalDataInformation(true);
    if (!list) return 0;
    std::vector<uint8_t> saved(reinterpret_cast<uint8_t*>(list),
                               reinterpret_cast<uint8_t*>(list) + originalDataBytes(list->count));
    tile_.UnlockOriginalDataInformation(list, false);
    list = tile_.CreateOriginalDataInformation(total + 1);
    if (!list) {
      // The old list was emptied by the creation: put it back whole.
      fs::replaceContent(tile_.attachments_.listPath(), saved);
      return 0;
    }
    std::memcpy(list, saved.data(), saved.size());
    ok = ImportOriginalDataFile(source, page, list, displayName);
    // Written either way: the previous entries stay when the import failed.
    tile_.UnlockOriginalDataInformation(list, true);
  } else {
    DocumentInformation* record = tile_.LockDocumentInformation(write);
    if (!record) return 0;
    // A list there that cannot be read is another user's or damaged: kept.
    bool damaged = isFile(tile_.attachments_.listPath());
    if (damaged) {
      if (OriginalDataInformation* old = tile_.LockOriginalDataInformation(true)) {
        damaged = false;
        tile_.UnlockOriginalDataInformation(old, false);
      }
    }
    if (record->status == 0 || damaged) {
      tile_.UnlockDocumentInformation(record, false);
      return 0;
    }
    if (OriginalDataInformation* list = tile_.CreateOriginalDataInformation(1)) {
      list->documentNo = tile_.document_;
      list->count = 0;
      ok = ImportOriginalDataFile(source, page, list, displayName);
      if (ok) record->type = 1;
      tile_.UnlockOriginalDataInformation(list, true);
      if (!ok) tile_.DeleteOriginalDataInformation();
    }
    tile_.UnlockDocumentInformation(record, write && ok);
  }
  tile_.CloseOriginalDataInformation(true);
  if (ok) tile_.repaint();
  return ok;
}

int AttachedOriginalData::AttachOriginalData(uint32_t page, bool write) {
  tile_.trace("AttachOriginalData");
  DocumentInformation* record = tile_.LockDocumentInformation(write);
  if (!record) return 0;
  const int n = record->status != 0 && page <= record->pageCount ? GetNumberOfOriginalData(page) : 0;
  int ok = n > 0;
  for (int i = 0; i < n && ok; ++i) ok = DeleteOriginalData(page, 0);
  if (n > 0) tile_.repaint();
  tile_.UnlockDocumentInformation(record, write && ok);
  return ok;
}

int AttachedOriginalData::DeleteOriginalData(uint32_t page, uint32_t index) {
  DocumentInformation* record = nullptr;
  OriginalDataInformation* list = lockAttachments(true, record);
  if (!list) return 0;
  const long j = findOriginalData(list, page, index);
  if (j < 0) {
    releaseAttachments(list, record, false);
    return 0;
  }
  OriginalDataEntry* entries = list->entries();
  std::string from, to;
  GetStoredFileNameOfOriginalData(from, entries[j], uint32_t(j) + 1);
  if (isFile(from)) removeFile(from);
  bool ok = true;
  for (uint32_t m = uint32_t(j) + 1; m < list->count && ok; ++m) {
    GetStoredFileNameOfOriginalData(from, entries[m], m + 1);
    GetStoredFileNameOfOriginalData(to, entries[m], m);
    ok = isFile(from);
    if (!ok) break;
    if (isFile(to)) removeFile(to);
    ok = std::rename(from.c_str(), to.c_str()) == 0;
    if (!ok) break;
    entries[m - 1].page = entries[m].page;
    std::memcpy(entries[m - 1].name, entries[m].name, sizeof entries[m].name);
  }
  if (ok) {
    --list->count;
    tile_.repaint();
  } else {
    tile_.failure("DeleteOriginalData", "move " + from);
  }
  // The entries already moved name the files already renamed: they are
  // written back even when a later file stopped the removal.
  releaseAttachments(list, record, true);
  return ok;
}

}  // namespace paperdesk
