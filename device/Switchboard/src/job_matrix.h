#pragma once
// The job matrix: which kinds of device job may start while others run.
// Row i, from the setting of kind i, lists the kinds that may start while
// kind i runs.  The running kinds are marked with their owner's process id
// in the JobOwner words of the demand buffer.
#include <mfp/port_block.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace switchboard {

inline constexpr int kJobKinds = 13;

struct JobMatrix {
  bool allowed[kJobKinds][kJobKinds] = {};  // [running][starting]
  int count = 0;
};

// The owner words, 13 of them (atomic access to the shared words).
struct JobOwners {
  uint8_t* demand = nullptr;
  int32_t get(int kind) const;
  void set(int kind, int32_t pid) const;
};

// The setting names of the thirteen kinds.
const char* JobKindSetting(int kind);

// MfpMatrixSet: reads the rows from the `subkey` settings (PtlCtrl.cfg in
// the current folder names the key) and clears the owner words.  0, or the
// error number when the current folder cannot be read.
int MfpMatrixSet(JobMatrix& matrix, const JobOwners& owners);
// Builds one row from its comma list.
void MatrixRowFromText(JobMatrix& matrix, int row, const std::string& text);
// MfpMatrixCheck: 0 the command may go now (its kind is marked), k + 1 kind
// k forbids it.
int MfpMatrixCheck(const JobMatrix& matrix, uint16_t code, uint32_t channelType, uint16_t kindWord, int32_t pid,
                   const JobOwners& owners);
// MfpMatrixRelease: every kind the process holds is free again.
void MfpMatrixRelease(const JobMatrix& matrix, int32_t pid, const JobOwners& owners);
// The owner words as text, for the log.
std::string OwnersText(const JobOwners& owners);

// The capability tables: the P parameter bytes of a cached frame of
// `frameLength` bytes (at lpsLocBuf or lpsExtBuf), written whole to
// LCAPA.TBL or ECAPA.TBL in LogDirectory when OutputTimer is not 0.  0
// written or not wanted, -1 the file cannot be made, -2 the write failed or
// the frame is no frame.
int WriteLocalCapaTable(const mfp::MfpPortBlock& port, size_t frameLength);
int WriteExtCapaTable(const mfp::MfpPortBlock& port, size_t frameLength);

}  // namespace switchboard
