#pragma once
// The stamp tab of the annotation property dialog: the stamp chosen from
// the stamp list (the caller's image of the stamp folder's pictures) or
// from any picture file, shown as a preview and handed back as a
// full-size DIB; stamps added to and removed from the list.  The chosen
// DIB lives in mapped temporary files (DibCopy) as long as the page object.
#include <zelmain/ant_property.h>

#include <QPointer>
#include <QRect>

#include <cstdint>

#include "dib_copy.h"
#include "text_fit.h"

struct ZelImgHandle;

namespace zelmain {

class CZelChildDialog;

class CZelAntStampPage {
 public:
  enum : int {
    IdPreviewLabel = 2069, IdPreview = 2071, IdFromFile = 2072, IdGroup = 2070, IdList = 2060, IdAdd = 2062,
    IdRemove = 2063
  };

  CZelAntStampPage() = default;
  ~CZelAntStampPage();
  CZelAntStampPage(const CZelAntStampPage&) = delete;
  CZelAntStampPage& operator=(const CZelAntStampPage&) = delete;

  // Direction 1: the record's stamp part in (the DIB copied), shown while
  // the window exists; direction 0: the window's choice saved, then the
  // part back into the record, pointing at the copy.
  void Exchange(ZelAntPropertyInfo& record, int direction);
  // The window's choice into the working form: the full-size picture of the
  // chosen stamp or file (the copy stays when that cannot be had).
  void Save();
  CZelChildDialog* Create(QWidget* parent);
  CZelChildDialog* Window() const { return window_; }
  Extent MinimumSize();
  void Layout(const QRect& r);

  bool HasStamp() const { return present_ != 0; }
  void SetHasStamp(bool on) { present_ = on ? 1 : 0; }
  // The chosen DIB (null for none).
  const BITMAPINFOHEADER* StampHeader() const { return copy_.Header(); }
  const void* StampBits() const { return copy_.Bits(); }
  bool FromFile() const { return fromFile_; }
  const DibCopy& Copy() const { return copy_; }

 private:
  void StampSelected(int32_t page);
  void Add();
  void Remove();
  void ChooseFile();
  bool ShowStamp(int32_t page);
  void ShowCopy();
  void ApplyRemoveRule();
  int32_t CurrentStamp() const;

  ZelImgHandle* list_ = nullptr;
  ZelImgHandle* fileImage_ = nullptr;
  // The part as it came, carried through.
  int32_t kind_ = 0, present_ = 0;
  int32_t value1_ = 0, value2_ = 0, value3_ = 0;
  char folder_[260] = {};
  bool fromFile_ = false;
  DibCopy copy_;
  Extent minimum_{};
  QPointer<CZelChildDialog> window_;
};

}  // namespace zelmain
