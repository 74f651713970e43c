#pragma once
// A scanned document in its folder form: one TIFF page file a page and the
// .vpf text that lists them, in a subfolder made on the first page.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace scanstandin {

class ScanDocument {
 public:
  explicit ScanDocument(std::string scanFolder) : scanFolder_(std::move(scanFolder)) {}
  // Adds a page from a packed DIB; false when it cannot be written.
  bool addPage(std::span<const uint8_t> dib);
  // Writes the .vpf text when the document has pages; false on failure.
  bool finish();
  // Removes what was written (after a failure).
  void discard();
  size_t pages() const { return files_.size(); }

 private:
  std::string scanFolder_;
  std::string folder_;
  std::vector<std::string> files_;
};

}  // namespace scanstandin
