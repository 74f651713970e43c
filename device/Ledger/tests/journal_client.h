#pragma once
// The journal as its callers see it: Ledger loaded by name and its entries
// bound, and the records built as the fax sender and the device stack fill
// them.
#include <ledger/ledger.h>

#include <plat/library.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace ledger::testing {

struct Journal {
  plat::Library lib;
  MfpCreateRecordFn create = nullptr;
  MfpTiffFileRenameFn rename = nullptr;
  MfpRemakeRecordFn remake = nullptr;
  MfpWaitReadyFn waitReady = nullptr;
  MfpSendRecordFn take = nullptr;
  MfpDoingNowDoneFn done = nullptr;
  MfpRetryRecordFn retry = nullptr;
  MfpCancelRecordFn cancel = nullptr;
  MfpDelSendRecordFn del = nullptr;
  MfpCreateRecvRecordFn createRecv = nullptr;
  MfpWaitRecvReadyFn recvReady = nullptr;
  MfpDelRecvRecordFn delRecv = nullptr;
  MfpSetNetworkFn setNetwork = nullptr;
  MfpReleaseNetworkFn releaseNetwork = nullptr;

  // Loads Ledger from the program folder; false when a name is missing.
  bool load(std::string& why) {
    lib = plat::Library::load("Ledger.DLL");
    if (!lib) {
      why = lib.error();
      return false;
    }
    bool ok = true;
    auto bind = [&](auto& fn, const char* name) {
      fn = lib.function<std::remove_reference_t<decltype(fn)>>(name);
      if (fn == nullptr) {
        why += std::string(name) + " ";
        ok = false;
      }
    };
    bind(create, "MfpCreateRecord");
    bind(rename, "MfpTiffFileRename");
    bind(remake, "MfpRemakeRecord");
    bind(waitReady, "MfpWaitReady");
    bind(take, "MfpSendRecord");
    bind(done, "MfpDoingNowDone");
    bind(retry, "MfpRetryRecord");
    bind(cancel, "MfpCancelRecord");
    bind(del, "MfpDelSendRecord");
    bind(createRecv, "MfpCreateRecvRecord");
    bind(recvReady, "MfpWaitRecvReady");
    bind(delRecv, "MfpDelRecvRecord");
    bind(setNetwork, "MfpSetNetwork");
    bind(releaseNetwork, "MfpReleaseNetwork");
    return ok;
  }
};

// A send job record as the fax sender fills it: every field padded with
// blanks; `fields` names send_job fields by column name.
inline std::string SendJob(const std::map<std::string, std::string>& fields = {}) {
  std::string r(kSendJobRecordSize, ' ');
  namespace f = send_job;
  const std::map<std::string, Field> at = {
      {"JobId", f::JobId},       {"DRVName", f::DRVName},   {"DRVType", f::DRVType},   {"PortId", f::PortId},
      {"JobFile", f::JobFile},   {"Pages", f::Pages},       {"EntryTime", f::EntryTime}, {"EndTime", f::EndTime},
      {"APName", f::APName},     {"OFName", f::OFName},     {"ComName", f::ComName},   {"CSName", f::CSName},
      {"CSNumber", f::CSNumber}, {"CSSubAdr", f::CSSubAdr}, {"CSPass", f::CSPass},     {"CSRemote", f::CSRemote},
      {"CSPages", f::CSPages},   {"CSBps", f::CSBps},       {"CSRetry", f::CSRetry},   {"CSDuration", f::CSDuration},
      {"DelFlag", f::DelFlag},   {"RestRecCnt", f::RestRecCnt}};
  std::map<std::string, std::string> all = {{"JobId", "0"},      {"DRVName", "FaxDriver"}, {"DRVType", "0"},
                                            {"PortId", "2"},     {"JobFile", "SND00000.rqt"}, {"Pages", "3"},
                                            {"DelFlag", "0"},    {"RestRecCnt", "0"},      {"CSNumber", "0123456"},
                                            {"ComName", "DESK1"}};
  for (const auto& [k, v] : fields) all[k] = v;
  for (const auto& [k, v] : all) {
    const Field& fd = at.at(k);
    std::memcpy(r.data() + fd.offset, v.data(), std::min(v.size(), fd.width));
  }
  return r;
}

inline std::string RowText(const uint8_t* row, Field f) {
  const char* p = reinterpret_cast<const char*>(row + f.offset);
  return std::string(p, strnlen(p, f.width));
}
inline int32_t RowInt(const uint8_t* row, Field f) { return FieldInt(row, f); }

}  // namespace ledger::testing
