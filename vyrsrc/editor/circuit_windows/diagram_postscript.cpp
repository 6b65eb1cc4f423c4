/* The writer of the circuit diagram PostScript stream: integer primitives
 * with their exact texts, grey levels by colour index and the dimension
 * pass. The prologue with the one-letter procedures is the window
 * layer's; only figure text is written here. */
#include "circuit_windows/diagram_postscript.h"

#include <algorithm>

#include "rux_all.h"

extern "C" {

FILE *fpPostScript = nullptr;
int giFindPSDimensions = 0;
int giPSXmin = 99999999, giPSYmin = 99999999, giPSXmax = -99999999, giPSYmax = -99999999;

} // extern "C"

namespace {

int giLastPsColour = 0; /* colour index of the last grey level written */

bool writing() { return vyr::ps_writing(); }

} // namespace

namespace vyr {

void ps_text(const char *text) {
    if (writing()) std::fputs(text, fpPostScript);
}

} // namespace vyr

extern "C" {

void beginFindPSDimensions(void) {
    giFindPSDimensions = 1;
    giPSXmin = giPSYmin = 99999999;
    giPSXmax = giPSYmax = -99999999;
}

void updatePSDimensions(int x, int y) {
    giPSXmin = std::min(giPSXmin, x);
    giPSYmin = std::min(giPSYmin, y);
    giPSXmax = std::max(giPSXmax, x);
    giPSYmax = std::max(giPSYmax, y);
}

void endFindPSDimensions(void) { giFindPSDimensions = 0; }

void ps_defs(void) {
    vyr::ps_text("/M {moveto} bind def\n");
    vyr::ps_text("/L {lineto} bind def\n");
    vyr::ps_text("/F {closepath currentcolor fill} bind def\n");
}

void ps_move2i(int x, int y) {
    if (giFindPSDimensions) return updatePSDimensions(x, y);
    if (fpPostScript) std::fprintf(fpPostScript, "%d %d M\n", x, y);
}

void ps_cmov2i(int x, int y) { ps_move2i(x, y); }

void ps_draw2i(int x, int y) {
    if (giFindPSDimensions) return updatePSDimensions(x, y);
    if (fpPostScript) std::fprintf(fpPostScript, "%d %d L\n", x, y);
}

void ps_rmv2i(int x, int y) {
    if (giFindPSDimensions) return updatePSDimensions(x, y);
    if (!fpPostScript) return;
    rux_ps_linewidth(fpPostScript, 1.0f);
    std::fprintf(fpPostScript, "%d %d move\n", x, y);
}

void ps_rdr2i(int x, int y) {
    if (giFindPSDimensions) return updatePSDimensions(x, y);
    if (!fpPostScript) return;
    rux_ps_linewidth(fpPostScript, 1.0f);
    std::fprintf(fpPostScript, "%d %d line\n", x, y);
}

void ps_rectfi(int x0, int y0, int x1, int y1) {
    if (giFindPSDimensions) {
        updatePSDimensions(x0, y0);
        return updatePSDimensions(x1, y1);
    }
    if (fpPostScript)
        std::fprintf(fpPostScript, "1 SLW S N %d %d M %d %d L %d %d L %d %d L F\n", x0, y0, x1, y0,
                     x1, y1, x0, y1);
}

void ps_arrowfi(int, int a, int b, int c, int d) {
    if (giFindPSDimensions) {
        updatePSDimensions(a, b);
        return updatePSDimensions(c, d);
    }
    if (!fpPostScript) return;
    rux_ps_linewidth(fpPostScript, 1.0f);
    std::fputs("1 SLW S N\n", fpPostScript);
    std::fprintf(fpPostScript, "%d %d M %d %d L %d %d L F\n", a, b, c, (b + d) / 2, a, d);
}

void ps_drawtile(int x0, int y0, int x1, int y1, int fill, int a, int b) {
    if (giFindPSDimensions) {
        updatePSDimensions(x0, y0);
        return updatePSDimensions(x1, y1);
    }
    if (!fpPostScript) return;
    rux_ps_linewidth(fpPostScript, 1.0f);
    ps_color(fill);
    ps_rectfi(x0, y0, x1, y1);
    ps_color(a);
    ps_move2i(x0, y0);
    ps_draw2i(x0, y1);
    ps_draw2i(x1, y1);
    ps_color(b);
    ps_move2i(x1, y1);
    ps_draw2i(x1, y0);
    ps_draw2i(x0, y0);
}

/* A text inside "( )": parentheses and backslashes are escaped, so a title
 * holding them cannot end the string early and break the file. */
void ps_charstr(const char *text) {
    if (giFindPSDimensions || !fpPostScript || !text) return;
    ps_color(0);
    std::fputc('(', fpPostScript);
    for (const char *c = text; *c; ++c) {
        if (*c == '(' || *c == ')' || *c == '\\') std::fputc('\\', fpPostScript);
        std::fputc(*c, fpPostScript);
    }
    std::fputs(") show\n", fpPostScript);
}

void ps_circ2i(int x, int y, int r) {
    if (giFindPSDimensions) {
        updatePSDimensions(x + r, y + r);
        return updatePSDimensions(x - r, y - r);
    }
    if (fpPostScript) rux_ps_circ2i(fpPostScript, x, y, r);
}

void ps_color(int colour) {
    if (giFindPSDimensions || !fpPostScript || colour == giLastPsColour) return;
    giLastPsColour = colour;
    switch (colour) {
    case 0: std::fprintf(fpPostScript, "%f setgray\n", 0.0); break;
    case 7: std::fprintf(fpPostScript, "%f setgray\n", 0.25); break;
    case 16: std::fprintf(fpPostScript, "%f setgray\n", 0.9); break;
    case 17: std::fprintf(fpPostScript, "%f setgray\n", 0.2); break;
    case 12: std::fprintf(fpPostScript, "%f setgray\n", 0.5); break;
    case 15: std::fprintf(fpPostScript, "%f setgray\n", 0.65); break;
    case 13: std::fprintf(fpPostScript, "%d setgray\n", 1); break;
    default: std::fputs("0 setgray\n", fpPostScript); break;
    }
}

} // extern "C"
