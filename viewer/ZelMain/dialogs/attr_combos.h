#pragma once
// The owner-drawn drop-down lists of the annotation property dialog: each
// item a value with a label, drawn as a small picture beside its text (a
// colour swatch, a line in its style, an arrow, the alignment's squares).
// The value is what the dialog reads and writes; colour items carry no
// text.  Items are drawn through a page surface, so that pictures of them
// are the same everywhere.
#include <plat/gfx/dc.h>
#include <zelcmn/win32.h>
#include <zelmain/ant_property.h>

#include <QComboBox>

#include <cstdint>
#include <string_view>

#include "text_fit.h"

namespace zelmain {

enum class AttrList { Colour, LineStyle, Arrow, Align };

// How an item is drawn: the control's state and the item's.
struct AttrItemState {
  bool enabled = true;
  bool selected = false;
  bool focused = false;
  bool focusChangeOnly = false;  // the drawing action is only a focus change
};

// Draws one item into the rectangle of the context's surface.
void DrawAttrItem(plat::gfx::DeviceContext& dc, AttrList list, const RECT& r, uint32_t value, std::string_view text,
                  const AttrItemState& state);

class CZelAttrCombo : public QComboBox {
 public:
  explicit CZelAttrCombo(AttrList list, QWidget* parent = nullptr);
  AttrList List() const { return list_; }

  // Appends the item unless one has the value (1 then too); 0 on failure.
  int AddItem(uint32_t value, std::string_view text);
  // Selects the first item of the value; 0 (the selection kept) when none has it.
  int SelectValue(uint32_t value);
  // The selected item's value; with none, -1 for colours, 6 for line
  // styles, 0 for arrows and alignments.
  uint32_t GetValue() const;
  // The field and every row at the measured item height.
  void FitItemHeight();
  // The width and the item height, or the height with the list dropped.
  Extent Measure(bool dropped) const;
  int ItemHeight() const { return itemHeight_; }

  // Draws the control's closed field, or item i, into a surface.
  void DrawField(plat::gfx::Surface& s) const;
  void DrawRow(plat::gfx::Surface& s, int index, const AttrItemState& state) const;

 protected:
  void paintEvent(QPaintEvent* e) override;

 private:
  AttrList list_;
  int itemHeight_ = 0;
};

class CZelColorCombo : public CZelAttrCombo {
 public:
  explicit CZelColorCombo(QWidget* parent = nullptr) : CZelAttrCombo(AttrList::Colour, parent) {}
  // The list made anew from the default palette, the no-colour item first
  // when asked; 0 when an item cannot be added.
  int FillColors(bool withNone);
};

class CZelLineStyleCombo : public CZelAttrCombo {
 public:
  explicit CZelLineStyleCombo(QWidget* parent = nullptr) : CZelAttrCombo(AttrList::LineStyle, parent) {}
};

class CZelArrowCombo : public CZelAttrCombo {
 public:
  explicit CZelArrowCombo(QWidget* parent = nullptr) : CZelAttrCombo(AttrList::Arrow, parent) {}
};

class CZelAlignCombo : public CZelAttrCombo {
 public:
  explicit CZelAlignCombo(QWidget* parent = nullptr) : CZelAttrCombo(AttrList::Align, parent) {}
};

// The 20 colours of the system's default palette, in its order (COLORREF).
const uint32_t* DefaultPaletteColours(int* count);

}  // namespace zelmain
