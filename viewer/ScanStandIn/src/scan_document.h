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
  ~ScanDocument();
  ScanDocument(const ScanDocument&) = delete;
  ScanDocument& operator=(const ScanDocument&) = delete;

  // What stands where the document goes, before anything is scanned.
  enum class Place {
    Free,         // nothing there
    Cleared,      // an ended run's unfinished document, now removed
    InUse,        // another run is scanning into the same scan folder
    Taken,        // a document, or a folder that is not a scan's, already there
    NotRemovable  // an ended run's unfinished document that could not be removed
  };
  // Takes the scan folder for this run (held until the program ends, so a
  // killed run's hold goes with it) and clears what an ended run left half
  // made: a document folder of ours without its .vpf.
  Place prepare();
  // The document folder's path, for what is told of it.
  std::string documentFolder() const { return scanFolder_ + "Doc01"; }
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
  int hold_ = -1;  // the scan folder, locked for this run
};

}  // namespace scanstandin
