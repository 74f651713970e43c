// The question before a save draws annotations into the pages of a file
// type that cannot keep them as annotations: the viewer sets it, and the
// saves ask it only when a page (or the header or footer) holds items.
#include <plat/export.h>
#include <zelcmn/annotation.h>
#include <zelcmn/save.h>

#include "document/image.h"
#include "document/page_store.h"
#include "corrections/page_view.h"
#include "output/save_steps.h"

namespace zel::save {
namespace {

ZelBurnInQuestion g_ask = nullptr;
void* g_askContext = nullptr;

bool holdsItems(ZelAntInfo* info) {
  int32_t count = 0;
  return info && AntGetItemCount(info, &count) == 0 && count > 0;
}

// A page's record, read with the page when it was not yet.
bool pageHoldsItems(ZelPageImg* page) {
  if (!page->antInfo) {
    II_MEMBLK* block = nullptr;
    if (pageview::chosen(page, false, block, nullptr)) return false;
    page::unmap(page, true);
  }
  ZelAntInfo* info = nullptr;
  return page::loadAntInfo(page, &info) == 0 && holdsItems(info);
}

}  // namespace

std::vector<ZelPageImg*> pagesOf(ZelImgHandle* image) {
  std::vector<ZelPageImg*> pages;
  uint32_t count = 0;
  if (!image || pagelist::count(image->pages, count)) return pages;
  for (uint32_t i = 1; i <= count; ++i) {
    ZelPageImg* page = nullptr;
    if (image::page(image, int32_t(i), &page) == 0) pages.push_back(page);
  }
  return pages;
}

bool burnInAgreed(uint8_t annoMode, ZelImgHandle* image, const std::vector<ZelPageImg*>& pages) {
  if (annoMode != 2 || !g_ask) return true;
  bool items = image && (holdsItems(image->header) || holdsItems(image->footer));
  for (size_t i = 0; !items && i < pages.size(); ++i) items = pageHoldsItems(pages[i]);
  if (!items) return true;
  ZelImgHandle* asked = image ? image : pages.empty() ? nullptr : page::imageOf(pages.front());
  return g_ask(asked, g_askContext) != 0;
}

}  // namespace zel::save

NV_ENTRY void ZelILSetBurnInQuestion(ZelBurnInQuestion ask, void* context) {
  zel::save::g_ask = ask;
  zel::save::g_askContext = context;
}
