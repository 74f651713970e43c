#pragma once
// One page of an open document as a device-independent bitmap for the
// screen at the page view's zoom: built through the viewer library by the
// speed, gray and high-resolution modes and the correction preview in
// force, kept while it stays valid (a whole-page bitmap across view
// changes), and painted into the page view's surface.  Every change of its
// inputs marks it for rebuilding; the next paint rebuilds it.
#include <plat/gfx/surface.h>
#include <zelcmn/colour.h>
#include <zelcmn/win32.h>
#include <zelmain/page_scroll.h>

#include <cstdint>

#include "geometry.h"

class QWidget;
struct ZelImgHandle;

namespace zelmain {

struct PageInfo {
  int32_t width = 0, height = 0, xDpi = 0, yDpi = 0, imgType = 0;
  uint32_t imageBytes = 0;
};

// The reduction of the whole-page gray display at a zoom; 0 for other zooms.
int32_t grayReduction(int32_t zoom);

class CZelPageDisplay {
 public:
  CZelPageDisplay();
  virtual ~CZelPageDisplay();
  CZelPageDisplay(const CZelPageDisplay&) = delete;
  CZelPageDisplay& operator=(const CZelPageDisplay&) = delete;

  int SetWindow(QWidget* window);
  // Everything but the bitmap; the copy is then marked for rebuilding.
  int CopySettings(const CZelPageDisplay& other);
  // The page in window pixels.
  RECT PageRect() const;
  void ViewOrigin(int32_t& x, int32_t& y) const;
  const RECT& ViewRect() const { return view_; }
  void SetViewRect(const RECT& rect);
  // 1, or 0 when the library refuses.
  int LoadPageInfo();
  // 1, or 0 when nothing was built (nothing visible, or a library call failed).
  int BuildBitmap();
  int Rebuild();
  // Builds when marked, then draws the bitmap inside `clip`; 0 when drawing
  // failed.  `painted`, when given, receives the part of the target every
  // pixel of which the bitmap covered (empty when it drew nothing).
  int Paint(const RECT& clip, plat::gfx::Surface& target, RECT* painted = nullptr);
  void Mark(int value);
  void SetPreview(const ZelPreviewInfo& preview);

  // The inputs; each marks the display when it changes (the image and the
  // page always, the colour-management settings always).
  void SetImage(ZelImgHandle* image);
  void SetPage(int32_t page);
  void SetZoom(int32_t zoom);
  void SetHighResolution(int32_t value);
  void SetSpeedMode(int32_t value);
  void SetGrayMode(int32_t value);
  void SetGrayZoomLimit(int32_t value);
  void SetCmm(const ZelCmmInfo& cmm);

  ZelImgHandle* Image() const { return image_; }
  int32_t Page() const { return page_; }
  int32_t Zoom() const { return zoom_; }
  int32_t HighResolution() const { return highRes_; }
  int32_t PageInHighResolution() const { return pageHighRes_; }
  int32_t SpeedMode() const { return speed_; }
  int32_t GrayMode() const { return gray_; }
  int32_t GrayZoomLimit() const { return grayLimit_; }
  const PageInfo& Info() const { return info_; }
  ZoomFactors Factors() const { return zoomFactors(zoom_, info_.xDpi, info_.yDpi); }
  const ZelPreviewInfo& Preview() const { return preview_; }
  const ZelCmmInfo& Cmm() const { return cmm_; }

  // For tests and the window: the state of the bitmap.
  bool HasBitmap() const { return bitmap_ != nullptr; }
  bool WholePage() const { return whole_; }
  bool ImageResolution() const { return imageRes_; }
  bool RebuildNeeded() const { return rebuild_; }
  const RECT& Destination() const { return dest_; }
  const RECT& Source() const { return source_; }
  const BITMAPINFOHEADER* Bitmap() const { return bitmap_; }

 private:
  struct Visible {
    bool any = false;
    RECT image{};  // image pixels
    int32_t t = 0, u = 0;
    RECT dest{};  // window pixels
  };
  Visible VisiblePart() const;
  bool GrayApplies() const { return gray_ && zoom_ < grayLimit_; }
  bool SpeedBlackAndWhite() const;
  void FreeBitmap();
  // The library call of the preview in force (kind 0 none).
  int32_t PreviewCall(const Visible& v, BITMAPINFOHEADER** info, void** bits) const;

  QWidget* window_ = nullptr;
  ZelImgHandle* image_ = nullptr;
  RECT view_{};
  RECT dest_{};
  RECT source_{};
  BITMAPINFOHEADER* bitmap_ = nullptr;
  void* bits_ = nullptr;
  int32_t page_ = 0;
  int32_t zoom_ = 10000;
  bool rebuild_ = false;
  bool infoValid_ = false;
  int32_t highRes_ = 0;
  int32_t pageHighRes_ = 0;
  int32_t grayLimit_ = 10000;
  int32_t gray_ = 0;
  int32_t speed_ = 0;
  bool whole_ = false;
  bool bitsInside_ = false;
  bool imageRes_ = false;
  PageInfo info_;
  ZelPreviewInfo preview_{};
  ZelCmmInfo cmm_{};
};

// The preview record's values at their defaults (kind 0).
ZelPreviewInfo defaultPreview();

}  // namespace zelmain
