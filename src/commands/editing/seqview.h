// The Sequence window with the editing keys: a view of the cells. Its rows
// show the lines TopLine to TopLine + 18, each line's LineWidth cells from
// the first column, the cells of the sequence (1 to EndPos) as they are and
// blanks past it; the gutter numbers the rows beside them. It is drawn again
// after every change and every move of the editing keys, so the window, the
// line numbers and a save always agree. Without the editing keys the window
// is the console's, as typing and the cursor keys leave it.
#pragma once

#include <cstdint>

namespace editing {

// The first line at the top, the gutter as the start-up leaves it.
void StartView();
// Shows the rows, the gutter and the cursor in the cell of pos (1 to one past
// the buffer). The rows scroll no more than they must to hold its line.
// Called with the Sequence window current.
void ShowSequence(std::int32_t pos);
// The rows scrolled by this many lines (back for a negative number), never
// before the first line nor further than the line of EndPos on the last row.
void ScrollView(std::int32_t lines);
// The rows drawn again under the window on top (FullRead's), so that a
// replaced cell shows at once.
void ShowUnderTopWindow();

// How many rows the Sequence window has.
std::int32_t ViewLines();

}  // namespace editing
