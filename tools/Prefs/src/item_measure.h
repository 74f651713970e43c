#pragma once
// The measures items take from the page's font: its height H (the font's
// pixel size, Win32's |lfHeight|), its average and widest character, text
// extents, and the edge metrics of sunken controls.
#include <QFontMetrics>
#include <QString>
#include <QWidget>

#include <string_view>

namespace prefs {

inline QString qs(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

struct ItemMeasure {
  explicit ItemMeasure(const QWidget* parent) : metrics(parent->font()) {
    const QFont& f = parent->font();
    H = f.pixelSize() > 0 ? f.pixelSize() : qRound(f.pointSizeF() * parent->logicalDpiY() / 72.0);
    average = metrics.averageCharWidth();
    widest = metrics.maxWidth();
  }
  int Width(std::string_view text) const { return metrics.horizontalAdvance(qs(text)); }
  int Height() const { return metrics.height(); }

  QFontMetrics metrics;
  int H = 0, average = 0, widest = 0;
  static constexpr int cxEdge = 2, cyEdge = 2;  // SM_CXEDGE, SM_CYEDGE
};

}  // namespace prefs
