// The annotation property dialog: the object, its exchange and its runs.
// The window of a run is in ant_property_window.cpp.
#include "ant_property_dlg.h"

#include <plat/text.h>

#include "ant_property_window.h"

namespace zelmain {

CZelAntPropertyDlg::CZelAntPropertyDlg() : date_(NowDate()) {}

CZelAntPropertyDlg::~CZelAntPropertyDlg() = default;

plat::ui::Dialog* CZelAntPropertyDlg::Window() const { return window_; }

std::string CZelAntPropertyDlg::SampleText(const std::string& text) {
  std::string shown;
  if (text.empty()) shown = "AaBbYyZz";
  else if (text.size() >= 16) shown = std::string(plat::text::cutAtBoundary(text, 14)) + "...";
  else shown = text;
  for (char& c : shown)
    if (c == '\n' || c == '\r') c = ' ';
  return shown;
}

// The text part is held here, the other parts by their pages, which take their share of the same
// record.
void CZelAntPropertyDlg::ExchangeAntInfo(ZelAntPropertyInfo& r, int direction) {
  if (direction == 1) {
    kind_ = r.kind;
    newItem_ = r.newItem;
    linkTab_ = r.linkTab;
    draw_.Exchange(r, 1);
    textKind_ = r.textKind;
    font_ = r.font;
    defaultFont_ = r.defaultFont;
    defaultColour_ = r.defaultTextColor;
    textColour_ = r.textColor;
    backColour_ = r.backColor;
    alignment_ = r.alignment;
    dateStyle_ = r.dateStyle ? r.dateStyle : "";
    text_ = r.text ? r.text : "";
    hasText_ = r.hasText;
    if (window_) window_->TextToControls();
    stamp_.Exchange(r, 1);
    link_.Exchange(r, 1);
    return;
  }
  // Must run before the copy below, so that the record gets what the controls show.
  if (window_) window_->TextFromControls();
  r.kind = kind_;
  r.newItem = newItem_;
  r.linkTab = linkTab_;
  draw_.Exchange(r, 0);
  r.textKind = textKind_;
  r.font = font_;
  r.defaultFont = defaultFont_;
  r.defaultTextColor = defaultColour_;
  r.textColor = textColour_;
  r.backColor = backColour_;
  r.alignment = alignment_;
  // The record points into this object's strings; a later exchange in may invalidate these
  // pointers.
  r.dateStyle = dateStyle_.c_str();
  r.text = text_.c_str();
  r.hasText = hasText_;
  stamp_.Exchange(r, 0);
  link_.Exchange(r, 0);
}

int CZelAntPropertyDlg::DoModal() {
  // Each run initialises a window of its own from the working forms.
  auto w = std::make_unique<RunWindow>(*this);
  // While this is set, exchanges also read or write the text controls of the run.
  window_ = w.get();
  const int result = w->DoModal();
  // Cleared before the window is destroyed, so nothing reaches it through this pointer during its
  // teardown.
  window_ = nullptr;
  w.reset();
  // Any result other than OK counts as Cancel.
  return result == plat::ui::IDOK ? 1 : plat::ui::IDCANCEL;
}

}  // namespace zelmain
