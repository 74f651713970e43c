#pragma once
// A report list printed page by page: its columns scaled to the page's
// width, its rows in the order shown, an optional heading (tabs and line
// breaks allowed) above the column titles on every page, and a footer such
// as "Page %d of %d" (page number, page count) at the bottom.  Pages are
// drawn with plat::gfx onto the printable area of any device context.
#include <plat/export.h>
#include <plat/gfx/dc.h>

#include <string>
#include <vector>

class QTreeWidget;

namespace plat::ui {

struct PrintedList {
  struct Column {
    std::string heading;
    int width = 0;   // as the list shows it, in pixels
    int format = 0;  // 0 left, 1 right, 2 centred
  };
  std::vector<Column> columns;
  std::vector<std::vector<std::string>> rows;
};

// The visible columns and the rows of a report list, as shown.
PLAT_EXPORT PrintedList printedListOf(const QTreeWidget& list);

struct ListPageSetup {
  int width = 0;  // the printable area, in device pixels
  int height = 0;
  int dpi = 300;
  std::string heading;
  std::string footer = "Page %d of %d";
  std::string face = "Arial";
  int pointTenths = 100;
};

class PLAT_EXPORT ListPrinter {
 public:
  ListPrinter(PrintedList list, ListPageSetup setup);

  // Measures the lines on a context of the device and splits the rows into
  // pages.  At least one page, also for no rows.
  void paginate(gfx::DeviceContext& dc);
  int pageCount() const { return int(firstRows_.size()); }
  // The rows of page `page` (from 1): the first one's index and how many.
  int firstRowOf(int page) const;
  int rowsOn(int page) const;
  // The footer of a page: the format's first %d the page, its second the
  // count, %% a percent sign; nothing else in it is taken as a format.
  std::string footerOf(int page) const;
  // The rectangle a cell's text is drawn in (row -1: the column titles).
  gfx::Rect cellRect(int page, int row, int column) const;
  gfx::Rect footerRect() const;
  // Draws page `page` (from 1) on the context, whose origin is the top
  // left of the printable area.
  void drawPage(gfx::DeviceContext& dc, int page) const;

 private:
  gfx::Font font(bool bold) const;
  std::vector<std::string> headingLines() const;

  PrintedList list_;
  ListPageSetup setup_;
  std::vector<int> firstRows_;
  std::vector<int> columnX_;  // left edges, then the right edge
  int margin_ = 0;
  int lineHeight_ = 0;
  int bodyTop_ = 0;
  int rowsPerPage_ = 1;
};

}  // namespace plat::ui
