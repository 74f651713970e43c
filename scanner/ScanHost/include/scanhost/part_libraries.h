#pragma once
// The four part libraries, loaded by the names drvcfg.cfg gives and bound
// entry by entry: the panel, the protocol, the image file library and the
// image conversion.
#include <scanhost/driver_config.h>

#include <scanner/image_file.h>
#include <scanner/operface.h>
#include <scanproto/scanproto.h>

#include <plat/library.h>

#include <morph/imgcv.h>

namespace scanhost {

struct PanelEntries {
  scanner::OperfaceSetUpFn SetUp = nullptr;
  scanner::OperfaceInitialFn Initial = nullptr;
  scanner::OperfaceOpenUIFn OpenUI = nullptr;
  scanner::OperfaceCloseUIFn CloseUI = nullptr;
  scanner::OperfaceScanStartReqFn ScanStartReq = nullptr;
  scanner::OperfaceCheckUIFn CheckUI = nullptr;
  scanner::OperfaceSuccessReqFn SuccessReq = nullptr;
  scanner::OperfaceInterruptReqFn InterruptReq = nullptr;
  scanner::OperfaceRestartUIFn RestartUI = nullptr;
  scanner::OperfaceSetParameterFn SetParameter = nullptr;
  scanner::OperfaceGetParameterFn GetParameter = nullptr;
  scanner::OperfaceGetDefParameterFn GetDefParameter = nullptr;
  scanner::OperfaceGetCaptionFn GetCaption = nullptr;
  scanner::OperfaceGetIconFn GetIcon = nullptr;
  scanner::OperfaceErrorMsgFn ErrorMsg = nullptr;
  scanner::OperfaceMsgProcFn MsgProc = nullptr;  // interface version 2 and later
};

struct ProtocolEntries {
  decltype(&PtlCtlStart) Start = nullptr;
  decltype(&PtlCtlEnd) End = nullptr;
  decltype(&PtlCtlGetDevCap) GetDevCap = nullptr;
  decltype(&PtlCtlSetScanPara) SetScanPara = nullptr;
  decltype(&PtlCtlReqPgScan) ReqPgScan = nullptr;
  decltype(&PtlCtlGetScanData) GetScanData = nullptr;
  decltype(&PtlCtlReqCancelJob) ReqCancelJob = nullptr;
  decltype(&PtlCtlGetDevStatus) GetDevStatus = nullptr;
};

// The image file library's nine entries; the final scan into a file calls
// six, the other three are bound only to be there.
struct ImageFileEntries {
  scanner::ScribeOpenFileFn OpenFile = nullptr;
  scanner::ScribeWriteFileFn WriteFile = nullptr;
  void* ReadFile = nullptr;
  scanner::ScribeCloseFileFn CloseFile = nullptr;
  scanner::ScribeDeleteFileFn DeleteFile = nullptr;
  scanner::ScribeWriteColorMapFn WriteColorMap = nullptr;
  void* ReadColorMap = nullptr;
  void* GetInformation = nullptr;
  scanner::ScribeSelectSaveNameFn SelectSaveName = nullptr;
};

struct ConversionEntries {
  decltype(&ImgCvGetDefGamma) GetDefGamma = nullptr;
  decltype(&ImgCvRefBrightnessGamma) RefBrightnessGamma = nullptr;
  decltype(&ImgCvRefContrastGamma) RefContrastGamma = nullptr;
  decltype(&ImgCvRefGammaGamma) RefGammaGamma = nullptr;
  decltype(&ImgCvRefHighlightGamma) RefHighlightGamma = nullptr;
  decltype(&ImgCvRefShadowGamma) RefShadowGamma = nullptr;
  decltype(&ImgCvRefInvertGamma) RefInvertGamma = nullptr;
  decltype(&ImgCvGetColorMatrix) GetColorMatrix = nullptr;
  decltype(&ImgCvCrt1Pixel) Crt1Pixel = nullptr;
  decltype(&ImgCvGetPalette) GetPalette = nullptr;
  decltype(&ImgCvImgConv) ImgConv = nullptr;
  decltype(&ImgCvResConv) ResConv = nullptr;
  decltype(&ImgCvRotate) Rotate = nullptr;
  decltype(&ImgCvAutoExposure) AutoExposure = nullptr;
};

class PartLibraries {
 public:
  // Loads and binds in order; on any failure frees what it loaded, in
  // reverse order, and returns 0.  1 when all four are bound.
  int Bind(const DriverConfig& config);
  // Frees the four libraries, last bound first.
  void Release();
  bool Bound() const { return conversion_.loaded(); }

  PanelEntries panel;
  ProtocolEntries protocol;
  ImageFileEntries imageFile;
  ConversionEntries conversion;

 private:
  plat::Library panel_, protocol_, imageFile_, conversion_;
};

}  // namespace scanhost
