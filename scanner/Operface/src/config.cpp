/*
 * Reads the panel's configuration file into a PanelConfig, section by section. One Reader serves
 * the whole run and remembers the first required key that gave no text; from then on its reads do
 * nothing, so the calls need no checks of their own and one test near the end decides the result.
 * Optional keys come back empty or 0 without stopping the run. Texts are cut to the slot of their
 * field, and numbers go through ParseNumber.
 */
#include "config.h"

#include <plat/mapped_profile.h>

#include <cctype>
#include <climits>

namespace operface {

namespace {

// The reader's buffer; a value must stay below its last byte.
constexpr uint32_t kReadBuffer = 260;
// Lines end in CR LF, a value must stay shorter than the buffer's last
// byte, and a line without "=" or with an empty value gives nothing.
constexpr plat::profile::MappedRules kPanelRules{false, true};

// Cuts a text to `slot` bytes without splitting a character.
std::string cut(std::string text, size_t slot) {
  if (text.size() <= slot) return text;
  // The text is longer than slot here, so text[slot] exists. It is the first byte to be dropped;
  // while it is a UTF-8 continuation byte, the cut moves back towards the character's lead byte.
  // With a slot of 64 and a three-byte character at bytes 63 to 65, end goes from 64 to 63 and 63
  // bytes stay.
  size_t end = slot;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  text.resize(end);
  return text;
}

// The reads share ok_, which goes from true to false once and never back. The path is held by
// reference, so the string handed to the constructor must outlive the reader.
class Reader {
 public:
  Reader(const std::string& path) : path_(path) {}

  // The value, empty when the key is missing or empty.
  std::string value(const char* section, const char* key) {
    char buffer[kReadBuffer];
    const uint32_t n = plat::profile::getMappedString(section, key, "", buffer, sizeof buffer, path_, kPanelRules);
    return std::string(buffer, n);
  }
  // A required text: false once one failed (and for every later one).
  bool text(const char* section, const char* key, std::string& out, size_t slot = kTextSlot) {
    if (!ok_) return false;
    // A failing read leaves out empty, while a read after the failure has returned above and
    // leaves out as it was.
    out = cut(value(section, key), slot);
    ok_ = !out.empty();
    return ok_;
  }
  // Required means that the key has a text, not that the text is a number: "abc" gives 0 and true,
  // a missing key gives false and leaves out unchanged.
  bool number(const char* section, const char* key, int& out) {
    std::string t;
    if (!text(section, key, t)) return false;
    out = ParseNumber(t);
    return true;
  }
  std::string optionalText(const char* section, const char* key, size_t slot = kTextSlot) {
    return ok_ ? cut(value(section, key), slot) : std::string();
  }
  int optionalNumber(const char* section, const char* key) { return ok_ ? ParseNumber(value(section, key)) : 0; }
  bool ok() const { return ok_; }

 private:
  const std::string& path_;
  bool ok_ = true;
};

// Keeps the last separator, so a file name can be appended directly: "a/b/panel.ini" gives "a/b/".
// A bare file name, or a path longer than kHelpPathMax, gives an empty folder.
std::string folderOf(const std::string& path) {
  if (path.size() > kHelpPathMax) return {};
  const size_t slash = path.find_last_of("\\/");
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

}  // namespace

int ParseNumber(const std::string& text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  bool negative = false;
  // The sign is consumed whichever it is, and negative is set for a minus. " -12px" gives -12, and
  // a sign without digits gives 0.
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  long long v = 0;
  for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
    v = v * 10 + (text[i] - '0');
    // Clamping after every digit keeps v at INT_MAX or below before the next multiplication by
    // ten, so the long long cannot overflow however many digits come. The lowest result is
    // therefore -INT_MAX, one above INT_MIN.
    if (v > INT_MAX) v = INT_MAX;
  }
  return static_cast<int>(negative ? -v : v);
}

bool ReadPanelConfig(const std::string& path, PanelConfig& c) {
  // Values from an earlier file go first, so a key that is absent now shows its empty or zero
  // default instead of an old text.
  c = {};
  Reader r(path);
  const char* ui = "User Interface Setting";
  r.text(ui, "Name", c.Name);
  r.number(ui, "AutomaticExposure", c.AutomaticExposure);
  r.number(ui, "ZoomInOut", c.ZoomInOut);
  r.number(ui, "ZoomInMax", c.ZoomInMax);
  r.number(ui, "EdgeOn", c.EdgeOn);
  r.number(ui, "DefUnit", c.DefUnit);
  r.number(ui, "ParameterWindowWidth", c.ParameterWindowWidth);
  r.number(ui, "ComboBoxTextWidth", c.ComboBoxTextWidth);
  r.number(ui, "ComboBoxWidth", c.ComboBoxWidth);
  r.number(ui, "ScrollBarTextWidth", c.ScrollBarTextWidth);
  r.number(ui, "ScrollBarWidth", c.ScrollBarWidth);
  r.number(ui, "ScrollBarValBoxWidth", c.ScrollBarValBoxWidth);

  const char* main = "Main Dialog String";
  r.text(main, "ImageType", c.ImageType);
  r.text(main, "Resolution", c.Resolution);
  r.text(main, "PaperSize", c.PaperSize);
  r.text(main, "Lock", c.Lock);
  r.text(main, "SliceLevel", c.SliceLevel);
  r.text(main, "Brightness", c.Brightness);
  r.text(main, "Contrast", c.Contrast);
  r.text(main, "Invert", c.Invert);
  r.text(main, "EdgeEnhancement", c.EdgeEnhancement);
  // The blanks and colons are added just when the read worked, so a failed key leaves its field
  // empty. They come after the cut, so the field can be longer than its slot: 64 bytes become 66.
  if (r.text(main, "OutputSize", c.OutputSize)) c.OutputSize = " " + c.OutputSize + " ";
  if (r.text(main, "WidthXHeight", c.WidthXHeight)) c.WidthXHeight += " :";
  if (r.text(main, "ImageSize", c.ImageSize)) c.ImageSize += " :";
  r.text(main, "Unit", c.Unit);
  // The default unit is read first and becomes entry 0.
  const bool inchFirst = r.ok() && c.DefUnit == 0;
  // DefUnit 0 puts inch in entry 0 and mm in entry 1; another value swaps them. Pixels stay in
  // entry 2 either way.
  r.text(main, inchFirst ? "Unit_inch" : "Unit_mm", c.Units[0]);
  r.text(main, inchFirst ? "Unit_mm" : "Unit_inch", c.Units[1]);
  r.text(main, "Unit_pixel", c.Units[2]);
  r.text(main, "ResetButton", c.ResetButton);
  r.text(main, "AutomaticExposureButton", c.AutomaticExposureButton);
  r.text(main, "ScanButton", c.ScanButton);
  r.text(main, "PreviewButton", c.PreviewButton);
  r.text(main, "ZoomInButton", c.ZoomInButton);
  r.text(main, "ZoomOutButton", c.ZoomOutButton);
  r.text(main, "ExitButton", c.ExitButton);

  const char* gamma = "Gamma Curve Dialog String";
  auto& g = c.GammaDlg;
  // Naming std::pair in the first entry gives the list its type, so the other entries can be plain
  // braces.
  for (auto [key, out] : {std::pair{"Caption", &g.Caption},
                          {"Gamma", &g.Gamma},
                          {"GammaCurve", &g.GammaCurve},
                          {"ResetButton", &g.ResetButton},
                          {"ApplyButton", &g.ApplyButton},
                          {"CloseButton", &g.CloseButton}})
    r.text(gamma, key, *out);
  const char* hs = "Highlight & Shadow Dialog String";
  auto& h = c.HighlightDlg;
  for (auto [key, out] : {std::pair{"Caption", &h.Caption},
                          {"Highlight", &h.Highlight},
                          {"Shadow", &h.Shadow},
                          {"ResetButton", &h.ResetButton},
                          {"ApplyButton", &h.ApplyButton},
                          {"CloseButton", &h.CloseButton}})
    r.text(hs, key, *out);
  const char* cc = "Color Correction Dialog String";
  auto& k = c.ColorDlg;
  for (auto [key, out] : {std::pair{"Caption", &k.Caption},
                          {"Hue", &k.Hue},
                          {"Saturation", &k.Saturation},
                          {"Luminance", &k.Luminance},
                          {"Red", &k.Red},
                          {"Green", &k.Green},
                          {"Blue", &k.Blue},
                          {"ResetButton", &k.ResetButton},
                          {"ApplyButton", &k.ApplyButton},
                          {"CloseButton", &k.CloseButton}})
    r.text(cc, key, *out);
  const char* dropOut = "Drop Out Color Dialog String";
  auto& d = c.DropOutDlg;
  for (auto [key, out] : {std::pair{"Caption", &d.Caption},
                          {"RedButton", &d.RedButton},
                          {"GreenButton", &d.GreenButton},
                          {"BlueButton", &d.BlueButton},
                          {"ApplyButton", &d.ApplyButton},
                          {"CloseButton", &d.CloseButton}})
    r.text(dropOut, key, *out);

  const char* version = "Version Dialog String";
  c.VersionCaption1 = r.optionalText(version, "Caption1");
  c.VersionCaption2 = r.optionalText(version, "Caption2");
  r.text(version, "Version", c.Version);
  c.Information = r.optionalText(version, "Information");
  r.text(version, "Copyright", c.Copyright, kCopyrightSlot);
  r.text(version, "ConnectedDevice", c.ConnectedDevice);
  r.text(version, "OKButton", c.OKButton);

  const char* scanning = "Scanning Indicater Dialog String";
  c.ScanCaption = r.optionalText(scanning, "Caption");
  r.text(scanning, "ScanMessage", c.ScanMessage);
  r.text(scanning, "StopMessage", c.StopMessage);
  r.text(scanning, "CancelButton", c.CancelButton);

  const char* menu = "Menu String";
  for (auto [key, out] : {std::pair{"File", &c.MenuFile},
                          {"Exit", &c.MenuExit},
                          {"Tools", &c.MenuTools},
                          {"Adjustment", &c.MenuAdjustment},
                          {"GammaCurve", &c.MenuGammaCurve},
                          {"Highlight&Shadow", &c.MenuHighlightShadow},
                          {"ColorCorrection", &c.MenuColorCorrection},
                          {"DropOut", &c.MenuDropOut},
                          {"ParameterReset", &c.MenuParameterReset},
                          {"Help", &c.MenuHelp},
                          {"Contents", &c.MenuContents}})
    r.text(menu, key, *out);
  c.About1 = r.optionalText(menu, "About1");
  c.About2 = r.optionalText(menu, "About2");

  const char* errors = "Error Message String";
  const char* errorKeys[10] = {"NonPaper", "Jam",       "DeviceCancel", "DoorOpen",   "Busy",
                               "Connect",  "LowMemory", "Initial",      "NonSupport", "OtherError"};
  // The position is the error kind: OperfaceErrorMsg indexes Errors with kinds 0 to 8 and falls
  // back to entry 9, so the order of errorKeys must not change.
  for (int i = 0; i < 10; ++i) r.text(errors, errorKeys[i], c.Errors[i]);
  c.SaveError = r.optionalText(errors, "SaveFile");
  const char* linkKeys[4] = {"StackDown", "NoDevice", "DeviceError", "PortInUse"};
  for (int i = 0; i < 4; ++i) c.LinkErrors[i] = r.optionalText(errors, linkKeys[i]);
  c.LinkErrors[4] = r.optionalText(errors, "PortDenied", kPortDeniedSlot);

  std::string help;
  // The name is cut first and the joined path once more, so HelpPath stays within kHelpPathMax
  // bytes whatever the folder adds.
  if (r.text("Help File", "HelpFileName", help, kHelpPathMax)) c.HelpPath = cut(folderOf(path) + help, kHelpPathMax);

  if (!r.ok()) return false;
  c.DebugMode = static_cast<uint16_t>(r.optionalNumber("Debug Mode", "DebugMode"));
  const char* select = "Select Size";
  c.SelectMinWidth = r.optionalNumber(select, "SelectMinWidth");
  c.SelectMinHeight = r.optionalNumber(select, "SelectMinHeight");
  c.SelectMoveWidth = r.optionalNumber(select, "SelectMoveWidth");
  c.SelectMoveHeight = r.optionalNumber(select, "SelectMoveHeight");
  return true;
}

}  // namespace operface
