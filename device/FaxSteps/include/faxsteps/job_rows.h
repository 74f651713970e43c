#pragma once
// The send-journal row and the receive record as they cross the journal's
// boundary: byte-packed images, numbers little-endian, texts left-aligned
// without terminator.  Numeric columns other than the integers travel as
// right-aligned decimal text of their width.
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace faxsteps {

// A field of a row: its offset and width.
struct RowField {
  size_t offset;
  size_t width;
};

inline constexpr size_t kOutRowSize = 418;
namespace out_row {
inline constexpr RowField RecId{0, 4};
inline constexpr RowField JobId{4, 1};
inline constexpr RowField Status{5, 2};
inline constexpr RowField ErrCode{7, 2};
inline constexpr RowField JobFile{27, 24};
inline constexpr RowField Pages{51, 3};
inline constexpr RowField BcId{94, 4};
inline constexpr RowField CSNumber{248, 80};
inline constexpr RowField CSSubAdr{328, 20};
inline constexpr RowField CSPass{348, 20};
inline constexpr RowField CSRemote{368, 20};
inline constexpr RowField CSPages{388, 3};
inline constexpr RowField CSBps{391, 10};
inline constexpr RowField CSRetry{401, 2};
inline constexpr RowField CSDuration{403, 3};
inline constexpr RowField RestRecCnt{416, 2};
}  // namespace out_row

inline constexpr size_t kInRowSize = 256;
namespace in_row {
inline constexpr RowField RecId{0, 4};
inline constexpr RowField JobId{4, 1};
inline constexpr RowField ErrCode{7, 2};
inline constexpr RowField DRVType{25, 1};
inline constexpr RowField PortId{26, 1};
inline constexpr RowField JobFile{27, 24};
inline constexpr RowField ScanPages{51, 3};
inline constexpr RowField CSRemote{152, 20};
inline constexpr RowField CSSubAdr{172, 20};
inline constexpr RowField CSPass{192, 20};
inline constexpr RowField CSPages{212, 3};
inline constexpr RowField CSBps{215, 10};
inline constexpr RowField CSDuration{225, 3};
}  // namespace in_row

inline int32_t rowInt(const uint8_t* row, RowField f) {
  if (f.width == 2) {
    int16_t v;
    std::memcpy(&v, row + f.offset, 2);
    return v;
  }
  int32_t v;
  std::memcpy(&v, row + f.offset, 4);
  return v;
}
inline void setRowInt(uint8_t* row, RowField f, int32_t value) {
  if (f.width == 2) {
    const int16_t v = static_cast<int16_t>(value);
    std::memcpy(row + f.offset, &v, 2);
  } else {
    std::memcpy(row + f.offset, &value, 4);
  }
}

}  // namespace faxsteps
