// Records of Original documents as a damaged or crafted file may hold them,
// read in both layouts: nothing is read outside the record, and what is read
// flattens and reads back the same.
#include "store.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  namespace pdk = scribe::pdk;
  // The first byte picks the layout; the rest is the record.
  if (size < 1) return 0;
  uint32_t version = data[0] & 1 ? pdk::kVersionFirst : pdk::kVersionCurrent;
  std::vector<uint8_t> rec(data + 1, data + size);
  pdk::Record r;
  if (!pdk::parseRecord(rec, version, r)) return 0;
  pdk::Bytes flat = pdk::flattenRecord(r);
  if (flat.empty()) return 0;
  pdk::Record again;
  if (!pdk::parseRecord(flat, pdk::kVersionCurrent, again) || !(again == r)) std::abort();
  return 0;
}
