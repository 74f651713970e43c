// The toolbar buttons' pictures by the standard names of the icon themes;
// the suite's own theme draws those of the viewer's own commands.
#include "bar_pictures.h"

#include <map>

namespace zelmain {

// Turns a command number into the icon-theme name of its toolbar picture with one lookup in a
// constant table. The numbers are the same command identifiers that CommandOfCfgKey returns, so a
// button and a menu entry of one command agree: 32864 is OpenFile there and document-open here. A
// command without a row gives null, which the caller has to test for.
const char* barIconName(int command) {
  // Built on the first call and kept until the program ends. The names are string literals, so the
  // pointers handed out stay valid and nobody frees them.
  static const std::map<int, const char*> names = {
      // Main bar.
      {32864, "document-open"}, {32865, "document-save"}, {32867, "document-print"}, {32844, "edit-undo"},
      {32869, "edit-cut"}, {32870, "edit-copy"}, {32871, "edit-paste"}, {32788, "page-copy"},
      {32790, "edit-delete"}, {32789, "edit-duplicate"}, {32804, "object-rotate-right"},
      {32841, "object-flip-vertical"}, {32842, "object-rotate-left"}, {32875, "zoom-in"}, {32876, "zoom-out"},
      {32810, "zoom-fit-best"}, {32852, "zoom-fit-width"}, {32853, "zoom-fit-height"}, {32901, "view-pan"},
      {32905, "view-print-resolution"}, {32843, "view-thumbnails"}, {32931, "view-overview"},
      // Page bar.
      {32771, "go-first"}, {32855, "go-previous"}, {32857, "go-next"}, {32774, "go-last"},
      {32910, "media-seek-backward"}, {32881, "media-playback-stop"}, {32880, "media-playback-start"},
      // Annotation bar.
      {32812, "annotation-show"}, {32939, "go-top"}, {32940, "go-bottom"}, {32847, "go-up"}, {32848, "go-down"},
      {32817, "insert-text"}, {32818, "draw-line"}, {32819, "draw-rectangle"}, {32854, "draw-ellipse"},
      {32821, "annotation-white-out"}, {32822, "annotation-black-out"}, {32823, "annotation-marker"},
      {32856, "annotation-tag"}, {32825, "annotation-stamp"}, {32826, "x-office-calendar"},
      {32827, "annotation-page-number"}, {32909, "insert-link"}, {32828, "annotation-header"},
      {32883, "annotation-footer"},
      // Image bar.
      {32858, "image-deskew"}, {32859, "image-denoise"}, {32860, "image-sharpen"}, {32861, "image-contrast"},
      {32862, "image-color"}, {32863, "image-invert"}, {32866, "image-monochrome"}, {32873, "image-grayscale"},
      {32874, "image-full-color"},
  };
  // The lookup adds nothing on a miss: 32773 has no row, so find returns end and the result is
  // null.
  const auto it = names.find(command);
  return it == names.end() ? nullptr : it->second;
}

}  // namespace zelmain
