#pragma once
// The real chain for the sequences: FaxSteps bound by name, a table built
// by the table module, the command client inside the library starting a
// real port server, and the simulated fax device on a pseudo-terminal in
// this process, whose state the tests script and read.
#include <devsim/chain.h>
#include <devsim/device.h>
#include <devsim/fax_device.h>
#include <devsim/install.h>
#include <faxsteps/faxsteps.h>
#include <faxsteps/job_rows.h>
#include <mfp/command_block.h>
#include <mfp/command_buffers.h>
#include <mfp/settings.h>
#include <mfp/system_table.h>

#include <plat/library.h>
#include <plat/path.h>
#include <testkit/fixture.h>
#include <testkit/pages.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace faxsteps::testing {

using Bytes = std::vector<uint8_t>;

struct Entries {
  SeqTableFn init = nullptr, enq = nullptr, exit = nullptr, send = nullptr, recv = nullptr, eraseReceived = nullptr,
             mprint = nullptr, dprint = nullptr;
  SeqJobFn cancel = nullptr, listsJob = nullptr, dropJob = nullptr, dcTransfer = nullptr, dcClose = nullptr;
  SeqDCOpenFn dcOpen = nullptr;
  SeqPortReadFn portRead = nullptr;
  SeqPortWriteFn portWrite = nullptr;
};

class ChainTest : public testkit::SuiteRootTest {
 protected:
  devsim::DeviceProfile profile;
  std::map<std::string, uint32_t> numbers = {{"Command Timer", 5}, {"Response Timer", 1}, {"Receive Timer3", 30}};
  std::string faults = devsim::kAnswerAtOnce;  // the device's fault plan

  // Installs the settings, starts the device and binds the library; the
  // table is read and allocated, its job block zero.
  void start();
  void TearDown() override;

  // The session of a test.
  int32_t init() { return seq.init(nullptr, &table); }
  int32_t exit() { return seq.exit(nullptr, &table); }

  template <class F>
  auto dev(F&& f) {
    return fax->with(std::forward<F>(f));
  }
  size_t runs(uint16_t code) const { return device->runs(code); }
  std::string log() const { return chain_.log(); }
  std::string folder(const std::string& name) const { return chain_.folder(name); }
  // The sample fax document written by the suite's own program.
  std::string sampleFax(const std::string& path);

  // Row fields.
  uint8_t* out() { return table.lpJobBlock->OutRow; }
  uint8_t* in() { return table.lpJobBlock->InRow; }
  static void setText(uint8_t* row, RowField f, const std::string& text);
  static std::string text(const uint8_t* row, RowField f);
  // A send job: its file in the out folder, its page counts and number.
  void sendJob(const std::string& jobFile, int pages, int sent, const std::string& number = "0123N45");

  // The device's end of the link, for raw bytes.
  int deviceFd() const { return chain_.deviceFd(); }

 private:
  devsim::DeviceChain chain_;  // declared first: the names below refer into it

 protected:
  std::unique_ptr<devsim::Device>& device = chain_.device;
  std::unique_ptr<devsim::FaxDevice>& fax = chain_.fax;
  devsim::Installed& installed = chain_.installed;
  std::string &inFolder = chain_.inFolder, &outFolder = chain_.outFolder, &scanFolder = chain_.scanFolder;
  mfp::MfpSystemTable table{};
  Entries seq;

 private:
  plat::Library lib_;
  bool tableMade_ = false;
};

// Fax coding with the codec library bound by name: the page's bits coded
// least significant bit first.
enum class Coding { Mh, Mr, Mmr };
Bytes codePage(const testkit::Page& page, Coding coding);
// A little-endian TIFF of the pages, written by libtiff (FillOrder 1).
bool writeFaxTiff(const std::string& path, const std::vector<testkit::Page>& pages, uint16_t compression,
                  uint32_t options);
// The strips of a TIFF as libtiff reads them.
std::vector<Bytes> stripsOf(const std::string& path);

}  // namespace faxsteps::testing
