#pragma once
// The halftone user-interface library's two dialogs (a stand-in for the
// system's library): colour adjustment of a document and the device's
// halftone setup, each edited in place.  Results: 1 OK, 0 cancelled,
// negative for bad arguments.
#include <plat/export.h>
#include <rqtnsettings/driver_settings.h>

#include <cstdint>

extern "C" {

struct DEVHTADJDATA {
  uint32_t DeviceFlags;  // 1: colour device
  uint32_t DeviceXDPI;
  uint32_t DeviceYDPI;
  const rqtn::DevHtInfo* pDefHTInfo;
  rqtn::DevHtInfo* pAdjHTInfo;
};

NV_ENTRY int32_t HTUI_ColorAdjustmentW(const char16_t* callerTitle, void* defaultPicture, const char16_t* pictureTitle,
                                       rqtn::ColorAdjustment* adjustment, uint32_t monochromeOnly,
                                       uint32_t updatePermitted);
NV_ENTRY int32_t HTUI_DeviceColorAdjustmentW(const char16_t* deviceName, DEVHTADJDATA* data);
}
