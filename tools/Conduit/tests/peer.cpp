// The other side of the cross-process tests.
//   conduit_peer send <map> <lock> <event> <count>
//     opens the channel as sender 7 and sends "m0" .. "m<count-1>".
//   conduit_peer client <base> <key>
//     connects (exit code 1 when refused); then answers each
//     message with "echo:" and the message, and on "bye" disconnects.
//     On "quit" it ends without disconnecting.
//   conduit_peer trace <early event> <go event>
//     traces "early" (the channel does not exist yet), sets the first
//     event, waits for the second, then traces a line of 300 characters
//     and "late".  Exit code 0 when the first call gave 0 and the later 1.
#include <conduit/Conduit.h>

#include <plat/ipc.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <chrono>

int main(int argc, char** argv) {
  if (argc == 6 && std::strcmp(argv[1], "send") == 0) {
    IPCSender sender;
    if (!sender.Open(7, argv[2], argv[3], argv[4])) return 3;
    int count = std::atoi(argv[5]);
    for (int i = 0; i < count; ++i) {
      std::string m = "m" + std::to_string(i);
      // A full ring: give the receiver room (and the lock) before trying again.
      while (!sender.Send(m.data(), uint32_t(m.size())))
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return 0;
  }
  if (argc == 4 && std::strcmp(argv[1], "client") == 0) {
    IPCClient client(argv[2], 4096);
    if (!client.Connect(argv[3])) return 1;
    client.SetRecvTimeout(10000);
    for (;;) {
      char buf[512];
      uint32_t len = 0, from = 0;
      if (!client.Recv(buf, sizeof buf, &len, &from)) return 4;
      std::string m(buf, len);
      if (m == "bye") return client.Disconnect() ? 0 : 5;
      if (m == "quit") return 0;
      std::string answer = "echo:" + m;
      if (!client.Send(answer.data(), uint32_t(answer.size()))) return 6;
    }
  }
  if (argc == 4 && std::strcmp(argv[1], "trace") == 0) {
    const int early = MfpTraceString("early\n");
    plat::ipc::Event told, go;
    if (plat::ipc::Event::open(argv[2], told) != plat::ipc::Result::Ok ||
        plat::ipc::Event::open(argv[3], go) != plat::ipc::Result::Ok)
      return 3;
    told.set();
    if (!plat::ipc::wait(go, 10000).signalled()) return 4;
    const int line = MfpTrace("%s\n", std::string(300, 'x').c_str());
    const int late = MfpTraceString("late");
    return early == 0 && line == 1 && late == 1 ? 0 : 5;
  }
  return 2;
}
