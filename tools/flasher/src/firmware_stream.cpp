// The firmware job, block by block, through the channel escapes.
#include <flasher/firmware_stream.h>

#include <plat/bytes.h>
#include <plat/file.h>
#include <plat/path.h>
#include <plat/spool_raw.h>

#include <cstring>
#include <memory>
#include <new>

namespace flasher {
namespace {

constexpr const char kKeyFileName[] = "@RQTN FILE NAME=";
constexpr const char kKeyFileSize[] = "@RQTN FILE SIZE=";
constexpr const char kKeyDestination[] = "@RQTN DESTINATION=";

// The local path of the firmware file.
std::string localFirmwarePath(const std::string& path) {
  return plat::path::isWindowsPath(path) ? plat::path::fromWindows(path) : path;
}

// The firmware file's length; false when it cannot be opened, is empty, or
// is beyond the header's 32-bit size.
bool firmwareLength(const std::string& path, uint32_t& length) {
  plat::file::File f;
  uint64_t size = 0;
  if (f.openRead(localFirmwarePath(path)) != plat::file::Status::Ok || f.size(size) != plat::file::Status::Ok) {
    return false;
  }
  if (size == 0 || size > 0xFFFFFFFFu) return false;
  length = static_cast<uint32_t>(size);
  return true;
}

// Closes the channel and deletes the context after a failure.
int abandonTransfer(FirmwarePrinter& io, int result) {
  io.escape(plat::spool::esc::CloseChannel, 0, nullptr, nullptr);
  io.deleteDC();
  return result;
}

}  // namespace

std::string headerFileName(std::string_view path) {
  // The last separator with something behind it; local paths use "/".
  const size_t sep = path.find_last_of("\\/");
  if (sep != std::string_view::npos && sep + 1 < path.size()) return std::string(path.substr(sep + 1));
  const size_t colon = path.find(':');
  if (colon != std::string_view::npos && colon + 1 < path.size()) return std::string(path.substr(colon + 1));
  return std::string(path);
}

std::vector<uint8_t> firmwareHeader(std::string_view fileName, uint32_t fileSize, std::string_view destination) {
  const size_t N = fileName.size();
  const size_t D = destination.size();
  const size_t n = N + D + 65;
  std::vector<uint8_t> b(n + 2);
  plat::bytes::putLe16(&b[0], static_cast<uint16_t>(n));
  b[2] = 0x1B;
  b[3] = '\'';
  b[4] = '1';
  b[5] = 0x1B;
  plat::bytes::putLe16(&b[6], static_cast<uint16_t>(n - 6));
  b[8] = 'h';
  b[9] = 0x02;
  size_t at = 10;
  auto put = [&](const void* p, size_t len) {
    if (len) std::memcpy(&b[at], p, len);
    at += len;
  };
  put(kKeyFileName, 16);
  put(fileName.data(), N);
  b[at++] = 0;
  put(kKeyFileSize, 16);
  uint8_t size[4];
  plat::bytes::putLe32(size, fileSize);
  put(size, 4);
  put(kKeyDestination, 18);
  put(destination.data(), D);
  b[at++] = 0;
  uint8_t sum = 0;
  for (size_t i = 10; i < at; ++i) sum = static_cast<uint8_t>(sum + b[i]);
  b[at] = static_cast<uint8_t>(-sum);
  return b;
}

RenameBox renameFailureBox(uint32_t lastError) {
  if (lastError == 87) return {"印刷ジョブが見つかりません。", "error message"};
  if (lastError != 0) return {"不明のエラーです。", "error message"};
  return {kJobName, "info"};
}

void renameChannelJob(const std::string& printer, FirmwarePrinter& io) {
  if (!io.openPrinterForJobs(printer)) return;
  const int level = io.ntFamily() ? 1 : 2;
  const std::vector<FirmwarePrinter::Job> jobs = io.queuedJobs(level, 99);
  if (jobs.size() == 1) {
    if (const uint32_t err = io.setJobDocument(level, jobs[0].id, kJobName)) {
      const RenameBox box = renameFailureBox(err);
      io.messageBox(box.text, box.caption);
    }
  }
  io.closeJobsPrinter();
}

int transferFirmware(const TransferRequest& request, TransferState& state, FirmwarePrinter& io) {
  namespace esc = plat::spool::esc;
  // 1. The printer's driver and port.
  state.printerName = request.printer;
  if (!io.readPrinter(request.printer, state.driverName, state.portName)) return kTransferPrinterFailed;
  // 2, 3. The header's file name and the destination, kept with the page.
  if (!state.fileName) state.fileName = headerFileName(request.firmwarePath);
  if (!state.destination) state.destination = request.destination;
  // 4. The device context.
  if (!io.createDC(state.driverName, state.printerName, state.portName)) return kTransferNoResources;
  // 5. The channel.
  const int opened = io.escape(esc::OpenChannel, static_cast<int>(std::strlen(kChannelDocument)), kChannelDocument,
                               kChannelDocument);
  if (opened < 0) {
    io.deleteDC();
    return kTransferPrinterFailed;
  }
  if (opened == 0 && io.setAbortProc() < 0) {
    io.deleteDC();
    return kTransferPrinterFailed;
  }
  // 6. The header.
  uint32_t length = 0;
  if (!firmwareLength(request.firmwarePath, length)) return abandonTransfer(io, kTransferFileFailed);
  {
    const std::vector<uint8_t> header = firmwareHeader(*state.fileName, length, *state.destination);
    if (io.escape(esc::PassThrough, static_cast<int>(header.size()), header.data(), nullptr) < 0) {
      return abandonTransfer(io, kTransferPrinterFailed);
    }
  }
  // 7. The job's fixed name while the data flows.
  renameChannelJob(state.printerName, io);
  // 8. The data, at most kMaxDataBlock bytes a block, none empty.
  plat::file::File file;
  if (file.openRead(localFirmwarePath(request.firmwarePath)) != plat::file::Status::Ok) {
    return abandonTransfer(io, kTransferFileFailed);
  }
  uint64_t size = 0;
  if (file.size(size) != plat::file::Status::Ok || size == 0) return abandonTransfer(io, kTransferFileFailed);
  std::unique_ptr<uint8_t[]> block(new (std::nothrow) uint8_t[kBlockBuffer]);
  if (!block) return abandonTransfer(io, kTransferNoResources);
  // The header announced `length` bytes: the stream carries exactly those,
  // and a file that no longer holds them ends the transfer.
  uint32_t left = length;
  while (left > 0) {
    const uint32_t k = std::min(left, kMaxDataBlock);
    plat::bytes::putLe16(block.get(), k);
    if (file.read(block.get() + 2, k) != plat::file::Status::Ok) return abandonTransfer(io, kTransferFileFailed);
    if (io.escape(esc::PassThrough, static_cast<int>(k + 2), block.get(), nullptr) < 0) {
      return abandonTransfer(io, kTransferPrinterFailed);
    }
    left -= k;
  }
  // 9, 10. The end block, then the channel is closed.
  const int ended = io.escape(esc::PassThrough, sizeof kEndBlock, kEndBlock, nullptr);
  io.escape(esc::CloseChannel, 0, nullptr, nullptr);
  io.deleteDC();
  return ended >= 0 ? kTransferDone : kTransferPrinterFailed;
}

}  // namespace flasher
