// An auto-dial list file as the send client reads it: whatever the bytes,
// the reader ends with one of its outcomes and keeps only whole entries.
#include <telvora/AutoDialFiles.h>

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  telvora::AutoDialList list;
  const telvora::FileRead r = list.Decode(std::span(data, size), "in.gwa");
  if (r == telvora::FileRead::WrongSignature && !list.entries.empty()) std::abort();
  if (list.path != "in.gwa" && r != telvora::FileRead::EndedEarly) std::abort();
  return 0;
}
