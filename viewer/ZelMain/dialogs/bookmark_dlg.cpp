// The bookmark title and bookmark registration dialogs.
#include "bookmark_dlg.h"

#include <plat/gfx/dc.h>
#include <plat/text.h>
#include <plat/ui/metrics.h>
#include <plat/ui/surface_view.h>
#include <zelcmn/document.h>

#include <QComboBox>
#include <QIcon>
#include <QPixmap>
#include <QPushButton>

#include <algorithm>

#include "dialog_texts.h"
#include "image_view_static.h"

namespace zelmain {

namespace bookmark_dlg {

using plat::ui::Ctl;
namespace m = plat::ui::metrics;

QWidget* imageView() { return new CZelImageViewStatic; }

// A push-like check box with a picture of its fit mode: a frame with
// arrows across the whole area, across its width or along its height.
QWidget* modeButton() {
  auto* b = new QPushButton;
  // The button has to hold its pressed state, because ModeClicked reads it back to tell switching
  // a fit mode on from switching it off.
  b->setCheckable(true);
  return b;
}

// Modes 1, 2 and 3 are the numbers ModeClicked passes to SetFitMode, so picture and effect must
// keep the same numbering. Mode 1 passes both tests below and gets a cross, mode 2 gets the
// horizontal line alone and mode 3 the vertical one.
QIcon modePicture(int mode) {
  namespace gfx = plat::gfx;
  gfx::Surface s = gfx::Surface::create(16, 16, gfx::PixelFormat::Bgr24);
  // Without a surface the button gets an empty icon and still works as a switch.
  if (!s.valid()) return {};
  gfx::DeviceContext dc(s);
  dc.fillRect(s.bounds(), gfx::Brush::solid(gfx::Rgb::fromColorRef(m::systemColour(m::COLOR_BTNFACE))));
  dc.setBrush(gfx::Brush::hollow());
  dc.rectangle({1, 1, 15, 15});
  auto line = [&](int x1, int y1, int x2, int y2) {
    dc.moveTo(x1, y1);
    dc.lineTo(x2, y2);
  };
  if (mode != 3) line(3, 8, 13, 8);  // across: whole area and width
  if (mode != 2) line(8, 3, 8, 13);  // along: whole area and height
  return QIcon(QPixmap::fromImage(plat::ui::toImage(s).copy()));
}

}  // namespace bookmark_dlg

// ---- the bookmark title

CZelBookmarkDlg::CZelBookmarkDlg()
    : CZelDialog(dlgsec::Bookmark, {{},
                                    {{bookmark_dlg::Ctl::EditText, IdTitle, "", {}, plat::ui::ws::TabStop},
                                     {bookmark_dlg::Ctl::AutoCheckBox, IdInsertBefore, "", {}, plat::ui::ws::TabStop | plat::ui::ws::Hidden},
                                     {bookmark_dlg::Ctl::DefPushButton, plat::ui::IDOK, "", {}, plat::ui::ws::TabStop},
                                     {bookmark_dlg::Ctl::PushButton, plat::ui::IDCANCEL, "", {}, plat::ui::ws::TabStop}}}) {}

// The members hold the values between exchanges, and running_ decides whether the controls take
// part. Before the dialog runs and after it has closed, a record goes to or comes from the members
// alone. A null title is taken as an empty one.
void CZelBookmarkDlg::ExchangeBookmarkInfo(ZelBookmarkTitleInfo& r, int direction) {
  if (direction == 1) {
    insertBefore_ = r.insertBefore;
    offer_ = r.offerInsertBefore;
    title_ = r.title ? r.title : "";
    if (running_) ToControls();
    return;
  }
  if (running_) FromControls();
  r.insertBefore = insertBefore_;
  r.offerInsertBefore = offer_;
  // The record gets a pointer into title_, not a copy. It holds until the title is next changed or
  // the dialog is destroyed, so a caller who needs the text longer must copy it.
  r.title = title_.c_str();
}

void CZelBookmarkDlg::ToControls() {
  CheckDlgButton(IdInsertBefore, insertBefore_ ? plat::ui::BST_CHECKED : plat::ui::BST_UNCHECKED);
  SetDlgItemText(IdTitle, title_);
}

void CZelBookmarkDlg::FromControls() {
  insertBefore_ = IsDlgButtonChecked(IdInsertBefore) == plat::ui::BST_CHECKED ? 1 : 0;
  title_ = GetDlgItemText(IdTitle);
}

// From here on the controls are the current state, so running_ is set before they are filled. The
// insert-before box is hidden in the template and appears when offer_ is set; LayOut tests the
// same flag, so the offer must have been exchanged before the dialog opens.
bool CZelBookmarkDlg::OnInitDialog() {
  running_ = true;
  SetCaptionText();
  SetTexts({{IdInsertBefore, "InsertBookmarkBefore"}, {plat::ui::IDOK, "OkButton"}, {plat::ui::IDCANCEL, "CancelButton"}});
  for (int id : {int(IdTitle), int(IdInsertBefore), int(plat::ui::IDOK), int(plat::ui::IDCANCEL)})
    GetTextExtent(GetDlgItem(id));
  ToControls();
  ShowDlgItem(IdInsertBefore, offer_ != 0);
  LayOut();
  return true;
}

// Everything is measured from the font: the title field is as wide as a run of X's, and the rows
// below it follow from its height. When the insert-before box is not offered, bottom stays under
// the field and the buttons move up.
void CZelBookmarkDlg::LayOut() {
  namespace m = bookmark_dlg::m;
  const Extent edit = TextExtent(IdTitle, "XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX");
  const int th = edit.cy;
  Place(IdTitle, 10, 5, edit.cx + 4, th + 4);
  int bottom = 5 + th + 4;
  int check = 0;
  if (offer_) {
    const Extent c = TextExtent(IdInsertBefore);
    // The text extent leaves out the check mark, so the width of a caption button is added for it.
    check = c.cx + m::systemMetric(m::SM_CXSIZE);
    const int h = std::max(c.cy, m::systemMetric(m::SM_CYSMCAPTION) + 4);
    Place(IdInsertBefore, 10, bottom + 10, check, h);
    bottom += 10 + h;
  }
  const int bw = std::max({TextExtent(plat::ui::IDOK).cx, TextExtent(plat::ui::IDCANCEL).cx,
                           TextExtent(plat::ui::IDOK, kTenX).cx});
  const int bh = th + 8, by = bottom + 10;
  const int width = std::max({2 * bw + 10, edit.cx + 4, check}) + 20;
  // The space the two buttons leave is split into three equal gaps. With buttons of 60 and a field
  // of 284 pixels the width is 304, the gap 61, and the buttons stand at 61 and 182. As width is
  // at least 2 * bw + 30, the gap never falls below 10.
  const int gap = (width - 2 * bw) / 3;
  Place(plat::ui::IDOK, gap, by, bw, bh);
  Place(plat::ui::IDCANCEL, bw + 2 * gap, by, bw, bh);
  SetClientSize(width, by + bh + 15);
}

// The controls are read before the dialog ends, since done clears running_ and later exchanges use
// the members alone. Closing without OK skips this step and leaves the members as last exchanged.
void CZelBookmarkDlg::OnOK() {
  FromControls();
  EndDialog(plat::ui::IDOK);
}

void CZelBookmarkDlg::done(int r) {
  running_ = false;
  CZelDialog::done(r);
}

// ---- the bookmark registration

CZelOcrBookmarkDlg::CZelOcrBookmarkDlg()
    : CZelDialog(dlgsec::OcrBookmark,
                 {{},
                  {{bookmark_dlg::Ctl::LText, IdPictureLabel, ""},
                   {bookmark_dlg::Ctl::Custom, IdPicture, "", {}, 0, bookmark_dlg::imageView},
                   {bookmark_dlg::Ctl::Custom, IdFitArea, "", {}, plat::ui::ws::TabStop, bookmark_dlg::modeButton},
                   {bookmark_dlg::Ctl::Custom, IdFitWidth, "", {}, plat::ui::ws::TabStop, bookmark_dlg::modeButton},
                   {bookmark_dlg::Ctl::Custom, IdFitHeight, "", {}, plat::ui::ws::TabStop, bookmark_dlg::modeButton},
                   {bookmark_dlg::Ctl::LText, IdTitleLabel, ""},
                   {bookmark_dlg::Ctl::ComboBox, IdTitle, "", {}, plat::ui::ws::TabStop | plat::ui::cbs::DropDown},
                   {bookmark_dlg::Ctl::AutoCheckBox, IdInsertBefore, "", {}, plat::ui::ws::TabStop},
                   {bookmark_dlg::Ctl::DefPushButton, plat::ui::IDOK, "", {}, plat::ui::ws::TabStop},
                   {bookmark_dlg::Ctl::PushButton, plat::ui::IDCANCEL, "", {}, plat::ui::ws::TabStop}}}) {}

// The pointers are kept, not what they point to, so the candidate list and the picture must stay
// alive while the dialog uses them. This has to run before the dialog opens, because OnInitDialog
// fills the list and the view from these members.
void CZelOcrBookmarkDlg::SetUp(const ZelOcrBookmarkInfo& r) {
  candidates_ = r.candidates;
  header_ = r.imageHeader;
  bits_ = r.imageBits;
  insertBefore_ = r.insertBefore;
}

CZelImageViewStatic* CZelOcrBookmarkDlg::ImageView() const { return GetDlgItem<CZelImageViewStatic>(IdPicture); }

bool CZelOcrBookmarkDlg::OnInitDialog() {
  GetDlgItem<QPushButton>(IdFitArea)->setIcon(bookmark_dlg::modePicture(1));
  GetDlgItem<QPushButton>(IdFitWidth)->setIcon(bookmark_dlg::modePicture(2));
  GetDlgItem<QPushButton>(IdFitHeight)->setIcon(bookmark_dlg::modePicture(3));
  SetCaptionText();
  SetTexts({{IdPictureLabel, "TargetPicture"},
            {IdTitleLabel, "BookmarkText", IdTitle},
            {IdInsertBefore, "InsertBookmarkBefore"},
            {plat::ui::IDOK, "OkButton"},
            {plat::ui::IDCANCEL, "CancelButton"}});
  ResetContent(IdTitle);
  uint32_t count = 0;
  if (candidates_) ZelILGetIdxItemCount(candidates_, &count);
  // The item numbers start at 1, hence the inclusive end. An item that cannot be fetched or has no
  // text is skipped, and with no list at all count stays 0 and the title field starts empty.
  for (uint32_t i = 1; i <= count; ++i) {
    void* text = nullptr;
    if (ZelILGetIdxItem(candidates_, int32_t(i), &text) == 0 && text) AddString(IdTitle, static_cast<const char*>(text));
  }
  if (GetCount(IdTitle) > 0) SetCurSel(IdTitle, 0);
  for (int id : {int(IdInsertBefore), int(IdFitArea), int(IdFitWidth), int(IdFitHeight)})
    CheckDlgButton(id, plat::ui::BST_UNCHECKED);
  for (int id : {int(IdFitArea), int(IdFitWidth), int(IdFitHeight)}) onClicked(id, [this, id] { ModeClicked(id); });
  LayOut();
  ImageView()->SetImage(header_, bits_);
  return true;
}

// The click has already toggled the button, so its state here is the new one. The other two are
// released to keep at most one pressed, and none may be: pressing width while area is on gives
// mode 2, and pressing width again gives mode 0.
void CZelOcrBookmarkDlg::ModeClicked(int id) {
  const bool on = IsDlgButtonChecked(id) == plat::ui::BST_CHECKED;
  for (int other : {int(IdFitArea), int(IdFitWidth), int(IdFitHeight)})
    if (other != id) CheckDlgButton(other, plat::ui::BST_UNCHECKED);
  const int32_t mode = !on ? 0 : id == IdFitArea ? 1 : id == IdFitWidth ? 2 : 3;
  ImageView()->SetFitMode(mode);
}

void CZelOcrBookmarkDlg::LayOut() {
  constexpr int H = 320;
  const Extent label = TextExtent(IdTitleLabel);
  const Extent ok = TextExtent(plat::ui::IDOK), cancel = TextExtent(plat::ui::IDCANCEL);
  const int hb = ok.cy + 4;
  const Extent check = TextExtent(IdInsertBefore);
  const int checkWidth = check.cx + TextExtent(IdInsertBefore, "XXXX").cx;
  const int bw = std::max(ok.cx, cancel.cx) + 8;
  // 400 pixels wide, or wider where the check box and the buttons need it.
  const int W = std::max(400, 10 + checkWidth + 8 + 2 * bw + 18);
  const Extent picture = TextExtent(IdPictureLabel);
  Place(IdPictureLabel, 10, 10, picture.cx, picture.cy);
  Place(IdFitArea, W - 76, 10, 22, 20);
  Place(IdFitWidth, W - 54, 10, 22, 20);
  Place(IdFitHeight, W - 32, 10, 22, 20);
  // The rows are set upwards from the bottom, and the picture takes what is left. With label and
  // button text 16 high, hb is 20, y0 is 284, the label stands at 262, the button line at 290, and
  // the picture runs from 30 to 254.
  const int y0 = H - label.cy - hb;
  Place(IdTitleLabel, 10, y0 - 22, label.cx, label.cy);
  const int listX = 10 + label.cx + 10;
  // Without candidates the list measures no row: its field is a line of
  // the font high all the same.
  const int row = std::max(GetComboExtent(GetDlgItem<QComboBox>(IdTitle), -1).cy, label.cy + 4);
  PlaceCombo(IdTitle, listX, y0 - 24, W - 10 - listX, row, 4 * label.cy);
  const int lineY = y0 - 22 + label.cy + 12;
  Place(IdInsertBefore, 10, lineY, checkWidth, std::max(check.cy, hb));
  Place(plat::ui::IDOK, W - 2 * bw - 18, lineY, bw, hb);
  Place(plat::ui::IDCANCEL, W - bw - 10, lineY, bw, hb);
  Place(IdPicture, 10, 30, W - 20, std::max(y0 - 30 - 30, 1));
  SetClientSize(W, std::max(H, lineY + hb + 10));
}

// The title is the text of the field, so a typed title counts as much as a chosen candidate.
void CZelOcrBookmarkDlg::OnOK() {
  result_ = 1;
  insertBefore_ = IsDlgButtonChecked(IdInsertBefore) == plat::ui::BST_CHECKED ? 1 : 0;
  title_ = GetDlgItemText(IdTitle);
  EndDialog(plat::ui::IDOK);
}

void CZelOcrBookmarkDlg::OnCancel() {
  result_ = 0;
  EndDialog(plat::ui::IDCANCEL);
}

void CZelOcrBookmarkDlg::HandBack(ZelOcrBookmarkInfo& r) const {
  r.candidates = candidates_;
  r.imageHeader = header_;
  r.imageBits = bits_;
  r.insertBefore = insertBefore_;
  r.result = result_;
  // The size is tested before the terminator is written and before the cast, where a negative size
  // would become a huge one. Clearing the buffer first is what leaves it empty after Cancel.
  if (r.titleBuffer && r.titleSize > 0) {
    r.titleBuffer[0] = '\0';
    if (result_ == 1) plat::text::copyToBuffer(r.titleBuffer, size_t(r.titleSize), title_);
  }
}

}  // namespace zelmain
