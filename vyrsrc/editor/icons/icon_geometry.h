/* The geometry of icon drawing as pure functions: the points of a wire,
 * the cuts of a frame at the icons it meets, pin colours, title lines and
 * the first-word label. The drawing routines call these; tests call them
 * without a display. */
#ifndef VYR_ICON_GEOMETRY_H
#define VYR_ICON_GEOMETRY_H

namespace vyr {

struct Point {
    float x, y;
};

/* The twelve points of a wire from (x0, y0) to (x1, y1) along the shape
 * {middle x, middle y, half width}; r is the corner cut in world units. */
void wire_points(float x0, float y0, float x1, float y1, const float shape[3], float r,
                 Point out[12]);

/* The corner cut of wires: about 4.5 pixels in world units. */
float wire_corner_cut(float xscale);

/* One side of a frame: a vertical side at x = at, or a horizontal one at
 * y = at, running over (a, b). */
struct Side {
    bool vertical;
    float at, a, b;
};

/* Shortens the side where the icon with lower-left corner (ix, iy) crosses it. */
void cut_side(Side &side, float ix, float iy);

/* The colour of a pin by its type character and, for special pins, the
 * name of its type and whether it carries a dynamic array; a dynamic array
 * of an unknown kind is reported and gets 0. */
int pin_color(char type, const char *type_name, bool dynamic);

/* The colour of a field from its pins' types: 0 without pins, 7 when the
 * pins differ, else the first pin's colour. */
int field_color(int n, const char *types, const char *const *type_names, const bool *dynamic);

/* One line of a title: its start in the text and its length. */
struct TitleLine {
    int start, length;
};

/* Cuts a title into lines at "|", "-", ":" and "_"; returns the number of
 * lines written (at most max). */
int split_title(const char *text, TitleLine *lines, int max);

/* The first word of text (after leading blanks) into label (20 bytes): a
 * word longer than 19 characters becomes its first 17 and "..". 1 when
 * more text follows the word, else 0. */
int first_word_label(const char *text, char *label);

/* One row of the icon geometry: position relative to the icon, size,
 * colour or style and the mark it carries. */
struct IconRow {
    int x, y, w, h, colour, button;
    const char *label;
};
extern const IconRow kIconRows[15];

/* The mark of field i of n on one side of the icon at (ix, iy): a band 5
 * high in the middle of the i-th slot from the top; step is the slot
 * height. */
void field_mark(float ix, float iy, int n, int i, bool output, float box[4], float *step);

} // namespace vyr

#endif
