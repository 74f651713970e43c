// The session dispatcher fed any request bytes over a socket pair, with a
// small database in its data folder: every input ends the session with a
// result, nothing crashes, hangs or reads past a buffer.
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <thread>

#include <plat/path.h>
#include <testkit/suite_root.h>

#include "gatedb/server.h"
#include <testkit/gatedb_fixture.h>

namespace {

namespace fx = gatedb::fixture;

struct DispatchFuzzPlace {
  testkit::TempRoot root;
  std::vector<uint8_t> database;
  std::string path;
  gatedb::ServerContext context;
  DispatchFuzzPlace() {
    plat::path::ensureFolder(root.at("c/gw"));
    path = root.at("c/gw/fuzz.gwd");
    auto a = fx::makeRecord(1, "g1", "d1", "49", "89");
    auto b = fx::makeRecord(2, "g2", "d2", "33", "1");
    fx::addGroup(b, "49", {"89"});
    b.flags = 0x100;
    database = fx::databaseBytes({a, b});
    context.settings.dataFolders = {"C:\\gw"};
    context.settings.requestTimeoutMs = 20;
    context.settings.maxRecords = 50;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static DispatchFuzzPlace place;
  if (size > 100000) return 0;
  plat::file::replaceContent(place.path, place.database);
  int request[2], reply[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, request) != 0) return 0;
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, reply) != 0) {
    close(request[0]);
    close(request[1]);
    return 0;
  }
  // The client's side: everything is sent, the request side closed, and
  // every reply read until the server closes.
  std::thread client([&] {
    plat::net::Socket out(request[1]);
    out.writeAll(data, size, plat::net::Deadline::afterMs(2000));
    shutdown(out.release(), SHUT_WR);
    char sink[4096];
    while (read(reply[1], sink, sizeof sink) > 0) {
    }
  });
  {
    gatedb::CServerProtocol pair;
    pair.Adopt(request[0], reply[0]);
    pair.reply().SetTimeout(2000);
    gatedb::DBServer_Dispatch(pair, place.context);
  }
  client.join();
  close(request[1]);
  close(reply[1]);
  return 0;
}
