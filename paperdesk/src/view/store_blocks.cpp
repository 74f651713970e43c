// The store's blocks and icons in the pane operations' forms.
#include "store_blocks.h"

#include <plat/ui/icons.h>
#include <scribe/records.h>

#include <QIcon>
#include <QPixmap>

#include <cstring>

namespace paperdesk {

// Copies library blocks into global memory and turns icon handles into QIcons; a null block or
// zero size gives 0.
plat::memory::Global globalCopyOf(const void* block, size_t bytes) {
  if (!block || !bytes) return 0;
  const plat::memory::Global copy = plat::memory::globalAlloc(bytes);
  if (uint8_t* p = plat::memory::globalLock(copy)) std::memcpy(p, block, bytes);
  return copy;
}

plat::memory::Global handOver(void* block, size_t bytes) {
  const plat::memory::Global copy = globalCopyOf(block, bytes);
  // Freed whether or not the copy worked, so the caller must not use block again.
  iiGlobalFree(block);
  return copy;
}

bool takeIcon(uint32_t handle, QIcon& into) {
  const QImage image = plat::ui::icons::image(handle);
  // Destroyed before the null test, so a failed call uses up the handle too.
  plat::ui::icons::destroy(handle);
  if (image.isNull()) return false;
  into = QIcon(QPixmap::fromImage(image));
  return true;
}

}  // namespace paperdesk
