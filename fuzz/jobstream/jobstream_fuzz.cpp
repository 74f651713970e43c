// Input: one byte of piece size, then the stream.  The reader must cover
// every byte exactly once, in order, whatever the pieces; the rewriter's
// reading must accept or refuse the stream without reading beyond it.
#include <jobstream/jobstream.h>
#include <plat/file.h>
#include <rewriter.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const size_t piece = 1 + data[0];
  const uint8_t* stream = data + 1;
  const size_t n = size - 1;

  jobstream::Reader reader({'r'});
  uint64_t covered = 0;
  auto drain = [&] {
    while (auto item = reader.next()) {
      if (item->offset != covered || item->size == 0) std::abort();
      if (item->kind == jobstream::Item::Kind::Record && item->size != 4 && item->data.size() + 4 != item->size) {
        std::abort();
      }
      covered += item->size;
    }
  };
  for (size_t at = 0; at < n; at += piece) {
    reader.feed(std::span<const uint8_t>(stream + at, std::min(piece, n - at)));
    drain();
  }
  reader.finish();
  drain();
  if (covered != n) std::abort();

  static const std::string path = [] {
    const char* tmp = std::getenv("TMPDIR");
    return std::string(tmp && *tmp ? tmp : "/tmp") + "/jobstream-fuzz-" + std::to_string(::getpid());
  }();
  if (FILE* f = std::fopen(path.c_str(), "wb")) {
    std::fwrite(stream, 1, n, f);
    std::fclose(f);
  }
  plat::file::File file;
  if (file.openRead(path) != plat::file::Status::Ok) return 0;
  rewriter::Job job;
  if (rewriter::readJob(file, job) == 0) {
    for (const auto& p : job.pages) {
      if (p.start > p.end || p.end > n) std::abort();
    }
    if (job.pages.size() > rewriter::kMaxPages || job.settings.A.size() > rewriter::kMaxJobText) std::abort();
  }
  return 0;
}
