#pragma once
// PDF documents of image pages: info entries, images passed through as they
// come (JPEG, CCITT fax data, raw 1- or 8-bit samples, deflated at a set
// level), pages sized in points with images scaled and placed on them.
//
// The document is written beside its target under a temporary name and
// moved into place by close(), so the target is either the old file or the
// finished document, never a half-written one; discard() drops the
// temporary file.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "plat/export.h"

namespace plat::pdf {

enum class Status {
  Ok,
  NotOpen,          // no document is open
  OutOfOrder,       // a page call outside a page, or a page begun twice
  InvalidArgument,  // a size, image or handle the call cannot take
  WriteFailed,      // the file could not be made or written
};

PLAT_EXPORT const char* describe(Status status);

// The version of this writer as a PDF library reports it.
PLAT_EXPORT int majorVersion();

enum class ImageType {
  Jpeg,   // a JFIF or Adobe JPEG stream, 1 or 3 components
  Ccitt,  // CCITT fax data: K 0 (T.4 one-dimensional), > 0 (T.4 two-dimensional), < 0 (T.6)
  Raw,    // samples, rows padded to bytes: 1 bit (1 component) or 8 bits (1 or 3 components)
};

struct Image {
  ImageType type = ImageType::Raw;
  std::span<const uint8_t> data;
  uint32_t width = 0;
  uint32_t height = 0;
  int components = 1;
  int bitsPerComponent = 8;
  int k = 0;              // CCITT only
  bool blackIs1 = false;  // CCITT only: 1 bits are black
};

class PLAT_EXPORT Document {
 public:
  Document();
  ~Document();  // discards an unfinished document
  Document(const Document&) = delete;
  Document& operator=(const Document&) = delete;

  // Starts a document to become `path`.
  Status open(const std::string& path);
  bool isOpen() const;
  // An info entry ("Title", "Author", ...) from UTF-8 text; the last set wins.
  Status setInfo(std::string_view key, std::string_view text);
  // The deflate level (0 none, 1-9) of raw images opened from now on.
  void setCompress(int level);
  // Writes the image into the document; its handle, or -1.
  int openImage(const Image& image);
  Status closeImage(int image);
  Status beginPage(float width, float height);
  Status scale(float x, float y);
  // The image as `scale` times its size in pixels, its lower left corner at (x, y).
  Status placeImage(int image, float x, float y, float scale);
  Status endPage();
  // Finishes the document and moves it into place.
  Status close();
  // Drops the document; the target is left as it was.
  void discard();
  uint32_t pageCount() const;

 private:
  struct State;
  std::unique_ptr<State> s_;
};

}  // namespace plat::pdf
