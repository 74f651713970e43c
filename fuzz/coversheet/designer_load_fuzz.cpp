// A cover-sheet file from outside loaded into the designer: the one-read
// lookup must answer every key of the file as the profile functions do, and
// the load must end in one of its three ends with counts that match the
// arrays.
#include <coverlet/cover_sheet.h>
#include <coverlet/designer/sheet_file.h>
#include <coverlet/psf_lookup.h>

#include <plat/profile.h>
#include <plat/text.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

// Made on the first call and kept for the whole process, so every input shares one folder and its
// label file; only input.psf changes between runs.
const std::string& folder() {
  static const std::string f = [] {
    // mkdtemp writes the final name over the six X characters in place, so the pattern has to be a
    // writable string.
    std::string pattern = std::filesystem::temp_directory_path().string() + "/designer-fuzz-XXXXXX";
    std::string dir = mkdtemp(pattern.data());
    std::ofstream labels(dir + "/CoverletLabel.ini", std::ios::binary);
    labels << "[CoverletLabelName]\r\n";
    // Numbers without a name get no line, so the label file may have gaps.
    for (int n = 401; n <= 908; ++n)
      if (!coverlet::psfName(n).empty()) labels << "name" << n << "=" << coverlet::psfName(n) << "\r\n";
    return dir;
  }();
  return f;
}

// Names the failed check on stderr before aborting, as the abort alone would not tell which key
// differed.
[[noreturn]] void fail(const char* what, const std::string& detail = {}) {
  std::fprintf(stderr, "%s %s\n", what, detail.c_str());
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::string path = folder() + "/input.psf";
  {
    // The stream lives in its own block so that it is closed, and the bytes are on file, before
    // getString and getInt open the path. Truncating removes the tail of a longer earlier input.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
  }
  const coverlet::PsfLookup lookup(text);
  for (const plat::profile::Section& s : plat::profile::parse(text))
    for (const plat::profile::Entry& e : s.entries) {
      // The profile calls take C strings: a key "ab" NUL "c" would be asked for as "ab", and the
      // two answers would belong to different keys.
      if (!e.hasValue || s.name.find('\0') != std::string::npos || e.key.find('\0') != std::string::npos) continue;
      // The size of this buffer is part of the comparison: getString can hand back no more than
      // fits, and the lookup must give the same text for a longer value.
      char buffer[260];
      plat::profile::getString(s.name.c_str(), e.key.c_str(), "@@@@@@", buffer, sizeof buffer, path);
      if (lookup.text(s.name, e.key, "@@@@@@") != plat::text::trim(buffer)) fail("text of", s.name + " " + e.key);
      if (lookup.number(s.name, e.key, 7) != plat::profile::getInt(s.name.c_str(), e.key.c_str(), 7, path))
        fail("number of", s.name + " " + e.key);
    }

  coverlet::designer::SheetModel model(coverlet::designer::Labels(folder() + "/CoverletLabel.ini"));
  coverlet::designer::SheetServices services;
  // The answer follows the parity of the input length, so both branches get reached and the same
  // input still repeats the same run.
  services.askYesNo = [&](const std::string&, const std::string&) { return size % 2 == 0; };
  services.loadPicture = [](const std::string&) { return coverlet::designer::Picture(); };
  services.programFolder = folder();
  const coverlet::designer::LoadEnd end = coverlet::designer::loadSheetText(model, text, services);
  using coverlet::designer::Kind;
  // The model holds one Line1 and one Text3 item beyond those loaded: a sheet with 3 lines must
  // show 4 Line1 items.
  if (end == coverlet::designer::LoadEnd::Complete &&
      (model.itemCount(Kind::Line1) != size_t(model.lineCount) + 1 ||
       model.itemCount(Kind::Text3) != size_t(model.dateFrameCount) + 1 || model.dateFrameCount > 10))
    fail("counts");
  // Any other end must leave just that one extra item, as in a model with no lines.
  if (end != coverlet::designer::LoadEnd::Complete && model.itemCount(Kind::Line1) != 1) fail("not emptied");
  (void)model.toCoverSheet();
  return 0;
}
