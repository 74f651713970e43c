// The JobStatus decoders: the first two bytes are the answer's flags, the
// rest its parameters; both rows are written only inside themselves.
#include <job_status.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const uint16_t flags = static_cast<uint16_t>(data[0] | (data[1] << 8));
  // The parameters in their own allocation, so that a read past them is seen.
  std::vector<uint8_t> params(data + 2, data + size);
  const faxsteps::Params p{params.data(), params.size()};
  std::vector<uint8_t> out(faxsteps::kOutRowSize + 16, 0xA5), in(faxsteps::kInRowSize + 16, 0xA5);
  std::memcpy(out.data(), data + 2, std::min<size_t>(size - 2, faxsteps::kOutRowSize));
  faxsteps::DecodeOutputResult(flags, p, out.data());
  faxsteps::DecodeInputResult(flags, p, in.data());
  for (size_t i = 0; i < 16; ++i)
    if (out[faxsteps::kOutRowSize + i] != 0xA5 || in[faxsteps::kInRowSize + i] != 0xA5) std::abort();
  return 0;
}
