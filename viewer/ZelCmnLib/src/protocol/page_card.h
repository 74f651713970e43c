#pragma once
// The page card at the centre of a page window: a stack of one to three
// page outlines with the page number or a thumbnail of the page in the
// front one, drawn off-screen and copied in one step.  Mouse buttons on it
// go to the parent window as notifications counted from its message base.
// Its window handle is of class "ZelThumbCtrl".
#include <zelcmn/win32.h>

#include <QWidget>

#include <cstdint>

namespace zel::pagewnd {

// The card's mode flags.
inline constexpr uint32_t kCardThree = 0x1, kCardTwo = 0x2, kCardOne = 0x4;
inline constexpr uint32_t kCardNumber = 0x10, kCardImage = 0x20;

// The system colours the page windows paint with.
inline constexpr QRgb kAppWorkspace = 0xFFABABAB, kButtonFace = 0xFFF0F0F0, kDarkShadow = 0xFF696969;

// The outlines of a card: `frames` outlines of w by h, the back one at
// (left + 2 * frames, top + 2 * frames), the front one at (left + 2, top + 2).
struct CardLayout {
  int frames = 0;
  int left = 0, top = 0, width = 0, height = 0;
};

class PageCard : public QWidget {
 public:
  explicit PageCard(QWidget* parent);
  ~PageCard() override;

  // Create: the window at `rect` (the parent's client coordinates), its
  // notifications to `parentHandle` from `base`.
  bool create(HWND parentHandle, const RECT& rect, uint32_t base);
  void setPageNumber(int32_t n) { page_ = n; }
  void setMode(uint32_t flags);
  // Takes the packed DIB block (global memory, null allowed), freeing the
  // one it held.
  void setThumbnail(void* dib);
  uint32_t mode() const { return mode_; }
  const void* thumbnail() const { return thumb_; }
  // The outlines the card draws now; none when it draws the background only.
  bool layout(CardLayout& out) const;

 protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;

 private:
  void notify(uint32_t offset);

  HWND parent_ = 0;
  RECT rect_{};
  int32_t page_ = 0;
  uint32_t mode_ = 0;
  uint32_t base_ = 11024;
  void* thumb_ = nullptr;
  QImage image_;  // the thumbnail's pixels, null when it is none or unsound
};

// The image of a packed DIB of the protocol's layout (pixels at the fixed
// offset after the header and colour table or padding); a null image when
// the block does not hold a whole, sound DIB.
QImage imageOfDib(const void* block, size_t size);

}  // namespace zel::pagewnd
