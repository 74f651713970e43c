// A printer's spooler module for tests: it asks the user about every job
// with a Retry/Cancel box and sends the job on only if the answer is Retry.
// The printer's data "TestBox" changes the boxes: "retry once" asks once,
// "tell" only tells, in a box with OK alone; the job then goes on.
#include <plat/export.h>
#include <plat/spool.h>

#include <new>
#include <string_view>

namespace {

struct TestJob {
  plat::spool::Handle printer;
  bool go = false;
};

}  // namespace

NV_ENTRY void* DrvSplStartDoc(void* printer, uint32_t) {
  auto* job = new (std::nothrow) TestJob{static_cast<plat::spool::Handle>(printer)};
  if (!job) return nullptr;
  char box[32] = {};
  uint32_t type = 0, needed = 0;
  plat::spool::getPrinterData(job->printer, "TestBox", &type, box, sizeof box - 1, &needed);
  const std::string_view kind(box);
  if (kind == "tell") {
    plat::spool::spoolerMessageBox("Toner low", "Device", 0x0);
    job->go = true;
    return job;
  }
  // Retry three times, then the policy gives up.
  for (int i = 0; i < (kind == "retry once" ? 1 : 4); ++i) {
    job->go = plat::spool::spoolerMessageBox("Toner low", "Device", 0x5) == 4;
  }
  return job;
}
NV_ENTRY int DrvSplStartPage(void*) { return 1; }
NV_ENTRY int DrvSplEndPage(void*) { return 1; }
NV_ENTRY int DrvSplWritePrinter(void* record, void* data, uint32_t size, uint32_t* written) {
  auto* job = static_cast<TestJob*>(record);
  return job->go && plat::spool::writePrinter(job->printer, data, size, written) == 0;
}
NV_ENTRY void DrvSplEndDoc(void*) {}
NV_ENTRY int DrvSplAbort(void*) { return 1; }
NV_ENTRY void DrvSplClose(void* record) { delete static_cast<TestJob*>(record); }
