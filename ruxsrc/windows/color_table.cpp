/* The colour table: the 66 named colours, the grey ramp, the RGB-to-pixel table and colour indices.
 *
 * Colour index c lives in slot c + 46 (indices -46 to 19). The tables are
 * written while the display opens and only read afterwards. */
#include <X11/Xlib.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "windows_internal.h"

namespace rux::win {

/* Default names by colour index, from -46 upwards. */
const char *const apcDefaultColor[kNColors] = {
    "grey",        "DimGrey",
    "SlateGrey",   "LightGray", /* -46 .. -43 greys      */
    "DarkOrange",  "bisque",
    "khaki",       "brown",
    "brown2",      "brown3", /* -42 .. -37 browns     */
    "brown4",      "cyan2",
    "cyan3",       "cyan4", /* -36 .. -33 cyans      */
    "blue2",       "blue3",
    "blue4", /* -32 .. -30 blues      */
    "magenta2",    "magenta3",
    "magenta4", /* -29 .. -27 magentas   */
    "green2",      "green3",
    "green4", /* -26 .. -24 greens     */
    "red2",        "red3",
    "red4", /* -23 .. -21 reds       */
    "black",       "magenta",
    "violet",      "DarkViolet",
    "blue4", /* -20 .. -16 rainbow    */
    "MediumBlue",  "blue",
    "DodgerBlue3", "LightSeaGreen", /* -15 .. -12            */
    "aquamarine3", "MediumSpringGreen",
    "green",       "GreenYellow", /* -11 .. -8             */
    "yellow",      "gold",
    "orange",      "red",
    "red2",        "IndianRed", /*  -7 .. -2             */
    "VioletRed",                /*  -1                   */
    "black",       "red",
    "green",       "yellow",
    "blue",        "magenta",
    "cyan",                 /*   0 .. 6 basic        */
    "white",                /*   7                   */
    "black",       "black", /*   8, 9 background, foreground */
    "#dbd3b6",     "black",
    "#dbd3b6",     "#b3afa1",
    "#ccc2a7",     "#cca647", /*  10 .. 15 widgets     */
    "white",       "#565145",
    "#fbf3d6",     "#ecba60", /*  16 .. 19             */
};

// Names in use, by slot; set_color_table allocates from these, while rux_colorname_to_id searches
// the defaults.
char apcColor[kNColors][RUX_COLOR_NAME_LEN];
int aiColorSet[kNColors];
unsigned long gaiRux_XColor[kNColors];
int16_t gaiRux_XColorRed[kNColors], gaiRux_XColorGreen[kNColors], gaiRux_XColorBlue[kNColors];
// 46 named colours followed by 256 grey levels, 302 in all. The pointer below is moved past the
// named part, so it takes -46 to -1 for names and 0 to 255 for greys.
unsigned long giColorTable[302];
unsigned long *const gpiColorTable = giColorTable + kColorOffset;
unsigned long giColorInverseTable[302];
unsigned long *const gpiColorInverseTable = giColorInverseTable + kColorOffset;
// One pixel per cell of 3 bits blue, 4 bits green and 4 bits red, with red in the lowest bits.
unsigned long gaiRGB2Pixel[2048];
int16_t giRShift, giGShift, giBShift, giRWidth, giGWidth, giBWidth;
int giRuxCurrentColorNum0 = 0;
int giRuxForeground = 7;
int giRuxBackground = 0;

namespace {

bool valid_index(int index) { return index >= -kColorOffset && index < kNColors - kColorOffset; }

std::string lowered(const char *text, size_t limit) {
    std::string s(text, strnlen(text, limit));
    // The cast to unsigned char matters: tolower is undefined for negative char values other than
    // EOF.
    for (char &c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

/* Shifts an 8-bit component into a mask whose run of bits may be longer
 * than 8 (a negative width). */
unsigned long place(int component, int16_t width, int16_t shift, unsigned long mask) {
    // Only the low 8 bits count, so 256 acts as 0. With mask 0xF800 (width 3, shift 11), 200
    // becomes 25 and then 0xC800.
    unsigned long v = static_cast<unsigned long>(component) & 0xFFul;
    v = width >= 0 ? v >> width : v << -width;
    return (v << shift) & mask;
}

} // namespace

// The width is the number of low bits to drop from an 8-bit component, not the length of the mask:
// 0xF800 gives shift 11 and width 8 - 5 = 3, a 10-bit run gives -2. An empty mask gives shift 0
// and width 8, which reduces every component to 0.
void mask_shift_and_width(unsigned long mask, int16_t *shift, int16_t *width) {
    int s = 0;
    if (mask != 0)
        while (!(mask & (1ul << s))) ++s;
    int run = 0;
    while (s + run < 64 && (mask & (1ul << (s + run)))) ++run;
    *shift = static_cast<int16_t>(s);
    *width = static_cast<int16_t>(8 - run);
}

void rux_XInitRGB(const Visual *visual) {
    if (!visual) {
        error_msg(0, "rux_XInitRGB", 0, "cannot init: no RGB visual!");
        return;
    }
    mask_shift_and_width(visual->red_mask, &giRShift, &giRWidth);
    mask_shift_and_width(visual->green_mask, &giGShift, &giGWidth);
    mask_shift_and_width(visual->blue_mask, &giBShift, &giBWidth);
}

// The shifts come from rux_XInitRGB but the masks from gpRux_XRGBInfo, so both must describe the
// same visual and rux_XInitRGB must have run first.
unsigned long rgb_pixel(int red, int green, int blue) {
    if (!gpRux_XRGBInfo) return 0;
    return place(red, giRWidth, giRShift, gpRux_XRGBInfo->red_mask) +
           place(green, giGWidth, giGShift, gpRux_XRGBInfo->green_mask) +
           place(blue, giBWidth, giBShift, gpRux_XRGBInfo->blue_mask);
}

// Covers slots from up to but not including to, clamped to the table. The names in apcColor must
// be filled in beforehand. A colour that cannot be allocated leaves its slot's old pixel and
// components in place.
void set_color_table(int from, int to, Colormap colormap) {
    for (int slot = std::max(from, 0); slot < std::min(to, kNColors); ++slot) {
        XColor screen{}, exact{};
        if (XAllocNamedColor(pDisplay, colormap, apcColor[slot], &screen, &exact)) {
            gaiRux_XColor[slot] = screen.pixel;
            // X components have 16 bits; the high byte is kept, giving 0 to 255. They come from
            // the exact colour, whereas the pixel is the closest one the screen offers.
            gaiRux_XColorRed[slot] = static_cast<int16_t>(exact.red >> 8);
            gaiRux_XColorGreen[slot] = static_cast<int16_t>(exact.green >> 8);
            gaiRux_XColorBlue[slot] = static_cast<int16_t>(exact.blue >> 8);
        } else {
            rux_dbg_printf("rux_X11: could not allocate color \"%s\"!", apcColor[slot]);
        }
    }
}

void copy_named_colors_to_table() {
    for (int slot = 0; slot < kColorOffset; ++slot) giColorTable[slot] = gaiRux_XColor[slot];
}

// Softens steps where neighbouring levels share a pixel: the lower part of each run takes the
// pixel of the level just below it. For a run 240 to 255, j is 239 and levels 240 to 246 get
// ramp[239]. Runs shorter than four stay as they are. Going downwards keeps the entries still to
// be compared unchanged.
void split_gray_runs(unsigned long *ramp) {
    int k = 255;
    while (k >= 0) {
        int j = k - 1;
        while (j >= 0 && ramp[j] == ramp[k]) --j;
        // For the run that reaches level 0, j is -1 and the fill is the run's own pixel, so
        // nothing changes.
        const unsigned long fill = ramp[std::max(j, 0)];
        for (int i = j + 1; i <= (j + k) / 2 - 1; ++i) ramp[i] = fill;
        k = j;
    }
}

void set_up_grayramp() {
    unsigned long *ramp = gpiColorTable;
    ramp[255] = gWhitePixel;
    ramp[0] = gBlackPixel;
    // Runs downwards because a failed allocation borrows the level above, which must already be
    // set; ramp[255] starts the chain.
    for (int i = 254; i >= 1; --i) {
        char name[16];
        // The names go by percent, so 254 gives "gray99" and two or three adjacent levels share a
        // name.
        snprintf(name, sizeof name, "gray%d", i * 100 / 255);
        XColor screen{}, exact{};
        ramp[i] = XAllocNamedColor(pDisplay, gColormap, name, &screen, &exact) ? screen.pixel
                                                                               : ramp[i + 1];
    }
    split_gray_runs(ramp);
    /* 255 where no grey level uses a pixel; white included, whose low byte
     * no level from 0 to 254 claims on a true-colour screen. */
    for (int i = 0; i <= 255; ++i) gpiColorInverseTable[i] = 255;
    // Where several levels share a low byte, the highest one wins, since it is written last.
    for (int i = 0; i <= 254; ++i)
        gpiColorInverseTable[ramp[i] & 0xFF] = static_cast<unsigned long>(i);
    // Copies pixels that set_color_table must have stored by now.
    copy_named_colors_to_table();
}

// Each colormap entry offers its pixel to the cells at most 4 steps away on each axis, and a cell
// keeps the nearest offer. Cells that no entry reaches stay 0.
void init_rgb2pixel_table(Colormap colormap, int colormap_size) {
    int distance[2048];
    // Any start value above 48, the largest distance in reach (3 * 4 * 4), lets the first offer
    // win.
    std::fill(std::begin(distance), std::end(distance), 99999);
    std::fill(std::begin(gaiRGB2Pixel), std::end(gaiRGB2Pixel), 0ul);
    for (int p = 0; p < colormap_size; ++p) {
        XColor c{};
        c.pixel = static_cast<unsigned long>(p);
        XQueryColor(pDisplay, colormap, &c);
        const int r = c.red >> 12, g = c.green >> 12, b = c.blue >> 13;
        for (int B = std::max(b - 4, 0); B < std::min(b + 5, 8); ++B)
            for (int G = std::max(g - 4, 0); G < std::min(g + 5, 16); ++G)
                for (int R = std::max(r - 4, 0); R < std::min(r + 5, 16); ++R) {
                    const int d = (R - r) * (R - r) + (G - g) * (G - g) + (B - b) * (B - b);
                    const int cell = B * 256 + G * 16 + R;
                    // On equal distance the later pixel replaces the earlier one.
                    if (distance[cell] >= d) {
                        distance[cell] = d;
                        gaiRGB2Pixel[cell] = c.pixel;
                    }
                }
    }
}

// Index 8 stands for the background and 9 for the foreground, of the window or, without one, of
// the globals. The range check comes after this replacement because the replaced value may itself
// be out of range; black is then the answer.
unsigned long pixel_of_color(int index, const Rux_Wdw_t *w) {
    if (index == 8) index = w ? w->background : giRuxBackground;
    if (index == 9) index = w ? w->foreground : giRuxForeground;
    if (!valid_index(index)) return gBlackPixel;
    const int slot = index + kColorOffset;
    // An RGB window gets a pixel composed from the stored components instead of the one allocated
    // in the colormap.
    if (w && w->rgb)
        return rgb_pixel(gaiRux_XColorRed[slot], gaiRux_XColorGreen[slot], gaiRux_XColorBlue[slot]);
    return gaiRux_XColor[slot];
}

void apply_color_index(int index) {
    if (!valid_index(index)) return;
    // Keeps the index as requested, while giRuxCurrentColorNum gets the resolved slot: 8 on a
    // background of 0 stores 8 here and 46 there. If the resolved index is invalid, only this
    // value changes.
    giRuxCurrentColorNum0 = index;
    int resolved = index;
    if (index == 8) resolved = gpRuxWdw ? gpRuxWdw->background : giRuxBackground;
    if (index == 9) resolved = gpRuxWdw ? gpRuxWdw->foreground : giRuxForeground;
    if (!valid_index(resolved)) return;
    giRuxCurrentColorNum = resolved + kColorOffset;
    if (pDisplay && gGC) XSetForeground(pDisplay, gGC, pixel_of_color(resolved, gpRuxWdw));
}

} // namespace rux::win

using namespace rux::win;

extern "C" {

// A slot, not a colour index: 46 is index 0, matching the initial giRuxCurrentColorNum0.
int giRuxCurrentColorNum = kColorOffset;

int rux_colorname_to_id(const char *name) {
    if (!name) return RUX_UNKNOWN_COLOR;
    const std::string wanted = lowered(name, 49);
    // The lowest slot wins for names listed more than once: "black" gives -20, not 0, and "red"
    // gives -4, not 1. Case is ignored.
    for (int slot = 0; slot < kNColors; ++slot)
        if (lowered(apcDefaultColor[slot], RUX_COLOR_NAME_LEN) == wanted)
            return slot - kColorOffset;
    return RUX_UNKNOWN_COLOR;
}

// Only records the name, cut to the buffer; the slot's pixel changes when set_color_table next
// covers it. Negative indices are refused.
void rux_set_widget_color(int index, const char *name) {
    if (index < 0 || index > 19 || !name || !*name) return;
    const int slot = index + kColorOffset;
    snprintf(apcColor[slot], RUX_COLOR_NAME_LEN, "%s", name);
    aiColorSet[slot] = 1;
}

// Changes the drawing colour only; the current colour numbers keep their values.
void rux_RGBcolor(int red, int green, int blue) {
    if (pDisplay && gGC) XSetForeground(pDisplay, gGC, rgb_pixel(red, green, blue));
}

/* Indices above 19 have no slot; they read as 0 like those below -46. */
int rux_cmap_to_red(int index) {
    // Indices 8 and 9 read their own slots here; they are not replaced by a window's colours as in
    // pixel_of_color.
    return valid_index(index) ? gaiRux_XColorRed[index + kColorOffset] : 0;
}

int rux_cmap_to_green(int index) {
    return valid_index(index) ? gaiRux_XColorGreen[index + kColorOffset] : 0;
}

int rux_cmap_to_blue(int index) {
    return valid_index(index) ? gaiRux_XColorBlue[index + kColorOffset] : 0;
}

} // extern "C"
