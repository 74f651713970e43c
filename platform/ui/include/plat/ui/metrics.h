#pragma once
// The system metrics that dialogs laid out in pixels rely on.  They are
// fixed values, the same on every display and platform plug-in, so that a
// layout computed from them is the same in tests and on a desktop.
namespace plat::ui::metrics {

// The Win32 indexes of the metrics given here.
inline constexpr int SM_CXDLGFRAME = 7;
inline constexpr int SM_CYDLGFRAME = 8;
inline constexpr int SM_CXVSCROLL = 2;
inline constexpr int SM_CYHSCROLL = 3;
inline constexpr int SM_CYCAPTION = 4;
inline constexpr int SM_CYMENU = 15;
inline constexpr int SM_CXICON = 11;
inline constexpr int SM_CYICON = 12;
inline constexpr int SM_CXSMICON = 49;
inline constexpr int SM_CYSMICON = 50;
inline constexpr int SM_CXMINTRACK = 34;
inline constexpr int SM_CYMINTRACK = 35;
// The caption buttons, full-size and of small (tool window) captions.
inline constexpr int SM_CXSIZE = 30;
inline constexpr int SM_CYSIZE = 31;
inline constexpr int SM_CYSMCAPTION = 51;
inline constexpr int SM_CXSMSIZE = 52;
inline constexpr int SM_CYSMSIZE = 53;

// The metric's value in pixels; 0 for an index not given here.
constexpr int systemMetric(int index) {
  switch (index) {
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME: return 3;
    case SM_CXVSCROLL:
    case SM_CYHSCROLL: return 17;
    case SM_CYCAPTION:
    case SM_CYMENU: return 19;
    case SM_CXICON:
    case SM_CYICON: return 32;
    case SM_CXSMICON:
    case SM_CYSMICON: return 16;
    case SM_CXMINTRACK: return 112;
    case SM_CYMINTRACK: return 27;
    case SM_CXSIZE:
    case SM_CYSIZE: return 18;
    case SM_CYSMCAPTION:
    case SM_CYSMSIZE: return 15;
    case SM_CXSMSIZE: return 12;
    default: return 0;
  }
}

// The system colours that windows drawn in pixels paint with (the classic
// scheme's values), as COLORREF (red + green * 256 + blue * 65536); black
// for an index not given here.
inline constexpr int COLOR_ACTIVECAPTION = 2;
inline constexpr int COLOR_MENU = 4;
inline constexpr int COLOR_WINDOW = 5;
inline constexpr int COLOR_WINDOWFRAME = 6;
inline constexpr int COLOR_MENUTEXT = 7;
inline constexpr int COLOR_WINDOWTEXT = 8;
inline constexpr int COLOR_APPWORKSPACE = 12;
inline constexpr int COLOR_HIGHLIGHT = 13;
inline constexpr int COLOR_HIGHLIGHTTEXT = 14;
inline constexpr int COLOR_BTNFACE = 15;
inline constexpr int COLOR_BTNSHADOW = 16;
inline constexpr int COLOR_GRAYTEXT = 17;
inline constexpr int COLOR_BTNHIGHLIGHT = 20;
inline constexpr int COLOR_3DDKSHADOW = 21;
inline constexpr int COLOR_3DLIGHT = 22;

constexpr unsigned systemColour(int index) {
  auto rgb = [](unsigned r, unsigned g, unsigned b) { return r | (g << 8) | (b << 16); };
  switch (index) {
    case COLOR_ACTIVECAPTION: return rgb(10, 36, 106);
    case COLOR_MENU: return rgb(212, 208, 200);
    case COLOR_WINDOW: return rgb(255, 255, 255);
    case COLOR_WINDOWFRAME: return rgb(0, 0, 0);
    case COLOR_WINDOWTEXT: return rgb(0, 0, 0);
    case COLOR_APPWORKSPACE: return rgb(128, 128, 128);
    case COLOR_HIGHLIGHT: return rgb(10, 36, 106);
    case COLOR_HIGHLIGHTTEXT: return rgb(255, 255, 255);
    case COLOR_BTNFACE: return rgb(212, 208, 200);
    case COLOR_BTNSHADOW: return rgb(128, 128, 128);
    case COLOR_GRAYTEXT: return rgb(128, 128, 128);
    case COLOR_BTNHIGHLIGHT: return rgb(255, 255, 255);
    case COLOR_3DDKSHADOW: return rgb(64, 64, 64);
    case COLOR_3DLIGHT: return rgb(212, 208, 200);
    default: return 0;
  }
}

}  // namespace plat::ui::metrics
