#pragma once
// A page of a TIFF file on screen, in place of the imaging control of the
// preview: one page loaded through the imaging kit, shown fitted into the
// view or unscaled (scrolled), always in the page's proportions: a page
// whose lines are farther apart than its dots (a standard-resolution fax)
// is drawn taller by the ratio of the two resolutions.
#include <QImage>
#include <QScrollArea>

#include <cstdint>
#include <string>

class QLabel;

namespace dispatcher {

// Page `page` (from 1) of the file as an image at its own pixels, with the
// resolutions; a null image when the page cannot be read.
struct PageImage {
  QImage image;
  uint32_t xDpi = 0, yDpi = 0;
  bool null() const { return image.isNull(); }
};
PageImage loadPageImage(const std::string& path, uint32_t page);

// The image drawn into `box` keeping the page's proportions (the height
// stretched by xDpi / yDpi), as large as fits.
QImage fittedPageImage(const PageImage& page, QSize box);

class PageView : public QScrollArea {
 public:
  explicit PageView(QWidget* parent = nullptr);

  // Empties the view; loads a page (false when it cannot be read: the view
  // stays empty).
  void clearPage();
  bool loadPage(const std::string& path, uint32_t page);
  void setPage(PageImage page);
  bool hasPage() const { return !page_.null(); }

  // Fitted into the view (the start) or unscaled.
  void setFitted(bool fitted);
  bool fitted() const { return fitted_; }
  // The size the page is drawn at.
  QSize shownSize() const;

 protected:
  void resizeEvent(QResizeEvent* e) override;

 private:
  void redraw();
  PageImage page_;
  bool fitted_ = true;
  QLabel* picture_ = nullptr;
};

}  // namespace dispatcher
