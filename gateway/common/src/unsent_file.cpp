/*
 * Saves a user's unsaved work as a new file and words the outcome. keepUnsent joins the program,
 * the cleaned name and a time stamp into a file name, and takeNewFile answers with the path to
 * use, or an empty one. The bytes are then written, synced and closed, and a failure on the way
 * removes the file. Both kinds of failure return an empty path with the reason in the text.
 */
#include "gatecommon/unsent_file.h"

#include <plat/file.h>
#include <plat/unsent.h>

#include <unistd.h>

#include <algorithm>

namespace gatecommon {

namespace {

// The name's last part without its ending; characters a file name cannot
// hold, or that would make it hard to type, become "_".
std::string stemOf(std::string_view name) {
  // Both separators count: "\\server\share/db/main.gwd" becomes "main". A name ending in a
  // separator leaves nothing and becomes "Untitled".
  if (const size_t cut = name.find_last_of("/\\"); cut != std::string_view::npos) name.remove_prefix(cut + 1);
  // A leading dot is no ending, so ".profile" stays whole.
  if (const size_t dot = name.rfind('.'); dot != std::string_view::npos && dot > 0) name = name.substr(0, dot);
  std::string stem(name);
  std::replace_if(
      stem.begin(), stem.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == ':'; }, '_');
  return stem.empty() ? std::string("Untitled") : stem;
}

std::string whyNoNewFile(const std::string& folder) {
  if (folder.empty()) return "there is no suite root";
  // Only a folder that exists but refuses writing gets this reason; a missing one gets the general
  // answer below.
  if (::access(folder.c_str(), W_OK) != 0 && ::access(folder.c_str(), F_OK) == 0) return "the folder is not writable";
  return "no new file could be made there";
}

}  // namespace

UnsentKeep keepUnsent(std::string_view program, std::string_view name, std::string_view extension,
                      std::span<const uint8_t> bytes) {
  const std::string folder = plat::unsent::folder();
  const std::string stem = "Unsent-" + std::string(program) + "-" + stemOf(name) + "-" + plat::unsent::stamp();
  const std::string path = plat::unsent::takeNewFile(folder, stem, std::string(extension));
  const std::string place = folder.empty() ? std::string("the suite root") : folder;
  if (path.empty()) return {"", "could not be kept in " + place + ": " + whyNoNewFile(folder)};
  plat::file::File file;
  plat::file::Status status =
      file.open(path, plat::file::kWrite, plat::file::kShareNone, plat::file::Create::OpenExisting, 0600);
  if (status == plat::file::Status::Ok) {
    status = file.write(bytes.data(), bytes.size());
    if (status == plat::file::Status::Ok) status = file.sync();
    // The file is closed even after a failed write, but an earlier error is kept, so the user is
    // told the first cause.
    const plat::file::Status closed = file.close();
    if (status == plat::file::Status::Ok) status = closed;
  }
  if (status != plat::file::Status::Ok) {
    plat::file::remove(path);
    return {"", "could not be kept in " + place + ": " + plat::file::describe(status)};
  }
  return {path, "were kept in " + path};
}

}  // namespace gatecommon
