/* Left-margin lists of dialog columns: which character column each line of a column starts at, so that text flows right of vertical sliders and areas. */
#include <climits>
#include <cstdio>
#include <vector>

#include "dialogs_internal.h"

namespace {

/* One run of lines [first, until) sharing a left margin. */
struct Run {
    int first;
    int until;
    int left;
};

std::vector<Run> runs_of(const marginlist *list) {
    std::vector<Run> runs;
    int first = 0;
    for (const marginlist *m = list; m; m = m->next) {
        // A record that ends no later than the one before it covers no lines and is dropped.
        if (m->until > first) {
            runs.push_back({first, m->until, m->left});
            first = m->until;
        }
    }
    // Lines behind the last record have margin 0. Adding them makes the runs cover every line from
    // 0 without gaps, which InsertMarginAt relies on.
    if (first < INT_MAX) {
        runs.push_back({first, INT_MAX, 0});
    }
    return runs;
}

/* Writes runs back into the list, keeping its head record (callers hold
 * it) and merging neighbours of equal margin. */
void store_runs(const std::vector<Run> &runs, marginlist *list) {
    std::vector<Run> merged;
    for (const Run &r : runs) {
        if (!merged.empty() && merged.back().left == r.left) {
            merged.back().until = r.until;
        } else {
            merged.push_back(r);
        }
    }
    marginlist *m = list;
    for (size_t i = 0; i < merged.size(); i++) {
        m->until = merged[i].until;
        m->left = merged[i].left;
        if (i + 1 < merged.size()) {
            if (!m->next) {
                m->next = new marginlist{0, 0, nullptr};
            }
            m = m->next;
        }
    }
    // Records left over after merging are freed before the link to them is cleared.
    rux_free_margin(m->next);
    m->next = nullptr;
}

} // namespace

extern "C" {

marginlist *rux_create_margin(void) { return new marginlist{INT_MAX, 0, nullptr}; }

void rux_free_margin(marginlist *list) {
    while (list) {
        marginlist *next = list->next;
        delete list;
        list = next;
    }
}

marginlist *InsertMarginAt(int line, int left, int count, marginlist *list) {
    // A margin below 1 is refused like an empty range, and the list stays as it is.
    if (!list || count < 1 || left < 1 || line < 0) {
        return list;
    }
    const long end_l = static_cast<long>(line) + count;
    const int end = end_l > INT_MAX ? INT_MAX : static_cast<int>(end_l);
    std::vector<Run> out;
    for (const Run &r : runs_of(list)) {
        if (r.until <= line || r.first >= end) {
            out.push_back(r);
            continue;
        }
        if (r.first < line) {
            out.push_back({r.first, line, r.left});
        }
        // Several old runs may overlap the range, but the new run is added only at the first of
        // them. After that the last run ends behind line.
        if (out.empty() || out.back().until <= line) {
            out.push_back({line, end, left});
        }
        if (r.until > end) {
            out.push_back({end, r.until, r.left});
        }
    }
    store_runs(out, list);
    return list;
}

int getLeftMarginAt(int line, const marginlist *list) {
    for (const marginlist *m = list; m; m = m->next) {
        // The records are in rising order of until, so the first one that ends behind the line
        // holds it.
        if (line < m->until) {
            return m->left;
        }
    }
    return 0;
}

int NextPar(int line, int *left, const marginlist *list) {
    for (const marginlist *m = list; m; m = m->next) {
        if (line < m->until) {
            if (left) {
                *left = m->next ? m->next->left : 0;
            }
            // In the last run this is that run's own end, INT_MAX for lists from
            // rux_create_margin. finish_line calls only where the margin is above 0.
            return m->until;
        }
    }
    if (left) {
        *left = 0;
    }
    return line + 1;
}

void add_to_margin(int shift, marginlist *list) {
    for (marginlist *m = list; m; m = m->next) {
        // Every run is shifted, including those with margin 0.
        m->left += shift;
    }
}

void print_margin(const marginlist *list) {
    int first = 0;
    for (const marginlist *m = list; m; m = m->next) {
        std::printf("lines [%d, %d]  left = %d\n", first, m->until - 1, m->left);
        first = m->until;
    }
}

} // extern "C"
