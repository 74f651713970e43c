#pragma once
// The strip request: the strip file that ScanHost scans lines into, the
// request record "DevIfFileMapScn" with its reply byte, DIF_FILEMAPSCN and
// the wait for the done flag.  The strip file is made exclusively, owner
// only, in the user's runtime folder, and stays open here from its making
// to its removal, so that nobody can put another file in its place.
#include "geometry.h"

#include <scanner/records.h>

#include <plat/file.h>
#include <plat/ipc.h>

#include <cstdint>
#include <string>

namespace scansource {

// The folder of strip files: $XDG_RUNTIME_DIR, else the suite root's "run"
// (made owner only); empty when the folder is not the user's alone.
std::string StripFolder();

class StripScan {
 public:
  enum class Outcome {
    Delivered,  // the lines are in the strip file
    NotTaken,   // the file, a mapping or ScanHost's reply failed: nothing started
    Stopped,    // ScanHost ended the scan (status() says how)
    Unreadable, // done, but the strip file cannot be read
    Broken,     // ScanHost went away (during the send too), or its record does not fit the request
  };

  StripScan() = default;
  ~StripScan();
  StripScan(const StripScan&) = delete;
  StripScan& operator=(const StripScan&) = delete;

  // Makes the strip file of `bufferLines` lines of `g` and the two
  // mappings; false when any of it fails.
  bool open(const ImageGeometry& g, const scanner::ScanParaBlock& para, uint32_t bufferLines);
  // Asks for `wanted` lines after `before` lines of the image and waits
  // until ScanHost is done with them.
  Outcome request(uint32_t wanted, uint32_t before);

  // After Delivered: the lines, BytesPerRow apart, and what ScanHost said.
  const uint8_t* lines() const { return view_.data(); }
  uint8_t status() const { return status_; }
  // ScanHost answered the last request with 1.
  bool taken() const { return taken_; }
  bool morePages() const { return morePages_; }
  uint16_t colorCount() const { return colorCount_; }
  const uint8_t (*colors() const)[3] { return colors_; }

 private:
  void removeFile();

  ImageGeometry geometry_;
  uint32_t bufferLines_ = 0;
  std::string path_;
  plat::file::File file_;
  plat::file::Mapping view_;
  plat::ipc::FileMapping record_, reply_;
  plat::ipc::MappedView recordView_, replyView_;
  uint8_t status_ = 0;
  bool taken_ = false;
  bool morePages_ = false;
  uint16_t colorCount_ = 0;
  uint8_t colors_[256][3] = {};
};

}  // namespace scansource
