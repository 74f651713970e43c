#pragma once
// The page files of pages about to be written over, kept under other names
// until the writes are done: hard links (copies where the file system has
// none) in a private folder beside the first of them, so that a new page order
// copies each page's stored bytes from its old file, whatever was written
// over that file meanwhile.  The keeper removes what it kept.
#include <string>
#include <vector>

namespace paperdesk {

class KeptPageFiles {
 public:
  // Nothing is kept until the first keep(), which makes the folder.
  KeptPageFiles() = default;
  ~KeptPageFiles();
  KeptPageFiles(const KeptPageFiles&) = delete;
  KeptPageFiles& operator=(const KeptPageFiles&) = delete;

  // The path the content `file` has now stays under (its own file name in
  // the folder); empty when it cannot be kept.
  std::string keep(const std::string& file);

 private:
  std::string folder_;
  std::vector<std::string> kept_;
};

}  // namespace paperdesk
