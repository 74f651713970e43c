#include <plat/ui/dialogs.h>
#include <plat/ui/list_print.h>

#include <QHeaderView>
#include <QTreeWidget>

#include <algorithm>

namespace plat::ui {

PrintedList printedListOf(const QTreeWidget& list) {
  PrintedList out;
  const QHeaderView* header = list.header();
  std::vector<int> shown;
  for (int visual = 0; visual < header->count(); ++visual) {
    const int c = header->logicalIndex(visual);
    if (header->isSectionHidden(c)) continue;
    shown.push_back(c);
    const Qt::Alignment a = list.headerItem()->textAlignment(c) ? Qt::Alignment(list.headerItem()->textAlignment(c))
                                                                 : Qt::Alignment(Qt::AlignLeft);
    out.columns.push_back({list.headerItem()->text(c).toStdString(), header->sectionSize(c),
                           a & Qt::AlignRight ? 1 : a & Qt::AlignHCenter ? 2 : 0});
  }
  out.rows.reserve(size_t(list.topLevelItemCount()));
  for (int r = 0; r < list.topLevelItemCount(); ++r) {
    const QTreeWidgetItem* item = list.topLevelItem(r);
    std::vector<std::string> cells;
    for (int c : shown) cells.push_back(item->text(c).toStdString());
    out.rows.push_back(std::move(cells));
  }
  return out;
}

ListPrinter::ListPrinter(PrintedList list, ListPageSetup setup) : list_(std::move(list)), setup_(std::move(setup)) {
  firstRows_ = {0};
}

gfx::Font ListPrinter::font(bool bold) const {
  FontChoice f;
  f.face = setup_.face;
  f.pointTenths = setup_.pointTenths;
  f.weight = bold ? 700 : 400;
  return f.font(setup_.dpi);
}

std::vector<std::string> ListPrinter::headingLines() const {
  std::vector<std::string> lines;
  if (setup_.heading.empty()) return lines;
  size_t start = 0;
  while (start <= setup_.heading.size()) {
    size_t end = setup_.heading.find('\n', start);
    if (end == std::string::npos) end = setup_.heading.size();
    std::string line = setup_.heading.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

void ListPrinter::paginate(gfx::DeviceContext& dc) {
  const gfx::Font old = dc.setFont(font(false));
  const gfx::FontMetrics m = dc.fontMetrics();
  dc.setFont(old);
  lineHeight_ = std::max(1, m.height + m.height / 4);
  margin_ = std::max(setup_.dpi / 2, 0);
  // Columns share the width between the margins as they share the list's.
  const int left = margin_;
  const int right = std::max(left + 1, setup_.width - margin_);
  long total = 0;
  for (const auto& c : list_.columns) total += std::max(c.width, 1);
  columnX_.clear();
  long run = 0;
  for (const auto& c : list_.columns) {
    columnX_.push_back(left + int(total ? run * (right - left) / total : 0));
    run += std::max(c.width, 1);
  }
  columnX_.push_back(right);
  // Heading lines, a gap, the column titles and their rule.
  bodyTop_ = margin_ + int(headingLines().size()) * lineHeight_;
  if (!headingLines().empty()) bodyTop_ += lineHeight_ / 2;
  bodyTop_ += lineHeight_ + lineHeight_ / 4;
  const int bodyBottom = footerRect().top - lineHeight_ / 2;
  rowsPerPage_ = std::max(1, (bodyBottom - bodyTop_) / lineHeight_);
  firstRows_.clear();
  for (int r = 0; r < int(list_.rows.size()); r += rowsPerPage_) firstRows_.push_back(r);
  if (firstRows_.empty()) firstRows_.push_back(0);
}

int ListPrinter::firstRowOf(int page) const {
  return page >= 1 && page <= pageCount() ? firstRows_[size_t(page - 1)] : 0;
}

int ListPrinter::rowsOn(int page) const {
  if (page < 1 || page > pageCount()) return 0;
  const int next = page < pageCount() ? firstRows_[size_t(page)] : int(list_.rows.size());
  return next - firstRowOf(page);
}

std::string ListPrinter::footerOf(int page) const {
  std::string out;
  int used = 0;
  const std::string& f = setup_.footer;
  for (size_t i = 0; i < f.size(); ++i) {
    if (f[i] == '%' && i + 1 < f.size() && f[i + 1] == 'd') {
      out += std::to_string(used++ == 0 ? page : pageCount());
      ++i;
    } else if (f[i] == '%' && i + 1 < f.size() && f[i + 1] == '%') {
      out += '%';
      ++i;
    } else {
      out += f[i];
    }
  }
  return out;
}

gfx::Rect ListPrinter::footerRect() const {
  const int bottom = std::max(setup_.height - margin_, lineHeight_);
  return {margin_, bottom - lineHeight_, std::max(margin_ + 1, setup_.width - margin_), bottom};
}

gfx::Rect ListPrinter::cellRect(int page, int row, int column) const {
  if (column < 0 || column + 1 >= int(columnX_.size())) return {};
  const int line = row < 0 ? -1 : row - firstRowOf(page);
  const int top = row < 0 ? bodyTop_ - lineHeight_ - lineHeight_ / 4 : bodyTop_ + line * lineHeight_;
  const int pad = std::max(1, setup_.dpi / 50);
  return {columnX_[size_t(column)] + pad, top, columnX_[size_t(column) + 1] - pad, top + lineHeight_};
}

void ListPrinter::drawPage(gfx::DeviceContext& dc, int page) const {
  if (page < 1 || page > pageCount()) return;
  dc.setBackgroundMode(gfx::BackgroundMode::Transparent);
  dc.setTextColour(gfx::kBlack);
  const uint32_t cell = gfx::text::SingleLine | gfx::text::VCenter | gfx::text::NoPrefix;
  auto align = [](int format) {
    return format == 1 ? gfx::text::Right : format == 2 ? gfx::text::Center : gfx::text::Left;
  };
  // The heading, its tabs expanded.
  dc.setFont(font(true));
  int y = margin_;
  for (const std::string& line : headingLines()) {
    gfx::Rect r{margin_, y, footerRect().right, y + lineHeight_};
    dc.drawText(line, r, cell | gfx::text::ExpandTabs);
    y += lineHeight_;
  }
  // The column titles over a rule, then the rows, each cell clipped to its column.
  for (int c = 0; c < int(list_.columns.size()); ++c) {
    gfx::Rect r = cellRect(page, -1, c);
    dc.drawText(list_.columns[size_t(c)].heading, r, cell | align(list_.columns[size_t(c)].format));
  }
  const int rule = bodyTop_ - lineHeight_ / 8;
  dc.setPen(gfx::Pen{gfx::PenStyle::Solid, std::max(1, setup_.dpi / 150), gfx::kBlack});
  dc.moveTo(columnX_.front(), rule);
  dc.lineTo(columnX_.back(), rule);
  dc.setFont(font(false));
  const int first = firstRowOf(page);
  for (int r = first; r < first + rowsOn(page); ++r) {
    const auto& cells = list_.rows[size_t(r)];
    for (int c = 0; c < int(list_.columns.size()) && c < int(cells.size()); ++c) {
      gfx::Rect rect = cellRect(page, r, c);
      dc.drawText(cells[size_t(c)], rect, cell | align(list_.columns[size_t(c)].format));
    }
  }
  gfx::Rect foot = footerRect();
  dc.drawText(footerOf(page), foot, cell | gfx::text::Center);
}

}  // namespace plat::ui
