#include "device_fixture.h"

#include <cstdio>
#include <cstdlib>

namespace datakeeper::testing {

void DeviceTest::start() {
  scoped = std::make_unique<CScopedTraceSink>(&trace);
  ASSERT_TRUE(chain.start(root(), options)) << chain.error();
  mfp = devsim::ServeMfpDevice(*chain.fax, options.profile);
  executor = std::make_unique<CCfplibIf>();
  block = std::make_shared<CItcThreadControlBlock>();
  ASSERT_EQ(block->Init(CTcbInitInfo()), 1);
  ASSERT_EQ(block->InitQueues(CItcTcbInitInfo()), 1);
  executor->SetControl(block.get());
}

void DeviceTest::TearDown() {
  if (HasFailure() && std::getenv("DATAKEEPER_SHOW_TRACE") != nullptr)
    for (const std::string& line : trace.Lines()) std::fprintf(stderr, "%s", line.c_str());
  // The executor goes first: with the last loader FaxProto is unloaded.
  executor.reset();
  chain.stop();
  scoped.reset();
  SuiteRootTest::TearDown();
}

bool DeviceTest::Run(CDICMessageAutoBuff& request, std::vector<uint8_t>& answer) {
  executor->SetReq(&request);
  const bool done = executor->DoReq() == 1 && executor->GetRes();
  if (done) answer.assign(executor->GetRes()->Bytes(), executor->GetRes()->Bytes() + executor->GetRes()->Length());
  executor->SetReq(nullptr);
  return done;
}

SendAnswer DeviceTest::Send(uint32_t cfpDataType, const std::string& data, const std::string& faxKey,
                            const std::string& psaveKey) {
  DicSendRequest r;
  r.dwDataId = nextDataId++;
  r.dwDummyReadInterval = dummyReadMs;
  r.dwCfpDataType = cfpDataType;
  r.data = data;
  r.faxStatusKey = faxKey;
  r.psaveStatusKey = psaveKey;
  CDICMessageAutoBuff request;
  SendAnswer out;
  std::vector<uint8_t> bytes;
  if (!BuildPortSendReq(request, kCfpPortName, r) || !Run(request, bytes)) return out;
  CDICMessage answer(bytes.data(), bytes.size());
  const DIC_SEND_RES_INFO_CFP* info = nullptr;
  std::string_view reply;
  if (!ReadPortSendRes(answer, info, reply) || answer.Data()->SendRes()->dwDataId != r.dwDataId) return out;
  out.answered = true;
  out.dicError = info->dwDicError;
  out.cfpDataType = info->dwCfpDataType;
  out.reply.assign(reply);
  return out;
}

uint32_t DeviceTest::OnOffLine(uint32_t setting) {
  CDICMessageAutoBuff request;
  std::vector<uint8_t> bytes;
  if (!BuildPortOnOffLineReq(request, kCfpPortName, setting) || !Run(request, bytes)) return 0xBADBAD;
  CDICMessage answer(bytes.data(), bytes.size());
  const DIC_ONOFFLINE_RES_INFO_CFP* info = answer.Data() ? answer.Data()->OnOffResInfo() : nullptr;
  return info ? info->dwDicError : 0xBADBAD;
}

std::vector<DIC_SEND_PROGRESS_INFO_CFP> DeviceTest::Progress() {
  std::vector<DIC_SEND_PROGRESS_INFO_CFP> out;
  uint8_t buffer[512];
  uint32_t length = 0, needed = 0;
  while (block->MasterRecvMessage(buffer, sizeof buffer, &length, &needed, true)) {
    CDICMessage m(buffer, length);
    if (const DIC_SEND_PROGRESS_INFO_CFP* p = m.Data() ? m.Data()->ProgressInfo() : nullptr) out.push_back(*p);
  }
  return out;
}

}  // namespace datakeeper::testing
