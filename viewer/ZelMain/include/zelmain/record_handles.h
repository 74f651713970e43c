#pragma once
// The 32-bit numbers that the packed records of the pan window and the
// page list window (zelmain/pan_ctrl.h, zelmain/image_list.h) carry in
// place of the image handles and index lists they name: one process-wide
// table, the same number for the same object.
#include <plat/export.h>

#include <cstdint>

// The object's number (0 for null).
NV_ENTRY uint32_t ZelMainRecordHandle(const void* object);
// The object of a number; null for 0 and for a number never handed out.
NV_ENTRY void* ZelMainRecordObject(uint32_t handle);

namespace zelmain {
template <class T>
T* recordObject(uint32_t handle) {
  return static_cast<T*>(ZelMainRecordObject(handle));
}
}  // namespace zelmain
