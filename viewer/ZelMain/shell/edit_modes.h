#pragma once
// The edit modes of the page view (1 drag, 2 area, 3 annotation, 4
// bookmark) and the annotation commands: cut, copy, paste and delete of
// the selected items, their stacking order, the drawing tools, showing
// annotations or editing the header or footer, and the selected item's
// properties; the states of the annotations the enable rules read.  The
// editing itself is the page view's; the frame calls it and repaints.  The
// menu bar holds the annotation menu, or in the bookmark view the bookmark
// menu in its place.
#include <cstdint>

struct ZelBkItem;

namespace zelmain {

class CMainFrame;

class FrameEditModes {
 public:
  explicit FrameEditModes(CMainFrame& frame) : frame_(frame) {}

  // The annotation commands and their update rules.
  void Register();
  int Mode() const { return m_nEditMode; }
  // The mode the settings give at start (a value out of range: drag).
  void SetStartMode(uint32_t saved);
  // At close an area mode is kept as the annotation mode.
  void SettleAtClose();
  void ChangeEditMode(int mode);
  // The annotation menu, or in the bookmark view the bookmark menu, in its place on the menu bar.
  void UpdateAnnotationMenu();
  // The drag mode entered, or left for the mode it was entered from.
  void DragModeCommand();

  // --- the annotation states
  bool BookmarkView() const;
  int AnnotationTarget() const;
  uint32_t SelectedItems() const;
  int32_t SelectedItemKind() const;
  int32_t CreatingKind() const;
  uint32_t ItemCount() const;
  ZelBkItem* CurrentBookmark() const;
  bool PasteAvailable() const;

 private:
  void SetAnnotationTarget(int target);
  void AnnotationTool(int32_t kind);

  CMainFrame& frame_;
  int m_nEditMode = 1;
  // Where the annotation menu stands on the menu bar (-1 not yet found).
  int m_nAntMenuPos = -1, m_nBkMenuPos = -1;
  // The drag mode's memory: the edit mode and annotation target it was entered from.
  int m_nDragFromMode = 0, m_nDragFromTarget = 1;
};

}  // namespace zelmain
