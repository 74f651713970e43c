// The Page Rearrange and Page Specification dialogs, laid out from the GUI
// font's character cell (W) and line height (H); every size and place is
// computed at the start, so translated texts of any length fit.
#include "page_dialogs.h"

#include <paperdesk/app.h>
#include <paperdesk/fdr_doc_ctrl.h>
#include <plat/ui/beep.h>
#include <plat/ui/dialog_template.h>
#include <plat/ui/message_box.h>
#include <plat/ui/metrics.h>
#include <plat/ui/screen.h>

#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <charconv>

#include "page_strip.h"
#include "store_app.h"
#include "window_layout.h"

namespace paperdesk {

namespace m = plat::ui::metrics;
using plat::ui::Ctl;

// The arrows stop at 32767, the largest signed 16-bit number, even for a document of 40000 pages.
// A higher page can still be typed, because chosenPage tests against the real count.
int32_t pageSpinMaximum(uint32_t pages) { return int32_t(std::min<uint32_t>(pages, 32767)); }

// Takes the smallest of the current page, the page count and the arrows' limit: page 12 of 8
// starts at 8.
int32_t pageSpinStart(uint32_t current, uint32_t pages) {
  return int32_t(std::min<uint32_t>(std::min(current, pages), 32767));
}

// The whole text must be one number, since from_chars skips no leading blanks and `at` must reach
// the end. With 20 pages "7" gives 7, while "", "7a", "0", "21" and a number too large for 32 bits
// give 0. Pages count from 1, so 0 is free to mean "no valid choice".
uint32_t chosenPage(const std::string& entry, uint32_t pages) {
  uint32_t v = 0;
  const char* end = entry.data() + entry.size();
  const auto [at, ec] = std::from_chars(entry.data(), end, v);
  if (entry.empty() || ec != std::errc() || at != end) return 0;
  return v >= 1 && v <= pages ? v : 0;
}

namespace {

// A window-less tile of the document, for its page count and name.
std::unique_ptr<CFdrDocCtrl> documentReader(FolderNo folder, DocumentNo document) {
  std::string path;
  auto t = std::make_unique<CFdrDocCtrl>();
  t->windowless = true;
  // The order matters: SetFolder needs the path that GetFolderPath fills in, and the document is
  // chosen within that folder. The first step that fails ends the chain and gives null.
  if (!theApp().GetFolderPath(folder, &path) || !t->SetFolder(folder, path) || !t->SetDocumentNo(document))
    return nullptr;
  return t;
}

// The one-pixel rectangle is a placeholder. Controls are created first, and placeItem gives them
// their real places once the texts have been measured.
QWidget* addControl(plat::ui::DialogForm& form, Ctl ctl, int id, const std::string& text, uint32_t style,
                    const QFont& font) {
  return addItemAt(form, {ctl, id, text.c_str(), {}, style}, QRect(0, 0, 1, 1), font);
}

// The arrow keys in the page number step the arrows from the number typed.
class ArrowKeys : public QObject {
 public:
  // The edit is the Qt parent, so this object is deleted together with it and needs no other
  // owner.
  ArrowKeys(QLineEdit* edit, QScrollBar* spin) : QObject(edit), edit_(edit), spin_(spin) { edit->installEventFilter(this); }

 protected:
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() != QEvent::KeyPress) return false;
    const int key = static_cast<QKeyEvent*>(e)->key();
    if (key != Qt::Key_Up && key != Qt::Key_Down) return false;
    bool ok = false;
    const int typed = edit_->text().toInt(&ok);
    // The typed number goes into the arrows first, so 7 typed and Up gives 8. Text that isn't a
    // number leaves the arrows' last value as the start. setValue keeps to the range: 50 typed
    // with a maximum of 20 becomes 20, and Up stays there.
    if (ok) spin_->setValue(typed);
    spin_->setValue(spin_->value() + (key == Qt::Key_Up ? 1 : -1));
    edit_->setText(QString::number(spin_->value()));
    return true;
  }

 private:
  QLineEdit* edit_;
  QScrollBar* spin_;
};

void warn(QWidget* owner, const std::string& text, const std::string& caption) {
  plat::ui::messageBeep();
  plat::ui::messageBox(owner, text, caption, plat::ui::mb::Ok | plat::ui::mb::IconWarning);
}

}  // namespace

// --- Page Rearrange -------------------------------------------------------------------

CPageRearrangeDlg::CPageRearrangeDlg(QWidget* parent) : Dialog(parent) {}

CPageRearrangeDlg::~CPageRearrangeDlg() = default;

// Pages are counted before the dialog opens, and no more than kMaxStripPages take part. With fewer
// than two, or a document that can't be read, the user is warned and -1 comes back, which callers
// must treat as not OK.
int CPageRearrangeDlg::DoModal() {
  auto reader = documentReader(folder_, document_);
  pages_ = reader ? std::min(reader->GetNumberOfPages(), kMaxStripPages) : 0;
  if (pages_ < 2) {
    warn(parentWidget(), errorDocument_, caption_);
    return -1;
  }
  return Dialog::DoModal();
}

bool CPageRearrangeDlg::OnInitDialog() {
  const QFont font = qtFont(guiFont());
  const TextMeasure gui(guiFont());
  const CharCell c = gui.cell();
  const int W = c.width, H = c.height;
  setWindowTitle(QString::fromStdString(caption_));
  std::string name;
  auto reader = documentReader(folder_, document_);
  const std::string label = reader && reader->GetDocumentName(name) ? label_ + name : label_;
  // NoPrefix shows an ampersand in a document name as it is, instead of taking it for a shortcut
  // mark.
  addControl(*this, Ctl::LText, IdLabel, label, plat::ui::ss::NoPrefix | plat::ui::ss::NoWrap, font);
  addControl(*this, Ctl::PushButton, IdOK, ok_, plat::ui::ws::TabStop, font);
  addControl(*this, Ctl::PushButton, IdCancel, cancel_, plat::ui::ws::TabStop, font);
  addControl(*this, Ctl::PushButton, IdReverse, reverse_, plat::ui::ws::TabStop, font);

  const int n = int(std::min<uint32_t>(pages_, 4));
  // A tile is the thumbnail with a margin of one W or H on each side. With W = 8 and thumbnails
  // 100 wide, TW is 116, and four tiles make a strip of 465. Further pages are reached by
  // scrolling, and the bar's height is part of stripRect_.
  const int TW = thumbnailWidth_ + 2 * W, TH = thumbnailHeight_ + 2 * H;
  stripRect_ = QRect(2 * W, H + H / 2 + 3, TW * n + 1, thumbnailHeight_ + 2 * H + m::systemMetric(m::SM_CYHSCROLL));
  strip_ = std::make_unique<CPageStripWnd>();
  strip_->SetFolderNo(folder_);
  strip_->SetDocumentNo(document_);
  strip_->SetTileSize(TW, TH);
  strip_->SetMessageText(errorPage_);
  if (strip_->Create(stripRect_, this)) strip_->window()->show();

  // The widest of the three texts sets one width for all the buttons, so they line up in a column.
  const int BW = std::max({gui.width(ok_), gui.width(cancel_), gui.width(reverse_)}) + 3 * W;
  const QSize window(stripRect_.width() + BW + 6 * W,
                     m::systemMetric(m::SM_CYMINTRACK) + std::max(H + stripRect_.height(), 5 * H) + 2 * (H / 2));
  // The size worked out above includes the frame, but setFixedSize takes the area inside it, so
  // the frame is subtracted.
  setFixedSize(window - captionedFrame());
  placeItem(IdLabel, QRect(2 * W, H / 2, gui.width(label, true), H));
  const int x = stripRect_.x() + stripRect_.width() + 2 * W;
  const QRect okPlace(x, H / 2, BW, H + 2);
  // QRect::bottom() is the last row inside the rectangle, hence the + 1. With H = 16 the OK button
  // covers rows 8 to 25, and Cancel starts at 26 + 8 = 34.
  const QRect cancelPlace(x, okPlace.bottom() + 1 + H / 2, BW, H + 2);
  placeItem(IdOK, okPlace);
  placeItem(IdCancel, cancelPlace);
  placeItem(IdReverse, QRect(x, cancelPlace.bottom() + 1 + H, BW, H + 2));
  onClicked(IdOK, [this] { OnOK(); });
  onClicked(IdCancel, [this] { EndDialog(plat::ui::IDCANCEL); });
  onClicked(IdReverse, [this] {
    if (strip_) strip_->ReverseOrder();
  });
  GotoDlgCtrl(IdOK);
  return false;
}

// The order is read from the strip before the dialog ends, since done() destroys the strip. Entry
// i is the page number tile i now holds. Without a strip window there is no order to read, and OK
// acts as Cancel.
void CPageRearrangeDlg::OnOK() {
  if (!strip_ || !strip_->window()) {
    EndDialog(plat::ui::IDCANCEL);
    return;
  }
  newNumbers_.clear();
  for (uint32_t i = 0; i < pages_; ++i) newNumbers_.push_back(strip_->GetPageNoOfTile(i));
  EndDialog(plat::ui::IDOK);
}

void CPageRearrangeDlg::paintEvent(QPaintEvent* e) {
  Dialog::paintEvent(e);
  if (stripRect_.isEmpty()) return;
  QPainter p(this);
  const QRect around = stripRect_.adjusted(-2, -2, 2, 2);
  const auto colour = [](int index) {
    // The system colour keeps red in its lowest byte: 0xC08040 gives red 64, green 128 and blue
    // 192.
    const unsigned c = m::systemColour(index);
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
  };
  p.fillRect(around, colour(m::COLOR_APPWORKSPACE));
  // A sunken edge: shadow above and left, highlight below and right.
  p.setPen(colour(m::COLOR_BTNSHADOW));
  p.drawLine(around.topLeft(), around.topRight());
  p.drawLine(around.topLeft(), around.bottomLeft());
  p.setPen(colour(m::COLOR_BTNHIGHLIGHT));
  p.drawLine(around.bottomLeft(), around.bottomRight());
  p.drawLine(around.topRight(), around.bottomRight());
}

// The strip goes before the base class closes the dialog. Resetting the pointer makes a second
// call skip this part.
void CPageRearrangeDlg::done(int r) {
  if (strip_) {
    strip_->DestroyWindow();
    strip_.reset();
  }
  theApp().RedrawMainWindow();
  Dialog::done(r);
}

// --- Page Specification ----------------------------------------------------------------

CPageSpecificationDlg::CPageSpecificationDlg(QWidget* parent) : Dialog(parent) {}

bool CPageSpecificationDlg::OnInitDialog() {
  const QFont font = qtFont(guiFont());
  const TextMeasure gui(guiFont());
  const CharCell c = gui.cell();
  const int W = c.width, H = c.height;
  setWindowTitle(QString::fromStdString(caption_));
  addControl(*this, Ctl::LText, IdLabel, label_, plat::ui::ss::NoWrap, font);
  addControl(*this, Ctl::EditText, IdEdit, "", plat::ui::ws::TabStop | plat::ui::es::Number, font);
  // AutoBuddy ties the arrows to the control created just before them, so the edit must come
  // directly ahead of this one.
  auto* spin = static_cast<QScrollBar*>(addControl(
      *this, Ctl::UpDown, IdSpin, "", plat::ui::uds::SetBuddyInt | plat::ui::uds::AutoBuddy, font));
  addControl(*this, Ctl::DefPushButton, IdOK, ok_, plat::ui::ws::TabStop, font);
  addControl(*this, Ctl::PushButton, IdCancel, cancel_, plat::ui::ws::TabStop, font);
  if (auto* e = GetDlgItem<QLineEdit>(IdEdit)) new ArrowKeys(e, spin);
  // The range is set before the value, because a scroll bar starts with a maximum of 99 and would
  // cut page 150 down to it. The lower limit of 1 keeps the range valid when there are no pages.
  spin->setRange(1, std::max(1, pageSpinMaximum(pages_)));
  spin->setValue(pageSpinStart(current_, pages_));
  SetDlgItemText(IdEdit, std::to_string(pageSpinStart(current_, pages_)));

  const std::string count = std::to_string(pages_);
  const int LT = gui.width(label_), NT = gui.width(count, true);
  // The row holds the label with a gap of W, the edit at NT + 2 * W and the arrows at 2 * W. With
  // W = 8, LT = 60 and NT = 24 that is 68 + 40 + 16 = 124, the same as R.
  const int R = LT + W + NT + 4 * W;
  const int BW = std::max(gui.width(ok_), gui.width(cancel_)) + 2 * W;
  const int B = 2 * BW + 2 * W;
  // Wide enough for the caption whole in the window manager's title bar.
  const QSize window(std::max(std::max(R, B) + 4 * W, plat::ui::titleBarWidth(caption_) + captionedFrame().width()),
                     m::systemMetric(m::SM_CYMINTRACK) + 3 * H + H / 2);
  setFixedSize(window - captionedFrame());
  const int WW = window.width();
  const QRect label((WW - R) / 2, H / 2, LT + W, H);
  const QRect edit(label.x() + label.width(), H / 2, NT + 2 * W, H);
  placeItem(IdLabel, label);
  placeItem(IdEdit, edit);
  // The arrows beside the edit, not over its border.
  placeItem(IdSpin, QRect(edit.x() + edit.width(), H / 2, 2 * W, H));
  const QRect okPlace((WW - B) / 2, 2 * H, BW, H);
  placeItem(IdOK, okPlace);
  placeItem(IdCancel, QRect(okPlace.x() + BW + 2 * W, 2 * H, BW, H));
  onClicked(IdOK, [this] { OnOK(); });
  onClicked(IdCancel, [this] { EndDialog(plat::ui::IDCANCEL); });
  GotoDlgCtrl(IdEdit);
  return false;
}

// A refused entry leaves current_ at 0 and the dialog open, so GetCurrentPage is meaningful only
// after IDOK. Selecting the text lets the next digits typed replace the wrong number.
void CPageSpecificationDlg::OnOK() {
  const uint32_t page = chosenPage(GetDlgItemText(IdEdit), pages_);
  current_ = page;
  if (page != 0) {
    EndDialog(plat::ui::IDOK);
    return;
  }
  warn(this, error_, caption_);
  GotoDlgCtrl(IdEdit);
  if (auto* e = GetDlgItem<QLineEdit>(IdEdit)) e->selectAll();
}

void CPageSpecificationDlg::done(int r) {
  theApp().RedrawMainWindow();
  Dialog::done(r);
}

// --- the tiles' hooks --------------------------------------------------------------------

void InstallPageDialogs() {
  CFdrDocCtrl::pageSpecificationDialog = [](QWidget* owner, const std::vector<std::string>& texts, uint32_t current,
                                            uint32_t pages, uint32_t& chosen) {
    CPageSpecificationDlg d(owner);
    // Texts are taken by position, and a list that is too short gives empty strings for the rest.
    const auto text = [&](size_t i) { return i < texts.size() ? texts[i] : std::string(); };
    d.SetCaption(text(0));
    d.SetPageNumberLabel(text(1));
    d.SetOKButtonText(text(2));
    d.SetCancelButtonText(text(3));
    d.SetErrorMessage(text(4));
    d.SetCurrentPage(current);
    d.SetNumberOfPages(pages);
    if (d.DoModal() != plat::ui::IDOK) return false;
    // Written only after OK, so on Cancel the caller's variable keeps its value.
    chosen = d.GetCurrentPage();
    return true;
  };
  CFdrDocCtrl::pageRearrangeDialog = [](QWidget* owner, const std::vector<std::string>& texts, FolderNo folder,
                                        DocumentNo document, std::vector<uint32_t>& numbers) {
    CPageRearrangeDlg d(owner);
    const auto text = [&](size_t i) { return i < texts.size() ? texts[i] : std::string(); };
    d.SetCaption(text(0));
    d.SetDocumentLabel(text(1));
    d.SetOKButtonText(text(2));
    d.SetCancelButtonText(text(3));
    d.SetReverseOrderButtonText(text(4));
    d.SetErrorDocumentMessage(text(5));
    d.SetErrorPageMessage(text(6));
    d.SetFolderNo(folder);
    d.SetDocumentNo(document);
    uint32_t w = 0, h = 0;
    // If the document can't be read the size stays 0 by 0, but DoModal opens it the same way and
    // then returns -1 before any layout.
    if (auto reader = documentReader(folder, document)) reader->GetThumbnailSize(w, h);
    d.SetThumbnailSize(int32_t(w), int32_t(h));
    // Cancel and the -1 of an unreadable or too short document both end here, with `numbers`
    // untouched.
    if (d.DoModal() != plat::ui::IDOK) return false;
    numbers.clear();
    for (uint32_t i = 0; i < d.pageCount(); ++i) numbers.push_back(d.GetNewPageNo(i));
    return !numbers.empty();
  };
}

}  // namespace paperdesk
