/* The editor's options: the table of every option, the init file and the scanning of both word lists. */
#ifndef VYR_OPTIONS_H
#define VYR_OPTIONS_H

#include <string>
#include <vector>

namespace vyr {

/* The values of all options after the init file and the command line were
 * scanned. Flags hold the index of the word that set them (0: not given). */
struct Options {
    std::string i, f, dl, test, home, gensrc, vyr_home, src_template, mak_template, html_man_page,
        orb_init_ref, geometry;
    std::string text_color, cmd_label_color, folder_label_color, container_label_color, text_area,
        window_background, circuit_background, button_inactive, button_active, inactive_highlight,
        active_highlight, bright_rim, dark_rim;
    std::string generic[10]; /* @0= to @9= */
    int x = 0, warp_window = 1, warp_pointer = 0, warp_modify = 1, warp_dialogs = 0, debug = 0;
    int run_pref_steps = 10, do_adapt = 1, trace_on = 0, hide_on_run = 0, font = 3;
    int border_width = 5, titlebar_width = 15;
    int circuit_x = 430, circuit_y = 10, circuit_on = 1, module_x = 115, module_y = 10,
        module_on = 1, wire_x = 1155, wire_y = 10, wire_on = 1;
    float scale_x = 1.0f, scale_y = 1.0f;
    int a = 0, r = 0, hide = 0, embed = 0, silent = 0, m = 0, V = 0, TL = 0, exactversion = 0,
        closestversion = 0, ignoredata = 0, compactgui = 0, oldplacement = 0, okplacement = 0,
        netscape = 0, mallinfo = 0;
    std::string init_file; /* the last init-file name tried */
    std::string echo;      /* the -H report */
};

/* A word list as ascanf reads it: element 0 unused, like a program name. */
struct WordList {
    std::vector<std::string> words;
    std::vector<char *> argv; /* pointers into words, rebuilt by bind()   */
    void bind();
    int argc() const { return static_cast<int>(argv.size()); }
};

/* Reads the init file's words up to END; false when "-@" named a file that
 * cannot be opened (the name tried last is in opts.init_file). */
bool read_init_file(int argc, char **argv, Options &opts, WordList &words);

/* Scans the init-file words, then the command line; prints the help text
 * for -h or -H. Returns 1 when the program should end with status 0 (-h,
 * -H), else 0. */
int scan_options(int argc, char **argv, WordList &init, Options &opts);

/* The help lines, as -h prints them. */
std::string help_text();

} // namespace vyr

#endif
