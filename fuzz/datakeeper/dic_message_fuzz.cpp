// One input read as a DIC port message: no accessor may read outside the
// bytes, and what the readers hand back must lie inside them.
#include <datakeeper/dic_message.h>
#include <datakeeper/trace.h>
#include <plat/bytes.h>

#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

namespace {

// Drops the trace lines, but formats them as a real sink would take them.
class NullSink : public datakeeper::CTraceSink {
 public:
  void Write(std::string_view) override {}
};

void inside(const void* p, size_t n, const std::vector<uint8_t>& bytes) {
  if (n == 0) return;
  const auto* b = static_cast<const uint8_t*>(p);
  if (b < bytes.data() || b + n > bytes.data() + bytes.size()) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace datakeeper;
  static NullSink sink;
  CScopedTraceSink scoped(&sink);
  // A copy of its own, the exact size of the input, so that a read past the
  // end is seen by the sanitizers.
  std::vector<uint8_t> bytes(data, data + size);
  CDICMessage msg(bytes.data(), bytes.size());
  msg.Dump();
  if (CDICHeader* h = msg.Header()) {
    (void)h->MsgId();
    (void)h->PortName();
    // A data view stands only behind a whole head.
    if (msg.Data() && h->HeadSize() > h->Size()) std::abort();
  }
  if (CDICDataCfp* d = msg.Data()) {
    const size_t fixed = d->GetFixSize();
    if (d->AdditionalSize() > 0 && fixed + d->AdditionalSize() != d->MaxBuff()) std::abort();
    (void)d->OpenReq(), (void)d->OpenRes(), (void)d->CloseRes(), (void)d->SendReq(), (void)d->SendRes();
    (void)d->Progress(), (void)d->OnOffReq(), (void)d->OnOffRes();
    if (auto* i = d->OpenResInfo()) inside(i, sizeof *i, bytes);
    if (auto* i = d->CloseResInfo()) inside(i, sizeof *i, bytes);
    if (auto* i = d->SendReqInfo()) inside(i, sizeof *i, bytes);
    if (auto* i = d->SendResInfo()) inside(i, sizeof *i, bytes);
    if (auto* i = d->ProgressInfo()) inside(i, sizeof *i, bytes);
    if (auto* i = d->OnOffReqInfo()) inside(i, sizeof *i, bytes);
    if (auto* i = d->OnOffResInfo()) inside(i, sizeof *i, bytes);
    d->DumpOpenResInfo(), d->DumpCloseResInfo(), d->DumpSendReqInfo(), d->DumpSendResInfo();
    // Offsets and sizes taken from the input itself.
    if (size >= 8) {
      const size_t offset = plat::bytes::le16(data + size - 2), n = plat::bytes::le16(data + size - 4);
      if (const uint8_t* p = d->GetAdditionalData(offset, n)) inside(p, n, bytes);
    }
  }
  DicSendRequestView request;
  if (ReadPortSendReq(msg, request)) {
    inside(request.data.data(), request.data.size(), bytes);
    inside(request.faxStatusKey.data(), request.faxStatusKey.size(), bytes);
    inside(request.psaveStatusKey.data(), request.psaveStatusKey.size(), bytes);
  }
  const DIC_SEND_RES_INFO_CFP* info = nullptr;
  std::string_view reply;
  if (ReadPortSendRes(msg, info, reply)) inside(reply.data(), reply.size(), bytes);
  return 0;
}
