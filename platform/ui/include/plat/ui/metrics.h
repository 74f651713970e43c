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
    default: return 0;
  }
}

}  // namespace plat::ui::metrics
