#pragma once
// A bitmap handle's bits mapped for the time of an operation when they are
// not; the view made here is dropped again when the object goes.
#include <zelcmn/bitmap.h>

namespace zel::bmp {

class View {
 public:
  explicit View(ZelBmpHandle* h) : h_(h) {}
  View(const View&) = delete;
  View& operator=(const View&) = delete;
  ~View() {
    if (here_) ZelBmpUnMapView(h_);
  }
  // 0, or the bitmap-handle code of the failed map.
  int32_t map() {
    int32_t mapped = ZelBmpIsMapped(h_);
    if (mapped == 1) return 0;
    if (mapped != 0) return mapped;
    if (int32_t r = ZelBmpMapView(h_)) return r;
    here_ = true;
    return 0;
  }

 private:
  ZelBmpHandle* h_;
  bool here_ = false;
};

}  // namespace zel::bmp
