// The job matrix and the capability table files.
#include "job_matrix.h"

#include <mfp/command_block.h>
#include <mfp/command_buffers.h>
#include <mfp/settings.h>

#include <plat/bytes.h>
#include <plat/file.h>
#include <plat/path.h>

#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <cstdlib>
#include <span>

namespace switchboard {

namespace {

static_assert(std::size(mfp::kJobMatrixSettings) == kJobKinds);
constexpr size_t kMatrixTokenMax = 15;
constexpr uint32_t kStatusChannel = 0x80000000u;

// The kind of a command, -1 for none.
int kindOf(uint16_t code, uint32_t channelType, uint16_t kindWord) {
  switch (code) {
    case mfp::DirectChOpen:
      switch (channelType) {
        case 1:
        case 2:
        case 256:
        case 512:
        case 1024:
        case 2048:
        case 4096:
        case 8192:
        case 16384: return 0;
        case 16: return 4;
        case kStatusChannel: return kindWord >= 1 && kindWord <= 3 ? kindWord : -1;
        default: return -1;
      }
    case mfp::DirectScan: return 5;
    case mfp::MemoryScan: return 6;
    case mfp::LocalCopy: return 7;
    case mfp::MemoryDownload:
    case mfp::ListFiles: return 8;
    case mfp::MemorySend: return 9;
    case mfp::MemoryPrint: return 10;
    case mfp::MemoryUpload: return 11;
    case mfp::EnquiryStatus: return 12;
    default: return -1;
  }
}

void releaseOwn(const JobOwners& owners, int kind, int32_t pid) {
  if (owners.get(kind) == pid) owners.set(kind, 0);
}

int writeCapaTable(const mfp::MfpPortBlock& port, const uint8_t* frame, size_t length, const char* name) {
  if (port.OutputTimer == 0) return 0;
  if (frame == nullptr || length < 12 || frame[0] != mfp::STX) return -2;
  const uint16_t p = plat::bytes::le16(frame + 10);
  const size_t n = std::min<size_t>(p, length - 12);
  const std::string path = plat::path::join(port.LogDirectory, name);
  const plat::file::Status s = plat::file::replaceContent(path, std::span<const uint8_t>(frame + 12, n));
  if (s == plat::file::Status::Ok) return 0;
  return s == plat::file::Status::DiskFull ? -2 : -1;
}

}  // namespace

int32_t JobOwners::get(int kind) const { return mfp::LoadWord(demand, mfp::kJobOwnerFirst + kind); }
void JobOwners::set(int kind, int32_t pid) const { mfp::StoreWord(demand, mfp::kJobOwnerFirst + kind, pid); }

const char* JobKindSetting(int kind) { return kind >= 0 && kind < kJobKinds ? mfp::kJobMatrixSettings[kind] : ""; }

void MatrixRowFromText(JobMatrix& matrix, int row, const std::string& text) {
  for (bool& f : matrix.allowed[row]) f = false;
  std::string token;
  auto flush = [&] {
    // Decimal with leading blanks skipped, stopping at the first non-digit;
    // an empty token is 0.
    const long n = std::strtol(token.c_str(), nullptr, 10);
    if (n >= 0 && n < kJobKinds) matrix.allowed[row][n] = true;
    token.clear();
  };
  for (char c : text) {
    if (c == ',') flush();
    else if (token.size() < kMatrixTokenMax) token += c;
  }
  flush();
}

int MfpMatrixSet(JobMatrix& matrix, const JobOwners& owners) {
  matrix.count = kJobKinds;
  char cwd[4096];
  if (::getcwd(cwd, sizeof cwd) == nullptr) return errno;
  const std::string cfg = mfp::PtlCtrlPath();
  const mfp::InitializationKeys keys = mfp::ReadInitializationKeys(cfg);
  for (int i = 0; i < kJobKinds; ++i) {
    MatrixRowFromText(matrix, i, mfp::SettingString(keys.subkey, mfp::kJobMatrixSettings[i], "", cfg, 260));
    owners.set(i, 0);
  }
  return 0;
}

int MfpMatrixCheck(const JobMatrix& matrix, uint16_t code, uint32_t channelType, uint16_t kindWord, int32_t pid,
                   const JobOwners& owners) {
  int d = kindOf(code, channelType, kindWord);
  if (code == mfp::MemorySend) releaseOwn(owners, 8, pid);
  if (code == mfp::MemoryPrint) releaseOwn(owners, 10, pid);
  if (d < 0) {
    if (code == mfp::PageTransferRequest && owners.get(5) == pid) {
      owners.set(5, 0);
      d = 5;
    } else {
      if (code == mfp::JobStatus)
        for (int k : {5, 0, 1, 2, 3, 4}) releaseOwn(owners, k, pid);
      return 0;
    }
  }
  for (int i = 0; i < matrix.count; ++i) {
    if (owners.get(i) != 0 && !matrix.allowed[i][d]) {
      if (owners.get(d) == pid) return 0;
      return i + 1;
    }
  }
  if (code != mfp::ListFiles) owners.set(d, pid);
  return 0;
}

void MfpMatrixRelease(const JobMatrix& matrix, int32_t pid, const JobOwners& owners) {
  for (int i = 0; i < matrix.count; ++i) releaseOwn(owners, i, pid);
}

std::string OwnersText(const JobOwners& owners) {
  std::string t;
  for (int i = 0; i < kJobKinds; ++i) t += (i ? "," : "") + std::to_string(owners.get(i));
  return t;
}

int WriteLocalCapaTable(const mfp::MfpPortBlock& port, size_t frameLength) {
  return writeCapaTable(port, port.lpsLocBuf, frameLength, "LCAPA.TBL");
}
int WriteExtCapaTable(const mfp::MfpPortBlock& port, size_t frameLength) {
  return writeCapaTable(port, port.lpsExtBuf, frameLength, "ECAPA.TBL");
}

}  // namespace switchboard
