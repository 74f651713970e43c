#pragma once
// The send-journal row and the receive record as they cross the journal's
// boundary: the journal's own layouts (ledger/ledger.h) under the names the
// device steps use.  Numbers are little-endian, texts left-aligned without
// terminator; numeric columns other than the integers travel as
// right-aligned decimal text of their width.
#include <ledger/ledger.h>

#include <cstddef>
#include <cstdint>

namespace faxsteps {

using RowField = ledger::Field;

inline constexpr size_t kOutRowSize = ledger::kOutJobRowSize;
namespace out_row = ledger::out_job;

inline constexpr size_t kInRowSize = ledger::kInJobRowSize;
namespace in_row = ledger::in_job;

inline int32_t rowInt(const uint8_t* row, RowField f) { return ledger::FieldInt(row, f); }
inline void setRowInt(uint8_t* row, RowField f, int32_t value) { ledger::PutFieldInt(row, f, value); }

}  // namespace faxsteps
