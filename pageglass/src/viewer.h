#pragma once
// The viewer without its windows: the current file and page, opening and
// reloading pages, saving, the picture for the current zoom, rotation and
// display mode, paging, and the geometry of scrolling and printing.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "boxes.h"
#include "codec.h"
#include "page_files.h"
#include "picture.h"
#include "raw_page.h"
#include "viewer_state.h"

namespace pageglass {

// One direction of scrolling: the position, its maximum, and the offset of
// a page smaller than the view.
struct ScrollAxis {
  int position = 0;
  int range = 0;
  int offset = 0;
};

// UpdateScrollRanges: the displayed size is scale x page size / 10000
// (turned for 90 and 270 degrees); a page smaller than the view is centred.
void UpdateScrollRanges(const ViewerState& state, int viewWidth, int viewHeight, ScrollAxis& h, ScrollAxis& v);
// The page's size on screen at the current zoom and rotation.
void displayedSize(const ViewerState& state, int& width, int& height);

// The printed size in printer pixels of a page at its true size, within the
// printable area.
struct PrintedSize {
  int width = 0;
  int height = 0;
};
PrintedSize printedSize(int printerDpi, int printableWidth, int printableHeight, const PageFacts& page);

// The help file: the program's folder and "pageglass.hlp", or the folder and
// "?" when the two would not fit in 128 characters with the terminator.
std::string helpPath(const std::string& programFolder);

// What the viewer asks of its windows.
struct ViewerHooks {
  std::function<void(const std::string& caption)> setCaption;
  std::function<void(unsigned milliseconds)> startPagingTimer;
  std::function<void()> stopPagingTimer;
  std::function<uint64_t()> ticks;  // milliseconds; a steady clock when not set
  // The view changed the state on its own (a paging step of the timer,
  // whose reload may have lost the page): the menu and toolbar follow.
  std::function<void()> stateChanged;
};

class Viewer {
 public:
  Viewer(const CodecEntries& codec, ToneFitFn toneFit);
  ViewerHooks& hooks() { return hooks_; }

  ViewerState& state() { return state_; }
  const ViewerState& state() const { return state_; }
  Boxes& boxes() { return boxes_; }
  const Picture& picture() const { return picture_; }
  const CodecEntries& codec() const { return codec_; }
  TempFiles& temps() { return temps_; }
  bool hasPage() const { return state_.loaded != Loaded::None; }

  // Takes a path as the current file: its title, and its kind by its
  // first bytes (by its extension when they tell nothing).
  void setFile(const std::string& path);
  // Opens the page file, after paging stopped and the page number and count were
  // set to 1.  True when a page is loaded.
  bool openPageFile();
  // The current page decoded again and its picture rebuilt.
  // False (and paging off) when it did not load.
  bool reloadPage();
  // Page `page` of the current file decoded into `raw`; the
  // page facts, or nothing on failure.  The viewer's settings stay.
  std::optional<PageFacts> decodePageTo(int page, const std::string& raw);

  // Saves the page file by kind: 1 TIFF, 2 1-bit BMP, 3 test image, 4 grey BMP.
  bool savePageFile(int kind, const std::string& target);

  // The view settings; each rebuilds the picture.
  void SetZoom(int command);
  void zoomIn() { SetZoom(zoomCommandOf(nextZoomIn(state_.scale))); }
  void zoomOut() { SetZoom(zoomCommandOf(nextZoomOut(state_.scale))); }
  void SetRotation(int command);
  void SetDisplayMode(int command);
  void RebuildDisplay();

  // PageCommand: navigation and automatic paging (commands 20 to 29), and
  // one paging step when the paging timer fired (107).
  void PageCommand(int command);
  void stopPaging();

  // Scrolling: the view's size, the positions and ranges.
  void setViewSize(int width, int height);
  void scrollTo(int x, int y);
  const ScrollAxis& horizontal() const { return h_; }
  const ScrollAxis& vertical() const { return v_; }
  int viewWidth() const { return viewWidth_; }
  int viewHeight() const { return viewHeight_; }

  // The codec test bench (commands 90 to 100).
  void RunCodecTestBench(int command);

  // The grey picture as a bitmap for the clipboard, or nothing at 1/1.
  std::optional<std::string> copyPicture() const;

  // The page information box (command 104).
  void showPageInformation() const;

  // Frees the picture (shut-down).
  void freePicture() { picture_ = Picture{}; }

 private:
  FileContext context() const { return FileContext{codec_, boxes_, state_.timingRepeats}; }
  // Decodes the current page into the current RawPage file and takes what
  // the reader found into the state.
  bool decodeCurrent();
  void apply(const ReadResult& r);
  void updateCaption();
  uint64_t now() const;
  // Moves to `page`, notes the time and reloads; starts the paging timer
  // with what is left of the interval when paging.
  void stepTo(int page);
  void updateScroll() { UpdateScrollRanges(state_, viewWidth_, viewHeight_, h_, v_); }

  ViewerHooks hooks_;
  ScrollAxis h_, v_;
  int viewWidth_ = 0, viewHeight_ = 0;

  CodecEntries codec_;
  ToneFitFn toneFit_;
  ViewerState state_;
  Boxes boxes_;
  TempFiles temps_;
  Picture picture_;
};

}  // namespace pageglass
