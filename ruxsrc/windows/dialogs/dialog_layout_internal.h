/* The layout pass of dialogs and what the constructor, relayout and drawing share about it. */
#ifndef RUX_WINDOWS_DIALOGS_LAYOUT_INTERNAL_H
#define RUX_WINDOWS_DIALOGS_LAYOUT_INTERNAL_H

#include <string>
#include <vector>

#include "dialogs_internal.h"

namespace rux::dialogs {

/* The directives of a dialog's format as last read, for the passes that
 * follow its creation. */
struct Layout {
    std::string format;
    std::vector<Directive> directives;
};

/* The metrics of a dialog record. */
Metrics metrics_of(const window_t *record);
/* Keeps the directives of the reading that made the record's widgets. */
void keep_layout(const window_t *record, Reading &reading);
/* The directives bound to the record's widgets, read again (quietly) when
 * the format changed since; null without a format. */
Layout *layout_of(window_t *record);
void forget_layout(const window_t *record);

enum class PassMode {
    measure,       /* the constructor's pre-scan: widths, lines, slider margins */
    create,        /* rectangles of new widgets; text printed when drawing   */
    redraw,        /* text printed again, rectangles recomputed              */
    relayout,      /* after a fold changed: widgets moved, hidden or shown   */
    relayout_warp, /* the same, the pointer moving with the window           */
    relayout_grow, /* the same, the window may also grow                     */
};

/* One pass over a dialog's format. */
class LayoutPass {
public:
    LayoutPass(PassMode mode, window_t *record, const Layout &layout, bool draw);
    ~LayoutPass();
    LayoutPass(const LayoutPass &) = delete;
    LayoutPass &operator=(const LayoutPass &) = delete;
    void run();

    /* results */
    int widest() const { return widest_; } /* widest line in characters       */
    int lines() const { return lines_; }   /* lines laid out                  */
    int depth() const { return depth_; }   /* sum of the line heights         */
    int last_baseline() const { return last_y_; }
    int descent() const { return dd_; }
    int used_columns() const { return used_; }
    const std::vector<widget_t *> &visible_areas() const { return areas_; }
    int need(int a, int b) const { return need_[a][b]; }
    int slider_left(int a, int b) const { return sl_[a][b]; }
    int slider_right(int a, int b) const { return sr_[a][b]; }

private:
    struct Span {
        bool used = false;
        int line = 0;  /* current line number                       */
        int depth = 0; /* pixels from the top to the current line  */
        marginlist *margins = nullptr;
    };

    PassMode mode_;
    window_t *r_;
    const Layout &lay_;
    bool draw_;
    int cw_ = 8, ch_ = 13, pitch_ = 15, dd_ = 4, base_ = 15, y0_ = 0;
    int start_[RUX_COLUMNS] = {};
    int need_[RUX_COLUMNS][RUX_COLUMNS] = {};
    int sl_[RUX_COLUMNS][RUX_COLUMNS] = {};
    int sr_[RUX_COLUMNS][RUX_COLUMNS] = {};
    int slider_lm_[RUX_COLUMNS * RUX_COLUMNS];
    int end_ = 0;
    Span spans_[RUX_COLUMNS * RUX_COLUMNS];
    Span cur_;
    int first_ = 0, last_ = 0, used_ = 1;
    /* per line */
    size_t line_start_ = 0;
    int col_ = 0, line_h_ = 15, slider_col_ = -1, slider_end_ = -1, tall_h_ = 0;
    /* folds */
    int hidden_lines_ = 0;
    bool hide_to_fold_ = false;
    widget_t *row_ = nullptr; /* the closed fold whose row the hidden folds join */
    int row_x2_ = 0;
    /* text */
    std::string run_;
    int run_x_ = 0, run_y_ = 0, text_color_ = 11;
    /* results */
    int widest_ = 0, lines_ = 0, depth_ = 0, last_y_ = 0;
    std::vector<widget_t *> areas_;

    void start_line(bool skip_newlines, size_t &pos, size_t end);
    void finish_line(char kind);
    void finish_measure();
    bool hidden() const;
    bool relayout() const;
    int y() const;
    int right_margin() const;
    void flush();
    void put_char(char c);
    void text(size_t from, size_t to);
    void act(const Directive &d, size_t line_end);
    void rule(const Directive &d);
    void fill(const Directive &d, size_t line_end);
    void style(const Directive &d);
    void column(const Directive &d);
    void place(const Directive &d);
    void set_rect(widget_t *w, int x1, int y1, int x2, int y2);
    void margin_for(int lines);
    void slider(const Directive &d, widget_t *w);
    void text_field(const Directive &d, widget_t *w);
    void scrollbar(const Directive &d, widget_t *w);
    void area(const Directive &d, widget_t *w);
    void fold(const Directive &d, widget_t *w);
};

/* Widths reset to 10 after a pass; the current window and font of a
 * dialog's drawing set and restored. */
void reset_global_widths();
class DialogDrawing {
public:
    explicit DialogDrawing(const window_t *record);
    ~DialogDrawing();
    DialogDrawing(const DialogDrawing &) = delete;
    DialogDrawing &operator=(const DialogDrawing &) = delete;
    bool ok() const { return ok_; }

private:
    int previous_ = RUX_NO_WINDOW;
    bool ok_ = false;
};

/* The highlighted widget a dialog remembers, forgotten with the dialog. */
void forget_highlight(const window_t *record);

/* A resizable text field given `lines` visible lines: its directive
 * rewritten, its text showing that many rows, the dialog relaid out. */
int apply_text_widget_lines(widget_t *widget, int lines, window_t *record, unitptr unit);
/* An area given a new pixel size: its directive rewritten, the dialog
 * relaid out with growth and its subwindows moved. */
int apply_area_size(widget_t *area, int width, int height, window_t *record, unitptr unit);

/* Whether the dialog's window is open and exists. */
bool dialog_is_shown(const window_t *record);

} // namespace rux::dialogs

#endif
