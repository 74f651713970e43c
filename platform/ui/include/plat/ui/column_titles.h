#pragma once
// Column titles of lists and grids whole in their columns: widths drawn for
// a smaller font (or given in twips of the screen) grow to their titles in
// the font in use; wider columns stay as they are.
#include <plat/export.h>

class QHeaderView;
class QString;

namespace plat::ui {

// The pixels a column needs to show `title` whole in the header's font.
PLAT_EXPORT int columnTitleWidth(const QHeaderView& header, const QString& title);
// The pixels column `section` of `header` needs to show its title whole as
// the header draws it: at least the above, more where the header's style
// (a style sheet's padding, a sort arrow) takes more.
PLAT_EXPORT int columnTitleWidth(const QHeaderView& header, int section);

// Widens each shown column of `header` that is narrower than its title
// needs.
PLAT_EXPORT void fitColumnTitles(QHeaderView& header);

}  // namespace plat::ui
