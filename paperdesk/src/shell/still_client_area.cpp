#include "still_client_area.h"

#include <QApplication>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QWidget>

namespace paperdesk {

namespace {

class StillLayoutStyle : public QProxyStyle {
 public:
  using QProxyStyle::QProxyStyle;
  int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                QStyleHintReturn* returned) const override {
    if (hint == SH_Widget_Animation_Duration) return 0;
    return QProxyStyle::styleHint(hint, option, widget, returned);
  }
};

// One proxy for the life of the program, over a style of the
// application's kind.
QStyle* stillLayoutStyle() {
  static QStyle* const style = new StillLayoutStyle(QStyleFactory::create(QApplication::style()->name()));
  return style;
}

}  // namespace

void placeWithoutAnimation(QWidget& central) { central.setStyle(stillLayoutStyle()); }

}  // namespace paperdesk
