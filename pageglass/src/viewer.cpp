/*
 * Keeps the viewer's state and turns its commands into decoded pages and pictures. setFile names
 * and classifies a file and must run before openPageFile, which decodes page 1 into a temporary
 * raw file. Zoom, rotation and display mode rebuild the picture from that raw file without
 * decoding again, while page commands change the page number and decode anew. For the current
 * page, apply carries a read's outcome into the state; saving decodes other pages into a second
 * raw file and bypasses it. Automatic paging arms a timer after each step, and command 107 takes
 * the next one.
 */
#include "viewer.h"

#include <plat/text.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>

#include "codec_bench.h"

namespace pageglass {

namespace {

constexpr char kCaption[] = "PAGEGLASS";

}  // namespace

int timingRepeatsOf(int command) {
  // Indexed from command 81, which means no timing. Commands 86 and 87 both give 1000.
  static constexpr int kRepeats[] = {0, 25, 50, 100, 250, 1000, 1000};
  return command >= 81 && command <= 87 ? kRepeats[command - 81] : 0;
}

int timingCommand(int repeats) {
  // The first match wins, so 1000 gives 86. A count that is not in the table gives 81, timing off.
  for (int c = 81; c <= 86; ++c) {
    if (timingRepeatsOf(c) == repeats) return c;
  }
  return 81;
}

// The scale is in ten-thousandths: 2500 shows a page 1728 wide as 432. The product is taken in 64
// bits because a wide page at a large scale can overflow 32.
void displayedSize(const ViewerState& state, int& width, int& height) {
  width = int(int64_t(state.scale) * state.page.width / 10000);
  height = int(int64_t(state.scale) * state.page.height / 10000);
  if (state.rotation == 90 || state.rotation == 270) std::swap(width, height);
}

void UpdateScrollRanges(const ViewerState& state, int viewWidth, int viewHeight, ScrollAxis& h, ScrollAxis& v) {
  int width, height;
  displayedSize(state, width, height);
  auto axis = [](ScrollAxis& a, int shown, int view) {
    // A page 1000 wide in a view of 800 can scroll by 200. One of 600 has no range and is centred
    // with an offset of 100. The position is clamped last, against the new range.
    a.range = shown > view ? shown - view : 0;
    a.offset = shown < view ? (view - shown) / 2 : 0;
    a.position = std::clamp(a.position, 0, a.range);
  };
  axis(h, width, viewWidth);
  axis(v, height, viewHeight);
}

// Page sides and resolutions are divisors here and must not be 0. At 600 dpi, a 1728 by 2200 page
// of 200 by 200 dpi would be 5184 wide; a printable width of 4800 limits it to that, and the
// height follows as 6111.
PrintedSize printedSize(int printerDpi, int printableWidth, int printableHeight, const PageFacts& page) {
  const int64_t W = page.width, H = page.height, x = page.xResolution, y = page.yResolution;
  int64_t w = std::min<int64_t>(printerDpi * W / x, printableWidth);
  // Multiplying by x / y keeps the printed proportions right when the page's two resolutions
  // differ.
  int64_t h = x * (w * H / W) / y;
  if (h > printableHeight) {
    h = printableHeight;
    // A page that is too tall is fitted by its height instead, and the width is worked out
    // backwards from it.
    w = y * (printableHeight * W / H) / x;
  }
  return {int(w), int(h)};
}

std::string helpPath(const std::string& programFolder) {
  std::string folder = programFolder.empty() || programFolder.back() == '/' ? programFolder : programFolder + "/";
  constexpr std::string_view kName = "pageglass.hlp";
  // The whole path, with one more byte for a terminating zero, must fit 128 bytes. The name takes
  // 13, so a folder of up to 114 bytes with its slash is accepted.
  return folder.size() + kName.size() + 1 > 128 ? folder + "?" : folder + std::string(kName);
}

Viewer::Viewer(const CodecEntries& codec, ToneFitFn toneFit) : codec_(codec), toneFit_(toneFit) {}

uint64_t Viewer::now() const {
  // A ticks hook replaces the clock, and stepTo then measures with it.
  if (hooks_.ticks) return hooks_.ticks();
  using namespace std::chrono;
  return uint64_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

void Viewer::setFile(const std::string& path) {
  state_.filePath = path;
  state_.commandLine = path;
  state_.fileTitle = std::string(titleOf(path));
  state_.extension = std::string(extensionOf(path));
  state_.fileKind = ClassifyExtension(state_.extension);
  // A file is what its bytes say, whatever its name.
  FileContent content = ClassifyContent(path);
  // A recognised foreign format counts as known content too. The kind found there then replaces
  // the one from the extension, and openPageFile can name the format.
  state_.kindByContent = content.kind != FileKind::Unknown || !content.otherFormat.empty();
  if (state_.kindByContent) state_.fileKind = content.kind;
  state_.otherFormat = content.otherFormat;
}

void Viewer::apply(const ReadResult& r) {
  if (r.status == ReadResult::Status::Unchanged) return;
  // The mode and the alignment are taken even from a failed read if it carries them, while the
  // page facts need a successful one.
  if (r.codecMode) state_.codecMode = *r.codecMode;
  if (r.eolAligned) state_.eolAligned = *r.eolAligned;
  if (!r.ok()) {
    state_.loaded = Loaded::None;
    return;
  }
  state_.loaded = r.loaded;
  state_.page = r.facts;
  // Readers that did not count pages leave this empty, and the earlier count stands.
  if (r.pageCount) state_.pageCount = *r.pageCount;
}

bool Viewer::decodeCurrent() {
  ReadResult r = readPage(context(), state_.fileKind, state_.filePath, state_.pageNumber, temps_.currentPage());
  apply(r);
  return r.ok();
}

// The result does not go through apply, so saving a document leaves the current page's state as it
// is.
std::optional<PageFacts> Viewer::decodePageTo(int page, const std::string& raw) {
  ReadResult r = readPage(context(), state_.fileKind, state_.filePath, page, raw);
  if (!r.ok()) return std::nullopt;
  return r.facts;
}

void Viewer::updateCaption() {
  if (!hooks_.setCaption) return;
  // The file's title holds its name's bytes, which need not be UTF-8: the
  // caption shows their letters, cut between them.
  const std::string title = plat::text::nameAsUtf8(state_.fileTitle, plat::text::Encoding::Windows1252);
  char pages[64];
  std::snprintf(pages, sizeof pages, " - Page Information = %d / %d", state_.pageNumber, state_.pageCount);
  // The title is shortened and the page numbers are kept whole, so the caption is at most 511
  // bytes.
  hooks_.setCaption(std::string(plat::text::cutAtBoundary(title, 511 - std::strlen(pages))) + pages);
}

bool Viewer::openPageFile() {
  // Paging stops before the page number is reset, so a timer left from the previous file does not
  // step through this one.
  stopPaging();
  state_.pageCount = 1;
  state_.pageNumber = 1;
  if (state_.fileKind == FileKind::Unknown && !state_.otherFormat.empty()) {
    boxes_.show("'" + state_.fileTitle + "' is a " + state_.otherFormat +
                    " file. The viewer opens TIFF, BMP and test image (.img) files only.",
                "Open");
    state_.loaded = Loaded::None;
    freePicture();
    return false;
  }
  if (state_.fileKind == FileKind::Unknown) {
    boxes_.show("Cannot Open This File !", "Open");
    unsigned char ext[6] = {};
    // The bytes are unsigned so that each prints as two digits: 0xE9 as a negative char would come
    // out as FFFFFFE9. A shorter extension is filled up with 00.
    for (size_t i = 0; i < 6 && i < state_.extension.size(); ++i) ext[i] = uint8_t(state_.extension[i]);
    boxes_.formatted("DEBUG", "CmdLine=%s,Name=%s,Ext=%02X-%02X-%02X-%02X-%02X-%02X", state_.commandLine.c_str(),
                     state_.fileTitle.c_str(), ext[0], ext[1], ext[2], ext[3], ext[4], ext[5]);
    state_.loaded = Loaded::None;
    freePicture();
    return false;
  }
  if (!decodeCurrent()) {
    freePicture();
    return false;
  }
  // SetZoom rescales the old scroll position, so it is cleared first and the new page starts at
  // its corner. SetZoom also builds the picture.
  h_ = v_ = ScrollAxis{};
  SetZoom(zoomForResolution(state_.page.xResolution));
  updateCaption();
  return true;
}

bool Viewer::reloadPage() {
  bool ok = decodeCurrent();
  // The caption is updated before the result is looked at, so it shows the page that was asked for
  // even when it failed.
  updateCaption();
  if (!ok) {
    stopPaging();
    freePicture();
    return false;
  }
  h_.position = v_.position = 0;
  RebuildDisplay();
  return true;
}

bool Viewer::savePageFile(int kind, const std::string& target) {
  SaveJob job{state_,
              temps_.currentPage(),
              temps_.secondPage(),
              temps_.writerOutput(),
              target,
              &picture_,
              [this](int page, const std::string& raw) { return decodePageTo(page, raw); }};
  const FileContext ctx = context();
  bool ok;
  switch (kind) {
    case 2: ok = WriteBmpMono(ctx, job); break;
    case 3: ok = WriteTestImage(ctx, job); break;
    case 4: ok = WriteBmpGrey(ctx, job); break;
    default: ok = WriteTiffFile(ctx, job); break;
  }
  // The second raw file is scratch space for the writers and goes away whether the save worked or
  // not.
  std::remove(temps_.secondPage().c_str());
  return ok;
}

void Viewer::SetZoom(int command) {
  // The old scale must be read before it is replaced, and it must not be 0, as the positions are
  // divided by it.
  const int old = state_.scale;
  state_.zoomCommand = command;
  state_.scale = zoomScale(command);
  // The same place of the page stays at the view's corner.
  h_.position = int(int64_t(h_.position) * 10000 / old * state_.scale / 10000);
  v_.position = int(int64_t(v_.position) * 10000 / old * state_.scale / 10000);
  RebuildDisplay();
}

void Viewer::SetRotation(int command) {
  // Turns add to the present rotation: 270 and a further 180 give 450, which is stored as 90.
  const int turn = command == 30 ? 90 : command == 31 ? 180 : 270;
  state_.rotation = (state_.rotation + turn) % 360;
  h_.position = v_.position = 0;
  RebuildDisplay();
}

void Viewer::SetDisplayMode(int command) {
  state_.displayMode = command - 10;
  RebuildDisplay();
}

void Viewer::RebuildDisplay() {
  // The old picture goes first, so nothing stale is left when there is no page.
  freePicture();
  if (hasPage()) {
    PictureSource src{codec_, toneFit_, boxes_, temps_.currentPage(), state_.page, state_.rotation, state_.displayMode};
    // At 10000, full size, the bilevel picture is built; other scales go through the grey one.
    if (state_.scale == 10000) {
      BuildBilevelView(src, picture_);
    } else {
      BuildGreyView(src, zoomFactor(state_.scale), picture_);
    }
  }
  updateScroll();
}

void Viewer::setViewSize(int width, int height) {
  viewWidth_ = width;
  viewHeight_ = height;
  updateScroll();
}

void Viewer::scrollTo(int x, int y) {
  h_.position = x;
  v_.position = y;
  updateScroll();
}

std::optional<std::string> Viewer::copyPicture() const {
  // Full size has a bilevel picture, so there is nothing to copy as grey and the result is empty.
  if (state_.scale == 10000 || !picture_.grey || !picture_.valid()) return std::nullopt;
  return greyBitmap(picture_);
}

void Viewer::showPageInformation() const {
  boxes_.formatted("Image Infomation", "Width = %d dot, Height = %d line, Resolution = %d DPI, Total Page = %d",
                   int(state_.page.width), int(state_.page.height), int(state_.page.displayedResolution),
                   state_.pageCount);
}

// The qualified name reaches the free function, which this member of the same name would otherwise
// hide.
void Viewer::RunCodecTestBench(int command) { pageglass::RunCodecTestBench(codec_, boxes_, state_.jbig, command); }

void Viewer::stopPaging() {
  // The flag is cleared as well as the timer, so a command 107 that is already on its way does
  // nothing.
  state_.paging = false;
  if (hooks_.stopPagingTimer) hooks_.stopPagingTimer();
}

void Viewer::stepTo(int page) {
  state_.pageNumber = page;
  const uint64_t start = now();
  state_.pagingStartTick = start;
  reloadPage();
  // A failed reload has stopped the paging, and the timer must not be armed again.
  if (!state_.paging) return;
  const uint64_t took = now() - start;
  const unsigned interval = unsigned(state_.pagingInterval);
  // The decoding time counts towards the interval: with 1000 ms and a page that took 300, the
  // timer gets 700. A page slower than the interval gets 1 ms.
  if (hooks_.startPagingTimer) hooks_.startPagingTimer(took >= interval ? 1 : unsigned(interval - took));
}

void Viewer::PageCommand(int command) {
  const ViewerState& s = state_;
  // Both are worked out before the switch changes the page number, though s itself refers to the
  // live state.
  const bool last = s.pageNumber >= s.pageCount, first = s.pageNumber <= 1;
  auto info = [this](const char* text) {
    boxes_.show(text, kCaption, plat::ui::mb::Ok | plat::ui::mb::IconInformation);
  };
  switch (command) {
    case 20:
      if (!last) {
        state_.pageNumber++;
        reloadPage();
      } else {
        info("Last Page!");
      }
      break;
    case 21:
    case 22:
      if (first) {
        info("First Page!");
      } else {
        state_.pageNumber = command == 21 ? s.pageNumber - 1 : 1;
        reloadPage();
      }
      break;
    case 23:
      if (last) {
        info("Last Page!");
      } else {
        state_.pageNumber = s.pageCount;
        reloadPage();
      }
      break;
    case 24:
      if (!last) {
        state_.pagingForward = true;
        // The flag must be set before stepTo, which arms the timer only while paging is on.
        state_.paging = true;
        stepTo(s.pageNumber + 1);
      } else {
        stopPaging();
        info("Last Page!");
      }
      break;
    case 25:
      if (!first && s.pageCount > 1) {
        state_.pagingForward = false;
        state_.paging = true;
        stepTo(s.pageNumber - 1);
      } else {
        stopPaging();
        info("First Page!");
      }
      break;
    case 26: stopPaging(); break;
    // A new interval applies from the next step on; a timer that is already running is not
    // changed.
    case 27: state_.pagingInterval = 1500; break;
    case 28: state_.pagingInterval = 1000; break;
    case 29: state_.pagingInterval = 500; break;
    case 107:
      if (!s.paging) break;
      // At either end the automatic paging stops without the box that the menu commands show.
      if ((s.pagingForward && last) || (!s.pagingForward && first)) {
        stopPaging();
      } else {
        stepTo(s.pageNumber + (s.pagingForward ? 1 : -1));
      }
      break;
    default: break;
  }
}

}  // namespace pageglass
