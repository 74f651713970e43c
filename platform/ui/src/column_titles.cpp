// Column titles whole in their columns.
#include <plat/ui/column_titles.h>

#include <QAbstractItemModel>
#include <QHeaderView>
#include <QIcon>
#include <QStyle>
#include <QStyleOptionHeader>

#include <algorithm>

namespace plat::ui {

int columnTitleWidth(const QHeaderView& header, const QString& title) {
  if (title.isEmpty()) return 0;
  const int margin = 2 * header.style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, &header);
  return header.fontMetrics().horizontalAdvance(title) + margin;
}

int columnTitleWidth(const QHeaderView& header, int section) {
  const QAbstractItemModel* model = header.model();
  if (!model) return 0;
  const QString title = model->headerData(section, header.orientation()).toString();
  if (title.isEmpty()) return 0;
  // The section as its header's style paints it: the label's place in a
  // section leaves the style's margins, a style sheet's padding and border
  // and the sort arrow (where the section shows one) outside the title.
  QStyleOptionHeader option;
  option.initFrom(&header);
  option.section = section;
  option.orientation = header.orientation();
  option.text = title;
  option.icon = model->headerData(section, header.orientation(), Qt::DecorationRole).value<QIcon>();
  if (header.isSortIndicatorShown() && header.sortIndicatorSection() == section)
    option.sortIndicator = header.sortIndicatorOrder() == Qt::AscendingOrder ? QStyleOptionHeader::SortDown
                                                                             : QStyleOptionHeader::SortUp;
  constexpr int kProbe = 1000;
  option.rect = QRect(0, 0, kProbe, std::max(1, header.height()));
  const QRect label = header.style()->subElementRect(QStyle::SE_HeaderLabel, &option, &header);
  const int icon = option.icon.isNull() ? 0 : header.style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, &header) + 4;
  const int painted = header.fontMetrics().horizontalAdvance(title) + icon + kProbe - label.width();
  return std::max(columnTitleWidth(header, title), painted);
}

void fitColumnTitles(QHeaderView& header) {
  const QAbstractItemModel* model = header.model();
  if (!model) return;
  for (int i = 0; i < header.count(); ++i) {
    if (header.isSectionHidden(i) || header.sectionSize(i) == 0) continue;
    const int need = columnTitleWidth(header, i);
    if (need > header.sectionSize(i)) header.resizeSection(i, need);
  }
}

}  // namespace plat::ui
