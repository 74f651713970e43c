// A TIFF page on screen through the imaging kit.
#include <dispatcher/panel/page_view.h>

#include <plat/imagekit.h>
#include <plat/ui/dib_image.h>

#include <QLabel>
#include <QResizeEvent>

#include <algorithm>
#include <cmath>

namespace dispatcher {

namespace ik = plat::imagekit;

namespace {

// The page's height in the dots of its width.
int proportionalHeight(const PageImage& page) {
  if (page.xDpi == 0 || page.yDpi == 0) return page.image.height();
  return std::max(1, static_cast<int>(std::lround(page.image.height() * double(page.xDpi) / page.yDpi)));
}

}  // namespace

PageImage loadPageImage(const std::string& path, uint32_t page) {
  ik::Bitmap bitmap;
  PageImage out;
  ik::Probe probe;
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
  const QSize target = whole.scaled(box, Qt::KeepAspectRatio).expandedTo({1, 1});
  // Black and white pages are reduced through grey levels, so that thin
  // lines stay visible as grey instead of dropping out.
  const QImage source =
      page.image.depth() == 1 ? page.image.convertToFormat(QImage::Format_Grayscale8) : page.image;
  return source.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

PageView::PageView(QWidget* parent) : QScrollArea(parent) {
  picture_ = new QLabel;
  picture_->setAlignment(Qt::AlignCenter);
  setWidget(picture_);
  setAlignment(Qt::AlignCenter);
  setBackgroundRole(QPalette::Dark);
  setFitted(true);
}

void PageView::clearPage() {
  page_ = {};
  redraw();
}

bool PageView::loadPage(const std::string& path, uint32_t page) {
  setPage(loadPageImage(path, page));
  return hasPage();
}

void PageView::setPage(PageImage page) {
  page_ = std::move(page);
  redraw();
}

void PageView::setFitted(bool fitted) {
  fitted_ = fitted;
  setWidgetResizable(fitted);
  setHorizontalScrollBarPolicy(fitted ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
  setVerticalScrollBarPolicy(fitted ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
  redraw();
}

QSize PageView::shownSize() const { return picture_->pixmap().isNull() ? QSize() : picture_->pixmap().size(); }

void PageView::resizeEvent(QResizeEvent* e) {
  QScrollArea::resizeEvent(e);
  if (fitted_ && e->size() != e->oldSize()) redraw();
}

void PageView::redraw() {
  if (page_.null()) {
    picture_->clear();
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
