#include "in_flight.h"

#include <plat/bytes.h>
#include <plat/file.h>

#include <cstring>
#include <vector>

namespace faxproto {

namespace {

constexpr char kMagic[8] = "NVSEND1";
constexpr size_t kHead = sizeof kMagic + 4 + 2 + 2 + 2;

std::string withSeparator(std::string folder) {
  if (!folder.empty() && folder.back() != '/' && folder.back() != '\\') folder += '/';
  return folder;
}

std::string folderOf(const mfp::MfpSystemTable& t) {
  return std::string(t.OutDataPath, strnlen(t.OutDataPath, sizeof t.OutDataPath));
}

}  // namespace

std::string InFlightPath(const std::string& outFolder) { return withSeparator(outFolder) + "SendInFlight.dat"; }

bool NoteInFlight(const mfp::MfpSystemTable& t, uint16_t frn) {
  const mfp::MfpJobBlock& jb = *t.lpJobBlock;
  std::vector<uint8_t> bytes(kHead + sizeof jb.OutRow, 0);
  std::memcpy(bytes.data(), kMagic, sizeof kMagic);
  plat::bytes::putLe32(&bytes[8], static_cast<uint32_t>(jb.OutRecId));
  plat::bytes::putLe16(&bytes[12], jb.OutJobNumber);
  plat::bytes::putLe16(&bytes[14], frn);
  plat::bytes::putLe16(&bytes[16], static_cast<uint16_t>(jb.OutJobKind));
  std::memcpy(&bytes[kHead], jb.OutRow, sizeof jb.OutRow);
  return plat::file::replaceContent(InFlightPath(folderOf(t)), bytes) == plat::file::Status::Ok;
}

bool ReadInFlight(const std::string& outFolder, InFlightSend& out) {
  std::vector<uint8_t> bytes;
  const std::string path = InFlightPath(outFolder);
  if (plat::file::readWhole(path, bytes) != plat::file::Status::Ok) return false;
  if (bytes.size() != kHead + sizeof out.row || std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0) {
    plat::file::remove(path);
    return false;
  }
  out.recId = static_cast<int32_t>(plat::bytes::le32(&bytes[8]));
  out.job = plat::bytes::le16(&bytes[12]);
  out.frn = plat::bytes::le16(&bytes[14]);
  out.kind = static_cast<int16_t>(plat::bytes::le16(&bytes[16]));
  std::memcpy(out.row, &bytes[kHead], sizeof out.row);
  return true;
}

void ClearInFlight(const std::string& outFolder) { plat::file::remove(InFlightPath(outFolder)); }

}  // namespace faxproto
