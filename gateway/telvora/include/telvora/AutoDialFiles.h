#pragma once
// The send client's auto-dial lists: AutoDialList, one ".gwa" file as the
// client reads it (the three signatures compared exactly), and
// AutoDialListIndex, the (gateway name, list file) pairs kept in
// "VornADGW.ini" as an archive stream: version "10", a reserved text, the
// count and the pairs.
#include <gatecommon/AutoDialList.h>

#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace telvora {

using gatedesk::AutoDialEntry;

inline constexpr const char* kIndexVersion = "10";
inline constexpr const char* kIndexFileName = "VornADGW.ini";
inline constexpr int kMaxAutoDialLists = 5;

inline constexpr const char* kNotAutoDialList = "Not an Auto-Dial List file.";

// How a file's bytes read.
enum class FileRead { Ok, WrongSignature, EndedEarly };

struct AutoDialList {
  std::string signature;
  std::string gatewayAlias;
  std::string path;
  int32_t entryCountCopy = 0;
  std::string model = gatedesk::kUnknownModel;
  std::string gatewayEmail;
  std::string relayPassword;
  std::vector<std::string> deletedNumbers;
  std::vector<AutoDialEntry> entries;

  void Reset();
  // True when the file was opened and carried an accepted signature.  A
  // file that cannot be opened leaves the list as it was; a wrong
  // signature shows "Not an Auto-Dial List file."; a file that ends before
  // its contents is reported with its path and keeps the entries read.
  bool Load(const std::string& filePath);
  // The reading itself, without messages; `filePath` becomes the path.
  FileRead Decode(std::span<const uint8_t> bytes, const std::string& filePath);
};

struct AutoDialListIndex {
  std::string filePath = ".\\VornADGW.ini";
  std::string version = kIndexVersion;
  std::string reserved;
  int32_t count = 0;
  std::vector<std::pair<std::string, std::string>> pairs;  // gateway name, list file

  // False when the file cannot be opened or its version is not "10" (the
  // version read stays).  A file that ends early is reported with its path
  // and keeps the pairs read whole.
  bool Load();
  // The reading itself, without messages (WrongSignature: another version).
  FileRead Decode(std::span<const uint8_t> bytes);
  // Replaces the file with the whole index; the system's text of a failure
  // is shown.
  bool Save();
  bool Add(const std::string& name, const std::string& listPath);
  bool Replace(const std::string& oldName, const std::string& newName, const std::string& newPath);
  bool Remove(const std::string& name);
};

}  // namespace telvora
