/* Column placement of dialogs: each column starts where the one before it ends, widened so that every span of columns has the room its lines need. */
#include "dialogs_internal.h"

namespace rux::dialogs {

int place_columns(const int width[RUX_COLUMNS], const int need[RUX_COLUMNS][RUX_COLUMNS], int used,
                  int start[RUX_COLUMNS], int placed[RUX_COLUMNS]) {
    if (used < 1) {
        used = 1;
    }
    if (used > RUX_COLUMNS) {
        used = RUX_COLUMNS;
    }
    int end = 0;
    for (int k = 0; k < used; k++) {
        start[k] = end;
        int w = width[k] > 0 ? width[k] : 0;
        for (int s = 0; s <= k; s++) {
            const int short_by = need[s][k] - (start[k] + w - start[s]);
            if (short_by > 0) {
                w += short_by;
            }
        }
        placed[k] = w;
        end = start[k] + w;
    }
    for (int k = used; k < RUX_COLUMNS; k++) {
        start[k] = end;
        placed[k] = 0;
    }
    return end;
}

bool is_legal_column_choice(int first, int last, int current_first, int current_last) {
    if (first < 0 || last >= RUX_COLUMNS || first > last) {
        return false;
    }
    return first != current_first || last != current_last;
}

} // namespace rux::dialogs
