// The stamp page.
#include "ant_stamp_page.h"

#include <plat/ui/message_box.h>
#include <plat/ui/metrics.h>
#include <plat/ui/window_handle.h>
#include <scribe/records.h>
#include <zelcmn/errors.h>
#include <zelcmn/page_correction.h>
#include <zelcmn/page_edit.h>
#include <zelmain/image_list.h>

#include <algorithm>
#include <cstring>

#include "attr_statics.h"
#include "cfg_texts.h"
#include "dialog_texts.h"
#include "zel_dialog.h"

namespace zelmain {

namespace ant_stamp_page {

using plat::ui::Ctl;
using S = CZelAntStampPage;
namespace m = plat::ui::metrics;

// A DIB the viewer library handed out: the header block is the caller's.
struct LibraryDib {
  BITMAPINFOHEADER* header = nullptr;
  void* bits = nullptr;
  // Runs on every way out of a method, so the early returns need no clean-up of their own. The
  // bits are not freed separately.
  ~LibraryDib() { iiGlobalFree(header); }
};

QWidget* previewStatic() { return new CZelPreviewStatic; }
QWidget* stampListStatic() { return new CZelStampListStatic; }

// On this result Add and ChooseFile return without a message and without changing anything.
constexpr int32_t kCancelled = 1311;

}  // namespace ant_stamp_page

CZelAntStampPage::~CZelAntStampPage() {
  // Just the picture made by ChooseFile is deleted here; list_ came in through Exchange and is
  // left alone.
  if (fileImage_) ZelILDeleteImgHandle(fileImage_);
}

CZelChildDialog* CZelAntStampPage::Create(QWidget* parent) {
  using namespace ant_stamp_page;
  auto* w = new CZelChildDialog(dlgsec::Annotation,
                                {{},
                                 {{Ctl::LText, IdPreviewLabel, ""},
                                  {Ctl::Custom, IdPreview, "", {}, 0, previewStatic},
                                  {Ctl::PushButton, IdFromFile, "", {}, plat::ui::ws::TabStop},
                                  {Ctl::GroupBox, IdGroup, ""},
                                  {Ctl::Custom, IdList, "", {}, plat::ui::ws::TabStop, stampListStatic},
                                  {Ctl::PushButton, IdAdd, "", {}, plat::ui::ws::TabStop},
                                  {Ctl::PushButton, IdRemove, "", {}, plat::ui::ws::TabStop}}},
                                parent);
  window_ = w;
  w->SetTexts({{IdPreviewLabel, "StampPreview"},
               {IdGroup, "SelectStamp"},
               {IdFromFile, "SelectFile"},
               {IdAdd, "AddStamp"},
               {IdRemove, "DeleteStamp"}});
  // The stamp list tells its page changes to the page's window.
  plat::ui::attachWindowHandle(w, "ZelAntStampPage",
                               [this](plat::message::HWND h, uint32_t message, uint64_t wp, int64_t lp) -> int64_t {
                                 // Other messages go to the default handler. For a page change, lp
                                 // carries the number of the stamp now selected.
                                 if (message != zelimagelist::SelChange)
                                   return plat::message::defWindowProc(h, message, wp, lp);
                                 StampSelected(int32_t(lp));
                                 return 0;
                               });
  w->onClicked(IdAdd, [this] { Add(); });
  w->onClicked(IdRemove, [this] { Remove(); });
  w->onClicked(IdFromFile, [this] { ChooseFile(); });
  // The controls are filled from the members, so an Exchange made before the window existed takes
  // effect here.
  w->GetDlgItem<CZelStampListStatic>(IdList)->SetStampImage(list_);
  ShowCopy();
  ApplyRemoveRule();
  return w;
}

void CZelAntStampPage::Exchange(ZelAntPropertyInfo& r, int direction) {
  // Direction 1 reads the record into the page; any other value writes the page back. Reading
  // works without a window, as Create fills the controls later.
  if (direction == 1) {
    kind_ = r.stampKind;
    list_ = r.stampList;
    value1_ = r.stampValue1;
    value2_ = r.stampValue2;
    value3_ = r.stampValue3;
    std::memcpy(folder_, r.stampFolder, sizeof folder_);
    present_ = r.hasStamp;
    if (r.stampHeader && r.stampBits) copy_.Make(r.stampHeader, r.stampBits);
    else copy_.Release();
    // A picture chosen earlier no longer counts after new values come in, so Save will not put it
    // in place of the record's stamp.
    fromFile_ = false;
    if (window_) {
      window_->GetDlgItem<CZelStampListStatic>(IdList)->SetStampImage(list_);
      ShowCopy();
      ApplyRemoveRule();
    }
    return;
  }
  // Has to run first: it can replace copy_, whose pointers go into the record below.
  Save();
  r.stampKind = kind_;
  r.stampList = list_;
  r.stampValue1 = value1_;
  r.stampValue2 = value2_;
  r.stampValue3 = value3_;
  std::memcpy(r.stampFolder, folder_, sizeof folder_);
  // The record receives the pointers that copy_ returns, not a duplicate made here, so copy_ must
  // stay as it is while the record's stamp is in use.
  r.stampHeader = copy_.Header();
  r.stampBits = copy_.Bits();
  r.hasStamp = present_;
}

void CZelAntStampPage::Save() {
  using namespace ant_stamp_page;
  if (!window_ || copy_.Empty()) return;
  const int32_t page = CurrentStamp();
  // While the user chooses, copy_ holds a thumbnail; this finds where the full-size picture comes
  // from. A selected stamp goes first, then page 1 of the chosen file. With neither, the copy is
  // the one the record brought and is kept.
  ZelImgHandle* source = page >= 1 ? list_ : fromFile_ ? fileImage_ : nullptr;
  if (!source) return;
  LibraryDib dib;
  // A full-size picture that cannot be had leaves the copy the preview shows.
  if (ZelILGetDirectBitmapInfoFromImg(source, page >= 1 ? page : 1, 1, &dib.header, &dib.bits, nullptr) != 0) return;
  copy_.Make(dib.header, dib.bits);
  ShowCopy();
}

int32_t CZelAntStampPage::CurrentStamp() const {
  auto* list = window_ ? window_->GetDlgItem<CZelStampListStatic>(IdList) : nullptr;
  // Stamps count from 1, so 0 stands for no selection, and also for no window.
  return list ? list->GetCurrentPage() : 0;
}

void CZelAntStampPage::ShowCopy() {
  if (!window_) return;
  window_->GetDlgItem<CZelPreviewStatic>(IdPreview)->SetDib(copy_.Header(), copy_.Bits());
}

bool CZelAntStampPage::ShowStamp(int32_t page) {
  using namespace ant_stamp_page;
  LibraryDib dib;
  // Without a thumbnail the old copy and preview stay as they were.
  if (!list_ || ZelILGetThumbBitmapInfoFromImg(list_, page, &dib.header, &dib.bits, nullptr) != 0) return false;
  const bool made = copy_.Make(dib.header, dib.bits);
  // A failed copy shows nothing: the old one is gone.
  ShowCopy();
  return made;
}

void CZelAntStampPage::ApplyRemoveRule() {
  if (!window_) return;
  // Needs a selected stamp, and a preview that is not from a file. Has to be called again after
  // each change of list_, the selection or fromFile_.
  window_->EnableDlgItem(IdRemove, list_ != nullptr && CurrentStamp() >= 1 && !fromFile_);
}

void CZelAntStampPage::StampSelected(int32_t page) {
  // The flag is cleared only when the stamp really replaced the preview; otherwise the chosen file
  // remains the source for Save.
  if (ShowStamp(page)) fromFile_ = false;
  ApplyRemoveRule();
}

void CZelAntStampPage::Add() {
  using namespace ant_stamp_page;
  if (!window_ || !list_) return;
  const std::string title = DialogText(dlgsec::File, "Open");
  const int32_t r =
      ZelILAddPageImgFromFileWithCmnDlg(list_, title.c_str(), 0, plat::ui::handleOf(window_), nullptr);
  if (r == kCancelled) return;
  if (r != 0) {
    ShowDialogErrorWarning("NonSupportFile");
    return;
  }
  // The new stamp is taken to be the last one, so the page count is also its number. The list
  // control is given the images again before that page is selected.
  uint32_t count = 0;
  ZelILGetPageCount(list_, &count);
  auto* list = window_->GetDlgItem<CZelStampListStatic>(IdList);
  list->SetStampImage(list_);
  list->SetCurrentPage(int32_t(count));
  if (ShowStamp(int32_t(count))) fromFile_ = false;
  ApplyRemoveRule();
  window_->window()->update();
}

void CZelAntStampPage::Remove() {
  if (!window_ || !list_) return;
  const int32_t page = CurrentStamp();
  if (page < 1) return;
  if (ShowDialogNoticeBox("DeleteStamp", plat::ui::mb::YesNo | plat::ui::mb::IconQuestion) != plat::ui::id::Yes) return;
  if (ZelILTrashPageImage(list_, page, nullptr, nullptr) != 0) return;
  uint32_t count = 0;
  ZelILGetPageCount(list_, &count);
  auto* list = window_->GetDlgItem<CZelStampListStatic>(IdList);
  list->SetStampImage(list_);
  // The selection names the stamp that took the removed one's place, or the
  // one before it at the end; the preview shows that stamp.
  const int32_t next = page <= int32_t(count) ? page : page - 1;
  list->SetCurrentPage(next >= 1 ? next : 0);
  if (next >= 1) ShowStamp(next);
  else {
    copy_.Release();
    ShowCopy();
  }
  ApplyRemoveRule();
  window_->update();
}

void CZelAntStampPage::ChooseFile() {
  using namespace ant_stamp_page;
  if (!window_) return;
  const std::string title = DialogText(dlgsec::File, "Open");
  ZelImgHandle* image = nullptr;
  std::string chosen;
  const int32_t r =
      ZelILCreateImgHandleWithCmnDialogNamed(title.c_str(), &image, 0, plat::ui::handleOf(window_), &chosen);
  if (r == kCancelled) return;
  LibraryDib dib;
  // The first page's thumbnail is fetched before anything is replaced, so a file that cannot be
  // used leaves the earlier picture and preview in place.
  if (r != 0 || !image || ZelILGetThumbBitmapInfoFromImg(image, 1, &dib.header, &dib.bits, nullptr) != 0) {
    // The handle can exist although its thumbnail failed, and nobody else holds it yet.
    if (image) ZelILDeleteImgHandle(image);
    // The box names the file chosen, below why it cannot be taken.
    if (CZelCfgTexts* texts = DialogCfgTexts(); texts && !chosen.empty())
      texts->ShowErrorBoxEx("NonSupportFile", plat::ui::mb::Ok | plat::ui::mb::IconWarning, "\"" + chosen + "\"");
    else ShowDialogErrorWarning("NonSupportFile");
    return;
  }
  copy_.Make(dib.header, dib.bits);
  ShowCopy();
  // The old handle goes only now that the new one has proved usable; from here on fileImage_ owns
  // the new one until the next choice or the destructor.
  if (fileImage_) ZelILDeleteImgHandle(fileImage_);
  fileImage_ = image;
  fromFile_ = true;
  // Clears the selection in the list, because Save prefers a selected stamp to the chosen file.
  window_->GetDlgItem<CZelStampListStatic>(IdList)->SetCurrentPage(0);
  ApplyRemoveRule();
  window_->window()->update();
}

Extent CZelAntStampPage::MinimumSize() {
  using namespace ant_stamp_page;
  // Measured once and kept. Without a window nothing can be measured, and the result is not fixed
  // yet, so a later call can still do it.
  if (minimum_.cx > 0 || !window_) return minimum_;
  CZelChildDialog* w = window_;
  const int left = std::max({110, w->TextExtent(IdFromFile).cx + 18, w->TextExtent(IdPreviewLabel).cx + 10});
  const int listWidth = m::systemMetric(m::SM_CXVSCROLL) + 270;
  const Extent add = w->TextExtent(IdAdd), remove = w->TextExtent(IdRemove);
  const int button = std::max(add.cx, remove.cx) + 8;
  // With a scroll bar of 17 the list is 287 wide. Buttons of 90 need 210 and fit under it, giving
  // 317; buttons of 140 need 310 and do not, giving 320. Layout repeats these sums, so the two
  // must change together.
  const int right = 2 * button + 30 <= listWidth ? listWidth + 30 : 2 * button + 40;
  // The 235 is the 195 of the list, 5 above the group, 10 above the list, 10 above the buttons and
  // 15 left below them.
  minimum_ = {left + right + 10,
              w->TextExtent(IdGroup).cy + m::systemMetric(m::SM_CYHSCROLL) + std::max(add.cy, remove.cy) + 8 + 235};
  return minimum_;
}

void CZelAntStampPage::Layout(const QRect& r) {
  using namespace ant_stamp_page;
  CZelChildDialog* w = window_;
  if (!w) return;
  const Extent min = MinimumSize();
  const int W = std::max(r.width(), min.cx);
  const Extent caption = w->TextExtent(IdPreviewLabel);
  const Extent fromFile = w->TextExtent(IdFromFile);
  const int left = std::max({110, fromFile.cx + 18, caption.cx + 10});
  w->Place(IdPreviewLabel, 10, 5, caption.cx, caption.cy);
  w->Place(IdPreview, 10, caption.cy + 5, 100, 100);
  w->Place(IdFromFile, 10, caption.cy + 115, fromFile.cx + 8, fromFile.cy + 8);

  const int listWidth = m::systemMetric(m::SM_CXVSCROLL) + 270;
  const int listHeight = m::systemMetric(m::SM_CYHSCROLL) + 195;
  const Extent add = w->TextExtent(IdAdd), remove = w->TextExtent(IdRemove);
  const int button = std::max(add.cx, remove.cx) + 8, buttonHeight = std::max(add.cy, remove.cy) + 8;
  const bool fits = 2 * button + 30 <= listWidth;
  const int right = fits ? listWidth + 30 : 2 * button + 40;
  // Centres the group in the room right of the preview: W 500, left 110 and right 317 leave 63, so
  // the group moves 31 to the right.
  const int groupX = left + std::max(0, W - left - right - 10) / 2;
  const Extent group = w->TextExtent(IdGroup);
  const int listX = groupX + 10, listY = 5 + group.cy + 10;
  w->Place(IdList, listX, listY, listWidth, listHeight);
  const int buttonY = listY + listHeight + 10;
  int addX = listX, removeX = listX + button + 10;
  if (fits) {
    // Equal gaps beside and between the buttons: for a list of 287 and buttons of 90 the gap is
    // 35, with Add at 35 and Remove at 160. Buttons that do not fit start at the list's left edge
    // instead, 10 apart.
    const int gap = (listWidth - 2 * button) / 3;
    addX = listX + gap;
    removeX = listX + 2 * gap + button;
  }
  w->Place(IdAdd, addX, buttonY, button, buttonHeight);
  w->Place(IdRemove, removeX, buttonY, button, buttonHeight);
  // Follows whichever reaches further right, the list or the Remove button, so the group still
  // encloses wide buttons.
  const int groupRight = std::max(listX + listWidth, removeX + button) + 10;
  w->Place(IdGroup, groupX, 5, groupRight - groupX, buttonY + buttonHeight + 5 - 5);
  // The page never gets smaller than its minimum, even if the given rectangle is.
  w->setGeometry(r.x(), r.y(), W, std::max(r.height(), min.cy));
}

}  // namespace zelmain
