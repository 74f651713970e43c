#pragma once
// A gateway machine's auto-dial list in memory and in its ".gwa" file
// (versions 1.1, 2 and 2.2).
#include <gatecommon/archive.h>

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace gatedesk {

inline constexpr const char* kAutoDialSigV11 = "GW_AB_SIG";
inline constexpr const char* kAutoDialSigV2 = "GW_AB_SIG_VER2";
inline constexpr const char* kAutoDialSigV22 = "GW_AB_SIG_VER22";
inline constexpr const char* kUnknownModel = "UNKNOWN";

// Entry types and program kinds.
inline constexpr int32_t kEntryAbbr = 0;
inline constexpr int32_t kEntryOneTouch = 1;
inline constexpr int32_t kEntryProgram = 2;
inline constexpr int32_t kProgramGroup = 0;
inline constexpr int32_t kProgramPop = 1;
inline constexpr int32_t kProgramOneTouch = 2;
inline constexpr int32_t kNoProgram = -1;

struct AutoDialEntry {
  std::string keyName;
  std::string entryNumber;
  std::string stationName;  // group name of a group
  std::string address;      // POP user name of a POP user
  std::string subAddress;   // POP password of a POP user
  std::string tsi;
  int32_t addressKind = 1;  // 1 phone number, 0 e-mail; POP: 0 delete mail on the server
  int32_t entryType = kEntryAbbr;
  int32_t programKind = kNoProgram;
  std::string memberList;

  // Empties the texts, type ABBR, no program kind; the address kind stays.
  void Reset();
  bool operator==(const AutoDialEntry&) const = default;
};

// Reads one entry in the form of a list file with `signature` (its program
// fields from version 2, its key name from 2.2); false when the file ends
// inside it.
bool ReadAutoDialEntry(gatecommon::ArchiveReader& in, std::string_view signature, AutoDialEntry& entry);

enum class ListForm { V22, V11 };

struct GatewayAutoDialList {
  std::string signature;
  std::string gatewayAlias;
  std::string remotePassword;  // for remote operations only, never written
  std::string path;
  int32_t entryCount = 0;
  std::string model = kUnknownModel;
  std::string gatewayEmail;
  std::string relayPassword;
  int32_t deletedCount = 0;
  std::vector<std::string> deletedNumbers;  // ascending by value
  std::vector<AutoDialEntry> entries;

  void Clear();
  // Loads the file at `path`; false when it cannot be opened, its signature
  // is none of the three, or it ends before its layout does.
  bool Read(const std::string& path);
  // Writes the list to `path` in form 2.2 or 1.1.
  bool Write(ListForm form = ListForm::V22);
  // Makes this an empty 2.2 list of `model` and writes it.
  bool CreateNew(const std::string& path, const std::string& model);

  // The file's bytes, and the list from bytes (`openedPath` becomes the path).
  std::vector<uint8_t> Encode(ListForm form = ListForm::V22);
  bool Decode(std::span<const uint8_t> bytes, const std::string& openedPath);

  bool FindEntry(std::string_view number, AutoDialEntry& out) const;  // text compared
  bool HasEntryNumber(std::string_view number) const;                 // value compared
  bool ReplaceEntry(std::string_view number, const AutoDialEntry& entry);
  // Removes the entry and, on models whose update scripts send deletions,
  // records its number among the deleted numbers.
  bool RemoveEntry(std::string_view number);
};

}  // namespace gatedesk
