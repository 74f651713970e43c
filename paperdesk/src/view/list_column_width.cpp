// The list form's cell texts of a tile, and the width a column needs to
// show its title and every row's text (a divider's double click).
#include <paperdesk/fdr_doc_ctrl.h>

#include <QFontMetrics>
#include <QHeaderView>

#include <algorithm>

#include "area_texts.h"
#include "document_area.h"
#include "list_control.h"
#include "list_form.h"

namespace paperdesk {

std::array<std::string, 5> listCellTexts(const AreaTexts& t, CFdrDocCtrl& tile) {
  std::array<std::string, 5> cells;
  tile.GetDocumentName(cells[0]);
  const uint32_t pages = tile.GetNumberOfPages();
  const bool attachOnly = tile.GetDocumentType() == 1 && pages == 0;
  cells[1] = pages != 0 ? std::to_string(pages) : tile.GetDocumentType() == 0 ? "0" : "";
  cells[2] = sizeText(tile.GetDocumentSize(), t.sizeByte, t.sizeKByte, false);
  std::string attached;
  if (attachOnly) tile.GetTypeNameOfOriginalData(attached, 0, false, 0);
  cells[3] = typeText(t, tile.GetDocumentImageTypes(), attachOnly, attached);
  DocumentDate date;
  tile.GetDocumentUpdateDate(date);
  cells[4] = dateText(date, t.dateFormat, t.timeFormat);
  return cells;
}

int ListForm::CalculateListColumnWidth(int column) {
  if (column < 0 || column > 4) return 0;
  int width = 0;
  if (pane_.list() && rowCount() > 0) {
    const QFontMetrics metrics(pane_.list()->font());
    const auto measure = [&](const std::string& text) {
      return metrics.boundingRect(QRect(), Qt::TextSingleLine | Qt::TextExpandTabs, QString::fromStdString(text))
          .width();
    };
    width = measure(pane_.texts.columns[column]);
    for (int row = 0; row < rowCount(); ++row)
      if (CFdrDocCtrl* tile = tileOfRow(row))
        width = std::max(width, measure(listCellTexts(pane_.texts, *tile)[size_t(column)]) + (column == 0 ? 22 : 0));
  }
  if (width == 0) {
    // No rows, or nothing to show: an even share of the client area.
    const int eighth = (pane_.list() ? pane_.list()->viewport()->width() : 0) / 8;
    width = column == 0 ? 2 * eighth : eighth;
  }
  return width;
}

}  // namespace paperdesk
