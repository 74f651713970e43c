// A second process on the journal, as the fax sender and the port
// controller are: "enter <folder> <n> <out>" enters n lone jobs and
// releases each; "take <folder> <n> <out>" takes and ends jobs until it
// has ended n.  Each writes one line per job to <out> ("entered 7",
// "taken 7") and "end" when it is done.
#include <plat/program_options.h>
#include <testkit/journal_client.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

int main(int argc, char** argv) {
  plat::options::answer(argc, argv,
                        {.program = "LedgerClient",
                         .arguments = "enter|take FOLDER N OUT",
                         .about = "A second process on the journal, for tests.",
                         .firstOnly = true});
  if (argc != 5) return 2;
  const std::string op = argv[1], folder = argv[2], out = argv[4];
  const int n = std::atoi(argv[3]);
  ledger::testing::Journal j;
  std::string why;
  if (!j.load(why)) {
    std::fprintf(stderr, "LedgerClient: %s\n", why.c_str());
    return 3;
  }
  std::FILE* f = std::fopen(out.c_str(), "w");
  if (f == nullptr) return 4;
  int failures = 0;
  if (op == "enter") {
    const std::string record = ledger::testing::SendJob({{"ComName", "CLIENT"}});
    const int32_t lone = 0;
    for (int i = 0; i < n; ++i) {
      const int32_t id = j.create(folder.c_str(), record.c_str(), &lone);
      const int32_t ready = id < 1 || id > 999 ? 0 : j.waitReady(folder.c_str(), &id);
      if (ready != 1) {
        ++failures;
        std::fprintf(f, "failed %d ready %d\n", id, ready);
      } else {
        std::fprintf(f, "entered %d\n", id);
      }
      std::fflush(f);
    }
  } else if (op == "take") {
    // A bound for a loaded machine; giving up is a failure the output names.
    const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(5);
    int ended = 0;
    for (; ended < n && std::chrono::steady_clock::now() < until;) {
      uint8_t row[ledger::kOutJobRowSize] = {};
      const int32_t r = j.take(folder.c_str(), row);
      if (r == 0) {  // nothing to take yet: a port program's pace of asking again
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        continue;
      }
      const int32_t id = ledger::testing::RowInt(row, ledger::out_job::RecId);
      const int32_t d = r == 1 ? j.done(folder.c_str(), row, &id) : 0;
      if (r != 1 || d != 1) {
        ++failures;
        std::fprintf(f, "failed take %d done %d\n", r, d);
      } else {
        std::fprintf(f, "taken %d\n", id);
      }
      std::fflush(f);
      ++ended;
    }
    if (ended < n) {
      ++failures;
      std::fprintf(f, "gave up after %d of %d\n", ended, n);
    }
  } else {
    return 2;
  }
  std::fprintf(f, "end\n");
  std::fclose(f);
  return failures == 0 ? 0 : 1;
}
