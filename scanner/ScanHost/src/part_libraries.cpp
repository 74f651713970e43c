/*
 * Loads the panel, protocol, image file and conversion libraries at run time and fills one table
 * of function pointers for each by symbol name. Binding is all or nothing: Bind starts from a
 * released state, loads the four in that order, and releases everything again if one fails. The
 * pointers hold only while their library is loaded, so no table entry may be kept past Release.
 */
#include <scanhost/part_libraries.h>

#include <initializer_list>
#include <utility>

namespace scanhost {

namespace {

// slot is the address of a function pointer in the caller's table, so a lookup writes straight
// into that table.
struct Entry {
  const char* name;
  void** slot;
};

// The cast drops the function's type, so nothing checks that a name and its slot belong together;
// a wrong pair still compiles. It also relies on function and object pointers having the same
// size.
template <class F>
Entry entry(const char* name, F& slot) {
  return {name, reinterpret_cast<void**>(&slot)};
}

// Loads `path` and looks up every entry in order; the first missing one
// frees the library again.
bool load(plat::Library& library, const std::string& path, std::initializer_list<Entry> entries) {
  // Clearing first means a library that does not open leaves no earlier pointers behind.
  for (const Entry& e : entries) *e.slot = nullptr;
  library = plat::Library::load(path);
  if (!library) return false;
  for (const Entry& e : entries) {
    *e.slot = library.symbol(e.name);
    // Slots filled before the missing one still hold addresses of the unloaded library; the
    // Release at the end of Bind clears them.
    if (!*e.slot) {
      library.unload();
      return false;
    }
  }
  return true;
}

}  // namespace

int PartLibraries::Bind(const DriverConfig& config) {
  Release();
  PanelEntries& p = panel;
  bool ok = load(panel_, config.ManmachineLibPath,
                 {entry("OperfaceSetUp", p.SetUp), entry("OperfaceInitial", p.Initial),
                  entry("OperfaceOpenUI", p.OpenUI), entry("OperfaceCloseUI", p.CloseUI),
                  entry("OperfaceScanStartReq", p.ScanStartReq), entry("OperfaceCheckUI", p.CheckUI),
                  entry("OperfaceSuccessReq", p.SuccessReq), entry("OperfaceInterruptReq", p.InterruptReq),
                  entry("OperfaceRestartUI", p.RestartUI), entry("OperfaceSetParameter", p.SetParameter),
                  entry("OperfaceGetParameter", p.GetParameter), entry("OperfaceGetDefParameter", p.GetDefParameter),
                  entry("OperfaceGetCaption", p.GetCaption), entry("OperfaceGetIcon", p.GetIcon),
                  entry("OperfaceErrorMsg", p.ErrorMsg)});
  p.MsgProc = nullptr;
  // OperfaceMsgProc is required from version 2 on. Below that the pointer stays null, which the
  // host's message filter tests before calling it.
  if (ok && config.Version >= 2) {
    p.MsgProc = reinterpret_cast<scanner::OperfaceMsgProcFn>(panel_.symbol("OperfaceMsgProc"));
    if (!p.MsgProc) panel_.unload();
    ok = p.MsgProc != nullptr;
  }
  ProtocolEntries& d = protocol;
  // Once ok is false, the remaining libraries are not loaded at all.
  ok = ok && load(protocol_, config.ProtocolLibPath,
                  {entry("PtlCtlStart", d.Start), entry("PtlCtlEnd", d.End), entry("PtlCtlGetDevCap", d.GetDevCap),
                   entry("PtlCtlSetScanPara", d.SetScanPara), entry("PtlCtlReqPgScan", d.ReqPgScan),
                   entry("PtlCtlGetScanData", d.GetScanData), entry("PtlCtlReqCancelJob", d.ReqCancelJob),
                   entry("PtlCtlGetDevStatus", d.GetDevStatus)});
  ImageFileEntries& f = imageFile;
  ok = ok && load(imageFile_, config.ImageFileLibPath,
                  {entry("ScribeOpenFile", f.OpenFile), entry("ScribeWriteFile", f.WriteFile),
                   entry("ScribeReadFile", f.ReadFile), entry("ScribeCloseFile", f.CloseFile),
                   entry("ScribeDeleteFile", f.DeleteFile), entry("ScribeWriteColorMap", f.WriteColorMap),
                   entry("ScribeReadColorMap", f.ReadColorMap), entry("ScribeGetInformation", f.GetInformation),
                   entry("ScribeSelectSaveName", f.SelectSaveName)});
  ConversionEntries& c = conversion;
  ok = ok && load(conversion_, config.ImageConvLibPath,
                  {entry("ImgCvGetDefGamma", c.GetDefGamma), entry("ImgCvRefBrightnessGamma", c.RefBrightnessGamma),
                   entry("ImgCvRefContrastGamma", c.RefContrastGamma), entry("ImgCvRefGammaGamma", c.RefGammaGamma),
                   entry("ImgCvRefHighlightGamma", c.RefHighlightGamma),
                   entry("ImgCvRefShadowGamma", c.RefShadowGamma), entry("ImgCvRefInvertGamma", c.RefInvertGamma),
                   entry("ImgCvGetColorMatrix", c.GetColorMatrix), entry("ImgCvCrt1Pixel", c.Crt1Pixel),
                   entry("ImgCvGetPalette", c.GetPalette), entry("ImgCvImgConv", c.ImgConv),
                   entry("ImgCvResConv", c.ResConv), entry("ImgCvRotate", c.Rotate),
                   entry("ImgCvAutoExposure", c.AutoExposure)});
  if (!ok) Release();
  return ok ? 1 : 0;
}

// The tables are emptied as well as the libraries unloaded, because the host tests pointers such
// as ErrorMsg and ReqCancelJob for null before using them. Bind calls this first, so it also runs
// with nothing loaded. Work that still needs a library, such as saving the settings, must come
// before it.
void PartLibraries::Release() {
  conversion_.unload();
  imageFile_.unload();
  protocol_.unload();
  panel_.unload();
  conversion = {};
  imageFile = {};
  protocol = {};
  panel = {};
}

}  // namespace scanhost
