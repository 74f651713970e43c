// The open and save dialogs: the format lists and filters, the chosen files
// checked and counted through the back-ends, and the overwrite questions.
#include "dialogs.h"
#include "log.h"
#include <scribe/paths.h>

#include <plat/file.h>
#include <plat/memory_status.h>
#include <plat/text.h>
#include <plat/ui/dialogs.h>
#include <plat/ui/message_box.h>
#include <plat/ui/window_handle.h>

#include <QApplication>

#include <sstream>

namespace scribe {

namespace {

namespace mb = plat::ui::mb;

void addDialogFormat(std::vector<DialogFormat>& list, uint8_t code, const std::string& name, const FormatConfig& c) {
  list.push_back({code, name, c.extension, c.subExtension});
}

// Tiff and Tiff-fx in the save dialog: the single- or multi-page variant,
// or both when the pages are several and both or neither are switched on.
void addSavePaged(std::vector<DialogFormat>& list, const FormatConfig& c, uint8_t single, uint32_t count) {
  bool onlySingle = c.singlePage == 1 && c.multiPage == 0;
  bool onlyMulti = c.singlePage == 0 && c.multiPage == 1;
  if (onlyMulti) {
    addDialogFormat(list, single + 1, c.multiName, c);
    return;
  }
  addDialogFormat(list, single, c.singleName, c);
  if (!onlySingle && count != 1) addDialogFormat(list, single + 1, c.multiName, c);
}

const std::string& dialogText(const Frame& f, const char* section, const char* key) {
  static const std::string none;
  auto s = f.config.dialogTexts.find(section);
  if (s == f.config.dialogTexts.end()) return none;
  auto k = s->second.find(key);
  return k == s->second.end() ? none : k->second;
}

int box(const Frame& f, const std::string& text, std::string_view caption, unsigned style) {
  return plat::ui::messageBox(dialogOwner(f, 0), text, caption, style);
}

bool exists(const std::string& path) {
  plat::file::File probe;
  return probe.openRead(nativePath(path)) == plat::file::Status::Ok;
}

// Splits the suggested name at its last folder separator.
void splitSuggested(std::string_view name, std::string& folder, std::string& file) {
  size_t cut = name.find_last_of("\\/");
  if (cut == std::string_view::npos || cut == 0) {
    folder.clear();
    file = std::string(name);
    return;
  }
  folder = std::string(name.substr(0, cut + 1));
  file = std::string(name.substr(cut + 1));
}

// The dialog's defaults from the list and the suggested file name.  A
// save of pages that name their own format (`ownFormat`, 0 for none) with
// a name whose extension matches no entry starts on that format's entry,
// its extension the default, rather than on the first entry.
void dialogDefaults(const std::vector<DialogFormat>& list, const std::string& file, plat::ui::FileDialog& d,
                    uint8_t ownFormat = 0) {
  size_t first = !list.empty() && list.front().code == 0 ? 1 : 0;
  if (first < list.size()) d.defaultExtension = list[first].extension;
  // Without a matching extension the list's first entry shows: in the open
  // dialog the all-formats one, so that every image file is offered.
  d.filterIndex = 1;
  size_t dot = file.rfind('.');
  if (dot != std::string::npos) {
    std::string_view ext = std::string_view(file).substr(dot + 1);
    for (size_t i = first; i < list.size(); ++i) {
      if (plat::text::iequals(ext, list[i].extension)) {
        d.filterIndex = int(i) + 1;
        return;
      }
    }
  }
  // A TIFF or TIFF-FX document is offered its many-page entry, which the
  // list holds only for several pages, else its one-page entry.
  uint8_t many = 0, one = ownFormat;
  if (ownFormat == CFILEFRM_TIFF || ownFormat == CFILEFRM_TIFFMLTPG) many = CFILEFRM_TIFFMLTPG, one = CFILEFRM_TIFF;
  if (ownFormat == CFILEFRM_FxPages || ownFormat == CFILEFRM_FxPagesMLTPG)
    many = CFILEFRM_FxPagesMLTPG, one = CFILEFRM_FxPages;
  for (const uint8_t wanted : {many, one}) {
    for (size_t i = first; wanted != 0 && i < list.size(); ++i) {
      if (list[i].code == wanted) {
        d.filterIndex = int(i) + 1;
        d.defaultExtension = list[i].extension;
        return;
      }
    }
  }
}

// Used and total physical memory, and the load in percent.
std::string memoryStatus() {
  const plat::MemoryStatus m = plat::memoryStatus();
  return "[" + std::to_string(m.total - m.available) + "/" + std::to_string(m.total) + "(" +
         std::to_string(m.loadPercent) + "%)]";
}

uint8_t codeForOpen(uint8_t code, bool singlePageCodes) {
  if (code == CFILEFRM_TIFF || code == CFILEFRM_TIFFMLTPG) return singlePageCodes ? CFILEFRM_TIFF : CFILEFRM_TIFFMLTPG;
  if (code == CFILEFRM_FxPages || code == CFILEFRM_FxPagesMLTPG) {
    return singlePageCodes ? CFILEFRM_FxPages : CFILEFRM_FxPagesMLTPG;
  }
  return code;
}

}  // namespace

std::vector<DialogFormat> openFormatList(const ScribeConfig& c) {
  std::vector<DialogFormat> list;
  if (c.allSupport == 1) list.push_back({0, c.allName, "", ""});
  auto offered = [&](FormatSection s) { return c.format(s).offered(); };
  if (offered(kSecBitmap)) addDialogFormat(list, CFILEFRM_BMP, c.format(kSecBitmap).name, c.format(kSecBitmap));
  if (offered(kSecTiff)) addDialogFormat(list, CFILEFRM_TIFF, c.format(kSecTiff).singleName, c.format(kSecTiff));
  if (offered(kSecTiffFx) && !offered(kSecTiff)) {
    addDialogFormat(list, CFILEFRM_FxPages, c.format(kSecTiffFx).singleName, c.format(kSecTiffFx));
  }
  if (offered(kSecJpeg)) addDialogFormat(list, CFILEFRM_JPEG, c.format(kSecJpeg).name, c.format(kSecJpeg));
  if (offered(kSecPng)) addDialogFormat(list, CFILEFRM_PNG, c.format(kSecPng).name, c.format(kSecPng));
  if (offered(kSecOriginal)) addDialogFormat(list, CFILEFRM_RQTN, c.format(kSecOriginal).name, c.format(kSecOriginal));
  return list;
}

std::vector<DialogFormat> saveFormatList(const ScribeConfig& c, const ScribeOpenParam* pages, uint32_t count) {
  bool allBw = true, allGreyOrColour = true;
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t t = pages[i].PgImgInfo.dwImgType;
    allBw = allBw && t == 0;
    allGreyOrColour = allGreyOrColour && (t == 2 || t == 6);
  }
  std::vector<DialogFormat> list;
  auto offered = [&](FormatSection s) { return c.format(s).offered(); };
  if (offered(kSecBitmap)) addDialogFormat(list, CFILEFRM_BMP, c.format(kSecBitmap).name, c.format(kSecBitmap));
  if (offered(kSecTiff)) addSavePaged(list, c.format(kSecTiff), CFILEFRM_TIFF, count);
  if (offered(kSecTiffFx) && allBw) addSavePaged(list, c.format(kSecTiffFx), CFILEFRM_FxPages, count);
  if (offered(kSecJpeg) && allGreyOrColour) {
    addDialogFormat(list, CFILEFRM_JPEG, c.format(kSecJpeg).name, c.format(kSecJpeg));
  }
  if (offered(kSecPng)) addDialogFormat(list, CFILEFRM_PNG, c.format(kSecPng).name, c.format(kSecPng));
  if (offered(kSecPdf)) addDialogFormat(list, CFILEFRM_PDF, c.format(kSecPdf).name, c.format(kSecPdf));
  if (offered(kSecOriginal)) addDialogFormat(list, CFILEFRM_RQTN, c.format(kSecOriginal).name, c.format(kSecOriginal));
  return list;
}

std::string filterText(const std::vector<DialogFormat>& list, bool withSubExtensions, bool allByExtensions) {
  std::string out;
  for (const DialogFormat& e : list) {
    out += e.name + "|";
    if (e.code == 0) {
      if (!allByExtensions) {
        out += "*.*";
      } else {
        std::string joined;
        for (const DialogFormat& other : list) {
          if (other.code == 0) continue;
          if (!joined.empty()) joined += ";";
          joined += "*." + other.extension;
        }
        out += joined;
      }
    } else {
      out += "*." + e.extension;
      if (withSubExtensions && !e.subExtension.empty()) out += ";*." + e.subExtension;
    }
    out += "|";
  }
  return out + "|";
}

bool dialogsAvailable() { return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr; }

QWidget* dialogOwner(const Frame& f, uint32_t hwnd) {
  if (hwnd) {
    if (QWidget* w = plat::ui::widgetOf(hwnd)) return w;
  }
  auto initWindow = static_cast<plat::message::HWND>(reinterpret_cast<uintptr_t>(f.ownerWindow));
  return initWindow ? plat::ui::widgetOf(initWindow) : nullptr;
}

int8_t selectOpenName(Frame& f, ScribeOpenDlgParam& request, ScribeOpenParam* files) {
  f.log("ScribeSelectOpenName()", "");
  request.dwNumFiles = 0;
  if (!files || !dialogsAvailable()) return FIER_ERROR;
  std::vector<DialogFormat> list = openFormatList(f.config);
  plat::ui::FileDialog d;
  std::string title(plat::text::terminatedText(request.szTitle));
  d.caption = title;
  d.filter = filterText(list, true, (request.byOpenFlags & 0xF0) != 0);
  std::string folder, file;
  splitSuggested(plat::text::terminatedText(files[0].szFileName), folder, file);
  d.fileName = file;
  dialogDefaults(list, file, d);
  d.multiSelect = request.dwMaxFiles > 1;
  // The names go back as bytes: one that is not UTF-8 can be chosen.
  d.rawNames = true;
  f.log("Physical memory status [Used/Total] : CFileDialog::OpenDlg", memoryStatus());
  // The platform's dialog hands back a list of any length: no name buffer
  // can be too small.
  const std::optional<plat::ui::FileChoice> choice = plat::ui::openFileNames(dialogOwner(f, request.hwndOwner), d);
  if (!choice) return FIER_CANCEL;
  bool unchecked = (request.byOpenFlags & 0x0F) == 1;
  uint32_t taken = 0;
  for (const std::string& path : choice->paths) {
    if (taken++ >= request.dwMaxFiles) break;
    if (!unchecked && !exists(path)) {
      box(f, path + "\n" + dialogText(f, "File Open Dialog", "FileNotFoundMessage"), title, mb::Ok | mb::IconWarning);
      continue;
    }
    ScribeOpenParam& rec = files[request.dwNumFiles];
    rec.byAType = FIAT_READ;
    plat::text::putTerminated(rec.szFileName, path);
    rec.dwPgNo = 1;
    uint8_t format = 0, compression = 0, quality = 0;
    fioCheckFileFormat(f, path, 1, format, compression, quality);
    rec.byPgFileForm = codeForOpen(format, unchecked);
    rec.byCmpForm = compression;
    rec.byQuality = quality;
    rec.byPgFileMode = 0;
    rec.dwNumPgs = fioGetNumberOfPages(f, rec);
    ++request.dwNumFiles;
  }
  if (request.dwNumFiles == 0) return FIER_ERROR;
  f.log("ScribeSelectOpenName()", "Exit");
  return 0;
}

namespace {

// Asks before files are overwritten, naming them; true to go on.
bool acceptPageFiles(Frame& f, const std::vector<std::string>& names, const std::string& title) {
  std::vector<std::string> existing;
  for (const std::string& n : names) {
    if (exists(n)) existing.push_back(n);
  }
  if (existing.empty()) return true;
  const std::string& m1 = dialogText(f, "File Save Dialog", "UpdateCheckMessage1");
  const std::string& m2 = dialogText(f, "File Save Dialog", "UpdateCheckMessage2");
  const std::string& m3 = dialogText(f, "File Save Dialog", "UpdateCheckMessage3");
  std::string text;
  if (existing.size() <= 5) {
    text = m1 + "\n" + m3 + "\n";
    for (const std::string& n : existing) text += "\n     " + fioGetFileNamePart(n);
  } else {
    text = fioGetFileNamePart(names.front()) + " - " + fioGetFileNamePart(names.back()) + " " + m2 + "\n" + m3;
  }
  return box(f, text, title, mb::OkCancel | mb::IconWarning) == plat::ui::id::Ok;
}

// The chosen name with the extension of the chosen format: a name ending in
// another format's extension takes this one in its place and a name with
// none gets it added, so that a file saved as PDF is "Name.pdf" and never a
// PDF named "Name.pdk".  An extension no format knows stays, to be refused.
std::string withFormatExtension(const std::string& path, const std::vector<DialogFormat>& list, size_t chosen) {
  const DialogFormat& format = list[chosen];
  if (format.extension.empty()) return path;
  const size_t slash = path.find_last_of("\\/");
  const size_t dot = path.rfind('.');
  const bool hasDot = dot != std::string::npos && (slash == std::string::npos || dot > slash);
  if (hasDot) {
    const std::string_view ext = std::string_view(path).substr(dot + 1);
    if (plat::text::iequals(ext, format.extension) ||
        (!format.subExtension.empty() && plat::text::iequals(ext, format.subExtension)))
      return path;
    for (const DialogFormat& other : list) {
      if (other.code == 0) continue;
      if (plat::text::iequals(ext, other.extension) ||
          (!other.subExtension.empty() && plat::text::iequals(ext, other.subExtension)))
        return path.substr(0, dot + 1) + format.extension;
    }
    return path;
  }
  return path + "." + format.extension;
}

}  // namespace

int8_t selectSaveName(Frame& f, ScribeSaveDlgParam& request, ScribeOpenParam* pages) {
  f.log("ScribeSelectSaveName()", "");
  if (!pages || request.dwNumPages == 0 || !dialogsAvailable()) return FIER_ERROR;
  const uint32_t count = request.dwNumPages;
  std::vector<DialogFormat> list = saveFormatList(f.config, pages, count);
  if (list.empty()) return FIER_ERROR;
  plat::ui::FileDialog d;
  std::string title(plat::text::terminatedText(request.szTitle));
  d.caption = title;
  d.filter = filterText(list, false, false);
  std::string folder, file;
  splitSuggested(plat::text::terminatedText(pages[0].szFileName), folder, file);
  d.folder = nativePath(folder);
  d.fileName = file;
  dialogDefaults(list, file, d, pages[0].byPgFileForm);
  d.overwritePrompt = false;
  const bool ask = request.byUpdateCheck == 1;
  for (;;) {
    auto choice = plat::ui::saveFileChoice(dialogOwner(f, request.hwndOwner), d);
    if (!choice || choice->paths.empty()) return FIER_CANCEL;
    size_t index = size_t(std::clamp(choice->filterIndex, 1, int(list.size())) - 1);
    const std::string path = withFormatExtension(choice->paths.front(), list, index);
    if (fioGetFileFormat(f, fioGetFileNamePart(path)) == 0) {
      box(f, dialogText(f, "File Save Dialog", "LongFileNameErrorMessage"), title, mb::Ok | mb::IconError);
      return FIER_ERROR;
    }
    uint8_t format = list[index].code;
    uint8_t compression = 0, quality = 0, annoMode = 2, pageFileMode = 0;
    if (fioSelectWriteOption(f, count, pages, format, compression, quality, annoMode, pageFileMode) != kOptionOk) {
      continue;
    }
    if (pageFileMode == 1) {
      std::vector<std::string> names(count);
      bool made = true;
      for (uint32_t i = 0; i < count; ++i) made = made && fioMakePageFileName(names[i], path, i + 1, false);
      if (!made || names.back().size() >= 260) {
        box(f, dialogText(f, "File Save Dialog", "LongFileNameErrorMessage"), title, mb::Ok | mb::IconError);
        continue;
      }
      if (ask && !acceptPageFiles(f, names, title)) continue;
    } else if (ask && !acceptPageFiles(f, {path}, title)) {
      // The question names the file, as it names page files.  The old file
      // stays: the caller writes the new document, and one that fails there
      // (a full disk) must leave the user's file.  A caller that writes an
      // Original document in place removes the old one itself once it
      // starts writing.
      continue;
    }
    for (uint32_t i = 0; i < count; ++i) {
      ScribeOpenParam& rec = pages[i];
      rec.byAType = FIAT_WRITE;
      plat::text::putTerminated(rec.szFileName, path);
      rec.byPgFileForm = format;
      rec.byCmpForm = compression;
      rec.byQuality = quality;
      rec.dwPgNo = i + 1;
      rec.dwNumPgs = count;
      rec.byPgFileMode = pageFileMode;
      rec.byAnnoMode = annoMode;
    }
    f.log("ScribeSelectSaveName()", "Exit");
    return 0;
  }
}

}  // namespace scribe
