// CFdrDocCtrl: the attached original data of a document, the entries of
// its attachment list (AttachmentListAccess); each entry's file is stored
// beside the list as "<list stem>_<position+1>" with five digits at least
// and the extension of its display name.
#include <paperdesk/fdr_doc_ctrl.h>
#include <plat/ui/icons.h>
#include <plat/shell.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "store_app.h"

namespace paperdesk {

namespace fs = plat::file;

namespace {

constexpr size_t kNameCut = 299;

void putDisplayName(OriginalDataEntry& e, const std::string& name) {
  std::memset(e.name, 0, sizeof e.name);
  std::memcpy(e.name, name.data(), std::min(name.size(), kNameCut));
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

int CFdrDocCtrl::GetStoredFileNameOfOriginalData(std::string& out, const OriginalDataEntry& entry, uint32_t number) {
  GetOriginalDataInformationFileName(out, true, false);
  char digits[16];
  std::snprintf(digits, sizeof digits, "_%05u", number);
  out += digits;
  const std::string ext = storedExtension(displayNameOf(entry));
  if (!ext.empty()) out += "." + ext;
  return 1;
}

// --- the list ----------------------------------------------------------------------

OriginalDataInformation* CFdrDocCtrl::CreateOriginalDataInformation(uint32_t entries) {
  return attachments_.Create(entries);
}
OriginalDataInformation* CFdrDocCtrl::LockOriginalDataInformation(bool reread) { return attachments_.Lock(reread); }
int CFdrDocCtrl::UnlockOriginalDataInformation(OriginalDataInformation*, bool write) {
  return attachments_.Unlock(write);
}
int CFdrDocCtrl::OpenOriginalDataInformation(bool reread) { return attachments_.Open(reread); }
int CFdrDocCtrl::CloseOriginalDataInformation(bool write) { return attachments_.Close(write); }
int CFdrDocCtrl::DeleteOriginalDataInformation() { return attachments_.Delete(); }

// --- the entries --------------------------------------------------------------------

long CFdrDocCtrl::findOriginalData(OriginalDataInformation* list, uint32_t page, uint32_t index) const {
  uint32_t seen = 0;
  for (uint32_t p = 0; p < list->count; ++p)
    if (list->entries()[p].page == page && seen++ == index) return long(p);
  return -1;
}

OriginalDataInformation* CFdrDocCtrl::lockAttachments(bool reread, DocumentInformation*& record) {
  record = LockDocumentInformation(false);
  if (!record) return nullptr;
  OriginalDataInformation* list = record->type == 1 ? LockOriginalDataInformation(reread) : nullptr;
  if (!list) {
    UnlockDocumentInformation(record, false);
    record = nullptr;
  }
  return list;
}

void CFdrDocCtrl::releaseAttachments(OriginalDataInformation* list, DocumentInformation* record, bool write) {
  UnlockOriginalDataInformation(list, write);
  UnlockDocumentInformation(record, false);
}

int CFdrDocCtrl::GetNumberOfOriginalData(uint32_t page, uint32_t* total) {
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

int CFdrDocCtrl::GetNameOfOriginalData(std::string& out, uint32_t page, uint32_t index) {
  DocumentInformation* record = nullptr;
  OriginalDataInformation* list = lockAttachments(false, record);
  if (!list) return 0;
  const long at = findOriginalData(list, page, index);
  if (at >= 0) out = displayNameOf(list->entries()[at]);
  releaseAttachments(list, record, false);
  return at >= 0;
}

int CFdrDocCtrl::SetNameOfOriginalData(const std::string& name, uint32_t page, uint32_t index) {
  DocumentInformation* record = nullptr;
  OriginalDataInformation* list = lockAttachments(true, record);
  if (!list) return 0;
  const long at = findOriginalData(list, page, index);
  if (at >= 0) putDisplayName(list->entries()[at], name);
  releaseAttachments(list, record, at >= 0);
  return at >= 0;
}

int CFdrDocCtrl::GetFileNameOfOriginalData(std::string& out, uint32_t page, uint32_t index) {
  DocumentInformation* record = nullptr;
  OriginalDataInformation* list = lockAttachments(false, record);
  if (!list) return 0;
  const long at = findOriginalData(list, page, index);
  if (at >= 0) GetStoredFileNameOfOriginalData(out, list->entries()[at], uint32_t(at) + 1);
  releaseAttachments(list, record, false);
  return at >= 0;
}

int CFdrDocCtrl::GetTypeNameOfOriginalData(std::string& out, uint32_t page, bool common, uint32_t index) {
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

uint32_t CFdrDocCtrl::GetIconOfOriginalData(uint32_t page, uint32_t index, bool large) {
  std::string path;
  if (!GetFileNameOfOriginalData(path, page, index)) return 0;
  return plat::ui::icons::ofFile(path, large ? 32 : 16);
}

int CFdrDocCtrl::ImportOriginalDataFile(const std::string& source, uint32_t page, OriginalDataInformation* list,
                                        const char* displayName) {
  trace("ImportOriginalDataFile");
  // A program is never copied in: the list is another user's to open.
  if (source.empty() || !list || list != attachments_.held() || list->count >= attachments_.capacity() ||
      plat::shell::runsAsProgram(source))
    return 0;
  OriginalDataEntry& e = list->entries()[list->count];
  std::memset(&e, 0, sizeof e);
  const size_t slash = source.rfind('/');
  putDisplayName(e, displayName ? std::string(displayName) : source.substr(slash == std::string::npos ? 0 : slash + 1));
  std::string stored;
  GetStoredFileNameOfOriginalData(stored, e, list->count + 1);
  std::error_code ec;
  removeFile(stored);
  if (!std::filesystem::copy_file(source, stored, std::filesystem::copy_options::overwrite_existing, ec)) {
    failure("ImportOriginalDataFile", "copy " + stored);
    std::memset(&e, 0, sizeof e);
    return 0;
  }
  fs::Times t;
  uint8_t attributes = 0;
  if (fs::times(source, t) == fs::Status::Ok) {
    const bool readOnly = fs::attributes(stored, attributes) == fs::Status::Ok && (attributes & fs::kAttrReadOnly);
    if (readOnly) fs::setAttributes(stored, attributes & ~fs::kAttrReadOnly);
    fs::setTimes(stored, t.written, t.accessed);
    if (readOnly) fs::setAttributes(stored, attributes);
  }
  e.page = page;
  ++list->count;
  return 1;
}

int CFdrDocCtrl::AttachOriginalData(uint32_t page, const char* displayName, const std::string& source, bool write) {
  trace("AttachOriginalData");
  // Refused before the list is touched (a missing file cannot be told from a program).
  if (source.empty() || plat::shell::runsAsProgram(source)) return 0;
  uint32_t total = 0;
  GetNumberOfOriginalData(page, &total);
  int ok = 0;
  if (total > 0) {
    OriginalDataInformation* list = LockOriginalDataInformation(true);
    if (!list) return 0;
    std::vector<uint8_t> saved(reinterpret_cast<uint8_t*>(list),
                               reinterpret_cast<uint8_t*>(list) + originalDataBytes(list->count));
    UnlockOriginalDataInformation(list, false);
    list = CreateOriginalDataInformation(total + 1);
    if (!list) {
      // The old list was emptied by the creation: put it back whole.
      fs::replaceContent(attachments_.listPath(), saved);
      return 0;
    }
    std::memcpy(list, saved.data(), saved.size());
    ok = ImportOriginalDataFile(source, page, list, displayName);
    // Written either way: the previous entries stay when the import failed.
    UnlockOriginalDataInformation(list, true);
  } else {
    DocumentInformation* record = LockDocumentInformation(write);
    if (!record) return 0;
    // A list there that cannot be read is another user's or damaged: kept.
    bool damaged = isFile(attachments_.listPath());
    if (damaged) {
      if (OriginalDataInformation* old = LockOriginalDataInformation(true)) {
        damaged = false;
        UnlockOriginalDataInformation(old, false);
      }
    }
    if (record->status == 0 || damaged) {
      UnlockDocumentInformation(record, false);
      return 0;
    }
    if (OriginalDataInformation* list = CreateOriginalDataInformation(1)) {
      list->documentNo = document_;
      list->count = 0;
      ok = ImportOriginalDataFile(source, page, list, displayName);
      if (ok) record->type = 1;
      UnlockOriginalDataInformation(list, true);
      if (!ok) DeleteOriginalDataInformation();
    }
    UnlockDocumentInformation(record, write && ok);
  }
  CloseOriginalDataInformation(true);
  if (ok) repaint();
  return ok;
}

int CFdrDocCtrl::AttachOriginalData(uint32_t page, bool write) {
  trace("AttachOriginalData");
  DocumentInformation* record = LockDocumentInformation(write);
  if (!record) return 0;
  const int n = record->status != 0 && page <= record->pageCount ? GetNumberOfOriginalData(page) : 0;
  int ok = n > 0;
  for (int i = 0; i < n && ok; ++i) ok = DeleteOriginalData(page, 0);
  if (n > 0) repaint();
  UnlockDocumentInformation(record, write && ok);
  return ok;
}

int CFdrDocCtrl::DeleteOriginalData(uint32_t page, uint32_t index) {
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
    repaint();
  } else {
    failure("DeleteOriginalData", "move " + from);
  }
  // The entries already moved name the files already renamed: they are
  // written back even when a later file stopped the removal.
  releaseAttachments(list, record, true);
  return ok;
}

}  // namespace paperdesk
