// CFdrDocCtrl: the folder binding, the trace lines and the names of a
// document's files; the record access itself is DocumentRecordAccess.
#include <paperdesk/fdr_doc_ctrl.h>
#include <scribe/records.h>

#include <algorithm>
#include <cstring>
#include <ctime>

#include "store_app.h"
#include "tile_places.h"

namespace paperdesk {

DocumentDate localNow() {
  timespec ts{};
  ::clock_gettime(CLOCK_REALTIME, &ts);
  std::tm tm{};
  ::localtime_r(&ts.tv_sec, &tm);
  return {uint16_t(tm.tm_year + 1900), uint16_t(tm.tm_mon + 1), uint16_t(tm.tm_mday),          uint16_t(tm.tm_hour),
          uint16_t(tm.tm_min),         uint16_t(tm.tm_sec),     uint16_t(ts.tv_nsec / 1000000)};
}

void CFdrDocCtrl::SetFolder(FolderNo folder, const std::string& path, FolderKind kind, bool writable) {
  record_.Close(false);
  record_.forget();
  placedKnown_ = false;
  tile_places::note(this);
  folder_ = folder;
  folderPath_ = path;
  kind_ = kind;
  writable_ = kind == DesktopFolder || writable;
}

void CFdrDocCtrl::trace(const char* method) const {
  const uint8_t level = theApp().settings().debugMode;
  if (level == 2 || level == 3)
    theApp().WriteLog(std::string("CFdrDocCtrl::") + method + "()", "Document No = " + std::to_string(document_));
}

void CFdrDocCtrl::failure(const char* method, const std::string& what) const {
  if (theApp().settings().debugMode == 4)
    theApp().WriteLog(std::string("CFdrDocCtrl::") + method + "()",
                      "Failure " + what + " : Document No = " + std::to_string(document_));
}

// --- names ------------------------------------------------------------------------

std::string CFdrDocCtrl::originalExtension() {
  const auto& scribe = theApp().scribe;
  if (!scribe.module) return {};
  auto list = std::make_unique<ScribeFormatList>();
  using Fn = uint32_t (*)(ScribeFormatList*);
  if (!scribe.entry<Fn>(ScribeEntry::ScribeGetSupportFormat)(list.get())) return {};
  for (uint32_t i = 0; i < std::min(list->dwNumFormats, SCRIBE_MAX_FORMATS); ++i) {
    const ScribeFormatEntry& e = list->aFormat[i];
    if (e.byPgFileForm == 1) return std::string(e.szExtension, strnlen(e.szExtension, sizeof e.szExtension));
  }
  return {};
}

// --- the record -------------------------------------------------------------------

// Each access ended is noted for the area's kept places (tile_places.h),
// as the record access notes the others.
int CFdrDocCtrl::UnlockDocumentInformation(DocumentInformation*, bool write) {
  if (record_.count() == 0) return 0;
  tile_places::note(this);
  // The place as the record holds it, for the in-view test without an access.
  if (const DocumentInformation* r = record_.held()) {
    placed_ = {r->left, r->top, r->left + int32_t(r->width), r->top + int32_t(r->height)};
    placedKnown_ = true;
  }
  return record_.Unlock(write);
}

bool CFdrDocCtrl::placedRect(TileRect& out) const {
  if (!placedKnown_ || record_.count() > 0 || !record_.asLastRead()) return false;
  out = placed_;
  return true;
}

}  // namespace paperdesk
