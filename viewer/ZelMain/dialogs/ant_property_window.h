#pragma once
// The window of one run of the annotation property dialog: the tabs, the
// text part's controls (font face, style and size, text colour, sample,
// the default buttons, date and alignment) and the three pages, laid out
// from the measured cfg texts.
#include <plat/gfx/fonts.h>
#include <zelcmn/date.h>

#include <string>

#include "ant_property_dlg.h"
#include "zel_dialog.h"

namespace zelmain {

// The local date and time of now.
ZelDate NowDate();
// A date in a style (formatting results 0 and 3 accepted); nothing otherwise.
bool FormatDate(const std::string& style, const ZelDate& date, std::string& out);

class CZelAntPropertyDlg::RunWindow : public CZelDialog {
 public:
  explicit RunWindow(CZelAntPropertyDlg& owner);

  // The text part between its controls and its working form.
  void TextToControls();
  void TextFromControls();
  // All parts' controls into their working forms.
  void SaveParts();

 protected:
  bool OnInitDialog() override;
  void OnOK() override;

 private:
  plat::gfx::fonts::LogFontA FontFromControls() const;
  void FontToControls(const plat::gfx::fonts::LogFontA& font);
  void RefreshSample();
  void DateFromControls();
  void ShowTab(int tab);
  bool AllowTabChange(int target);
  void SetDefault();
  void RestoreDefault();
  bool DateKind() const;
  // The text part's controls placed from (x, y) in `width` (wider when they
  // need it); the room they take.
  Extent LayOutText(int x, int y, int width, bool place);
  void LayOut();

  CZelAntPropertyDlg& o_;
};

}  // namespace zelmain
