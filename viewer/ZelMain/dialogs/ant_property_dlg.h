#pragma once
// The annotation property dialog: the attributes of one annotation item,
// or the defaults for new items of a kind, on four tabs: text (font, text
// colour, date, alignment), draw, stamp and link.  Callers exchange the
// record ZelAntPropertyInfo with it and run it in a loop: construct,
// exchange in, DoModal until the reopen flag is clear (restoring the
// defaults ends a run with Cancel and the flag set, and the next run shows
// them), exchange out after OK.  The object keeps every part's working
// form across runs; each run makes the dialog's window anew and takes it
// down at its end, so the strings and the stamp the record points to
// after the exchange out live as long as the object.
//
// The font part is a dialog of our own (face, style and size lists of the
// machine's font families) rather than the system font dialog with a
// template, with the controls numbered as that dialog numbers them.
#include <plat/gfx/fonts.h>
#include <zelcmn/date.h>
#include <zelmain/ant_property.h>

#include <memory>
#include <string>

#include "ant_draw_page.h"
#include "ant_link_page.h"
#include "ant_stamp_page.h"

namespace plat::ui {
class Dialog;
}

namespace zelmain {

class CZelAntPropertyDlg {
 public:
  enum : int {
    IdTabs = 2041,
    IdFaceLabel = 1088, IdFace = 1136, IdStyleLabel = 1089, IdStyle = 1137, IdSizeLabel = 1090, IdSize = 1138,
    IdColourLabel = 2028, IdColour = 2032, IdSampleGroup = 1073, IdSample = 2027,
    IdSetDefault = 2099, IdRestoreDefault = 2100, IdFontGroup = 2034,
    IdDateGroup = 2036, IdDateLabel = 2038, IdDate = 2040, IdDateStyleLabel = 2043, IdDateStyle = 2045,
    IdAlignLabel = 2048, IdAlign = 2050
  };

  CZelAntPropertyDlg();
  ~CZelAntPropertyDlg();
  CZelAntPropertyDlg(const CZelAntPropertyDlg&) = delete;
  CZelAntPropertyDlg& operator=(const CZelAntPropertyDlg&) = delete;

  // Direction 1: the record into the dialog and its pages; 0: back out.
  void ExchangeAntInfo(ZelAntPropertyInfo& record, int direction);
  // One run: 1 after OK, 2 (Cancel) otherwise.
  int DoModal();
  bool ReopenFlag() const { return reopen_; }

  // The window of the run under way (null between runs).
  plat::ui::Dialog* Window() const;
  CZelAntDrawPage& DrawPage() { return draw_; }
  CZelAntStampPage& StampPage() { return stamp_; }
  CZelAntLinkPage& LinkPage() { return link_; }
  const plat::gfx::fonts::LogFontA& DefaultFont() const { return defaultFont_; }
  uint32_t DefaultTextColor() const { return defaultColour_; }

  // The sample's text for an item text: cut to 14 bytes (at a character)
  // with "..." from 16 bytes on, "AaBbYyZz" for none, line breaks as blanks.
  static std::string SampleText(const std::string& text);

 private:
  class RunWindow;
  friend class RunWindow;

  int32_t kind_ = 0, newItem_ = 0, linkTab_ = 0;
  // The text part.
  int32_t textKind_ = 0, hasText_ = 0, alignment_ = 0;
  plat::gfx::fonts::LogFontA font_{}, defaultFont_{};
  uint32_t defaultColour_ = 0, textColour_ = 0, backColour_ = 0;
  std::string dateStyle_, text_;
  ZelDate date_{};
  bool startOnText_ = false, reopen_ = false;

  CZelAntDrawPage draw_;
  CZelAntStampPage stamp_;
  CZelAntLinkPage link_;
  RunWindow* window_ = nullptr;
};

}  // namespace zelmain
