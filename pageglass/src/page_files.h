#pragma once
// The page files of the viewer: the readers that decode one page of a TIFF,
// BMP or test image file into a RawPage file, and the writers that save the
// current document from RawPage files.
#include <plat/tiff.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "boxes.h"
#include "codec.h"
#include "raw_page.h"
#include "viewer_state.h"

namespace pageglass {

namespace tiff = plat::tiff;

struct Picture;

// ClassifyExtension: the file kind of the text after the last "." of a path.
FileKind ClassifyExtension(std::string_view extension);
// What a file's first bytes say it is: a kind the viewer reads, or the
// name of a picture format it does not read ("PNG", "JPEG" ...).  Neither
// when the file cannot be read or its bytes are of no format known here:
// the name's extension decides then.
struct FileContent {
  FileKind kind = FileKind::Unknown;
  std::string otherFormat;
};
FileContent ClassifyContent(const std::string& path);
// The text after the last "." (empty without one), and after the last "/" or "\".
std::string_view extensionOf(std::string_view path);
std::string_view titleOf(std::string_view path);

// What a reader found.  Failed leaves no page; Unchanged (the RawPage file
// could not be made, or a tag error) leaves the viewer's state as it was.
struct ReadResult {
  enum class Status { Loaded, Failed, Unchanged } status = Status::Failed;
  Loaded loaded = Loaded::None;
  PageFacts facts;
  std::optional<int> pageCount;      // TIFF page 1
  std::optional<uint8_t> codecMode;  // set with its check mark
  std::optional<bool> eolAligned;
  bool ok() const { return status == Status::Loaded; }
  static ReadResult unchanged() {
    ReadResult r;
    r.status = Status::Unchanged;
    return r;
  }
};

// What the readers and writers work with.
struct FileContext {
  const CodecEntries& codec;
  const Boxes& boxes;
  int timingRepeats = 0;
};

// LoadTiffPage, LoadBmpPage, LoadTestImage: decode page `page` (from 1) of
// `source` into the RawPage file `raw`.
ReadResult LoadTiffPage(const FileContext& ctx, const std::string& source, int page, const std::string& raw);
ReadResult LoadBmpPage(const FileContext& ctx, const std::string& source, const std::string& raw);
ReadResult LoadTestImage(const FileContext& ctx, const std::string& source, const std::string& raw);

// The reader of the file kind.
ReadResult readPage(const FileContext& ctx, FileKind kind, const std::string& source, int page, const std::string& raw);

// What the writers take of the viewer.
struct SaveJob {
  const ViewerState& state;
  const std::string& currentRaw;  // the current page's RawPage file
  const std::string& secondRaw;   // for the pages the TIFF writer decodes
  const std::string& output;      // the writer's temporary file
  const std::string& target;      // the chosen path
  const Picture* picture;         // the grey view (WriteBmpGrey)
  // Decodes page `page` of the current file into `raw`.
  std::function<std::optional<PageFacts>(int page, const std::string& raw)> decodePage;
};

bool WriteTiffFile(const FileContext& ctx, const SaveJob& job);
bool WriteBmpMono(const FileContext& ctx, const SaveJob& job);
bool WriteBmpGrey(const FileContext& ctx, const SaveJob& job);
bool WriteTestImage(const FileContext& ctx, const SaveJob& job);

// The test image's coding byte of a codec mode, and back.
uint8_t testImageCodingByte(uint8_t mode);
uint8_t testImageMode(uint8_t codingByte);

class RawPageReader;
// The source of a reader; when it cannot be opened, "File Not Found !"
// (caption "Open") and the RawPage file `raw` removed.
bool openSource(const FileContext& ctx, const std::string& source, const std::string& raw, File& src);
// A file a writer writes; when it cannot be made, "Cannot Open File !".
bool createFile(const FileContext& ctx, const std::string& path, const char* caption, File& out);
// The current page for a writer; when it is missing, "File Not Found !" (caption "Open").
bool openCurrentPage(const FileContext& ctx, const SaveJob& job, RawPageReader& in);

// Ends a writer: moves the output onto the target when it succeeded
// (reporting a failed move), else deletes it.  A failed write is told
// ("Cannot Write File !" and the target) unless `told`: the writer has
// already told its failure (a page that could not be read, a codec error).
bool finishSave(const FileContext& ctx, const SaveJob& job, bool ok, bool told = false);

}  // namespace pageglass
