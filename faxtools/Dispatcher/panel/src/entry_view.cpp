// The phone-book entry view.
#include <dispatcher/messages.h>
#include <dispatcher/panel/entry_view.h>
#include <faxtools/phone_book.h>

#include <plat/ui/message_box.h>

#include <QLabel>
#include <QScreen>

namespace dispatcher {

namespace {

// Twips at the screen's logical resolution.
int toPixels(const QWidget* w, double twips) { return static_cast<int>(twips * w->logicalDpiX() / 1440.0); }

}  // namespace

EntryView::EntryView(const std::string& database, int64_t entryId, const Messages& messages, QWidget* parent)
    : QWidget(parent, Qt::ToolTip | Qt::FramelessWindowHint) {
  setObjectName("frmPersonal");
  setAttribute(Qt::WA_ShowWithoutActivating);
  label_ = new QLabel(this);
  label_->setObjectName("Label1");
  label_->setFrameShape(QFrame::Box);
  label_->setWordWrap(true);
  label_->setAutoFillBackground(true);
  label_->setBackgroundRole(QPalette::ToolTipBase);
  label_->setForegroundRole(QPalette::ToolTipText);
  label_->move(1, 1);  // 15 twips
  std::string text;
  const BookRead read = entryViewText(database, entryId, messages.labels().get("LabelCaption0"), text);
  if (read != BookRead::Ok) {
    messages.show({"Message11", "Message24"}, "MessageCaption13", plat::ui::mb::Ok | plat::ui::mb::IconWarning);
    text.clear();
  }
  // The lines are parted by CR alone; the label breaks at line feeds.
  label_->setText(QString::fromStdString(text).replace('\r', '\n'));
  label_->adjustSize();
  resize(label_->width() + 2, label_->height() + 2);  // the label's size and 30 twips
}

void EntryView::placeAt(double leftTwips, double topTwips) { move(toPixels(this, leftTwips), toPixels(this, topTwips)); }

std::string EntryView::text() const { return label_->text().replace('\n', '\r').toStdString(); }

}  // namespace dispatcher
