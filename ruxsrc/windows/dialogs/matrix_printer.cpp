/* The matrix display unit: a vector of columns × rows values shown row by row in an output window, one cell format per element, through a splitter inside the unit. */
#include <string>

#include "rux_windows.h"

namespace {

constexpr int kMostRows = 40;    /* what a screen-high display holds      */
constexpr int kMostColumns = 30; /* what a screen-wide display holds      */

} // namespace

extern "C" {

unitptr print_mat(int columns, int rows, const char *name, const char *cell_format, unitptr host) {
    if (rows > kMostRows || columns > kMostColumns) {
        error_msg(1, "print_matrix", 0, "matrix too big for display!\n");
        return nullptr;
    }
    if (columns < 1 || rows < 1) {
        error_msg(2, "print_matrix", columns < 1 ? 1 : 2, nullptr);
        return nullptr;
    }
    const std::string cell = cell_format ? cell_format : "";
    std::string format;
    for (int r = 0; r < rows; ++r) {
        if (r > 0) format += " %n";
        for (int c = 0; c < columns; ++c) format += cell;
    }
    const int n = columns * rows;
    unitptr u = primitive_unit(RUX_INP, RUX_FLOAT, n, RUX_HOST, host);
    if (u == nullptr) return nullptr;
    unitptr split = splitter(-n, n, u);
    unitptr display = split ? output_window(0, name, format.c_str(), u) : nullptr;
    if (display == nullptr) {
        remove_unit(u);
        return nullptr;
    }
    joinfields(u, split, in_0, in_0);
    joinfields(split, display, out_0, in_0);
    label(u, "print_mat");
    return u;
}

} // extern "C"
