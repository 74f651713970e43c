// The shared fontconfig set-up: the machine's configuration (or only the
// files a caller pinned) plus the suite's own rules, which map the Win32
// faces and fix the rendering for exact 1-bit pages.
#include <glib.h>
#include <plat/bytes.h>
#include <plat/gfx/fonts.h>
#include <plat/text.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <future>
#include <mutex>
#include <string_view>
#include <thread>

#include "font_engine.h"
#include "font_setup.h"
#include "pango_library.h"

namespace plat::gfx {
namespace {

struct FaceAlias {
  const char* face;
  const char* family;
};

// Faces that the suite's files name, and the installed families they map to.
constexpr FaceAlias kAliases[] = {
    {"MS Gothic", "IPAGothic"},          {"ＭＳ ゴシック", "IPAGothic"},
    {"MS PGothic", "IPAPGothic"},        {"ＭＳ Ｐゴシック", "IPAPGothic"},
    {"MS UI Gothic", "IPAPGothic"},      {"Meiryo", "IPAPGothic"},
    {"Meiryo UI", "IPAPGothic"},         {"MS Mincho", "IPAMincho"},
    {"ＭＳ 明朝", "IPAMincho"},          {"MS PMincho", "IPAPMincho"},
    {"ＭＳ Ｐ明朝", "IPAPMincho"},       {"Arial", "DejaVu Sans"},
    {"Arial Black", "DejaVu Sans"},      {"Helvetica", "DejaVu Sans"},
    {"MS Sans Serif", "DejaVu Sans"},    {"Microsoft Sans Serif", "DejaVu Sans"},
    {"MS Shell Dlg", "DejaVu Sans"},     {"MS Shell Dlg 2", "DejaVu Sans"},
    {"Tahoma", "DejaVu Sans"},           {"Verdana", "DejaVu Sans"},
    {"Segoe UI", "DejaVu Sans"},         {"System", "DejaVu Sans"},
    {"Times New Roman", "DejaVu Serif"}, {"Times", "DejaVu Serif"},
    {"MS Serif", "DejaVu Serif"},        {"Century", "DejaVu Serif"},
    {"Georgia", "DejaVu Serif"},         {"Courier New", "DejaVu Sans Mono"},
    {"Courier", "DejaVu Sans Mono"},     {"Lucida Console", "DejaVu Sans Mono"},
    {"Terminal", "DejaVu Sans Mono"},    {"Fixedsys", "DejaVu Sans Mono"},
};

// Rendering fixed for every font, and synthetic italic and bold where a
// family has no such face.
constexpr const char* kRules = R"(<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "fonts.dtd">
<fontconfig>
  <match target="font">
    <edit name="antialias" mode="assign"><bool>false</bool></edit>
    <edit name="hinting" mode="assign"><bool>true</bool></edit>
    <edit name="hintstyle" mode="assign"><const>hintfull</const></edit>
    <edit name="autohint" mode="assign"><bool>false</bool></edit>
    <edit name="rgba" mode="assign"><const>none</const></edit>
    <edit name="lcdfilter" mode="assign"><const>lcdnone</const></edit>
    <edit name="embeddedbitmap" mode="assign"><bool>false</bool></edit>
  </match>
  <match target="font">
    <test name="slant"><const>roman</const></test>
    <test target="pattern" name="slant" compare="not_eq"><const>roman</const></test>
    <edit name="matrix" mode="assign">
      <times><name>matrix</name>
        <matrix><double>1</double><double>0.2</double><double>0</double><double>1</double></matrix>
      </times>
    </edit>
    <edit name="slant" mode="assign"><const>oblique</const></edit>
  </match>
  <match target="font">
    <test name="weight" compare="less_eq"><const>medium</const></test>
    <test target="pattern" name="weight" compare="more_eq"><const>bold</const></test>
    <edit name="embolden" mode="assign"><bool>true</bool></edit>
    <edit name="weight" mode="assign"><const>bold</const></edit>
  </match>
)";

std::string escapeXml(std::string_view s) {
  std::string out;
  for (char c : s) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      default: out += c;
    }
  }
  return out;
}

std::string rulesXml() {
  std::string xml = kRules;
  for (const FaceAlias& a : kAliases) {
    xml += "  <alias binding=\"same\"><family>" + escapeXml(a.face) + "</family><prefer><family>" +
           escapeXml(a.family) + "</family></prefer></alias>\n";
  }
  xml += "</fontconfig>\n";
  return xml;
}

bool addRules(FcConfig* config) {
  std::string xml = rulesXml();
  return FcConfigParseAndLoadFromMemory(config, reinterpret_cast<const FcChar8*>(xml.c_str()), FcTrue) == FcTrue;
}

struct Shared {
  std::mutex mutex;
  FcConfig* config = nullptr;  // null until first use: the machine's set-up
  std::atomic<unsigned> generation{1};
  // prepareInBackground's readers, waited for at the end: this library's
  // set-up and fontconfig's default one, and the text library's loader.
  std::thread preparing, loadingText;
  std::shared_future<void> defaultRead;
  ~Shared() {
    if (preparing.joinable()) preparing.join();
    if (loadingText.joinable()) loadingText.join();
    if (defaultRead.valid()) defaultRead.wait();
  }
};

Shared& shared() {
  static Shared s;
  return s;
}

FcConfig* systemConfig() {
  FcConfig* c = FcInitLoadConfigAndFonts();
  if (c) addRules(c);
  return c;
}

void replace(FcConfig* config) {
  Shared& s = shared();
  std::lock_guard lock(s.mutex);
  if (s.config) FcConfigDestroy(s.config);
  s.config = config;
  s.generation.fetch_add(1);
}

std::string lower(std::string_view s) {
  std::string r;
  for (char c : s) r += char(std::tolower(static_cast<unsigned char>(c)));
  return r;
}

// Names compare as fontconfig compares them: without case and blanks.
std::string squeezed(std::string_view s) {
  std::string r;
  for (char c : lower(s)) {
    if (c != ' ') r += c;
  }
  return r;
}

}  // namespace

namespace detail {

FcConfig* currentFontConfig(unsigned& generation) {
  Shared& s = shared();
  std::lock_guard lock(s.mutex);
  if (!s.config) s.config = systemConfig();
  generation = s.generation.load();
  if (s.config) FcConfigReference(s.config);
  return s.config;
}

unsigned fontGeneration() { return shared().generation.load(); }

void waitForDefaultSetUp() {
  Shared& s = shared();
  std::shared_future<void> read;
  {
    std::lock_guard lock(s.mutex);
    read = s.defaultRead;
  }
  if (read.valid()) read.wait();
}

}  // namespace detail

namespace fonts {

bool useOnlyFiles(const std::vector<std::string>& files) {
  FcConfig* c = FcConfigCreate();
  if (!c) return false;
  bool ok = addRules(c);
  for (const std::string& f : files) {
    ok = ok && FcConfigAppFontAddFile(c, reinterpret_cast<const FcChar8*>(f.c_str())) == FcTrue;
  }
  if (!ok) {
    FcConfigDestroy(c);
    return false;
  }
  replace(c);
  return true;
}

void useSystemFonts() { replace(systemConfig()); }

void prepareInBackground() {
  detail::FontEngine::prepareThisThread();
  Shared& s = shared();
  std::lock_guard lock(s.mutex);
  if (s.config || s.preparing.joinable()) return;
  s.preparing = std::thread([] {
    unsigned generation = 0;
    if (FcConfig* c = detail::currentFontConfig(generation)) FcConfigDestroy(c);
  });
  // The default set-up, read beside it: the window toolkit's text uses it,
  // and the text library's font map waits for it at its first text even
  // when given a set-up of its own.  Whoever needs it before it is read
  // waits (waitForDefaultSetUp): fontconfig would read it once more.
  s.defaultRead = std::async(std::launch::async, [] { FcInit(); }).share();
}

void waitForDefaultSetUp() { detail::waitForDefaultSetUp(); }

void loadTextLibraryInBackground() {
  detail::FontEngine::prepareThisThread();
  Shared& s = shared();
  std::lock_guard lock(s.mutex);
  if (s.loadingText.joinable()) return;
  s.loadingText = std::thread([] {
    // pango first: its load brings cairo, and the first text, which needs
    // pango, then waits for this load instead of beginning its own behind
    // cairo's.
    detail::pangoLibrary();
    detail::cairoLibrary();
  });
}

std::string familyList(const std::string& face) { return familyList(face, 1, 0); }

std::string familyList(const std::string& face, uint8_t charSet, uint8_t pitchAndFamily) {
  std::string_view f = face;
  while (!f.empty() && f.front() == ' ') f.remove_prefix(1);
  while (!f.empty() && f.back() == ' ') f.remove_suffix(1);
  std::string key = squeezed(f);
  for (const FaceAlias& a : kAliases) {
    if (squeezed(a.face) == key) return std::string(f) + "," + a.family;
  }
  std::string l = lower(f);
  auto has = [&](const char* word) { return l.find(word) != std::string::npos; };
  bool japanese =
      charSet == fonts::kShiftJisCharset || std::any_of(f.begin(), f.end(), [](char c) { return (c & 0x80) != 0; });
  int family = pitchAndFamily & 0xF0;
  bool fixedPitch = (pitchAndFamily & 0x03) == 1;
  constexpr int kRomanFamily = 0x10, kModernFamily = 0x30;
  const char* fallback = "DejaVu Sans";
  if (has("mincho") || has("明朝") || (japanese && family == kRomanFamily)) fallback = "IPAMincho";
  else if (japanese || has("gothic")) fallback = "IPAGothic";
  else if (has("mono") || has("courier") || has("console") || has("fixed") || fixedPitch || family == kModernFamily)
    fallback = "DejaVu Sans Mono";
  else if ((has("serif") && !has("sans")) || has("times") || has("roman") || family == kRomanFamily)
    fallback = "DejaVu Serif";
  if (f.empty()) return fallback;
  return std::string(f) + "," + fallback;
}

Font fromLogFont(const uint8_t* lf, const char* face, size_t faceBytes) {
  Font f;
  f.height = int32_t(plat::bytes::le32(lf));
  f.width = std::max(0, int32_t(plat::bytes::le32(lf + 4)));
  f.escapement = int32_t(plat::bytes::le32(lf + 8)) % 3600;
  int32_t weight = int32_t(plat::bytes::le32(lf + 16));
  f.weight = weight <= 0 ? 400 : std::min(weight, 1000);
  f.italic = lf[20] != 0;
  f.underline = lf[21] != 0;
  f.strikeOut = lf[22] != 0;
  f.charSet = lf[23];
  f.pitchAndFamily = lf[27];
  std::string_view raw(face, faceBytes);
  raw = raw.substr(0, std::min(raw.find('\0'), raw.size()));
  std::string name;
  if (f.charSet == kShiftJisCharset) {
    plat::text::convert(raw, plat::text::Encoding::ShiftJis, plat::text::Encoding::Utf8, name);
  } else if (g_utf8_validate(raw.data(), gssize(raw.size()), nullptr)) {
    name = std::string(raw);
  } else {
    plat::text::convert(raw, plat::text::Encoding::Windows1252, plat::text::Encoding::Utf8, name);
  }
  f.face = name;
  return f;
}

}  // namespace fonts
}  // namespace plat::gfx
