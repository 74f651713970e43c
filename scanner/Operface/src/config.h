#pragma once
// The panel's configuration file: every text it shows, its layout widths,
// its optional buttons, the zoom limit, the default unit, the area limits,
// the help file and the trace switch.
#include <cstdint>
#include <string>

namespace operface {

// A text slot holds 64 characters; "Copyright" 129, and "PortDenied" as
// many: it tells the user how to get the right to the port.
inline constexpr size_t kTextSlot = 64;
inline constexpr size_t kCopyrightSlot = 129;
inline constexpr size_t kPortDeniedSlot = 129;
inline constexpr size_t kHelpPathMax = 260;

struct PanelConfig {
  // [User Interface Setting]
  std::string Name;
  int AutomaticExposure = 0, ZoomInOut = 0, ZoomInMax = 0, EdgeOn = 0, DefUnit = 0;
  int ParameterWindowWidth = 0, ComboBoxTextWidth = 0, ComboBoxWidth = 0;
  int ScrollBarTextWidth = 0, ScrollBarWidth = 0, ScrollBarValBoxWidth = 0;
  // [Main Dialog String]
  std::string ImageType, Resolution, PaperSize, Lock, SliceLevel, Brightness, Contrast, Invert, EdgeEnhancement;
  std::string OutputSize;    // with a blank before and after
  std::string WidthXHeight;  // with " :" after
  std::string ImageSize;     // with " :" after
  std::string Unit;
  std::string Units[3];  // the default unit first (by DefUnit), the other, then pixels
  std::string ResetButton, AutomaticExposureButton, ScanButton, PreviewButton, ZoomInButton, ZoomOutButton, ExitButton;
  // The tone windows.
  struct Gamma {
    std::string Caption, Gamma, GammaCurve, ResetButton, ApplyButton, CloseButton;
  } GammaDlg;
  struct HighlightShadow {
    std::string Caption, Highlight, Shadow, ResetButton, ApplyButton, CloseButton;
  } HighlightDlg;
  struct ColorCorrection {
    std::string Caption, Hue, Saturation, Luminance, Red, Green, Blue, ResetButton, ApplyButton, CloseButton;
  } ColorDlg;
  struct DropOut {
    std::string Caption, RedButton, GreenButton, BlueButton, ApplyButton, CloseButton;
  } DropOutDlg;
  // [Version Dialog String]
  std::string VersionCaption1, VersionCaption2, Version, Information, Copyright, ConnectedDevice, OKButton;
  // [Scanning Indicater Dialog String]
  std::string ScanCaption, ScanMessage, StopMessage, CancelButton;
  // [Menu String]
  std::string MenuFile, MenuExit, MenuTools, MenuAdjustment, MenuGammaCurve, MenuHighlightShadow, MenuColorCorrection,
      MenuDropOut, MenuParameterReset, MenuHelp, MenuContents, About1, About2;
  // [Error Message String], by error kind 0 to 8, then every other kind.
  std::string Errors[10];
  // [Error Message String] "SaveFile", the text of MMER_SAVE (optional: an
  // older file without it gives "OtherError" there).
  std::string SaveError;
  // [Error Message String] "StackDown", "NoDevice", "DeviceError",
  // "PortInUse", "PortDenied": the texts of MMER_STACKDOWN to
  // MMER_PORTDENIED, optional (OperfaceErrorMsg falls back to an older text
  // without them).
  std::string LinkErrors[5];
  // [Help File]: the configuration file's folder and "HelpFileName".
  std::string HelpPath;
  // [Debug Mode]
  uint16_t DebugMode = 0;
  // [Select Size], preview pixels.
  int SelectMinWidth = 0, SelectMinHeight = 0, SelectMoveWidth = 0, SelectMoveHeight = 0;
};

// Clears `config` and reads the file's sections in order; false at the
// first required key that is missing, empty or too long for the reader
// (the keys before it stay read).
bool ReadPanelConfig(const std::string& path, PanelConfig& config);

// A decimal number as the panel reads it: leading blanks and a sign, digits
// up to the first other character, 0 without digits.
int ParseNumber(const std::string& text);

}  // namespace operface
