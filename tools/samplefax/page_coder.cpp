#include "page_coder.h"

#include <cstring>
#include <vector>

namespace {

constexpr uint32_t kOutputRoom = 65536;

// The codec hands over every full output buffer; the bytes are kept in the
// string named by the record's user data.
void collect(PACK32CSTR* rec) {
  std::string* coded = nullptr;
  std::memcpy(&coded, rec->UserData, sizeof coded);
  coded->append(reinterpret_cast<const char*>(rec->lpCBuff), rec->lenCBuff);
}

}  // namespace

const char* codingName(FaxCoding coding) {
  return coding == FaxCoding::MH ? "MH" : coding == FaxCoding::MR ? "MR" : "MMR";
}

bool codePage(const FaxLibraries& libs, const FaxPage& page, FaxCoding coding, std::string& coded) {
  std::vector<uint8_t> output(kOutputRoom);
  std::vector<uint8_t> work1(2 * size_t(page.width) + 10), work2(work1.size());
  std::vector<uint8_t> context(2048);
  PACK32CSTR rec;
  std::memset(&rec, 0, sizeof rec);
  rec.Command = CODEC_START;
  // MH and MR with byte-aligned EOL codes; MMR as it is.
  rec.CodingMethod = coding == FaxCoding::MH ? 130 : coding == FaxCoding::MR ? 132 : 6;
  rec.EolCount = 6;
  rec.KFactor = coding == FaxCoding::MMR ? 2 : 0;
  rec.lpCBuff = output.data();
  rec.szCBuff = kOutputRoom;
  rec.lpIBuff = const_cast<uint8_t*>(page.bits.data());
  rec.PitchIBuff = static_cast<uint16_t>(page.stride * 8);
  rec.HeightIBuff = static_cast<uint16_t>(page.height);
  rec.ImageWidth = static_cast<uint16_t>(page.width);
  rec.ImageHeight = static_cast<uint32_t>(page.height);
  rec.lpWork1 = work1.data();
  rec.lpWork2 = work2.data();
  rec.lpContext = context.data();
  rec.CallBack = collect;
  coded.clear();
  std::string* target = &coded;
  std::memcpy(rec.UserData, &target, sizeof target);
  if (libs.compress(&rec) != CODEC_DONE) return false;
  coded.append(reinterpret_cast<const char*>(output.data()), rec.lenCBuff);
  return !coded.empty();
}
