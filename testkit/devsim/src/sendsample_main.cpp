// SendSample: sends a fax document through the fax protocol library to the
// device the settings of the current folder name, and prints the result.
//   SendSample TIFF NUMBER [PAGES-FILE]
// Loads "FaxProto.dll" by name, starts the session, sends the document,
// waits for the job's end (asking once a second, two minutes at most) and
// ends the session.  Prints the result code, the pages sent of the pages,
// the remote id, the speed and the duration from the job row, then the
// device's record of the pages it took (the file DevSim --pages writes).
#include <faxproto/faxproto.h>
#include <faxsteps/job_rows.h>

#include <plat/library.h>
#include <plat/program_options.h>
#include <plat/text.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace {

std::string field(const uint8_t* row, faxsteps::RowField f) {
  return std::string(plat::text::trim(plat::text::getField(reinterpret_cast<const char*>(row + f.offset), f.width)));
}

}  // namespace

int main(int argc, char** argv) {
  plat::options::answer(argc, argv,
                        {.program = "SendSample",
                         .arguments = "TIFF NUMBER [PAGES-FILE]",
                         .about = "Sends a fax document through the fax protocol library."});
  if (argc < 3) {
    std::fprintf(stderr, "usage: SendSample TIFF NUMBER [PAGES-FILE]\n");
    return 2;
  }
  plat::Library lib = plat::Library::load("FaxProto.dll");
  if (!lib) {
    std::fprintf(stderr, "SendSample: FaxProto does not load: %s\n", lib.error().c_str());
    return 1;
  }
  auto start = lib.function<faxproto::MfpCtlStartFn>("MfpCtlStart");
  auto end = lib.function<faxproto::MfpCtlEndFn>("MfpCtlEnd");
  auto send = lib.function<faxproto::MfpCtlSendProcFn>("MfpCtlSendProc");
  auto endWait = lib.function<faxproto::MfpCtlEndWaitProcFn>("MfpCtlEndWaitProc");
  auto status = lib.function<faxproto::MfpCtlGetDevStatusFn>("MfpCtlGetDevStatus");
  auto tableAddress = lib.function<faxproto::MfpGetTableAddressFn>("MfpGetTableAddress");
  if (!start || !end || !send || !endWait || !status || !tableAddress) {
    std::fprintf(stderr, "SendSample: FaxProto lacks an entry\n");
    return 1;
  }
  if (start() != 0) {
    std::fprintf(stderr, "SendSample: the session does not start (device status %d)\n", status());
    return 1;
  }
  std::printf("Sending %s to %s\n", argv[1], argv[2]);
  int exitCode = 0;
  int32_t pages = 0;
  int32_t r = send(1, argv[1], argv[2], "", "");
  if (r != 0) {
    std::fprintf(stderr, "SendSample: the send does not start (%d, device status %d)\n", r, status());
    exitCode = 1;
  } else {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    while ((r = endWait(0, &pages)) == 2 && std::chrono::steady_clock::now() < limit)
      std::this_thread::sleep_for(std::chrono::seconds(1));  // a sending program's pace of asking
    if (r == 2) {
      std::fprintf(stderr, "SendSample: the job did not end within two minutes\n");
      exitCode = 1;
    }
  }
  end();
  const mfp::MfpSystemTable* table = tableAddress();
  if (exitCode == 0 && table != nullptr && table->lpJobBlock != nullptr) {
    const uint8_t* row = table->lpJobBlock->OutRow;
    namespace o = faxsteps::out_row;
    std::printf("Job result: code %d, %d of %s pages sent, remote \"%s\", %s bps, %s s\n",
                faxsteps::rowInt(row, o::ErrCode), pages, field(row, o::Pages).c_str(), field(row, o::CSRemote).c_str(),
                field(row, o::CSBps).c_str(), field(row, o::CSDuration).c_str());
    if (faxsteps::rowInt(row, o::ErrCode) != 0) exitCode = 1;
  }
  if (argc > 3) {
    std::ifstream in(argv[3]);
    std::stringstream s;
    s << in.rdbuf();
    std::printf("The device took:\n%s", s.str().c_str());
  }
  return exitCode;
}
