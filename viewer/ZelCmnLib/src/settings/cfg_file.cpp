// The viewer configuration file: its single-value sections through the
// profile routines, its list sections through the own text reader.
#include "settings/cfg_file.h"

#include <plat/export.h>
#include <plat/file.h>
#include <plat/gfx/fonts.h>
#include <plat/profile.h>
#include <plat/text.h>
#include <zelcmn/errors.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "settings/cfg_text.h"
#include "base/gen.h"

namespace zel::cfg {
namespace {

template <size_t N>
void put(char (&field)[N], std::string_view text) {
  plat::text::copyToBuffer(field, N, text);
}

struct DllKey {
  const char* key;
  const char* def;
  uint32_t size;  // characters at most + 1
  int32_t emptyError;
  size_t offset;
  size_t fieldSize;
};
#define ZEL_DLL_FIELD(f) offsetof(ZelDllSec, f), sizeof(ZelDllSec::f)
constexpr DllKey kDllKeys[] = {
    {"Scribe", "Scribe.dll", 511, ZEL_CFG_EMPTY_SCRIBE, ZEL_DLL_FIELD(Scribe)},
    {"ImgCtrl", "Retouch.dll", 511, ZEL_CFG_EMPTY_IMGCTRL, ZEL_DLL_FIELD(ImgCtrl)},
    {"CmnSub", "Adjunct.dll", 511, ZEL_CFG_EMPTY_CMNSUB, ZEL_DLL_FIELD(CmnSub)},
    {"ScribeCfg", "Scribe.cfg", 511, ZEL_CFG_EMPTY_SCRIBECFG, ZEL_DLL_FIELD(ScribeCfg)},
    {"CmnSubCfg", "Adjunct.cfg", 511, ZEL_CFG_EMPTY_CMNSUBCFG, ZEL_DLL_FIELD(CmnSubCfg)},
    {"Help", "Viewer.hlp", 260, ZEL_CFG_EMPTY_HELP, ZEL_DLL_FIELD(Help)},
    {"FleAcs", "QmbFuncLib.dll", 260, ZEL_CFG_EMPTY_FLEACS, ZEL_DLL_FIELD(FleAcs)},
    {"TnLib", "tnLib.dll", 260, ZEL_CFG_EMPTY_TNLIB, ZEL_DLL_FIELD(TnLib)},
    {"CmmLib", "hueShift.dll", 260, ZEL_CFG_EMPTY_CMMLIB, ZEL_DLL_FIELD(CmmLib)},
    {"KvsScanIni", "KvsScan.ini", 260, ZEL_CFG_EMPTY_KVSSCANINI, ZEL_DLL_FIELD(KvsScanIni)},
};
#undef ZEL_DLL_FIELD

constexpr const char* kFontKeys[ZEL_FONT_SLOTS] = {
    "TabCaptionFont",         "ThumbnailFont",          "RulerFont",
    "BookmarkFont",           "TextAnnotationFont",     "TagAnnotationFont",
    "PageNoAnnotationFont",   "DateAnnotationFont",     "ScaleFont",
};


// The eight text lists after the menus, with their slots.
struct TextList {
  const char* section;
  ZelMenuLst* ZelCfgInfo::*slot;
};
constexpr TextList kTextLists[] = {
    {"ImageType", &ZelCfgInfo::ImageType},       {"PaperType", &ZelCfgInfo::PaperType},
    {"NotifyMsgStr", &ZelCfgInfo::NotifyMsgStr}, {"ErrMsgStr", &ZelCfgInfo::ErrMsgStr},
    {"DialogErrStr", &ZelCfgInfo::DialogErrStr}, {"TabCaption", &ZelCfgInfo::TabCaption},
    {"WinPageList", &ZelCfgInfo::WinPageList},   {"WinPan", &ZelCfgInfo::WinPan},
};

// The whole file as text, for the own reader; false when it cannot be read.
bool readText(const std::string& path, std::string& out) {
  plat::file::File f;
  if (f.open(path, plat::file::kRead, plat::file::kShareRead, plat::file::Create::OpenExisting) !=
      plat::file::Status::Ok)
    return false;
  uint64_t size = 0;
  if (f.size(size) != plat::file::Status::Ok || size > out.max_size()) return false;
  out.assign(size_t(size), '\0');
  size_t got = 0;
  if (f.readSomeAt(0, out.data(), out.size(), got) != plat::file::Status::Ok) return false;
  out.resize(got);
  return true;
}

// The first list a command identifier is in: the menus, then ImageType.
const char* commandText(const ZelIniInfo* info, uint32_t id, bool description) {
  if (!info) return nullptr;
  auto look = [&](ZelMenuLst* l) -> const char* {
    const char *tooltip = nullptr, *said = nullptr;
    if (!l || ZelCfgGetMenuItemInfoByID(l, id, nullptr, nullptr, &tooltip, &said) != 0) return nullptr;
    return description ? said : tooltip;
  };
  for (ZelMenuLst* l : info->Cfg.Menus) {
    if (const char* t = look(l)) return t;
  }
  return look(info->Cfg.ImageType);
}

}  // namespace

std::string nativePath(const char* cfgPath) { return plat::profile::resolveFile(cfgPath ? cfgPath : ""); }

int32_t readRegistrySec(ZelRegistrySec& out, const std::string& path) {
  std::memset(&out, 0, sizeof out);
  struct Name {
    const char* key;
    char* field;
    int32_t error;
  } names[] = {{"Manufacturer", out.Manufacturer, ZEL_CFG_NO_MANUFACTURER},
               {"Group", out.Group, ZEL_CFG_NO_GROUP},
               {"Name", out.Name, ZEL_CFG_NO_NAME}};
  for (const Name& n : names) {
    std::string v = plat::profile::getTextWithin("Registry", n.key, "", 127, path);
    if (v.empty()) return n.error;
    plat::text::copyToBuffer(n.field, 128, v);
  }
  return 0;
}

int32_t readDllSec(ZelDllSec& out, const std::string& path) {
  std::memset(&out, 0, sizeof out);
  for (const DllKey& k : kDllKeys) {
    std::string v = plat::profile::getTextWithin("Dll", k.key, k.def, k.size, path);
    if (v.empty()) return k.emptyError;
    plat::text::copyToBuffer(reinterpret_cast<char*>(&out) + k.offset, k.fieldSize, v);
  }
  return 0;
}

void readOptSec(ZelOptSec& out, const std::string& path) {
  std::memset(&out, 0, sizeof out);
  out.ZoomOfGrayDisp = uint32_t(plat::profile::getInt("Option", "ZoomOfGrayDisp", 10000, path));
  put(out.DefaultDirectoryPath, plat::profile::getTextWithin("Option", "DefaultDirectoryPath", "", 259, path));
  put(out.DefaultDocumentName, plat::profile::getTextWithin("Option", "DefaultDocumentName", "IMG_", 259, path));
  out.DefaultDocumentNameType = uint32_t(plat::profile::getInt("Option", "DefaultDocumentNameType", 2, path));
  out.DefaultStampTransparentColorRange =
      uint32_t(plat::profile::getInt("Option", "DefaultStampTransparentColorRange", 38, path));
  put(out.SubCaptionAtReadOnlyMode, plat::profile::getTextWithin("Option", "SubCaptionAtReadOnlyMode", "", 259, path));
}

void readScannerSec(ZelCfgScannerSec& out, const std::string& iniPath) {
  out.Scanner = plat::profile::getInt("SCANNER", "HScan", 0, iniPath) != 0;
  out.LargeScanner = plat::profile::getInt("SCANNER", "Scanlet", 0, iniPath) != 0;
  out.Twain = plat::profile::getInt("SCANNER", "Twain", 0, iniPath) != 0;
}

int32_t readFonts(LOGFONTA (&fonts)[ZEL_FONT_SLOTS], const std::string& path) {
  for (int i = 0; i < ZEL_FONT_SLOTS; ++i) {
    std::string face = plat::profile::getTextWithin("DefaultFont", kFontKeys[i], "", 255, path);
    std::string sizeKey = std::string(kFontKeys[i]) + "Size";
    int32_t points = plat::profile::getInt("DefaultFont", sizeKey.c_str(), i == ZEL_FONT_RULER ? 8 : 0, path);
    // A size of 0 is the system's GUI font whatever the face; others are
    // point fonts of the face for the screen.
    fonts[i] = points == 0 ? plat::gfx::fonts::defaultGuiFont()
                           : plat::gfx::fonts::pointFont(face, int32_t(std::clamp<int64_t>(int64_t(points) * 10,
                                                                                            INT32_MIN, INT32_MAX)));
  }
  return 0;
}

void releaseLists(ZelCfgInfo& info) {
  for (ZelMenuLst*& l : info.Menus) {
    ZelCfgDeleteMenuLstHandle(l);
    l = nullptr;
  }
  for (ZelMenuLst** l : {&info.NotifyMsgStr, &info.ErrMsgStr, &info.Unused, &info.DialogErrStr, &info.ImageType,
                         &info.PaperType, &info.TabCaption, &info.WinPageList, &info.WinPan}) {
    ZelCfgDeleteMenuLstHandle(*l);
    *l = nullptr;
  }
  for (ZelMenuLst*& l : info.Dialogs) {
    ZelCfgDeleteMenuLstHandle(l);
    l = nullptr;
  }
}

}  // namespace zel::cfg

NV_ENTRY int32_t ZelCfgGetRegistrySecInfo(ZelRegistrySec* out, const char* cfgPath) {
  return plat::guardedEntry(ZEL_CFG_NO_MANUFACTURER, [&] {
    return out ? zel::cfg::readRegistrySec(*out, zel::cfg::nativePath(cfgPath)) : ZEL_CFG_NO_MANUFACTURER;
  });
}

NV_ENTRY int32_t ZelCfgGetDllSecInfo(ZelDllSec* out, const char* cfgPath) {
  return plat::guardedEntry(ZEL_CFG_EMPTY_SCRIBE, [&] {
    return out ? zel::cfg::readDllSec(*out, zel::cfg::nativePath(cfgPath)) : ZEL_CFG_EMPTY_SCRIBE;
  });
}

NV_ENTRY int32_t ZelCfgGetOptSecInfo(ZelOptSec* out, const char* cfgPath) {
  return plat::guardedEntry(int32_t(0), [&] {
    if (out) zel::cfg::readOptSec(*out, zel::cfg::nativePath(cfgPath));
    return 0;
  });
}

NV_ENTRY int32_t ZelCfgGetCfgInfo(ZelCfgInfo* out, const char* cfgPath, int32_t readOnly) {
  return plat::guardedEntry(ZEL_MENU_NO_MEMORY, [&]() -> int32_t {
    if (!out) return ZEL_CFG_NO_MANUFACTURER;
    std::memset(out, 0, sizeof *out);
    const std::string program = zel::gen::programFolder();
    std::string path;
    int32_t r = 0;
    if (cfgPath && *cfgPath) {
      path = zel::cfg::nativePath(cfgPath);
      r = zel::cfg::readRegistrySec(out->Registry, path);
    } else {
      for (const char* name : {"ZelSet.cfg", "LumoEdit.cfg", "LumoView.cfg"}) {
        path = program + name;
        if ((r = zel::cfg::readRegistrySec(out->Registry, path)) == 0) break;
      }
    }
    if (r) return r;
    if ((r = zel::cfg::readDllSec(out->Dll, path)) != 0) return r;
    zel::cfg::readOptSec(out->Option, path);
    zel::cfg::readScannerSec(out->ScannerSec, program + out->Dll.KvsScanIni);
    if ((r = zel::cfg::readFonts(out->Fonts, path)) != 0) return r;

    std::string text;
    if (!zel::cfg::readText(path, text)) return ZEL_CFG_NOT_OPENED;
    const zel::cfg::SectionIndex whole(std::string_view(text.data(), text.size()));
    for (int i = 0; i < ZEL_MENU_SLOTS; ++i) {
      r = zel::cfg::listFromText(&out->Menus[i], whole, kZelMenuSections[i], readOnly != 0);
      if (r == ZEL_MENU_NO_MEMORY) break;
    }
    for (const zel::cfg::TextList& t : zel::cfg::kTextLists) {
      if (r == ZEL_MENU_NO_MEMORY) break;
      r = zel::cfg::listFromText(&(out->*t.slot), whole, t.section, readOnly != 0);
    }
    if (r == ZEL_MENU_NO_MEMORY) {
      zel::cfg::releaseLists(*out);
      return r;
    }
    return 0;
  });
}

NV_ENTRY void ZelCfgGetDescription(const ZelIniInfo* info, uint32_t id, char* out) {
  plat::guardedEntry([&] {
    if (!out) return;
    out[0] = '\0';
    if (const char* t = zel::cfg::commandText(info, id, true)) zel::gen::copyOut(out, 1000, t);
  });
}

NV_ENTRY void ZelCfgGetPopup(const ZelIniInfo* info, uint32_t id, char* out) {
  plat::guardedEntry([&] {
    if (!out) return;
    out[0] = '\0';
    if (const char* t = zel::cfg::commandText(info, id, false)) zel::gen::copyOut(out, 1000, t);
  });
}
