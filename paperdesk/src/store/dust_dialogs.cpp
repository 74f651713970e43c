// The Dust box dialog and the delete confirmation, laid out from the GUI
// font's character cell (CW) and line height (LH) so that translated texts
// of any length fit.
#include "dust_dialogs.h"

#include <paperdesk/app.h>
#include <plat/ui/beep.h>
#include <plat/ui/menu.h>
#include <plat/ui/metrics.h>
#include <plat/ui/system_menu.h>

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStyle>

#include <algorithm>

#include "store_app.h"
#include "window_layout.h"

namespace paperdesk {

namespace m = plat::ui::metrics;
using plat::ui::Ctl;

namespace {

// The system colour is a packed number with red in the lowest byte: 0x00C08040 gives red 0x40,
// green 0x80 and blue 0xC0.
QColor colourOf(int index) {
  const unsigned c = m::systemColour(index);
  return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

// The document's name read through a window-less tile, when the document
// area cannot tell it.
bool storedDocumentName(FolderNo folder, DocumentNo document, std::string& out) {
  // Each step needs the one before it, and the chain stops at the first failure, so the name is
  // asked for only once the tile has both its folder and its document number.
  std::string path;
  CFdrDocCtrl t;
  return theApp().GetFolderPath(folder, &path) && t.SetFolder(folder, path) && t.SetDocumentNo(document) &&
         t.GetDocumentName(out);
}

// Both dialogs read their texts from this one section, so they share the "Caption" key.
std::string configText(const char* key, const char* def) {
  std::string value;
  CPaperdeskApp::GetConfigString("DustBox Dialog", key, def, value, theApp().GetConfigFilePath());
  return value;
}

}  // namespace

// --- the Dust box dialog --------------------------------------------------------------

CDustBoxDlg::CDustBoxDlg(QWidget* parent) : Dialog(parent) {}

// done() resets box_ after destroying its window, so this acts only when the dialog goes away
// without having passed through done().
CDustBoxDlg::~CDustBoxDlg() {
  if (box_) box_->DestroyWindow();
}

bool CDustBoxDlg::OnInitDialog() {
  // From major version 2 the dialog has a Delete button and writes the place text and the path
  // into one label. Earlier versions have no Delete and use two labels side by side. The rest of
  // the class branches on this flag.
  v2_ = theApp().settings().majorVer >= 2;
  const QFont font = qtFont(guiFont());
  const TextMeasure gui(guiFont());
  const CharCell c = gui.cell();
  const int CW = c.width, LH = c.height;
  // Items start as one pixel because their places depend on text widths and the box's height,
  // worked out further down; placeItem then gives them their real rectangles.
  const auto add = [&](Ctl ctl, int id, const std::string& text) {
    return addItemAt(*this, {ctl, id, text.c_str(), {}, plat::ui::ws::TabStop}, QRect(0, 0, 1, 1), font);
  };
  add(Ctl::PushButton, IdUndo, undoText_);
  add(Ctl::PushButton, IdDelete, deleteText_);
  add(Ctl::PushButton, IdEmpty, emptyText_);
  add(Ctl::DefPushButton, IdClose, closeText_);
  add(Ctl::LText, IdPlaceLabel, v2_ ? std::string() : placeText_);
  add(Ctl::LText, IdPlace, v2_ ? placeText_ : std::string());
  if (auto* l = GetDlgItem<QLabel>(IdPlace)) l->setWordWrap(false);

  box_ = std::make_unique<CDustBoxWnd>();
  if (askYesNo) box_->askYesNo = askYesNo;
  // A rectangle of one pixel until the row's height is known: the tiles get
  // their windows (a window over an empty rectangle is the hidden one).
  if (!box_->Create(0, 0, 1, 1, this)) {
    // With box_ empty again, the handlers that test it do nothing while the dialog ends.
    box_.reset();
    EndDialog(kClosed);
    return false;
  }
  box_->AllUnselectionOfDustDocument();
  // Set after the unselection above, so that call cannot reach OnSelectionChange before the items
  // are laid out. The arguments are ignored because OnSelectionChange reads the whole state from
  // the box again.
  box_->notifyParent = [this](uint32_t, DustDocumentNo) { OnSelectionChange(); };
  setWindowTitle(QString::fromStdString(caption_));

  const int BW = std::max({gui.width(undoText_), gui.width(closeText_), v2_ ? gui.width(deleteText_) : 0}) + 3 * CW;
  const int EW = gui.width(emptyText_) + 3 * CW;
  // The least width for the button row. With the margins added below, version 2 keeps half of EW,
  // less the frame's width, free between Empty and Close: for CW 8, BW 80 and EW 90 the window is
  // at least 407 + 32 = 439 wide.
  const int MC = int(1.5 * EW) + (v2_ ? 3 : 2) * BW + 4 * CW;
  TileRect extent;
  box_->GetDustBoxExtent(extent);
  const int T = int(documentThumbnailSize());
  // Room for at least four thumbnails with two character cells each: with T 100 and CW 8 that is 4
  // * 116 = 464. The right edge is moved out below if the button row needs a wider window.
  QRect D(2 * CW, LH, 4 * (T + 2 * CW), extent.height());
  const QSize window(std::max(MC, D.width()) + 4 * CW,
                     m::systemMetric(m::SM_CYMINTRACK) + LH + D.height() + 3 * LH + LH / 2);
  // The sums above are for the whole window, while setFixedSize takes the inside, so the frame and
  // caption come off first.
  const QSize client = window - captionedFrame();
  setFixedSize(client);
  const int K = client.width();
  // QRect's right edge is inclusive, hence the -1: with K 500 and CW 8 the box runs from 16 to
  // 483, which is 468 pixels, or K - 4 * CW.
  D.setRight(K - 2 * CW - 1);
  boxRect_ = D;
  box_->window()->setGeometry(D);
  box_->OnSize(D.width(), D.height());
  box_->window()->show();

  const int placeY = LH + D.height() + LH / 2;
  if (!v2_) {
    const int lw = gui.width(placeText_);
    placeItem(IdPlaceLabel, QRect(2 * CW, placeY, lw, LH));
    placeItem(IdPlace, QRect(2 * CW + lw, placeY, K - 2 * CW - (2 * CW + lw), LH));
  } else {
    placeItem(IdPlaceLabel, QRect(0, 0, 0, 0));
    ShowDlgItem(IdPlaceLabel, false);
    EnableDlgItem(IdPlaceLabel, false);
    placeItem(IdPlace, QRect(2 * CW, placeY, K - 4 * CW, LH));
  }
  // The place line begins half a line below the box and is one line high, so this leaves another
  // half line above the buttons.
  const int rowY = LH + D.height() + 2 * LH, rowH = LH + 2;
  int x = 2 * CW;
  placeItem(IdUndo, QRect(x, rowY, BW, rowH));
  x += BW + 2 * CW;
  if (v2_) {
    placeItem(IdDelete, QRect(x, rowY, BW, rowH));
    x += BW + 2 * CW;
  } else {
    // x is not advanced here, so Empty takes the place Delete would have had.
    ShowDlgItem(IdDelete, false);
    EnableDlgItem(IdDelete, false);
  }
  placeItem(IdEmpty, QRect(x, rowY, EW, rowH));
  placeItem(IdClose, QRect(K - 2 * CW - BW, rowY, BW, rowH));

  // Nothing is selected at the start, so Undo and Delete wait for OnSelectionChange to enable
  // them.
  EnableDlgItem(IdUndo, false);
  if (v2_) EnableDlgItem(IdDelete, false);
  EnableDlgItem(IdEmpty, box_->GetNumberOfDustDocument() > 0);
  onClicked(IdUndo, [this] { OnUndo(); });
  onClicked(IdDelete, [this] { OnDelete(); });
  onClicked(IdEmpty, [this] { OnEmpty(); });
  onClicked(IdClose, [this] { EndDialog(kClosed); });
  onClicked(kIdClose, [this] { EndDialog(kClosed); });
  GotoDlgCtrl(IdClose);
  return false;
}

// Runs from the box's notifyParent and again after Undo and Delete. If copies are selected but the
// box gives no place, version 2 shows their number, as in "3 documents are chosen."; earlier
// versions leave the line blank.
void CDustBoxDlg::OnSelectionChange() {
  if (!box_) return;
  std::string place;
  if (box_->ExistSelectedDustDocument()) {
    box_->GetOriginalPlaceOfSelectedDustDocument(place);
    if (!place.empty()) {
      const QLabel* line = GetDlgItem<QLabel>(IdPlace);
      const QFontMetrics fm(line ? line->font() : qtFont(guiFont()));
      const int width = line ? line->width() : 0;
      const std::string start = v2_ ? placeText_ : std::string();
      // In version 2 the place text shares the label with the path and must be taken off: a label
      // 400 wide with a text of 90 leaves 310 for the path.
      const int room = width - (start.empty() ? 0 : fm.horizontalAdvance(QString::fromStdString(start)));
      place = pathEllipsis(place, room,
                           [&fm](std::string_view s) { return fm.horizontalAdvance(QString::fromUtf8(s.data(), int(s.size()))); });
    }
    EnableDlgItem(IdUndo, true);
    if (v2_) EnableDlgItem(IdDelete, true);
  } else {
    EnableDlgItem(IdUndo, false);
    if (v2_) EnableDlgItem(IdDelete, false);
  }
  std::string line = place;
  if (v2_) {
    const uint32_t n = box_->GetNumberOfSelectedDustDocument();
    if (!place.empty()) line = placeText_ + place;
    else if (n != 0) line = std::to_string(n) + " " + multipleText_;
    else line = placeText_;
  }
  SetDlgItemText(IdPlace, line);
  EnableDlgItem(IdEmpty, box_->tileCount() > 0);
}

// Before version 2 Undo closes the dialog whatever was restored; from version 2 it stays open
// while copies remain.
void CDustBoxDlg::OnUndo() {
  if (!box_) return;
  if (box_->ExistSelectedDustDocument()) box_->RestoreSelectedDustDocument();
  if (!v2_ || box_->tileCount() == 0) EndDialog(plat::ui::IDOK);
  else OnSelectionChange();
}

void CDustBoxDlg::OnDelete() {
  if (!box_ || !box_->ExistSelectedDustDocument()) return;
  // The box asks its own question and returns 1 even when the user refuses, so the result says
  // nothing here; the number of tiles left decides whether to close.
  box_->DeleteSelectedDustDocument();
  if (box_->tileCount() == 0) EndDialog(plat::ui::IDOK);
  else OnSelectionChange();
}

void CDustBoxDlg::OnEmpty() {
  // EmptyDustBox returns 0 when the user says no, and the dialog then stays open.
  if (box_ && box_->EmptyDustBox()) EndDialog(plat::ui::IDOK);
}

void CDustBoxDlg::done(int r) {
  if (box_) {
    box_->DestroyWindow();
    box_.reset();
  }
  theApp().RedrawMainWindow();
  Dialog::done(r);
}

void CDustBoxDlg::paintEvent(QPaintEvent* e) {
  Dialog::paintEvent(e);
  if (boxRect_.isEmpty()) return;
  QPainter p(this);
  // The frame is painted on the dialog itself, two pixels outside the box's window, which lies
  // over the middle.
  const QRect r = boxRect_.adjusted(-2, -2, 2, 2);
  p.fillRect(r, colourOf(m::COLOR_APPWORKSPACE));
  // A sunken edge: dark along the top and left, light along the bottom and right.
  p.setPen(colourOf(m::COLOR_BTNSHADOW));
  p.drawLine(r.topLeft(), r.topRight());
  p.drawLine(r.topLeft(), r.bottomLeft());
  p.setPen(colourOf(m::COLOR_BTNHIGHLIGHT));
  p.drawLine(r.bottomLeft(), r.bottomRight());
  p.drawLine(r.topRight(), r.bottomRight());
}

int OpenDustBoxDialog(QWidget* parent) {
  // The texts must be set before DoModal, since OnInitDialog measures them to size the buttons and
  // the window.
  CDustBoxDlg dialog(parent);
  dialog.SetCaption(configText("Caption", "Dust box"));
  dialog.SetOriginalPlaceText(configText("OriginalPlace", "Original place : "));
  dialog.SetUndoButtonText(configText("UndoBtnName", "&Undo"));
  dialog.SetDeleteButtonText(configText("DeleteBtnName", "&Delete"));
  dialog.SetEmptyButtonText(configText("EmptyBtnName", "&Empty"));
  dialog.SetCloseButtonText(configText("CloseBtnName", "&Close"));
  dialog.SetMultipleSelectMessage(configText("MultipleSelectMessage", "documents are chosen."));
  return dialog.DoModal();
}

// --- the delete confirmation ----------------------------------------------------------

CDustBoxErrorDlg::CDustBoxErrorDlg(QWidget* parent) : Dialog(parent) {}

int CDustBoxErrorDlg::Ask() {
  // Set back to No each time, so a run that ends without answer() does not return the previous
  // run's choice or delete anything.
  answer_ = 2;
  DoModal();
  return answer_;
}

// The values are AddDustDocument's failure codes: 1 for a copy that could not be made, 2 for a
// full box. Any other value leaves the kind as it was.
int CDustBoxErrorDlg::SetErrorKind(uint8_t kind) {
  if (kind != 1 && kind != 2) return 0;
  kind_ = kind;
  return 1;
}

int CDustBoxErrorDlg::SetErrorDocument(FolderNo folder, DocumentNo document) {
  // Only the message of kind 1 names a document, so SetErrorKind has to come first; for a full box
  // the call is refused and changes nothing.
  if (kind_ != 1) return 0;
  folder_ = folder;
  document_ = document;
  return 1;
}

bool CDustBoxErrorDlg::OnInitDialog() {
  const std::string caption = configText("Caption", "Dust box");
  const std::string move1 = configText("DustBoxMoveErrorMessage1", "");
  const std::string move2 = configText("DustBoxMoveErrorMessage2", "was unmovable to the dust box.");
  const std::string full1 = configText("DustBoxFullErrorMessage1", "A dust box is full.");
  const std::string full2 = configText("DustBoxFullErrorMessage2", "Please empty a dust box.");
  const std::string question = configText("DustBoxErrorMessage", "Is this document deleted completely?");
  const std::string yes = configText("DustBoxErrorYesBtnName", "&Yes");
  const std::string no = configText("DustBoxErrorNoBtnName", "&No");
  const std::string all = configText("DustBoxErrorAllDelBtnName", "&All Delete");
  const std::string cancel = configText("DustBoxErrorCnclBtnName", "&Cancel");
  setWindowTitle(QString::fromStdString(caption));

  // With the default texts and a document called Letter this gives "'Letter' was unmovable to the
  // dust box.", then a blank line and the question. If neither lookup finds a name, the quoted
  // part is left out.
  if (kind_ == 1) {
    message_ = move1.empty() ? "" : move1 + " ";
    std::string name;
    if (theApp().GetFolderDocumentName(folder_, document_, &name) || storedDocumentName(folder_, document_, name))
      message_ += "'" + name + "'";
    if (!move2.empty()) message_ += " " + move2;
  } else {
    message_ = full1 + "\n" + full2;
  }
  message_ += "\n\n" + question;

  const QFont font = qtFont(guiFont());
  const TextMeasure gui(guiFont());
  const CharCell c = gui.cell();
  const int CW = c.width, LH = c.height;
  const QFontMetrics fm(font);
  // Without a word-wrap flag only the newlines in the message break it, so the huge rectangle just
  // keeps from limiting the measured size.
  const QRect measured = fm.boundingRect(QRect(0, 0, 100000, 100000), Qt::TextExpandTabs,
                                         QString::fromStdString(message_));
  const int MW = measured.width() + CW, MH = measured.height() + LH;
  int BW = std::max(gui.width(yes), gui.width(no));
  if (multiple_) BW = std::max({BW, gui.width(all), gui.width(cancel)});
  BW += multiple_ ? 2 * CW : 5 * CW;
  const int BH = LH + 3;
  // The wider of two rows wins: icon and message with their gaps, or the buttons with one CW
  // between them and two at each side.
  const QSize window(std::max(MW + 6 * CW + 32, multiple_ ? 4 * BW + 7 * CW : 2 * BW + 5 * CW),
                     m::systemMetric(m::SM_CYMINTRACK) + std::max(MH, 32) + 2 * LH);
  const QSize client = window - captionedFrame();
  setFixedSize(client);
  const int K = client.width();

  const auto add = [&](Ctl ctl, int id, const std::string& text, const QRect& r) {
    return addItemAt(*this, {ctl, id, text.c_str(), {}, plat::ui::ws::TabStop}, r, font);
  };
  const QRect icon(2 * CW, LH / 2, 32, 32);
  if (auto* l = dynamic_cast<QLabel*>(add(Ctl::LText, IdIcon, "", icon)))
    l->setPixmap(QApplication::style()->standardIcon(QStyle::SP_MessageBoxCritical).pixmap(32, 32));
  const QRect text(2 * CW + 32 + 3 * CW, LH / 2, MW, MH);
  add(Ctl::LText, IdMessage, message_, text);
  // bottom() is the last row inside a rectangle, so +1 is the first free one below the taller of
  // icon and message: with LH 16 and MH 80 the text ends at 87 and the buttons start at 88.
  const int rowY = std::max(text.bottom(), icon.bottom()) + 1;
  if (multiple_) {
    // Centres four buttons and three gaps: with K 400, BW 80 and CW 8 they take 344, so x is 28
    // and 28 remain on the right.
    int x = (K - 3 * CW - 4 * BW) / 2;
    for (const auto& [id, t] : {std::pair<int, std::string>{IdYes, yes}, {IdAllDelete, all}, {IdNo, no}, {IdCancel, cancel}}) {
      add(Ctl::PushButton, id, t, QRect(x, rowY, BW, BH));
      x += BW + CW;
    }
  } else {
    const int x = (K - CW - 2 * BW) / 2;
    add(Ctl::PushButton, IdYes, yes, QRect(x, rowY, BW, BH));
    add(Ctl::PushButton, IdNo, no, QRect(x + BW + CW, rowY, BW, BH));
    // The two unused buttons are still created, empty and hidden, so their ids exist for the calls
    // below.
    add(Ctl::PushButton, IdAllDelete, "", QRect(0, 0, 0, 0));
    add(Ctl::PushButton, IdCancel, "", QRect(0, 0, 0, 0));
    ShowDlgItem(IdAllDelete, false);
    ShowDlgItem(IdCancel, false);
  }
  onClicked(IdYes, [this] { answer(0); });
  onClicked(IdAllDelete, [this] { answer(1); });
  onClicked(IdNo, [this] { answer(2); });
  onClicked(IdCancel, [this] { answer(3); });
  // The caption's close box is greyed: the question must be answered.
  plat::ui::enableMenuItem(plat::ui::systemMenu(this), plat::ui::sc::Close, plat::ui::By::Command, false);
  // Escape still works without the close box: OnCancel answers 2, the same as No.
  setWindowFlag(Qt::WindowCloseButtonHint, false);
  GotoDlgCtrl(IdYes);
  plat::ui::messageBeep();
  return false;
}

}  // namespace paperdesk
