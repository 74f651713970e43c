/*
 * Works out, in pixels, the sizes and control places of the splash, version and progress windows,
 * and measures and shortens the texts shown in them and elsewhere. `TextMeasure` gives the
 * character cell and the text widths; the layout functions take these as plain numbers, add system
 * metrics where a frame or bar counts, and keep no state. Places are in client coordinates, while
 * the `window` sizes of the version and progress layouts include the frame passed in. The two
 * ellipsis functions leave measuring to their caller, so they work with any font.
 */
#include "window_layout.h"

#include <plat/gfx/dc.h>
#include <plat/gfx/fonts.h>
#include <plat/ui/dialog_form.h>
#include <plat/ui/metrics.h>
#include <plat/ui/screen.h>

#include <QApplication>
#include <QFont>
#include <QFontMetrics>
#include <QStyle>
#include <QWidget>

#include <algorithm>

namespace paperdesk {

namespace m = plat::ui::metrics;

int runningMean(const std::array<int, 26>& widths) {
  int mean = widths[0];
  // Taking "A" a second time changes nothing. After that each letter counts half against all
  // before it, so the order matters and "Z" weighs most: 10, 7, 9 gives 8, then 8.
  for (int w : widths) mean = (mean + w) / 2;
  return mean;
}

CharCell charCell(int aveCharWidth, int ascent, int descent, const std::array<int, 26>& widths) {
  return {std::min(aveCharWidth, runningMean(widths)), ascent + 2 * descent};
}

// The one-pixel surface is there just to give the device context something to stand on. It is
// declared first because `dc` is built from it, and members are destroyed in the reverse order.
struct TextMeasure::State {
  plat::gfx::Surface surface = plat::gfx::Surface::create(1, 1, plat::gfx::PixelFormat::Grey8);
  plat::gfx::DeviceContext dc{surface};
};

TextMeasure::TextMeasure(const plat::gfx::Font& font) : s_(new State) { s_->dc.setFont(font); }
TextMeasure::~TextMeasure() { delete s_; }

CharCell TextMeasure::cell() const {
  const plat::gfx::FontMetrics fm = s_->dc.fontMetrics();
  std::array<int, 26> widths{};
  for (int i = 0; i < 26; ++i) widths[size_t(i)] = s_->dc.charWidth(char32_t('A' + i));
  return charCell(fm.aveCharWidth, fm.ascent, fm.descent, widths);
}

int TextMeasure::width(std::string_view text, bool noPrefix) const {
  namespace t = plat::gfx::text;
  plat::gfx::Rect r;
  // `CalcRect` makes this a measurement: the size comes back in `r` and nothing is drawn.
  s_->dc.drawText(text, r, t::CalcRect | t::ExpandTabs | (noPrefix ? t::NoPrefix : 0));
  // Qt's fonts need a QGuiApplication; without one the first width stands alone.
  if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return r.width();
  // The controls draw the text with Qt's font, which may need a pixel more.
  const QFontMetrics qt(qtFont(s_->dc.font()));
  const QString shown = QString::fromUtf8(text.data(), qsizetype(text.size()));
  // `TextShowMnemonic` keeps the '&' of an access key from adding width, matching the call above.
  const int flags = Qt::TextExpandTabs | (noPrefix ? 0 : Qt::TextShowMnemonic);
  return std::max(r.width(), qt.size(flags, shown).width());
}

int markRoom(const CharCell& c) {
  int mark = 3 * c.width;
  // Without a QApplication there is no style to ask, and three cells are the answer.
  if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance())) {
    const QStyle* s = app->style();
    mark = std::max(
        {mark, s->pixelMetric(QStyle::PM_IndicatorWidth) + s->pixelMetric(QStyle::PM_CheckBoxLabelSpacing),
         s->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth) + s->pixelMetric(QStyle::PM_RadioButtonLabelSpacing)});
  }
  return mark;
}

plat::gfx::Font guiFont() {
  // Both fonts grow with the desktop's font.
  plat::gfx::fonts::LogFontA lf = plat::gfx::fonts::defaultGuiFont();
  // A negative height asks for a character height without the internal leading. The sign is taken
  // off for the scaling and put back, so that the meaning stays.
  lf.lfHeight = -plat::ui::desktopScaledPixels(-lf.lfHeight);
  return plat::gfx::fonts::fromLogFont(lf);
}
plat::gfx::Font templateFont() {
  plat::gfx::fonts::LogFontA lf = plat::gfx::fonts::pointFont("MS PGothic", 90);
  lf.lfHeight = -plat::ui::desktopScaledPixels(-lf.lfHeight);
  return plat::gfx::fonts::fromLogFont(lf);
}

QFont qtFont(const plat::gfx::Font& font) {
  plat::gfx::Surface s = plat::gfx::Surface::create(1, 1, plat::gfx::PixelFormat::Grey8);
  plat::gfx::DeviceContext dc(s);
  dc.setFont(font);
  // Family and size are read back from the selected font, so Qt is given what was really chosen,
  // not what was asked for.
  const plat::gfx::FontMetrics fm = dc.fontMetrics();
  QFont f(QString::fromStdString(fm.family));
  // The height less the internal leading is the em size that `setPixelSize` expects: 16 less 3
  // gives 13. Qt refuses sizes below 1.
  f.setPixelSize(std::max(1, fm.height - fm.internalLeading));
  f.setWeight(font.weight >= 700 ? QFont::Bold : QFont::Normal);
  return f;
}

QSize captionedFrame() {
  return {2 * m::systemMetric(m::SM_CXDLGFRAME),
          m::systemMetric(m::SM_CYCAPTION) + 2 * m::systemMetric(m::SM_CYDLGFRAME)};
}

QWidget* addItemAt(plat::ui::DialogForm& form, const plat::ui::DialogItem& item, const QRect& pixels,
                   const QFont& font) {
  QWidget* w = form.addItem(item);
  if (!w) return nullptr;
  w->setFont(font);
  form.placeItem(w, pixels);
  return w;
}

std::string versionLine(std::string_view caption, std::string_view version, std::string_view major,
                        std::string_view minor, std::string_view information) {
  std::string s = std::string(caption) + " " + std::string(version) + std::string(major) + ".";
  // Caption "Desk", version "V", major "2" and minor "5" give "Desk V2.05"; an empty minor number
  // gives "V2.0".
  if (minor.size() < 2) s += "0";
  s += minor;
  if (!information.empty()) s += " " + std::string(information);
  return s;
}

namespace {
// A rectangle from its left, top, right and height.
QRect span(int left, int top, int right, int height) { return {left, top, right - left, height}; }
}  // namespace

SplashLayout splashLayout(CharCell c, int widest, QSize logo) {
  const int cw = c.width, ch = c.height;
  SplashLayout l;
  const int tw = widest + 6 * cw;
  // With a cell of 8 by 16, a widest text of 200 and a logo of 300 by 100, the texts ask for 280,
  // so the logo sets the width: the window is 300 by 188. The message then stands at 116, the
  // version at 140 and the notice at 156, each 268 wide.
  l.window = {std::max(tw + 4 * cw, logo.width()), ch / 2 + logo.height() + 5 * ch};
  const int right = l.window.width() - 2 * cw;
  l.message = span(2 * cw, ch / 2 + logo.height() + ch / 2, right, ch);
  l.version = span(2 * cw, l.message.y() + ch + ch / 2, right, ch);
  l.notice = span(2 * cw, l.version.y() + ch, right, ch);
  return l;
}

VersionLayout versionLayout(CharCell c, int widest, int okWidth, QSize logo, int informationLines, QSize frame) {
  const int u = c.width, h = c.height;
  VersionLayout l;
  const int t = widest + 6 * u;
  int height = m::systemMetric(m::SM_CYMINTRACK) + h / 2 + logo.height() + 3 * h + h / 4;
  // The information block takes one line more than it has texts, plus half a line, for the gaps
  // around it.
  if (informationLines > 0) height += h / 2 + h * (informationLines + 1);
  l.window = {std::max(t + 4 * u, logo.width()), height};
  l.client = l.window - frame;
  const int cRight = l.client.width(), bottom = l.client.height();
  l.version = span(2 * u, h / 2 + logo.height() + h / 2, cRight - 2 * u, h);
  l.notice = span(2 * u, l.version.y() + h, cRight - 2 * u, h);
  if (informationLines > 0) {
    l.information = span(6 * u, l.notice.y() + h + h / 4, cRight - 5 * u, h * informationLines + h / 2);
    // This is the row just below the notice for an even cell height: with a logo 100 high and
    // cells of 16, the notice fills 132 to 147 and the rule stands at 148.
    l.ruleY = logo.height() + 3 * h;
  }
  // The button's right edge comes out two cells from the client's right edge, whatever the width
  // of its text.
  l.ok = {cRight - okWidth - 5 * u, bottom - h - h / 2 - 2, okWidth + 3 * u, h + 3};
  // OK stands below the last text line, which spans the window: the window
  // grows by what it would otherwise cover.
  const QRect& last = informationLines > 0 ? l.information : l.notice;
  // `bottom()` is the last row inside, so + 1 gives the first free one. An information block
  // ending at row 191 with cells of 16 needs OK at 196; were it at 190, OK, window and client
  // would all move by 6, which keeps the frame's share unchanged.
  if (const int over = last.bottom() + h / 4 + 1 - l.ok.top(); over > 0) {
    l.ok.translate(0, over);
    l.window.rheight() += over;
    l.client.rheight() += over;
  }
  return l;
}

ProgressLayout progressLayout(CharCell c, int messageWidth, int buttonWidth, bool withBar, size_t captionBytes,
                              QSize frame) {
  const int cw = c.width, ch = c.height;
  const int scroll = m::systemMetric(m::SM_CYHSCROLL);
  ProgressLayout l;
  // Without the bar, the caption sets the least width, at one cell for each byte and six more: 10
  // bytes with cells of 8 give 128.
  const int least = withBar ? 40 * cw : int(captionBytes + 6) * cw;
  l.innerWidth = std::max({messageWidth, buttonWidth, least});
  l.window = {l.innerWidth + 4 * cw, m::systemMetric(m::SM_CYMINTRACK) + 3 * ch + (withBar ? scroll : 0)};
  l.client = l.window - frame;
  const int w = l.client.width();
  l.message = span(2 * cw, ch / 4, w - 2 * cw, ch);
  l.bar = span(l.message.left(), l.message.y() + ch, w - 2 * cw, withBar ? scroll : 0);
  const int top = l.bar.y() + l.bar.height() + ch / 2;
  // The button ends flush with the bar when there is one and is centred otherwise. A bar place
  // without height also lets it move up.
  const int left = withBar ? l.bar.x() + l.bar.width() - buttonWidth : l.bar.x() + (l.bar.width() - buttonWidth) / 2;
  l.button = {left, top, buttonWidth, ch + 3};
  return l;
}

namespace {

// Up to `n` characters of UTF-8 `s` from its start (front) or its end.
std::string utf8Front(const std::string& s, size_t bytes) {
  while (bytes > 0 && bytes < s.size() && (static_cast<unsigned char>(s[bytes]) & 0xC0) == 0x80) --bytes;
  // The size is in bytes, and the loop has moved the cut back off any continuation byte: 2 bytes
  // of "aé" give "a", as the second would split the "é".
  return s.substr(0, bytes);
}
std::string utf8Back(const std::string& s, size_t bytes) {
  // Here the cut moves forward instead, so the result can be shorter than asked but never begins
  // inside a character.
  size_t from = s.size() - std::min(bytes, s.size());
  while (from < s.size() && (static_cast<unsigned char>(s[from]) & 0xC0) == 0x80) ++from;
  return s.substr(from);
}

}  // namespace

std::string pathEllipsis(const std::string& text, int width, const std::function<int(std::string_view)>& measure) {
  if (measure(text) <= width) return text;
  // A directory's components part at "/", a folder path's at "\\".
  const size_t slash = text.find_last_of("/\\");
  // The separator stays with the last component. Without one, the whole text is the last component
  // and the first loop does not run.
  const std::string last = slash == std::string::npos ? text : text.substr(slash);
  // Cut the front before the last component, then, when that is not
  // enough, the last component's own front.
  for (size_t keep = slash == std::string::npos ? 0 : slash; keep-- > 0;) {
    // The front shrinks a byte at a time down to nothing. Counting one pixel a character,
    // "/home/docs/a.txt" at width 12 ends as "/ho.../a.txt"; at width 6 this loop fails and the
    // next gives "...txt".
    const std::string s = utf8Front(text, keep) + "..." + last;
    if (measure(s) <= width) return s;
  }
  for (size_t keep = last.size(); keep-- > 0;) {
    const std::string s = "..." + utf8Back(last, keep);
    if (measure(s) <= width) return s;
  }
  // Reached when even the bare dots are too wide, so the result can exceed `width`.
  return "...";
}

std::string endEllipsis(const std::string& text, int width, const std::function<int(std::string_view)>& measure) {
  if (measure(text) <= width) return text;
  // The widths grow with the start kept: the longest that fits is sought
  // by halving, as a tile's name is cut at every paint.
  size_t fits = 0, over = text.size();
  while (over - fits > 1) {
    const size_t mid = (fits + over) / 2;
    (measure(utf8Front(text, mid) + "...") <= width ? fits : over) = mid;
  }
  // When no start fits, `fits` is still 0 and the dots are returned alone, without having been
  // measured.
  return utf8Front(text, fits) + "...";
}

}  // namespace paperdesk
