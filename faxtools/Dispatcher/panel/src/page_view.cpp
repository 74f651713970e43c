// A TIFF page on screen through the imaging kit.
#include <dispatcher/panel/page_view.h>

#include <plat/imagekit.h>
#include <plat/ui/dib_image.h>

#include <QLabel>
#include <QResizeEvent>

#include <algorithm>
#include <cmath>
#include <vector>

namespace dispatcher {

namespace ik = plat::imagekit;

namespace {

// The page's height in the dots of its width.
int proportionalHeight(const PageImage& page) {
  // Without both resolutions no ratio can be formed, so the dots are taken as square; this also
  // keeps the division below from meeting a zero.
  if (page.xDpi == 0 || page.yDpi == 0) return page.image.height();
  // A page 1100 dots high at 204 by 98 dpi gives 1100 * 204 / 98, rounded to 2290.
  return std::max(1, static_cast<int>(std::lround(page.image.height() * double(page.xDpi) / page.yDpi)));
}

// A black-and-white page reduced to grey levels: each pixel of the
// reduction averages a whole block of dots (so thin lines stay visible as
// grey), then the small image is smoothed to the exact size.  Working on
// the dots themselves keeps a page's reduction to a few milliseconds.
QImage reduceBilevel(const QImage& mono, QSize target) {
  const int w = mono.width(), h = mono.height();
  // The division rounds down, so the reduction stays at least as large as the target unless the
  // page is already smaller. For 1728 by 1100 dots and a target of 500 by 662, kx is 3 and ky is
  // 1, giving 576 by 1100 before the final scaling. Both target sides must be at least 1, which
  // fittedPageImage ensures.
  const int kx = std::max(1, w / target.width()), ky = std::max(1, h / target.height());
  // Only whole blocks count, which keeps the reads inside the image. With kx at 5, 345 blocks
  // cover 1725 of 1728 dots and the last 3 are dropped.
  const int rw = std::max(1, w / kx), rh = std::max(1, h / ky);
  uint8_t level[2];
  for (int v = 0; v < 2; ++v)
    level[v] = static_cast<uint8_t>(qGray(mono.colorCount() > v ? mono.color(v) : (v ? 0xFFFFFFFFu : 0xFF000000u)));
  const bool lsb = mono.format() == QImage::Format_MonoLSB;
  QImage reduced(rw, rh, QImage::Format_Grayscale8);
  std::vector<uint32_t> sums(static_cast<size_t>(rw));
  const uint32_t area = static_cast<uint32_t>(kx * ky);
  for (int ry = 0; ry < rh; ++ry) {
    std::fill(sums.begin(), sums.end(), 0u);
    for (int y = ry * ky; y < (ry + 1) * ky; ++y) {
      const uchar* line = mono.constScanLine(y);
      for (int rx = 0, x = 0; rx < rw; ++rx) {
        uint32_t sum = 0;
        for (const int end = x + kx; x < end; ++x) {
          // Dot 10 lies in byte 1: shifted by 2 when the lowest bit comes first, by 5 when the
          // highest does.
          const int bit = lsb ? (line[x >> 3] >> (x & 7)) & 1 : (line[x >> 3] >> (7 - (x & 7))) & 1;
          sum += level[bit];
        }
        sums[static_cast<size_t>(rx)] += sum;
      }
    }
    uchar* out = reduced.scanLine(ry);
    // One black dot in a block of three white-or-black dots gives 510 / 3, a grey level of 170.
    for (int rx = 0; rx < rw; ++rx) out[rx] = static_cast<uchar>(sums[static_cast<size_t>(rx)] / area);
  }
  return reduced.size() == target ? reduced : reduced.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

}  // namespace

PageImage loadPageImage(const std::string& path, uint32_t page) {
  ik::Bitmap bitmap;
  PageImage out;
  ik::Probe probe;
  // A failed probe or a page past the last one returns a null image, which the callers treat as no
  // page.
  if (ik::probe(path, page, probe) != ik::Status::Ok || probe.pages < page) return out;
  // Fax pages are black and white; a deeper page shows in grey levels.
  const uint16_t bits = probe.page.bits <= 1 ? 1 : (probe.page.grey ? 8 : 24);
  if (ik::load(path, page, bits, bitmap) != ik::Status::Ok) return out;
  out.image = plat::ui::imageFromPackedDib({bitmap.data(), bitmap.size()});
  out.xDpi = probe.page.xDpi;
  out.yDpi = probe.page.yDpi;
  return out;
}

QImage fittedPageImage(const PageImage& page, QSize box) {
  if (page.null() || box.width() < 1 || box.height() < 1) return {};
  const QSize whole(page.image.width(), proportionalHeight(page));
  // A very narrow page could shrink to a side of 0; expandedTo keeps both sides at 1 or more.
  const QSize target = whole.scaled(box, Qt::KeepAspectRatio).expandedTo({1, 1});
  if (page.image.depth() == 1) return reduceBilevel(page.image, target);
  return page.image.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

PageView::PageView(QWidget* parent) : QScrollArea(parent) {
  picture_ = new QLabel;
  picture_->setAlignment(Qt::AlignCenter);
  setWidget(picture_);
  setAlignment(Qt::AlignCenter);
  setBackgroundRole(QPalette::Dark);
  // Comes last because it redraws, which needs picture_ in place.
  setFitted(true);
}

void PageView::clearPage() {
  page_ = {};
  redraw();
}

bool PageView::loadPage(const std::string& path, uint32_t page) {
  // A failed load also replaces the page, so the view goes blank instead of keeping the old one.
  setPage(loadPageImage(path, page));
  return hasPage();
}

void PageView::setPage(PageImage page) {
  page_ = std::move(page);
  redraw();
}

void PageView::setFitted(bool fitted) {
  fitted_ = fitted;
  // When fitted, the scroll area sizes the label to the viewport; otherwise redraw must size it.
  setWidgetResizable(fitted);
  setHorizontalScrollBarPolicy(fitted ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
  setVerticalScrollBarPolicy(fitted ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
  redraw();
}

QSize PageView::shownSize() const { return picture_->pixmap().isNull() ? QSize() : picture_->pixmap().size(); }

void PageView::resizeEvent(QResizeEvent* e) {
  QScrollArea::resizeEvent(e);
  // Only a fitted picture depends on the viewport's size.
  if (fitted_ && e->size() != e->oldSize()) redraw();
}

void PageView::redraw() {
  if (page_.null()) {
    picture_->clear();
    // The scroll area does not size the label in this mode, so without this the old page's extent
    // would still scroll.
    if (!fitted_) picture_->resize(0, 0);
    return;
  }
  if (fitted_) {
    picture_->setPixmap(QPixmap::fromImage(fittedPageImage(page_, viewport()->size())));
    return;
  }
  const QSize whole(page_.image.width(), proportionalHeight(page_));
  const QImage shown = whole == page_.image.size() ? page_.image : page_.image.scaled(whole);
  picture_->setPixmap(QPixmap::fromImage(shown));
  picture_->resize(whole);
}

}  // namespace dispatcher
