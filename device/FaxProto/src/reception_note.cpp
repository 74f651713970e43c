#include "reception_note.h"

#include <plat/bytes.h>
#include <plat/file.h>

#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

namespace faxproto {

namespace {

constexpr char kNoteMagic[8] = "NVRECV1";
constexpr size_t kNoteHead = sizeof kNoteMagic + 4 + 2 + 2;  // magic, record id, kind, identity length

std::string noteFolder(std::string folder) {
  if (!folder.empty() && folder.back() != '/' && folder.back() != '\\') folder += '/';
  return folder;
}

}  // namespace

std::string ReceptionNotePath(const std::string& inFolder) { return noteFolder(inFolder) + "ReceiveInFlight.dat"; }

bool WriteReceptionNote(const std::string& inFolder, const ReceptionNote& note) {
  if (note.identity.size() > 0xFFFF) return false;
  std::vector<uint8_t> bytes(kNoteHead, 0);
  std::memcpy(bytes.data(), kNoteMagic, sizeof kNoteMagic);
  plat::bytes::putLe32(&bytes[8], static_cast<uint32_t>(note.recId));
  plat::bytes::putLe16(&bytes[12], static_cast<uint16_t>(note.kind));
  plat::bytes::putLe16(&bytes[14], static_cast<uint16_t>(note.identity.size()));
  bytes.insert(bytes.end(), note.identity.begin(), note.identity.end());
  bytes.insert(bytes.end(), note.row, note.row + sizeof note.row);
  return plat::file::replaceContent(ReceptionNotePath(inFolder), bytes) == plat::file::Status::Ok;
}

bool ReadReceptionNote(const std::string& inFolder, ReceptionNote& out) {
  std::vector<uint8_t> bytes;
  const std::string path = ReceptionNotePath(inFolder);
  if (plat::file::readWhole(path, bytes) != plat::file::Status::Ok) return false;
  const size_t idLength = bytes.size() >= kNoteHead ? plat::bytes::le16(&bytes[14]) : 0;
  if (bytes.size() != kNoteHead + idLength + sizeof out.row || std::memcmp(bytes.data(), kNoteMagic, sizeof kNoteMagic) != 0) {
    plat::file::remove(path);
    return false;
  }
  out.recId = static_cast<int32_t>(plat::bytes::le32(&bytes[8]));
  out.kind = static_cast<int16_t>(plat::bytes::le16(&bytes[12]));
  out.identity.assign(reinterpret_cast<const char*>(&bytes[kNoteHead]), idLength);
  std::memcpy(out.row, &bytes[kNoteHead + idLength], sizeof out.row);
  return true;
}

void ClearReceptionNote(const std::string& inFolder) { plat::file::remove(ReceptionNotePath(inFolder)); }

void RemoveStaleParts(const std::string& folder) {
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
    const std::string name = entry.path().filename().string();
    std::string lower = name;
    for (char& c : lower) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    if (lower.ends_with(".tif.part") && entry.is_regular_file(ec))
      plat::file::remove(entry.path().string());
  }
}

}  // namespace faxproto
