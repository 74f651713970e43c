#pragma once
// The command numbers of the viewer's menu, toolbar and view.
namespace pageglass::cmd {

inline constexpr int Open = 1;
inline constexpr int SaveAs = 2;
inline constexpr int Print = 3;
inline constexpr int Quit = 4;
inline constexpr int Copy = 5;
inline constexpr int DisplayMode0 = 10;
inline constexpr int DisplayMode1 = 11;
inline constexpr int ToneFit = 12;  // display mode 2
inline constexpr int NextPage = 20;
inline constexpr int PreviousPage = 21;
inline constexpr int FirstPage = 22;
inline constexpr int LastPage = 23;
inline constexpr int AutoPageUp = 24;
inline constexpr int AutoPageBack = 25;
inline constexpr int StopPaging = 26;
inline constexpr int SpeedSlow = 27;
inline constexpr int SpeedNormal = 28;
inline constexpr int SpeedFast = 29;
inline constexpr int RotateRight = 30;
inline constexpr int Rotate180 = 31;
inline constexpr int RotateLeft = 32;
inline constexpr int Zoom1 = 40;  // 40 to 47: 1/1 to 1/32
inline constexpr int Zoom32 = 47;
inline constexpr int ZoomIn = 48;
inline constexpr int ZoomOut = 49;
inline constexpr int EolOff = 60;
inline constexpr int EolOn = 61;
inline constexpr int CodecMode0 = 70;  // 70 to 80: codec modes 0 to 10
inline constexpr int CodecMode10 = 80;
inline constexpr int Timing0 = 81;  // 81 to 87: repeat counts
inline constexpr int Timing1000b = 87;
inline constexpr int BenchFirst = 90;  // 90 to 100: the codec test bench per mode
inline constexpr int BenchLast = 100;
inline constexpr int HelpContents = 101;
inline constexpr int HelpFind = 102;
inline constexpr int HelpOnHelp = 103;
inline constexpr int PageInformation = 104;
inline constexpr int VersionInformation = 105;
inline constexpr int PagingTimer = 106;
inline constexpr int PagingStep = 107;

// Saves the grey view as a 4-bit BMP (Save As writes TIFF, a 1-bit BMP or a
// test image by the extension of the chosen name).
inline constexpr int SaveGreyBmp = 111;

}  // namespace pageglass::cmd
