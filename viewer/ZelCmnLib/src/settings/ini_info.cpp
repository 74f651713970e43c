// The settings record's load and save, the stamp folder as an image of
// one page a stamp, and the library's log calls.
#include <plat/export.h>
#include <plat/file.h>
#include <plat/path.h>
#include <plat/text.h>
#include <zelcmn/ant_api.h>
#include <zelcmn/bitmap.h>
#include <zelcmn/errors.h>
#include <zelcmn/gen.h>
#include <zelcmn/ini_info.h>
#include <zelcmn/page_edit.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "base/gen.h"
#include "document/image.h"
#include "document/page_store.h"
#include "output/save_steps.h"
#include "base/wait_cursor.h"

namespace {

// The registry names of the record, "(R)" after the Name in mode 5.
ZelRegistrySec namesOf(const ZelIniInfo& info, int32_t mode) {
  // The names are copied out of the record, so the suffix for mode 5 changes the caller's copy
  // alone and the configuration keeps its plain Name. Load and save both come through here; the
  // same mode has to go to both, or the save lands under another key than the load read.
  ZelRegistrySec names = info.Cfg.Registry;
  if (mode == 5) {
    std::string name(plat::text::terminatedText(names.Name));
    plat::text::putTerminated(names.Name, name + "(R)");
  }
  return names;
}

// The font slot of each kind's default record; -1 keeps the factory font.
int fontSlotOf(int32_t kind) {
  // The returned slot indexes Cfg.Fonts. Kinds without a case of their own share the text
  // annotation's font.
  switch (kind) {
    case ZEL_ANT_TAG: return ZEL_FONT_TAG_ANNOTATION;
    case ZEL_ANT_DATE: return ZEL_FONT_DATE_ANNOTATION;
    case ZEL_ANT_PAGENO: return ZEL_FONT_PAGE_NO_ANNOTATION;
    case ZEL_ANT_BOOKMARK: return -1;
    default: return ZEL_FONT_TEXT_ANNOTATION;
  }
}

bool isStampFile(const std::filesystem::directory_entry& e) {
  // Read without following links: a link or folder named like a stamp is
  // no stamp.
  std::error_code ec;
  // is_regular_file follows a link to its target, so a link to a bitmap passes the first test and
  // needs the second one to be turned away. An error in the first query reads as false and drops
  // the entry.
  if (!e.is_regular_file(ec) || e.is_symlink(ec)) return false;
  std::string ext = e.path().extension().string();
  // The extension is lowered before the comparison, so "A.BMP" counts as a stamp too.
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return ext == ".bmp";
}

std::vector<std::string> stampFiles(const std::string& folder) {
  std::vector<std::string> files;
  std::error_code ec;
  // A folder that can't be opened sets ec and gives an empty range, so the result is an empty
  // list, not an error.
  for (const auto& e : std::filesystem::directory_iterator(folder, ec))
    if (isStampFile(e)) files.push_back(e.path().string());
  // Directory order is unspecified; sorting gives the pages of the stamp image a repeatable order.
  // It compares bytes, so "10.bmp" comes before "2.bmp".
  std::sort(files.begin(), files.end());
  return files;
}

std::string withSlash(std::string folder) {
  if (!folder.empty() && folder.back() != '/') folder += '/';
  return folder;
}

}  // namespace

NV_ENTRY int32_t ZelILLoadIniInfo(ZelIniInfo* info, const char* cfgPath, int32_t mode) {
  return plat::guardedEntry(ZEL_MENU_NO_MEMORY, [&]() -> int32_t {
    if (!info) return ZEL_MENU_NO_LIST;
    // The record is cleared before anything is loaded, so a failing load leaves no leftovers of
    // the caller's memory in it.
    std::memset(static_cast<void*>(info), 0, sizeof *info);
    // Modes 0 and 4 read the configuration for writing; any other mode reads it as read-only.
    const int32_t readOnly = mode != 0 && mode != 4;
    // The configuration has to come first: its Registry section names the key that the registry
    // settings are then read from.
    if (int32_t r = ZelCfgGetCfgInfo(&info->Cfg, cfgPath, readOnly)) return r;
    const ZelRegistrySec names = namesOf(*info, mode);
    if (int32_t r = ZelRegGetRegInfo(&info->Reg, &names)) return r;
    ZelDefAntInfo* attrs = info->Reg.DefaultAnnotationAttr;
    // The registry reader marks the whole record set as unset together, so the first record's Kind
    // speaks for all of them. Factory values then fill every record, with the configured font
    // where the kind has a slot.
    if (attrs[0].Kind == ZEL_NO_ANT_KIND) {
      for (int32_t kind = 1; kind <= ZEL_ANT_KINDS; ++kind) {
        // Kinds count from 1 and records from 0, so kind 1 is held in attrs[0].
        ZelDefAntInfo& d = attrs[kind - 1];
        ZelILGetDefAntInfo(kind, &d);
        if (int slot = fontSlotOf(kind); slot >= 0) d.Font = info->Cfg.Fonts[slot];
      }
    }
    // This runs for stored records as well as fresh ones: the configured range replaces whatever
    // the registry held.
    for (int i = 0; i < ZEL_ANT_KINDS; ++i)
      attrs[i].TransparentRange = int32_t(info->Cfg.Option.DefaultStampTransparentColorRange);
    return 0;
  });
}

NV_ENTRY int32_t ZelILSaveIniInfo(ZelIniInfo* info, int32_t mode) {
  return plat::guardedEntry(ZEL_REG_NO_KEY, [&]() -> int32_t {
    if (!info) return ZEL_MENU_NO_LIST;
    const ZelRegistrySec names = namesOf(*info, mode);
    return ZelRegSetRegInfo(&info->Reg, &names);
  });
}

// Builds one image from a folder, with a page for each stamp file in sorted order. A file that
// can't be added is passed over and the rest still load, so ZEL_DOC_STAMP_SKIPPED comes with a
// usable image in `out` that the caller owns.
NV_ENTRY int32_t ZelILLoadStampHandle(ZelImgHandle** out, const char* folder, ZelProgressProc progress) {
  return plat::guardedEntry(ZEL_IMG_NO_MEMORY, [&]() -> int32_t {
    if (!out) return ZEL_IMG_NONE;
    *out = nullptr;
    zel::WaitCursor waiting;
    ZelImgHandle* image = nullptr;
    if (int32_t r = ZelILCreateImgHandle(&image)) return r;
    image->formatType = CFILEFRM_BMP;
    image->compression = 0;
    bool skipped = false;
    for (const std::string& file : stampFiles(plat::path::fromWindows(folder ? folder : "")))
      if (ZelILAddPageImgFromFile(image, file.c_str(), 1, nullptr) != 0) skipped = true;
    (void)progress;
    *out = image;
    return skipped ? ZEL_DOC_STAMP_SKIPPED : 0;
  });
}

NV_ENTRY int32_t ZelILSaveStampHandle(ZelImgHandle* image, const char* folder, ZelProgressProc progress) {
  return plat::guardedEntry(ZEL_DOC_WRITE_FAILED, [&]() -> int32_t {
    if (!image) return ZEL_IMG_NONE;
    zel::WaitCursor waiting;
    namespace fs = std::filesystem;
    const std::string target = plat::path::fromWindows(folder ? folder : "");
    if (target.empty()) return ZEL_DOC_WRITE_FAILED;
    // Trailing slashes go so that the temporary folder is derived from the folder's own name; a
    // lone "/" is kept.
    std::string dir = target;
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    uint32_t pages = 0;
    if (int32_t r = zel::pagelist::count(image->pages, pages)) return r;
    // The new set is written into a fresh folder beside the old one; only
    // once every stamp is written do the old stamp files go and the new
    // ones take their place, so a full disk costs no stamp.
    std::error_code ec;
    fs::create_directories(dir, ec);
    char fresh[ZEL_TEXT_SIZE] = {};
    if (GenGetTempDir(dir.c_str(), "~St", fresh) != 0) return ZEL_DOC_NO_TEMP_FOLDER;
    const std::string staging = withSlash(plat::path::fromWindows(fresh));
    // Removes the staging folder and hands the result through, so each exit after this point, the
    // successful one included, cleans up in one step.
    auto discard = [&](int32_t r) {
      zel::gen::deleteFolder(staging);
      return r;
    };
    std::vector<std::string> names;
    for (uint32_t n = 1; n <= pages; ++n) {
      ZelPageImg* page = nullptr;
      // A page that can't be fetched is left out of the new set, yet the count goes on: a nameless
      // third page is "Stamp3" even when the second was passed over.
      if (zel::image::page(image, int32_t(n), &page) != 0) continue;
      char title[ZEL_TEXT_SIZE] = {};
      GenGetFileTitle(page->sourcePath, title);
      std::string name(plat::text::terminatedText(title));
      // Just the last extension is dropped, so "a.b.tif" becomes "a.b.bmp". A dot in first place
      // is kept, since cutting there would leave no name.
      if (const auto dot = name.rfind('.'); dot != std::string::npos && dot > 0) name.resize(dot);
      if (name.empty()) name = "Stamp" + std::to_string(n);
      name += ".bmp";
      zel::save::Target t{staging + name, CFILEFRM_BMP, 0, 0, 1};
      zel::save::Progress p{progress, 40};
      // A failure here ends the save before the stamp folder's own files have been touched.
      if (int32_t r = zel::save::writePage(page, t, 1, p)) return discard(r);
      names.push_back(name);
    }
    // The new stamps move in over those of their names; then the old
    // stamp files the new set has no name for go (other files stay).
    const std::vector<std::string> before = stampFiles(dir);
    // The old files were listed before this loop, so that list holds no file that is only now
    // moved in. If a move fails, stamps already moved stay and no old stamp has been removed yet.
    for (const std::string& name : names) {
      if (plat::file::replace(staging + name, withSlash(dir) + name) != plat::file::Status::Ok)
        return discard(ZEL_DOC_WRITE_FAILED);
    }
    // With old stamps a.bmp and b.bmp and a new set of a.bmp alone, a.bmp was replaced above and
    // b.bmp is removed here. A failed removal does not change the result.
    for (const std::string& old : before)
      if (std::find(names.begin(), names.end(), fs::path(old).filename().string()) == names.end()) fs::remove(old, ec);
    return discard(0);
  });
}

// This and the calls below only forward; the result code of the called function goes back
// unchanged.
NV_ENTRY int32_t ZelILSaveBmpHandle(ZelBmpHandle* bitmap, const char* path) { return ZelBmpSaveBmpFile(bitmap, path); }

NV_ENTRY int32_t ZelILLoadBmpHandle(ZelBmpHandle** out, const char* path) { return ZelBmpLoadBmpFile(out, path); }

NV_ENTRY int32_t ZelILOpenLog(const char* path) { return GenOpenGlobalLogFile(path); }
NV_ENTRY int32_t ZelILCloseLog(void) { return GenCloseGlobalLogFile(); }
NV_ENTRY int32_t ZelILWriteLog(const char* text) { return GenWriteGlobalLog(text); }
NV_ENTRY int32_t ZelILWriteLogEx(const char* name, const char* text1, const char* text2, const char* text3,
                                 int32_t end, int32_t* startClock) {
  return GenWriteGlobalLogEx(name, text1, text2, text3, end, startClock);
}
