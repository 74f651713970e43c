// Cfg files from outside: the whole file through the configuration reader
// (profile routines and the own text reader), and the text reader's rules
// and the list builder on the text itself with sections named by the
// text, read-only or not.  Every list built is walked in full.
#include <plat/path.h>
#include <testkit/suite_root.h>
#include <zelcmn/settings.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "settings/cfg_file.h"
#include "settings/cfg_text.h"

namespace {

void check(bool ok) {
  if (!ok) std::abort();
}

void walk(ZelMenuLst* l) {
  if (!l) return;
  int32_t count = 0;
  check(ZelCfgGetMenuItemCount(l, &count) == 0);
  for (int32_t p = 1; p <= count; ++p) {
    const char *key = nullptr, *caption = nullptr, *tooltip = nullptr, *description = nullptr;
    check(ZelCfgGetMenuItemInfo(l, p, &key, &caption, &tooltip, &description) == 0);
    check(std::strlen(key) <= 99 && std::strlen(caption) <= 999 && std::strlen(tooltip) <= 999 &&
          std::strlen(description) <= 999);
    uint8_t accel = 0;
    int32_t modifier = 0;
    check(ZelCfgGetMenuAccelInfo(l, p, &accel, &modifier) == 0);
    int32_t found = 0;
    check(ZelCfgSearchMenuItemByID(l, &found, key) == 0 && found >= 1 && found <= p);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path = plat::path::join(plat::path::suiteRoot(), "fuzz.cfg");
  const std::string text(reinterpret_cast<const char*>(data), size);
  testkit::writeFile(path, text);

  ZelIniInfo info;
  const bool readOnly = size > 0 && (data[0] & 1);
  if (ZelCfgGetCfgInfo(&info.Cfg, path.c_str(), readOnly) == 0) {
    for (ZelMenuLst* l : info.Cfg.Menus) walk(l);
    for (ZelMenuLst* l : {info.Cfg.ImageType, info.Cfg.PaperType, info.Cfg.NotifyMsgStr, info.Cfg.ErrMsgStr,
                          info.Cfg.DialogErrStr, info.Cfg.TabCaption, info.Cfg.WinPageList, info.Cfg.WinPan})
      walk(l);
    char out[1000];
    ZelCfgGetDescription(&info, 0, out);
    check(std::memchr(out, 0, sizeof out));
    for (const char* s : {info.Cfg.Registry.Name, info.Cfg.Dll.Scribe, info.Cfg.Dll.KvsScanIni,
                          info.Cfg.Option.DefaultDocumentName})
      check(std::strlen(s) < 512);
  }
  zel::cfg::releaseLists(info.Cfg);

  // Section names taken from the text: the first line's words.
  std::string_view first = std::string_view(text).substr(0, text.find('\n'));
  for (size_t start = 0; start < first.size() && start < 256;) {
    size_t end = first.find(' ', start);
    std::string_view section = first.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    zel::cfg::sectionEntries(text, section);
    zel::cfg::findValue(text, section, section.substr(0, section.size() / 2));
    for (bool ro : {false, true}) {
      ZelMenuLst* l = nullptr;
      if (zel::cfg::listFromText(&l, text, section, ro) == 0) walk(l);
      ZelCfgDeleteMenuLstHandle(l);
    }
    ZelMenuLst* l = nullptr;
    if (ZelCfgCreateMenuLstHandleEx(&l, path.c_str(), std::string(section).c_str()) == 0) walk(l);
    ZelCfgDeleteMenuLstHandle(l);
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return 0;
}
