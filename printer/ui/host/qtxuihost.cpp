// The UI host: UIDATA, the sheet and the host's callback.
#include "qtxuihost.h"

#include <plat/library.h>
#include <plat/ui/modal_run.h>
#include <plat/ui/property_sheet.h>
#include <plat/ui/window_handle.h>
#include <qtxrzmui/qtxrzmui.h>

#include <QPushButton>

#include <cstring>
#include <map>
#include <memory>
#include <mutex>

namespace {

struct HostSheet {
  plat::ui::PropertySheet* sheet;
  bool resultOk = false;
};

std::mutex& hostLock() {
  static std::mutex m;
  return m;
}
std::map<uint32_t, HostSheet>& hostSheets() {
  static std::map<uint32_t, HostSheet> sheets;
  return sheets;
}

intptr_t hostComPropSheet(uint32_t sheet, uint32_t function, intptr_t param1, intptr_t param2) {
  plat::ui::PropertySheet* s = nullptr;
  {
    std::lock_guard lock(hostLock());
    auto it = hostSheets().find(sheet);
    if (it == hostSheets().end()) return 0;
    s = it->second.sheet;
    if (function == kCpsfnSetResult) {
      it->second.resultOk = param2 == 1;
      return 1;
    }
  }
  if (function == kCpsfnAddHPropSheetPage) return s->addPage(static_cast<uint32_t>(param1));
  return 0;
}

uint32_t hostRegister(plat::ui::PropertySheet* sheet) {
  static uint32_t next = 0x7000;
  std::lock_guard lock(hostLock());
  hostSheets()[++next] = HostSheet{sheet};
  return next;
}

bool hostTakeResult(uint32_t id) {
  std::lock_guard lock(hostLock());
  const bool ok = hostSheets()[id].resultOk;
  hostSheets().erase(id);
  return ok;
}

struct HostPpdFree {
  void operator()(BPDIMAGE* i) const { PpdDelete(i); }
};

// What both sheets need: the printer's driver, its PPD image and records.
struct HostPrinter {
  std::unique_ptr<BPDIMAGE, HostPpdFree> bpd;
  rqtn::PpdFacts facts;
  UIDATA ui{};
};

bool hostLoad(plat::spool::Handle printer, uint32_t parent, HostPrinter& h) {
  plat::spool::DriverInfo d;
  if (plat::spool::getPrinterDriver(printer, 2, d) != plat::spool::error::Ok) return false;
  h.bpd.reset(PpdCreate(d.dataFile.c_str(), nullptr, GetOutGlyPreferOption(printer)));
  if (!h.bpd) return false;
  h.facts = rqtn::factsOf(*h.bpd);
  h.ui.signature = 0x55494441;  // "UIDA"
  h.ui.hWndOwner = parent;
  h.ui.updatePermission = 1;
  h.ui.hPrinter = printer;
  h.ui.bpd = h.bpd.get();
  h.ui.pfnComPropSheet = hostComPropSheet;
  if (auto pd = rqtn::readPrinterData(printer)) h.ui.printerData = *pd;
  else h.ui.printerData = rqtn::defaultPrinterData(h.facts, std::nullopt, std::nullopt, 1252);
  return true;
}

int32_t hostRunSheet(HostPrinter& h, const char* caption, const char* printerName, const void* in, void* out,
                     uint32_t deviceProperties) {
  plat::Library mui = plat::Library::load("QTXRZMUI.dll");
  auto mfc = mui.function<decltype(&MFCPropPage)>("MFCPropPage");
  if (mfc == nullptr) return -1;
  int32_t result = 2;
  {
    plat::ui::PropertySheet sheet(QString::fromUtf8(caption), plat::ui::widgetOf(h.ui.hWndOwner));
    sheet.setObjectName("QtxUiHostSheet");
    h.ui.hComPropSheet = hostRegister(&sheet);
    if (!mfc(mui.file().c_str(), printerName, in, out, &h.ui, deviceProperties)) {
      hostTakeResult(h.ui.hComPropSheet);
      return -1;
    }
    const bool accepted = plat::ui::runModal(sheet) == QDialog::Accepted;
    const bool ok = hostTakeResult(h.ui.hComPropSheet);
    result = accepted || ok ? 1 : 2;
    // The sheet releases its pages here, while the plug-in is still loaded.
  }
  return result;
}

}  // namespace

NV_ENTRY int32_t DrvDocumentProperties(uint32_t parent, plat::spool::Handle printer, const char* printerName, void* out,
                                       const void* in, uint32_t mode) {
  return plat::guardedEntry<int32_t>(-1, [&]() -> int32_t {
    if (mode == 0) return static_cast<int32_t>(sizeof(rqtn::RQTN_DevMode));
    HostPrinter h;
    if (!hostLoad(printer, parent, h)) return -1;
    const rqtn::DevModeW* inDm = (mode & plat::spool::kDmInBuffer) ? static_cast<const rqtn::DevModeW*>(in) : nullptr;
    // The starting settings: the caller's, else the printer default.
    std::vector<uint8_t> def = rqtn::readRecordValue(printer, "RQTN_DevMode", sizeof(rqtn::RQTN_DevMode));
    rqtn::RQTN_DevMode start{};
    std::memcpy(&start, def.data(), sizeof start);
    if (start.priv.signature != rqtn::kPrivSignature)
      start = rqtn::defaultDevMode(h.facts, h.ui.printerData.flags, 1252);
    rqtn::carryOverEarlierPpd(start.priv, h.facts);
    if (inDm) {
      rqtn::RQTN_DevMode taken = start;
      if (rqtn::takeInDevMode(static_cast<const uint8_t*>(in), size_t(inDm->dmSize) + inDm->dmDriverExtra, h.facts,
                              h.ui.printerData.flags, 1252, taken))
        start = taken;
    }
    h.ui.devmode = start;
    void* outBuf = (mode & plat::spool::kDmOutBuffer) ? out : nullptr;
    int32_t result = 1;
    if (mode & plat::spool::kDmInPrompt) {
      const std::string caption = std::string(printerName ? printerName : "") + " Document Properties";
      result = hostRunSheet(h, caption.c_str(), printerName, inDm, outBuf, 0);
    } else if (outBuf) {
      plat::Library mui = plat::Library::load("QTXRZMUI.dll");
      auto convert = mui.function<decltype(&ConvertDevmodeOut)>("ConvertDevmodeOut");
      if (convert == nullptr || !convert(&h.ui.devmode, inDm, outBuf)) return -1;
    }
    return result;
  });
}

NV_ENTRY int32_t DrvPrinterProperties(uint32_t parent, plat::spool::Handle printer) {
  return plat::guardedEntry<int32_t>(-1, [&]() -> int32_t {
    HostPrinter h;
    if (!hostLoad(printer, parent, h)) return -1;
    plat::spool::PrinterInfo info;
    plat::spool::getPrinter(printer, 2, info);
    h.ui.devmode = rqtn::defaultDevMode(h.facts, h.ui.printerData.flags, 1252);
    const std::string caption = info.name + " Properties";
    return hostRunSheet(h, caption.c_str(), info.name.c_str(), nullptr, nullptr, 1);
  });
}
