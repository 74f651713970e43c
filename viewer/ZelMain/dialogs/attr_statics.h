#pragma once
// The annotation property dialog's drawn statics: the stamp preview (a
// borrowed DIB fitted into 75 x 75 in the middle of its 100 x 100 area),
// the font sample (its text in one line at the chosen alignment, colour and
// font), and the stamp list (the pages of the stamp image as 75 x 75
// thumbnails in an embedded page list window, whose page changes it passes
// on to its parent).
#include <plat/gfx/fonts.h>
#include <plat/gfx/surface.h>
#include <zelcmn/win32.h>

#include <QWidget>

#include "image_list_wnd.h"

#include <cstdint>
#include <string>

struct ZelImgHandle;

namespace zelmain {


class CZelPreviewStatic : public QWidget {
 public:
  explicit CZelPreviewStatic(QWidget* parent = nullptr);
  // The header (with its colour table) and bits shown, not owned; both null
  // show nothing.  Repaints.
  void SetDib(const BITMAPINFOHEADER* header, const void* bits);
  const BITMAPINFOHEADER* Header() const { return header_; }
  const void* Bits() const { return bits_; }
  // The picture as painted, at the control's size.
  void Draw(plat::gfx::Surface& s) const;

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  const BITMAPINFOHEADER* header_ = nullptr;
  const void* bits_ = nullptr;
};

class CZelSampleStatic : public QWidget {
 public:
  explicit CZelSampleStatic(QWidget* parent = nullptr);
  void SetTextColor(uint32_t colorRef) { colour_ = colorRef; }
  void SetAlignment(int32_t code) { alignment_ = code; }
  // Each repaints.
  void SetText(const std::string& text);
  void SetSampleFont(const plat::gfx::fonts::LogFontA& font);
  const std::string& Text() const { return text_; }
  uint32_t TextColor() const { return colour_; }
  int32_t Alignment() const { return alignment_; }
  const plat::gfx::fonts::LogFontA& SampleFont() const { return font_; }
  void Draw(plat::gfx::Surface& s) const;

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  uint32_t colour_ = 0;
  int32_t alignment_ = 0;
  std::string text_;
  plat::gfx::fonts::LogFontA font_;
};

class CZelStampListStatic : public CZelImageListHost {
 public:
  explicit CZelStampListStatic(QWidget* parent = nullptr);
  ~CZelStampListStatic() override;
  // The stamps to list (the caller's; 0 for none), no page current.
  void SetStampImage(ZelImgHandle* image);
  ZelImgHandle* StampImage() const { return image_; }

 private:
  ZelImgHandle* image_ = nullptr;
};

}  // namespace zelmain
