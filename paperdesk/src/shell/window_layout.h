#pragma once
// The layout arithmetic of the shell's small windows: the character cell
// of a font, and each window's size and control places in pixels.  All
// divisions drop the remainder, as the windows' own arithmetic does.
#include <plat/gfx/objects.h>

#include <QRect>
#include <QSize>

#include <array>
#include <functional>
#include <string>
#include <string_view>

class QFont;
class QWidget;

namespace plat::ui {
class DialogForm;
struct DialogItem;
}  // namespace plat::ui

namespace paperdesk {

struct CharCell {
  int width = 0;   // cw: the smaller of the average width and the running mean of "A" to "Z"
  int height = 0;  // ch: ascent plus twice the descent
};

// Starts at the width of "A", then for each letter "A" to "Z" takes
// (mean + width) / 2.
int runningMean(const std::array<int, 26>& widths);
CharCell charCell(int aveCharWidth, int ascent, int descent, const std::array<int, 26>& widths);

// Measures texts as the windows do, with a plat::gfx font.
class TextMeasure {
 public:
  explicit TextMeasure(const plat::gfx::Font& font);
  ~TextMeasure();
  TextMeasure(const TextMeasure&) = delete;
  TextMeasure& operator=(const TextMeasure&) = delete;
  CharCell cell() const;
  // The width of a text measured with tabs expanded; '&' marks an access
  // key unless `noPrefix`.
  int width(std::string_view text, bool noPrefix = false) const;

 private:
  struct State;
  State* s_;
};

// The room a check box's or radio button's mark takes beside its text:
// three characters, or what the style's mark and its spacing take.
int markRoom(const CharCell& c);

// The stock GUI font, and the 9-point template font of the progress dialog.
plat::gfx::Font guiFont();
plat::gfx::Font templateFont();
// The same font for Qt widgets.
QFont qtFont(const plat::gfx::Font& font);

// What the window size of a dialog with a caption holds beyond its client
// area (the frame on both sides, the caption); the Qt widget gets the
// client size and the window manager adds its own frame.
QSize captionedFrame();

// A control of a dialog laid out in pixels: made from `item`, given `font`
// and placed at `pixels` (client coordinates).
QWidget* addItemAt(plat::ui::DialogForm& form, const plat::ui::DialogItem& item, const QRect& pixels,
                   const QFont& font);

// "<caption> <version><major>.<minor>", the minor number with a "0" in front
// when it has fewer than two characters, then " <information>" when given.
std::string versionLine(std::string_view caption, std::string_view version, std::string_view major,
                        std::string_view minor, std::string_view information = {});

struct SplashLayout {
  QSize window;
  QRect message, version, notice;  // client coordinates
};
// `widest`: the widest of the version text, the notice and the five messages.
SplashLayout splashLayout(CharCell c, int widest, QSize logo);

struct VersionLayout {
  QSize window, client;
  QRect version, notice, information, ok;  // information empty when hidden
  int ruleY = 0;                           // the etched rule, 0 for none
};
// `widest`: of the version line, the notice and the OK text; `okWidth` the
// OK text's; `frame` what the window holds beyond its client area.
VersionLayout versionLayout(CharCell c, int widest, int okWidth, QSize logo, int informationLines, QSize frame);

struct ProgressLayout {
  QSize window, client;
  int innerWidth = 0;
  QRect message, bar, button;  // the bar's place has no height without the bar
};
// `messageWidth`, and `buttonWidth` (the cancel text's width plus three
// cells); `captionBytes` sizes the window without the bar.
ProgressLayout progressLayout(CharCell c, int messageWidth, int buttonWidth, bool withBar, size_t captionBytes,
                              QSize frame);

// `text` shortened in the middle with "..." until it is at most `width`
// pixels wide by `measure`, keeping its last path component (after the
// last "/" or "\") whole where it can (a path ellipsis).
std::string pathEllipsis(const std::string& text, int width, const std::function<int(std::string_view)>& measure);

// `text` as it stands when it is at most `width` pixels wide by `measure`,
// else its longest start (whole characters) followed by "..." that is.
std::string endEllipsis(const std::string& text, int width, const std::function<int(std::string_view)>& measure);

}  // namespace paperdesk
