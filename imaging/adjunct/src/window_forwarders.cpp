// Adjunct.so's entries of the window parts: each hands its call to the
// same entry of AdjunctWnd.so, loaded and started by the first of them
// (see window_part.h).  Without that library an entry answers as the
// part's own entry does on a failure.
#include <adjunct/print.h>
#include <adjunct/send.h>
#include <adjunct/twap.h>
#include <plat/export.h>

#include "pluginbar/bar_rect.h"
#include "window_part.h"

namespace {

using adjunct::pluginbar::BarRectArg;

template <class R, class... Args>
R forward(const char* name, R onFailure, Args... args) {
  auto entry = reinterpret_cast<R (*)(Args...)>(adjunct::windowEntry(name));
  return entry ? entry(args...) : onFailure;
}

template <class... Args>
void forwardVoid(const char* name, Args... args) {
  auto entry = reinterpret_cast<void (*)(Args...)>(adjunct::windowEntry(name));
  if (entry) entry(args...);
}

}  // namespace

// The plug-in bar.
NV_ENTRY uint32_t PluginWndCreate(uint32_t parent, const BarRectArg* rect, uint32_t id, uint32_t base) {
  return forward("PluginWndCreate", 0u, parent, rect, id, base);
}
NV_ENTRY int32_t PluginWndDestroy() { return forward("PluginWndDestroy", int32_t{0}); }
NV_ENTRY int32_t PluginWndChgSize(const BarRectArg* rect) { return forward("PluginWndChgSize", int32_t{0}, rect); }
NV_ENTRY int32_t PluginWndSetDustBoxStatus(uint32_t status) {
  return forward("PluginWndSetDustBoxStatus", int32_t{0}, status);
}
NV_ENTRY int32_t PluginWndSetPrintStatus(uint32_t status) {
  return forward("PluginWndSetPrintStatus", int32_t{0}, status);
}
NV_ENTRY uint32_t PluginWndGetNumberOfPluginApplication() {
  return forward("PluginWndGetNumberOfPluginApplication", 0u);
}
NV_ENTRY int32_t PluginWndGetPluginApplicatoinName(uint32_t n, char* buffer, uint32_t size) {
  return forward("PluginWndGetPluginApplicatoinName", int32_t{0}, n, buffer, size);
}
NV_ENTRY uintptr_t PluginWndGetPluginApplicationIcon16(uint32_t n) {
  return forward("PluginWndGetPluginApplicationIcon16", uintptr_t{0}, n);
}
NV_ENTRY uintptr_t PluginWndGetPluginApplicationIcon32(uint32_t n) {
  return forward("PluginWndGetPluginApplicationIcon32", uintptr_t{0}, n);
}
NV_ENTRY uint8_t PluginWndGetPluginApplicationImageUpdateFlag(uint32_t n) {
  return forward("PluginWndGetPluginApplicationImageUpdateFlag", uint8_t{0}, n);
}
NV_ENTRY uint8_t PluginWndGetPluginApplicationTransferFileFormat(uint32_t n) {
  return forward("PluginWndGetPluginApplicationTransferFileFormat", uint8_t{0}, n);
}
NV_ENTRY uint8_t PlugInWndExecutionCheckOfPluginApplication(uint32_t n, uint32_t documents, const uint32_t* pages,
                                                            int32_t showMessage) {
  return forward("PlugInWndExecutionCheckOfPluginApplication", uint8_t{255}, n, documents, pages, showMessage);
}
NV_ENTRY int32_t PlugInWndOpenPluginSetupDialog(uint32_t owner) {
  return forward("PlugInWndOpenPluginSetupDialog", int32_t{0}, owner);
}
NV_ENTRY uint8_t PlugInWndExecutePluginApplicatoin(uint32_t n, uint32_t dwNumDocs, ImageInformation** ppDocs) {
  return forward("PlugInWndExecutePluginApplicatoin", uint8_t{255}, n, dwNumDocs, ppDocs);
}

// The print routine.
NV_ENTRY int32_t PrintRtnPageImagePrint(uint8_t bJobPgFlag, uint8_t bDocPgFlag, const char* lpszPrefix,
                                        const char* lpszTitle, uint32_t dwNumPgs, II_PGINFO** ppPgInfo) {
  return forward("PrintRtnPageImagePrint", int32_t{0}, bJobPgFlag, bDocPgFlag, lpszPrefix, lpszTitle, dwNumPgs,
                 ppPgInfo);
}
NV_ENTRY int32_t PrintRtnPageImagePrintDesignatedPrinter(const char* printer, const char* driver,
                                                         const plat::spool::DevSettings* devMode,
                                                         const PrnSetInfo* settings, const char* lpszPrefix,
                                                         const char* lpszTitle, uint16_t copies, uint8_t collate,
                                                         uint32_t dwNumPgs, uint8_t bJobPgFlag, uint8_t bDocPgFlag,
                                                         II_PGINFO** ppPgInfo) {
  return forward("PrintRtnPageImagePrintDesignatedPrinter", int32_t{0}, printer, driver, devMode, settings, lpszPrefix,
                 lpszTitle, copies, collate, dwNumPgs, bJobPgFlag, bDocPgFlag, ppPgInfo);
}
NV_ENTRY int32_t PrintRtnGetStatusOfPageImagePrint() { return forward("PrintRtnGetStatusOfPageImagePrint", int32_t{0}); }
NV_ENTRY int32_t PrintRtnAbortOfPageImagePrint() { return forward("PrintRtnAbortOfPageImagePrint", int32_t{0}); }
NV_ENTRY int32_t PrintRtnOpenPrintDialog(uint32_t owner, uint8_t kind, uint32_t maxPage, uint32_t* from,
                                         uint32_t* to) {
  return forward("PrintRtnOpenPrintDialog", int32_t{0}, owner, kind, maxPage, from, to);
}
NV_ENTRY int32_t PrintRtnOpenPrintSetupDialog(uint32_t owner) {
  return forward("PrintRtnOpenPrintSetupDialog", int32_t{0}, owner);
}

// TWAIN acquisition.
NV_ENTRY void TWAPProcInit(TWAP_SCANPARAM* scanParam, TWAP_APPINFO* appInfo, TwapWarningTexts* warningTexts) {
  forwardVoid("TWAPProcInit", scanParam, appInfo, warningTexts);
}
NV_ENTRY void TWAPProcInitEx(TWAP_SCANPARAM* scanParam, TWAP_APPINFO* appInfo, TwapWarningTexts* warningTexts) {
  forwardVoid("TWAPProcInitEx", scanParam, appInfo, warningTexts);
}
NV_ENTRY void TWAPProcSelectDS(plat::message::HWND owner) { forwardVoid("TWAPProcSelectDS", owner); }
NV_ENTRY void TWAPScanImage(plat::message::HWND owner, uint16_t showUI, const TWAP_SCANPARAM* scanParam) {
  forwardVoid("TWAPScanImage", owner, showUI, scanParam);
}
NV_ENTRY int32_t TWAPProcMessage(const plat::message::Msg* msg, plat::message::HWND owner) {
  return forward("TWAPProcMessage", int32_t{0}, msg, owner);
}
NV_ENTRY void TWAPProcEnd(plat::message::HWND owner) { forwardVoid("TWAPProcEnd", owner); }
