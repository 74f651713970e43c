// The client's reading of any reply bytes: a server that answers anything
// to a fixed round of requests.  Every operation ends with a result,
// nothing crashes, hangs or allocates past what really arrives.
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <thread>

#include <plat/socket.h>

#include "storeclient/StoreClient.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 100000) return 0;
  int replies[2], requests[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, replies) != 0) return 0;
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, requests) != 0) {
    close(replies[0]);
    close(replies[1]);
    return 0;
  }
  // The server's side: the replies all sent at once, the requests drained.
  std::thread server([&] {
    plat::net::Socket out(replies[1]);
    out.writeAll(data, size, plat::net::Deadline::afterMs(2000));
    shutdown(out.release(), SHUT_WR);
  });
  std::thread drain([&] {
    char sink[65536];
    while (read(requests[1], sink, sizeof sink) > 0) {
    }
  });
  {
    CStoreClient c;
    c.AdoptSession(replies[0], requests[0], 200);
    char header[gatedb::kHeaderSize] = {};
    char* out = nullptr;
    uint32_t status = 0, length = 0;
    int logLength = 0;
    std::vector<char> record(gatedb::kRecordSize, 0);
    char names[40] = "one";
    int32_t ids[2] = {1, 2};
    int version = 0;
    char text[32];
    for (int round = 0; round < 2; ++round) {
      c.OpenDB("C:\\gw\\fuzz.gwd", 1, 0);
      c.GetHeader(header);
      c.GetDBVersion(version);
      c.GetDBAdminName(text, sizeof text);
      c.SetDBPassword("pw");
      if (c.GetRecordList(&out, status, length) == gatedb::S_OK) c.ClearArray(out);
      if (c.GetRecordByName(names, sizeof names, &out, status, gatedb::kAllMatches) == gatedb::S_OK) c.ClearArray(out);
      if (c.GetRecordById(reinterpret_cast<char*>(ids), sizeof ids, &out, status) == gatedb::S_OK) c.ClearArray(out);
      if (c.QueryDomain("d.example", &out, status, gatedb::kFirstMatch) == gatedb::S_OK) c.ClearArray(out);
      if (c.QueryCode(record.data(), &out, status, gatedb::kLeastUsed) == gatedb::S_OK) c.ClearArray(out);
      if (c.GetLog(&out, logLength) == gatedb::S_OK) c.ClearArray(out);
      c.SetRecordList(record.data(), static_cast<uint32_t>(record.size()));
      c.AppendToLog(record.data());
      c.CloseDB();
    }
    c.Disconnect();
  }
  server.join();
  drain.join();
  close(replies[1]);
  close(requests[1]);
  return 0;
}
