#pragma once
// A DIB kept in two mapped temporary files, one for the header with its
// colour table and one for the bits: exclusive, owner-only files of the
// suite's temporary folder, removed when the copy is released (also when
// making it failed half-way).  The sizes come from the header, checked
// before anything is made.
#include <plat/file.h>
#include <zelcmn/win32.h>

#include <cstdint>
#include <string>

namespace zelmain {

class DibCopy {
 public:
  DibCopy() = default;
  ~DibCopy() { Release(); }
  DibCopy(const DibCopy&) = delete;
  DibCopy& operator=(const DibCopy&) = delete;

  // The old copy released, then the DIB copied; false (and no copy) for a
  // header that is no plain DIB or files that cannot be made.
  bool Make(const BITMAPINFOHEADER* header, const void* bits);
  void Release();

  const BITMAPINFOHEADER* Header() const;
  const void* Bits() const;
  bool Empty() const { return Header() == nullptr; }
  const std::string& HeaderPath() const { return header_.path; }
  const std::string& BitsPath() const { return bits_.path; }

 private:
  struct Part {
    plat::file::File file;
    plat::file::Mapping view;
    std::string path;
  };
  static bool MakePart(Part& part, uint64_t size);
  static void ReleasePart(Part& part);

  Part header_, bits_;
};

// The bytes of a plain DIB's header with its colour table and of its bits
// (rows padded to 4 bytes); false for widths, heights, depths or sizes a
// DIB cannot have.
bool DibSizes(const BITMAPINFOHEADER& header, uint32_t& headerBytes, uint32_t& tableBytes, uint32_t& bitsBytes);

}  // namespace zelmain
