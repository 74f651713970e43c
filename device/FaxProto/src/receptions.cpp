// Received documents between their fetch and their erase in the device.
#include "proto.h"

#include <faxsteps/job_rows.h>

#include <algorithm>
#include <cstring>

namespace faxproto {

namespace {

constexpr size_t kMostKept = 64;

}  // namespace

std::string StoredReceptions::identityOf(const mfp::MfpJobBlock& jb) {
  namespace in = faxsteps::in_row;
  std::string id = std::to_string(jb.InFrn);
  for (faxsteps::RowField f : {in::CSRemote, in::CSPages, in::CSDuration, in::CSBps}) {
    const char* text = reinterpret_cast<const char*>(jb.InRow + f.offset);
    id += '|';
    id.append(text, strnlen(text, f.width));
  }
  return id;
}

bool StoredReceptions::holds(const std::string& identity) const {
  return std::find(kept_.begin(), kept_.end(), identity) != kept_.end();
}

void StoredReceptions::add(const std::string& identity) {
  if (holds(identity)) return;
  kept_.push_back(identity);
  if (kept_.size() > kMostKept) kept_.pop_front();
}

void StoredReceptions::forget(const std::string& identity) {
  kept_.erase(std::remove(kept_.begin(), kept_.end(), identity), kept_.end());
}

namespace {

// Asks the device to erase the document it announced; true when it did.
bool eraseInDevice(Proto& p) {
  const int32_t r = p.seq.eraseReceived(nullptr, &p.table);
  p.log(r, r == 0 ? "received document erased in the device" : "received document kept in the device");
  return r == 0;
}

}  // namespace

bool ReceptionIsNew(Proto& p) {
  p.receiving = StoredReceptions::identityOf(*p.table.lpJobBlock);
  if (!p.stored.holds(p.receiving)) return true;
  p.log(p.table.lpJobBlock->InFrn, "received document stored already: not fetched again");
  if (eraseInDevice(p)) p.stored.forget(p.receiving);
  p.receiving.clear();
  return false;
}

bool ReceptionStored(Proto& p) {
  if (p.receiving.empty()) return true;
  const bool erased = eraseInDevice(p);
  if (erased) p.stored.forget(p.receiving);
  else p.stored.add(p.receiving);
  p.receiving.clear();
  return erased;
}

}  // namespace faxproto
