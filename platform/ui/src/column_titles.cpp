// Column titles whole in their columns.
#include <plat/ui/column_titles.h>

#include <QAbstractItemModel>
#include <QHeaderView>
#include <QStyle>

namespace plat::ui {

int columnTitleWidth(const QHeaderView& header, const QString& title) {
  if (title.isEmpty()) return 0;
  const int margin = 2 * header.style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, &header);
  return header.fontMetrics().horizontalAdvance(title) + margin;
}

void fitColumnTitles(QHeaderView& header) {
  const QAbstractItemModel* model = header.model();
  if (!model) return;
  for (int i = 0; i < header.count(); ++i) {
    if (header.isSectionHidden(i) || header.sectionSize(i) == 0) continue;
    const int need = columnTitleWidth(header, model->headerData(i, header.orientation()).toString());
    if (need > header.sectionSize(i)) header.resizeSection(i, need);
  }
}

}  // namespace plat::ui
