/* Helpers shared by the dialog modules: widget classes by type letter, the format reader's records and the repetition expansion. */
#ifndef RUX_WINDOWS_DIALOGS_INTERNAL_H
#define RUX_WINDOWS_DIALOGS_INTERNAL_H

#include <string>
#include <vector>

#include "rux_windows.h"

namespace rux::dialogs {

/* Widget classes by type letter. */
bool is_button(int type);       /* b B c C d D         */
bool is_number(int type);       /* i I j J f F g G     */
bool may_be_blank(int type);    /* j J g G             */
bool is_slider(int type);       /* s S                 */
bool is_text_bearing(int type); /* numbers, t T m M A */
bool is_read_only(int type);    /* m M A               */
bool is_fold(int type);         /* z Z                 */

/* A number field's text as the one line it is: its line records joined
 * with what ends each, so that a record broken mid-word gets its next
 * character back and one broken at a blank its blank; a text longer than
 * a record is thus read, evaluated and written whole. */
std::string number_field_line(const widget_t *w);

/* A float as an int, the fraction dropped, held within [-limit, limit];
 * NaN gives 0. */
int to_int(double v, int limit = 1000000000);

/* What a number field shows follows its value (blank for a blank entry
 * of a field that may stay blank); a value wider than the field is
 * written whole and widens the text buffer. */
void show_number_value(widget_t *w);
/* A number field made without a range takes a value beyond its default
 * range by widening the range to hold it (true); a field with a range of
 * its own keeps it (false). */
bool widen_default_range(widget_t *w, float v);
/* A button's setting (its state) follows its value: setting k of a
 * multi-setting button for min + k * step; a two-setting one is on when
 * its value is nearer to max than to min. A multi-setting button's value
 * becomes that of its setting. */
void show_button_value(widget_t *w);
/* The value step between two settings of a button with `settings` (3 or
 * more) settings, and the setting that stands for a value. */
float button_step(const widget_t *w, int settings);
int setting_of(const widget_t *w, float value, int settings);

/* The format with every repetition construct expanded (warnings given). */
std::string expand_repetitions(const std::string &text);

/* Font metrics of a pass: character width and height in pixels. */
struct Metrics {
    float cw = 8;
    float ch = 13;
    int right_margin = 0; /* the column's right margin in characters, 0 unknown */
    float pitch() const { return ch + 2; }
};

/* One directive as the reader met it. */
struct Directive {
    size_t at = 0;        /* offset of its "%" in the format              */
    size_t end = 0;       /* offset after it (its label word, name, ...)  */
    size_t letter_at = 0; /* offset of its letter                         */
    char letter = 0;      /* its letter; 0 for a skipped %Font=name       */
    int count = 0;        /* option fields given                          */
    float a[4] = {0, 0, 0, 0};
    char creates = 0;           /* type letter of the widget made, 0 none       */
    int width = 0;              /* characters it takes on its line              */
    int lines = 0;              /* lines it spans (text fields, areas, folds)   */
    widget_t *widget = nullptr; /* the widget made, owned by the list        */
};

/* What one reading of a format gives: the directives in order, the widget
 * list (newest widget; the caller frees it), the printed text with line
 * breaks as "\n", and the settings the format made. */
struct Reading {
    std::vector<Directive> directives;
    widget_t *newest = nullptr;
    std::string printed;
    std::vector<int> pins;   /* pins per connector                        */
    int text_fields = 0;     /* text-bearing widgets                      */
    int patch_level = 0;     /* the largest %N'                           */
    int one_text_field = 0;  /* "%k"                                      */
    int hidden = 0;          /* "%h" without field: not opened at creation */
    int stay_closed = 1;     /* 0 with "%H"                               */
    std::string font;        /* from %Font=                               */
    bool emphasized = false; /* text style at the end: "%!<em>" in force  */
};

/* Reads a format (already filtered and expanded) with the input set, or
 * the display set when input is false, creating its widgets. The global
 * widths are reset to 10 before and after. Warnings go through
 * rux_warning, unless quiet (a format read again after a first reading
 * reported them). */
enum class Cache {
    none,  /* every option field parsed                                 */
    store, /* parsed and stored in the parse cache, rewound first       */
    use,   /* taken from the parse cache, parsed where it has no entry  */
};
Reading read_format(const std::string &format, bool input, const Metrics &metrics,
                    Cache cache = Cache::none, bool quiet = false);

/* Characters the text from `from` to the line's end (or `end`) takes,
 * measured as the fill directive measures it. */
int measure_rest_of_line(const std::string &format, size_t from, size_t end, bool input,
                         const Metrics &metrics, bool slider_before);

/* Column placement: column k starts where column k - 1 ends and is widened
 * by the most any span s..k falls short of need[s][k]; `placed` gets the
 * widths after widening. Returns the end of the last used column. */
int place_columns(const int width[RUX_COLUMNS], const int need[RUX_COLUMNS][RUX_COLUMNS], int used,
                  int start[RUX_COLUMNS], int placed[RUX_COLUMNS]);

/* Whether a column switch to first..last is taken: within 0..9, first <=
 * last, and not the span already current. */
bool is_legal_column_choice(int first, int last, int current_first, int current_last);

} // namespace rux::dialogs

#endif
