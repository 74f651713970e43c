// The Document Properties dialog: the document read through a window-less
// tile of its own, every size and place computed at the start from the
// GUI font's character cell (CW) and line height (LH), the thumbnail frame
// painted through an off-screen surface.
#include "doc_property_dlg.h"

#include <paperdesk/app.h>
#include <paperdesk/document_figures.h>
#include <paperdesk/image_information.h>
#include <plat/date_format.h>
#include <plat/gfx.h>
#include <plat/ui/cursors.h>
#include <plat/ui/dialog_template.h>
#include <plat/ui/metrics.h>
#include <plat/ui/surface_view.h>
#include <plat/ui/window_handle.h>

#include <QFontMetrics>
#include <QLabel>
#include <QPainter>
#include <QPaintEvent>

#include <algorithm>
#include <bit>

#include "area_order.h"
#include "store_app.h"
#include "tile_paint.h"
#include "window_layout.h"

namespace paperdesk {

namespace gfx = plat::gfx;
namespace m = plat::ui::metrics;
using plat::ui::Ctl;

namespace {

// Indices into kTexts and texts_, so the order here must follow the table's rows. FirstType is 18
// and the seven image types 0 to 6 take rows 18 to 24, which puts Mixture at 25.
enum Text {
  Caption, TitleTxt, CurrentPageInfo, TypeTxt, SizeTxt, ResolutionTxt, DataSizeTxt, PlaceTxt, NumPgsTxt, DateTxt,
  CloseBtn, UnitPixel, UnitDpi, UnitKByte, UnitByte, UnitPage, DateFormat, TimeFormat, FirstType, Mixture = 25,
};

// Section, key and built-in wording of each text, handed in that order to GetConfigString. A new
// row also changes the 26 in Create's loop and in the size of texts_.
constexpr const char* kTexts[26][3] = {
    {"Document Property Dialog", "Caption", "Properties"},
    {"Document Property Dialog", "TitleTxtName", "Title:"},
    {"Document Property Dialog", "CurrentPageInformation", "Current page information"},
    {"Document Property Dialog", "TypeTxtName", "Type:"},
    {"Document Property Dialog", "SizeTxtName", "Size:"},
    {"Document Property Dialog", "ResolutionTxtName", "Resolution:"},
    {"Document Property Dialog", "DataSizeTxtName", "Data size:"},
    {"Document Property Dialog", "PlaceTxtName", "Location:"},
    {"Document Property Dialog", "NumPgsTxtName", "Number of pages:"},
    {"Document Property Dialog", "DateTxtName", "Modified:"},
    {"Document Property Dialog", "CloseBtnName", "&CLose"},
    {"Document Property Dialog", "UnitPixelName", "pixel(s)"},
    {"Document Property Dialog", "UnitDPIName", "dpi"},
    {"Document Property Dialog", "UnitKByteName", "KB"},
    {"Document Property Dialog", "UnitByteName", "bytes"},
    {"Document Property Dialog", "UnitPageName", "page(s)"},
    {"Document Property Dialog", "DateFormat", "dddd','MM','dd','yyyyy"},
    {"Document Property Dialog", "TimeFormat", "hh':'mm':'ss tt"},
    {"Document Information", "TypeBlackWhiteName", "Monochrome"},
    {"Document Information", "Type16GrayscaleName", "Grayscale"},
    {"Document Information", "Type256GrayscaleName", "Grayscale"},
    {"Document Information", "Type8RGBColorImageName", "Index color"},
    {"Document Information", "Type16RGBColorImageName", "Index color"},
    {"Document Information", "Type256RGBColorImageName", "Index color"},
    {"Document Information", "Type16millionRGBColorImageName", "Full color"},
    {"Document Information", "TypeMixtureImageName", "Mixtured"},
};

// The lowest byte of the system colour is the first component: 0x00C8D0D4 gives 0xD4, 0xD0, 0xC8.
gfx::Rgb systemRgb(int index) {
  const unsigned c = m::systemColour(index);
  return gfx::Rgb{uint8_t(c), uint8_t(c >> 8), uint8_t(c >> 16)};
}

// What the four page fields show. A string left empty blanks its field.
struct PageValues {
  std::string type, size, resolution, dataSize;
};

}  // namespace

// With this attribute Qt does not clear the background, so paintEvent has to cover the whole area
// it is asked for.
CDocPropertyDlg::CDocPropertyDlg(QWidget* parent) : Dialog(parent) { setAttribute(Qt::WA_OpaquePaintEvent); }

// The tile deletes an open dialog when it goes or opens it again.
CDocPropertyDlg::~CDocPropertyDlg() {
  // The dialog owns the thumbnail. Each place that frees it also sets the pointer to null, because
  // close, DestroyWindow and this destructor can follow one another on the same object.
  iiGlobalFree(thumbnail_);
  thumbnail_ = nullptr;
  theApp().RedrawMainWindow();
}

// OnInitDialog works from reader_, pages_, type_, current_ and texts_, so all of them are filled
// before Dialog::Create. On a 0 the object stays with the caller, which has to delete it.
int CDocPropertyDlg::Create(FolderNo folder, DocumentNo document, int, QWidget*) {
  if (!theApp().GetFolderName(folder, &location_, 1)) return 0;
  plat::ui::CursorOverride wait(Qt::WaitCursor);
  std::string path;
  reader_ = std::make_unique<CFdrDocCtrl>();
  reader_->windowless = true;
  if (!theApp().GetFolderPath(folder, &path) || !reader_->SetFolder(folder, path) || !reader_->SetDocumentNo(document))
    return 0;
  pages_ = reader_->GetNumberOfPages();
  type_ = reader_->GetDocumentType();
  if (pages_ == 0 && type_ != 1) return 0;
  folder_ = folder;
  document_ = document;
  // 0 means that there is no page: readThumbnail then loads nothing and showPageValues turns to
  // the attached files.
  current_ = pages_ ? 1 : 0;
  readThumbnail();
  for (int i = 0; i < 26; ++i)
    CPaperdeskApp::GetConfigString(kTexts[i][0], kTexts[i][1], kTexts[i][2], texts_[i], theApp().GetConfigFilePath());
  // The page-turn controls report through these two messages, which OnInitDialog gives them; the
  // handler passes them on to the page methods.
  plat::ui::attachWindowHandle(this, "PaperdeskDocProperty", [this](plat::message::HWND, uint32_t msg, uint64_t, int64_t) {
    if (msg == UM_PAGE_UP) OnPageUp();
    else if (msg == UM_PAGE_DOWN) OnPageDown();
    return int64_t(0);
  });
  Dialog::Create();
  hide();
  return 1;
}

// The pointer is null before the new page is asked for, so a call that brings nothing leaves no
// picture of the page before.
void CDocPropertyDlg::readThumbnail() {
  iiGlobalFree(thumbnail_);
  thumbnail_ = nullptr;
  if (current_ && reader_) reader_->GetPageThumbnail(&thumbnail_, current_, theApp().settings().majorVer >= 2);
}

// Image type 3 reads text 21, for instance. A type above 6 has no row of its own and gives an
// empty string instead of running on into Mixture or past the table.
std::string CDocPropertyDlg::typeName(uint32_t imgType) const {
  return imgType <= 6 ? text(FirstType + int(imgType)) : std::string();
}

// An empty result means that no common type name could be had; the callers then show the Mixture
// text.
std::string CDocPropertyDlg::commonAttachmentType() const {
  std::string out;
  return reader_ && reader_->GetTypeNameOfOriginalData(out, 0, true, 0) ? out : std::string();
}

// Works in a fixed order: gather the widest values, create the controls with a dummy rectangle,
// derive the columns, the frame and the window from the measured texts, then place everything and
// fill it in. Each size builds on the ones before it, so a new text has to be measured before the
// column that holds it is fixed.
bool CDocPropertyDlg::OnInitDialog() {
  plat::ui::CursorOverride wait(Qt::WaitCursor);
  attachOnly_ = type_ == 1 && pages_ == 0;
  const QFont font = qtFont(guiFont());
  const TextMeasure gui(guiFont());
  const CharCell c = gui.cell();
  const int CW = c.width, LH = c.height;
  // sizeText takes 32 bits, so a larger count is held at 4294967295 and not wrapped to a small
  // number.
  const auto sizeOf = [&](uint64_t bytes) { return order::sizeText(uint32_t(std::min<uint64_t>(bytes, UINT32_MAX)), text(UnitByte), text(UnitKByte)); };

  // The widest values any page brings.
  const uint32_t dataSize = reader_->GetDocumentSize();
  // types is a bit set with one bit per image type met, 0 to 6; it later tells a uniform document
  // from a mixed one.
  uint32_t maxW = 0, maxH = 0, maxX = 0, maxY = 0, maxData = 0, types = 0;
  if (!attachOnly_) {
    for (uint32_t p = 1; p <= pages_; ++p) {
      std::vector<uint8_t> info(imageInformationBytes(0));
      II_PGIMGINFO head{};
      // A page that cannot be read is left out of the maxima and does not stop the dialog.
      if (!reader_->GetDocumentInformation(info.data(), p, &head)) continue;
      maxW = std::max(maxW, head.dwNumHPxl);
      maxH = std::max(maxH, head.dwNumVPxl);
      maxX = std::max(maxX, head.dwXRes);
      maxY = std::max(maxY, head.dwYRes);
      maxData = std::max(maxData, DocumentFigures::pageDataSize(head));
      if (head.dwImgType <= 6) types |= 1u << head.dwImgType;
    }
  } else {
    // Without pages there is no page size to compare, so the document's own size sets the width of
    // the data size field.
    maxData = dataSize;
  }
  uint32_t tw = 0, th = 0;
  if (!reader_->GetThumbnailSize(tw, th)) tw = th = 0;
  thumbnailWidth_ = int32_t(tw);
  thumbnailHeight_ = int32_t(th);
  std::string name;
  reader_->GetDocumentName(name);
  DocumentDate date;
  reader_->GetDocumentUpdateDate(date);
  const plat::datetime::LocalTime when{date.year, date.month, date.day, date.hour, date.minute, date.second};
  const std::string modified = plat::datetime::formatDate(text(DateFormat), when).substr(0, 127) + " " +
                               plat::datetime::formatTime(text(TimeFormat), when).substr(0, 127);
  std::string documentType;
  // One bit set means that all pages with a known type share it: 0b1000000 gives type 6, while
  // 0b1000001 has two bits and gives the Mixture text. With no bit set, the type of the attached
  // files is tried first.
  if (std::popcount(types) == 1) documentType = typeName(uint32_t(std::countr_zero(types)));
  else if (types) documentType = text(Mixture);
  else documentType = commonAttachmentType().empty() ? text(Mixture) : commonAttachmentType();

  setWindowTitle(QString::fromStdString(name + " " + text(Caption)));
  // The one-pixel rectangle is a placeholder until placeItem runs below. NoPrefix makes an
  // ampersand in a document name appear as it is and not as a shortcut mark.
  const auto label = [&](int id, const std::string& s, Ctl ctl = Ctl::LText) {
    addItemAt(*this, {ctl, id, s.c_str(), {}, plat::ui::ss::NoPrefix | plat::ui::ss::NoWrap}, QRect(0, 0, 1, 1), font);
  };
  label(IdTitleLabel, text(TitleTxt));
  label(IdTitle, name);
  label(IdPageGroup, text(CurrentPageInfo), Ctl::GroupBox);
  label(1061, text(TypeTxt));
  label(1062, text(SizeTxt));
  label(1063, text(ResolutionTxt));
  label(1064, text(DataSizeTxt));
  for (int id : {IdPageType, IdPageSize, IdPageResolution, IdPageDataSize}) label(id, "");
  label(IdDocumentGroup, "", Ctl::GroupBox);
  label(1007, text(PlaceTxt));
  label(1055, text(NumPgsTxt));
  label(1056, text(TypeTxt));
  label(1057, text(DataSizeTxt));
  label(1058, text(DateTxt));
  for (int id : {IdLocation, IdPages, IdType, IdDataSize, IdModified}) label(id, "");
  addItemAt(*this, {Ctl::DefPushButton, IdClose, text(CloseBtn).c_str(), {}, plat::ui::ws::TabStop}, QRect(0, 0, 1, 1),
            font);

  const std::string pagesValue = std::to_string(pages_) + " " + text(UnitPage);
  const std::string sizeValue = std::to_string(maxW) + " x " + std::to_string(maxH) + " " + text(UnitPixel);
  const std::string resolutionValue = std::to_string(maxX) + " x " + std::to_string(maxY) + " " + text(UnitDpi);
  // A long title counts for at most 30 character cells here, so a name alone cannot stretch the
  // window without limit.
  const int TL = gui.width(text(TitleTxt)), TWn = std::min(gui.width(name, true), 30 * CW);
  // One label column serves both groups: the widest label of either plus one character of space.
  const int LW = std::max({gui.width(text(TypeTxt)), gui.width(text(SizeTxt)), gui.width(text(ResolutionTxt)),
                           gui.width(text(DataSizeTxt)), gui.width(text(PlaceTxt)), gui.width(text(NumPgsTxt)),
                           gui.width(text(DateTxt))}) +
                 CW;
  int PV = 0;
  // Eight texts from FirstType on cover the seven image types and Mixture, so the column fits
  // whichever type a later page shows.
  for (int i = 0; i < 8; ++i) PV = std::max(PV, gui.width(text(FirstType + i), true));
  if (attachOnly_) PV = std::max(PV, gui.width(commonAttachmentType(), true));
  PV = std::max({PV, gui.width(sizeValue, true), gui.width(resolutionValue, true), gui.width(sizeOf(maxData), true)});
  int DV = std::max({20, gui.width(pagesValue, true), gui.width(sizeOf(dataSize), true), gui.width(modified, true)});
  if (types || attachOnly_) DV = std::max(DV, gui.width(documentType, true));
  const int CB = gui.width(text(CloseBtn)) + 3 * CW;

  // The thumbnail frame, with the page-turn row below the page box.
  const int s = pages_ < 2 ? 1 : 0;
  // A QRect made from two points includes both, hence the -1. With two or more pages, a thumbnail
  // 96 wide and CW 8, the frame runs from 16 to 129, 114 pixels; a single page needs no room for
  // sheets behind it and gets 110. The margins below are added after this.
  frame_ = QRect(QPoint(2 * CW, LH / 2), QPoint(2 * CW + thumbnailWidth_ + 18 - 4 * s - 1, LH + thumbnailHeight_ + 14 - 4 * s - 1));
  int NW = 0, NH = 0;
  if (pages_ >= 2) {
    // Measured with the last page on both sides, such as 12/12, as the longest row. The 40 pixels
    // are the two buttons of 20 at its ends.
    const std::string row = " " + std::to_string(pages_) + "/" + std::to_string(pages_) + " ";
    NW = gui.width(row, true) + 40;
    NH = std::max(20, QFontMetrics(font).height());
    if (frame_.right() + 1 < NW + 8) frame_.setRight(NW + 8 - 1);
    frame_.setBottom(frame_.bottom() + NH + 2);
  }
  frame_.setRight(frame_.right() + 2 * CW);
  frame_.setBottom(frame_.bottom() + LH);

  // U is the wider of the page values and the title, both to the right of the frame. C is the
  // wider of the document group and the frame with U beside it, and W adds the margins.
  const int U = std::max(LW + 4 * CW + PV, TL + TWn);
  const int C = std::max(LW + 4 * CW + DV, frame_.width() + U + 2 * CW);
  const int W = C + 4 * CW;
  // A low thumbnail must still leave six and a half lines for the title and the page group beside
  // it.
  const int T = std::max(frame_.height(), 6 * LH + LH / 2);
  const QSize window(W, LH / 2 + m::systemMetric(m::SM_CYMINTRACK) + T + 8 * LH + LH / 4);
  // Qt's fixed size leaves out the caption and border, while window includes them, so they are
  // taken off here.
  setFixedSize(window - captionedFrame());

  if (pages_ >= 2) {
    pageNo_.SetNumberOfPages(pages_);
    pageNo_.SetCurrentPage(current_);
    pageNo_.SetNotifyMessage(0);
    pageDown_.SetNotifyMessage(UM_PAGE_DOWN);
    pageUp_.SetNotifyMessage(UM_PAGE_UP);
    const int n = int(document_);
    // The row sits two pixels above the frame's lower edge, in the height added for it above. In a
    // frame from 16 to 215 the down button covers 18 to 37, the number 38 to 193 and the up button
    // 194 to 213, so the three touch without overlapping.
    const int top = frame_.bottom() + 1 - NH - 2;
    // The three are created hidden behind one condition: a failure stops the chain and none of
    // them is shown.
    if (pageDown_.Create(QRect(frame_.left() + 2, top, 20, NH), this, n + 90000) &&
        pageNo_.Create(QRect(frame_.left() + 22, top, frame_.right() + 1 - 22 - frame_.left() - 22, NH), this,
                       n + 80000) &&
        pageUp_.Create(QRect(frame_.right() + 1 - 22, top, 20, NH), this, n + 100000)) {
      pageDown_.window()->show();
      pageNo_.window()->show();
      pageUp_.window()->show();
    }
  }

  const int Xr = W - 2 * CW - CW / 2;
  const int left = frame_.width() + 4 * CW;
  placeItem(IdTitleLabel, QRect(left, LH / 2, TL, LH));
  // Half a character between the title's label and the title.
  placeItem(IdTitle, QRect(left + TL + CW / 2, LH / 2, Xr - left - TL - CW / 2, LH));
  // B is the lower edge of the page group: level with the frame, or six lines below the title's
  // top margin when the frame is shorter.
  const int B = std::max(frame_.bottom() + 1, 2 * (LH / 2) + 6 * LH);
  // The group's top a quarter line above its rows' design, so that its
  // title ends above the first row.
  placeItem(IdPageGroup, QRect(left, B - 5 * LH - LH / 4, Xr - left, 5 * LH + LH / 4));
  const int pageIds[4][2] = {{1061, IdPageType}, {1062, IdPageSize}, {1063, IdPageResolution}, {1064, IdPageDataSize}};
  // With LH 16 and B 160 the rows start at 92, 108, 124 and 140; the last ends at 156, inside the
  // group's edge at 160.
  for (int i = 0; i < 4; ++i) {
    const int y = B - 5 * LH + 3 * (LH / 4) + i * LH;
    placeItem(pageIds[i][0], QRect(left + 2 * CW, y, LW, LH));
    placeItem(pageIds[i][1], QRect(left + 2 * CW + LW, y, PV, LH));
  }
  const int groupTop = std::max(frame_.bottom() + 1, B) + LH / 4;
  placeItem(IdDocumentGroup, QRect(2 * CW, groupTop, Xr - 2 * CW, 6 * LH));
  const int docIds[5][2] = {{1007, IdLocation}, {1055, IdPages}, {1056, IdType}, {1057, IdDataSize}, {1058, IdModified}};
  for (int i = 0; i < 5; ++i) {
    const int y = groupTop + 3 * (LH / 4) + i * LH;
    placeItem(docIds[i][0], QRect(4 * CW, y, LW, LH));
    placeItem(docIds[i][1], QRect(4 * CW + LW, y, DV, LH));
  }
  placeItem(IdClose, QRect(Xr - CB, groupTop + 6 * LH + LH / 2, CB, LH + 2));

  showPageValues();
  // DV was derived without the location, so a long path is shortened to the column here and not
  // allowed to widen the window.
  if (location_.size() > 1) {
    const QFontMetrics fm(font);
    SetDlgItemText(IdLocation, pathEllipsis(location_, DV, [&fm](std::string_view t) {
                     return fm.horizontalAdvance(QString::fromUtf8(t.data(), int(t.size())));
                   }));
  }
  SetDlgItemText(IdPages, attachOnly_ ? std::string() : pagesValue);
  SetDlgItemText(IdType, documentType);
  SetDlgItemText(IdDataSize, sizeOf(dataSize));
  SetDlgItemText(IdModified, modified);
  onClicked(IdClose, [this] { close(); });
  return true;
}

// Sets all four fields every time, also when the page cannot be read, so that no value of the page
// before stays on show. It needs current_ to be up to date.
void CDocPropertyDlg::showPageValues() {
  PageValues v;
  if (current_ != 0) {
    std::vector<uint8_t> info(imageInformationBytes(0));
    II_PGIMGINFO head{};
    if (reader_->GetDocumentInformation(info.data(), current_, &head)) {
      v.type = typeName(head.dwImgType);
      v.size = std::to_string(head.dwNumHPxl) + " x " + std::to_string(head.dwNumVPxl) + " " + text(UnitPixel);
      v.resolution = std::to_string(head.dwXRes) + " x " + std::to_string(head.dwYRes) + " " + text(UnitDpi);
      v.dataSize = order::sizeText(DocumentFigures::pageDataSize(head), text(UnitByte), text(UnitKByte));
    }
  } else if (attachOnly_) {
    const std::string common = commonAttachmentType();
    v.type = common.empty() ? text(Mixture) : common;
    v.dataSize = order::sizeText(reader_->GetDocumentSize(), text(UnitByte), text(UnitKByte));
  }
  SetDlgItemText(IdPageType, v.type);
  SetDlgItemText(IdPageSize, v.size);
  SetDlgItemText(IdPageResolution, v.resolution);
  SetDlgItemText(IdPageDataSize, v.dataSize);
}

// current_ moves first because the values, the number and the thumbnail are all taken from it. The
// repaint comes last, once the new thumbnail is in place, and covers just the frame, since the
// texts are controls of their own.
void CDocPropertyDlg::OnPageUp() {
  if (current_ >= pages_) return;
  ++current_;
  plat::ui::CursorOverride wait(Qt::WaitCursor);
  showPageValues();
  pageNo_.SetCurrentPage(current_);
  readThumbnail();
  repaint(frame_);
}

// Stops at page 1. The test also holds for 0, the document without pages, so the unsigned number
// cannot wrap.
void CDocPropertyDlg::OnPageDown() {
  if (current_ <= 1) return;
  --current_;
  plat::ui::CursorOverride wait(Qt::WaitCursor);
  showPageValues();
  pageNo_.SetCurrentPage(current_);
  readThumbnail();
  repaint(frame_);
}

// The close button, OK and Cancel all end here with the same result, as the dialog has nothing to
// save or discard.
void CDocPropertyDlg::close() {
  iiGlobalFree(thumbnail_);
  thumbnail_ = nullptr;
  EndDialog(plat::ui::IDOK);
}

// deleteLater leaves the deletion to the event loop, so the object outlives the handler that led
// here.
int CDocPropertyDlg::DestroyWindow() {
  iiGlobalFree(thumbnail_);
  thumbnail_ = nullptr;
  deleteLater();
  return 1;
}

// Paints from back to front: face, frame, sheets behind, top sheet, picture, icons. Later steps
// cover earlier ones, so their order matters.
void CDocPropertyDlg::paintEvent(QPaintEvent* e) {
  tile::paintOffscreen(*this, e->rect(), [this](gfx::DeviceContext& dc) {
    using tile::fill;
    using tile::frame;
    const gfx::Rgb work = systemRgb(m::COLOR_APPWORKSPACE);
    fill(dc, {0, 0, width(), height()}, systemRgb(m::COLOR_BTNFACE));
    // QRect's right and bottom are the last pixels inside, TileRect's are one past them, hence the
    // + 1.
    const TileRect R{frame_.left(), frame_.top(), frame_.right() + 1, frame_.bottom() + 1};
    fill(dc, R, work);
    // The sunken edge: shadow above and left, highlight below and right.
    frame(dc, R, systemRgb(m::COLOR_BTNSHADOW));
    // Laid over the shadow frame just drawn, which had coloured all four edges; drawn earlier,
    // these two would be lost.
    fill(dc, {R.left, R.bottom - 1, R.right, R.bottom}, systemRgb(m::COLOR_BTNHIGHLIGHT));
    fill(dc, {R.right - 1, R.top, R.right, R.bottom}, systemRgb(m::COLOR_BTNHIGHLIGHT));
    const int more = pages_ >= 2 ? 4 : 0;
    // Size of the whole stack, so that the sheets are centred together. A thumbnail of 100 by 80
    // in a document of three pages gives 106 by 86: two pixels of border and four of offset.
    const int bw = thumbnailWidth_ + 2 + more, bh = thumbnailHeight_ + 2 + more;
    // The number control's height is taken off, so that the stack is centred above the page-turn
    // row; without that control it is 0.
    const int NP = pageNo_.window() ? pageNo_.window()->height() : 0;
    const int sx = R.left + (R.width() - bw) / 2, sy = R.top + (R.height() - NP - bh) / 2;
    const TileRect S{sx, sy, sx + thumbnailWidth_ + 2, sy + thumbnailHeight_ + 2};
    if (pages_ >= 2) frame(dc, {S.left + 4, S.top + 4, S.right + 4, S.bottom + 4}, gfx::kBlack);
    // Two pages show one sheet behind the top one, three or more show two. The sheet at offset 4
    // is drawn before the one at offset 2, which is filled to hide what lies under it.
    if (pages_ >= 3) {
      const TileRect two{S.left + 2, S.top + 2, S.right + 2, S.bottom + 2};
      fill(dc, two, work);
      frame(dc, two, gfx::kBlack);
    }
    fill(dc, S, pages_ ? work : gfx::kWhite);
    frame(dc, S, gfx::kBlack);
    gfx::Surface picture = thumbnail_ ? tile::thumbnailPicture(*thumbnail_) : gfx::Surface();
    if (picture) {
      const int w = picture.width(), h = picture.height();
      // The picture may be smaller than the sheet, so it is centred with a border of one pixel
      // around it. The icons below are placed from this box and not from the sheet.
      const TileRect P{S.left + (S.width() - w - 2) / 2, S.top + (S.height() - h - 2) / 2, 0, 0};
      const TileRect box{P.left, P.top, P.left + w + 2, P.top + h + 2};
      frame(dc, box, gfx::kBlack);
      dc.bitBlt(box.left + 1, box.top + 1, w, h, picture, 0, 0, gfx::Rop::SrcCopy);
      const int n = type_ == 1 ? reader_->GetNumberOfOriginalData(current_) : 0;
      // An icon takes 18 pixels. In a box 102 wide five need 96 and fit; six would need 114, so
      // the other branch draws dots at the right and leaves room for (102 - 14) / 18 = 4 icons.
      if (n > 0 && n * 18 + 6 < box.width()) {
        int x = box.right - 21;
        // Goes from the last icon to the first while x moves left, so they read in order from left
        // to right. x moves only when an icon was drawn, so a missing one leaves no gap.
        for (int i = n - 1; i >= 0; --i)
          if (tile::drawIcon(dc, reader_->GetIconOfOriginalData(current_, uint32_t(i), false), x + 1, box.bottom - 20, 16))
            x -= 18;
      } else if (n > 0) {
        const int fit = std::min(n, std::max(0, (box.width() - 14) / 18));
        tile::drawDots(dc, box.right - 11, box.bottom - 12);
        int x = box.right - 29;
        for (int i = fit - 1; i >= 0; --i)
          if (tile::drawIcon(dc, reader_->GetIconOfOriginalData(current_, uint32_t(i), false), x + 1, box.bottom - 20, 16))
            x -= 18;
      }
    } else if (attachOnly_) {
      // Page 0 asks for the files of a document without pages. One large icon stands for them all,
      // with dots beside it when there are more.
      const int n = reader_->GetNumberOfOriginalData(0);
      if (n > 0) {
        const int x = S.left + (S.width() - 32) / 2, y = S.top + (S.height() - 32) / 2;
        if (n > 1) tile::drawDots(dc, x + 33, y + 24);
        tile::drawIcon(dc, reader_->GetIconOfOriginalData(0, 0, true), x, y, 32);
      }
    }
  });
}

// Sets the hook through which tiles open this dialog. The caller gets a dialog that is still
// hidden, or null when Create refused, in which case it has already been deleted.
void InstallDocumentPropertyDialog() {
  CFdrDocCtrl::documentPropertyDialog = [](QWidget* parent, FolderNo folder, DocumentNo document) -> QWidget* {
    auto* d = new CDocPropertyDlg(parent);
    if (!d->Create(folder, document, CDocPropertyDlg::kTemplateId, parent)) {
      delete d;
      return nullptr;
    }
    return d;
  };
}

}  // namespace paperdesk
