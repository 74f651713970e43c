#pragma once
// A fresh suite root for a test: a temporary folder named by NORVALENT_ROOT
// while the object lives, removed afterwards; the working folder of its
// start is the working folder again when it goes.
#include <optional>
#include <string>
#include <string_view>

namespace testkit {

class TempRoot {
 public:
  TempRoot();
  ~TempRoot();
  TempRoot(const TempRoot&) = delete;
  TempRoot& operator=(const TempRoot&) = delete;

  const std::string& path() const { return path_; }
  // A path inside the root.
  std::string at(std::string_view relative) const;

 private:
  std::string path_;
  std::string temporary_;  // TMPDIR while the root lives, removed with it
  std::optional<std::string> previous_;
  std::optional<std::string> previousTemporary_;
  std::string workingFolder_;
};

// A temporary folder removed with the object (for files a test writes
// outside the suite root).
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::string& path() const { return path_; }
  std::string at(std::string_view relative) const;

 private:
  std::string path_;
};

// Makes a new folder named prefix plus six random characters in TMPDIR
// (/tmp when that is unset); empty when it cannot be made.
std::string makeTemporaryFolder(std::string_view prefix);

// Removes a folder and everything in it.
void removeTree(const std::string& path);

// Reads and writes whole files.
std::string readFile(const std::string& path);
bool writeFile(const std::string& path, std::string_view content);

}  // namespace testkit
