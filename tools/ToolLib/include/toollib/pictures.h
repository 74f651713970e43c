#pragma once
// The pictures of the setting tools' dialogs, read from files beside the
// program or in a model folder: CStaticBitmap paints a ".bmp", CIcon picks
// an image of an ".ico" file by size and depth.  The status monitor's
// variant of both sets a trace hook.
#include <toollib/dib.h>

#include <QWidget>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace toollib {

using PictureTrace = std::function<void(const std::string& line)>;

// The editors stretch the picture over the whole control; the status
// monitor paints it at its own size, centred inside the control's edge, and
// realises its palette as soon as it is loaded.
enum class PictureStyle { Editor, Monitor };

class CStaticBitmap : public QWidget {
 public:
  explicit CStaticBitmap(QWidget* parent = nullptr, PictureStyle style = PictureStyle::Editor)
      : QWidget(parent), style_(style) {}
  // 1 when a picture is held afterwards (what was held before is dropped).
  int LoadBitmapFile(const std::string& path);
  // 1 when the picture has a palette (true-colour displays need no
  // realising), else 0.
  int DoRealize(QWidget* window);
  // Mode 0 sizes the control to the picture, mode 1 also centres it on the dialog.
  void PlaceOn(QWidget* dialog, int mode);
  void Free();
  bool HasPicture() const { return !dib_.empty(); }
  QSize PictureSize() const { return {width_, height_}; }
  void SetTrace(PictureTrace trace) { trace_ = std::move(trace); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  PictureStyle style_;
  Dib dib_;
  std::optional<std::vector<QRgb>> palette_;
  int width_ = 0, height_ = 0;
  PictureTrace trace_;
};

class CIcon {
 public:
  struct Image {
    int width = 0, height = 0, depth = 0;
    std::vector<uint8_t> bytes;
  };
  virtual ~CIcon() = default;
  // A new file; the images read before are dropped.
  void SetFileName(const std::string& path);
  // The last image whose width, height and depth are these; null for none.
  QImage GetIcon(int width, int height, int bitsPerPixel);
  QImage GetImageIcon(size_t index);
  // Reads the file once after SetFileName: 1 read, 0 failed.
  int ReadIconFromICOFile(const std::string& path);
  // The image's pixels with the AND mask as transparency; null for an
  // image without bytes or with bytes that do not hold what it says.
  static QImage MakeIcon(const Image& image);
  const std::vector<Image>& Images() const { return images_; }
  void SetTrace(PictureTrace trace) { trace_ = std::move(trace); }

 private:
  void Trace(const std::string& line) const {
    if (trace_) trace_(line);
  }
  std::string fileName_;
  std::vector<Image> images_;
  bool read_ = false;
  PictureTrace trace_;
};

// The images of an ".ico" file's bytes; false (and `why`) when a size,
// count or offset does not fit the bytes.
bool ReadIconBytes(std::span<const uint8_t> file, std::vector<CIcon::Image>& images, std::string& why);

}  // namespace toollib
