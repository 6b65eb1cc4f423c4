/* The editor's options: the table of every option, the init file and the scanning of both word lists.
 *
 * Every option is one ascanf pattern, scanned first in the init-file words
 * and then on the command line, so that the command line wins. Text values
 * are read into a buffer as long as the longest word, so no value is cut. */
#include "program/options.h"

#include <algorithm>
#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "rux_all.h"
#include "text_format.h"

namespace vyr {

namespace {

enum class Kind { Flag, Int, Float, Text, SameWord };

/* One option: its name, how its value is written, its help text and where
 * the value goes. */
struct OptionDef {
    const char *name;
    Kind kind;
    const char *help;
    int Options::*ival;
    float Options::*fval;
    std::string Options::*sval;
    int generic; /* index of @n=, -1 for other options */
};

constexpr OptionDef flag(const char *n, int Options::*v, const char *h) {
    return {n, Kind::Flag, h, v, nullptr, nullptr, -1};
}
constexpr OptionDef integer(const char *n, int Options::*v, const char *h) {
    return {n, Kind::Int, h, v, nullptr, nullptr, -1};
}
constexpr OptionDef real(const char *n, float Options::*v, const char *h) {
    return {n, Kind::Float, h, nullptr, v, nullptr, -1};
}
constexpr OptionDef text(const char *n, std::string Options::*v, const char *h) {
    return {n, Kind::Text, h, nullptr, nullptr, v, -1};
}
constexpr OptionDef generic(const char *n, int k, const char *h) {
    return {n, Kind::SameWord, h, nullptr, nullptr, nullptr, k};
}

/* The options in the order in which they are scanned and listed. */
const OptionDef kOptions[] = {
    text("-i", &Options::i, "circuit file to load"),
    integer("-x", &Options::x, "execute specified nr of steps and exit"),
    text("-f", &Options::f, "file specifying loadable folders"),
    text("-dl", &Options::dl, "file specifying loadable folders"),
    flag("-a", &Options::a, "if given together with -x, exec & adapt"),
    flag("-r", &Options::r, "try recovery from previous crash"),
    flag("-hide", &Options::hide, "come up with menue window only "),
    flag("-embed", &Options::embed, "mode for embedding application window "),
    flag("-silent", &Options::silent, "suppress most messages "),
    text("-test", &Options::test, "run in test mode + append diagnostics to file"),
    flag("-m", &Options::m, "spawn Mosaic-viewer for HTML-man page"),
    flag("-V", &Options::V, "print version info"),
    flag("-TL", &Options::TL, "trace loading of -i file"),
    text("-HOME", &Options::home, "redirect tilde-expansion of filenames to this path"),
    flag("-exactversion", &Options::exactversion, "for by-reference units: load exact version"),
    flag("-closestversion", &Options::closestversion,
         "for by-reference units: load closest version"),
    flag("-ignoredata", &Options::ignoredata, "ignore data section or *.rux data file"),
    flag("-compactgui", &Options::compactgui, "use compact gui"),
    flag("-oldplacement", &Options::oldplacement,
         "use old placement policy for modification dialogs"),
    flag("-okplacement", &Options::okplacement,
         "place pointer to OK button for modification dialogs "),
    integer("-WarpWindow", &Options::warp_window, "warp windows to mouse pointer"),
    integer("-WarpPointer", &Options::warp_pointer, "warp mouse pointer to buttons in Vyr windows"),
    integer("-WarpModify", &Options::warp_modify, "warp window/pointer for modify dialogs"),
    integer("-WarpDialogs", &Options::warp_dialogs, "warp window/pointer for standard dialogs"),
    text("-gensrc", &Options::gensrc, "name for generated source files"),
    integer("-debug", &Options::debug, "temporary debug option"),
    flag("-netscape", &Options::netscape, "display html man pages in netscape viewer (if running)"),
    text("-VyrHome", &Options::vyr_home, "default Vyr home directory. If empty, $VYRHOME "),
    text("-SrcTemplate", &Options::src_template, "default c-template file. Path rel to VyrHome"),
    text("-MakTemplate", &Options::mak_template, "Path rel to VyrHome"),
    text("-HtmlManPage", &Options::html_man_page, "html-man page file"),
    integer("-RunPrefSteps", &Options::run_pref_steps, "nr of steps per run command"),
    integer("-DoAdapt", &Options::do_adapt, "with each step execute and adapt"),
    integer("-TraceOn", &Options::trace_on, "print RUX trace info"),
    integer("-HideOnRun", &Options::hide_on_run, "hide windows when running "),
    integer("-Font", &Options::font, "RUX font to use"),
    text("-ORBInitRef", &Options::orb_init_ref, "CORBA : initial reference for name service"),
    integer("-BorderWidth", &Options::border_width, "border width in pixel used by window manager"),
    integer("-TitleBarWidth", &Options::titlebar_width,
            "title bar width in pixel used by window manager"),
    real("-CircuitScaleX", &Options::scale_x, "horizontal scale factor for circuit diagram"),
    real("-CircuitScaleY", &Options::scale_y, "vertical scale factor for circuit diagram"),
    integer("-CircuitWdwXll", &Options::circuit_x, "location of lower left window corner"),
    integer("-CircuitWdwYll", &Options::circuit_y, "location of lower left window corner"),
    integer("-CircuitWdwOn", &Options::circuit_on, "1 = window is visible, 0 = invisible"),
    integer("-ModuleWdwXll", &Options::module_x, "location of lower left window corner"),
    integer("-ModuleWdwYll", &Options::module_y, "location of lower left window corner"),
    integer("-ModuleWdwOn", &Options::module_on, "1 = window is visible, 0 = invisible"),
    integer("-WireEditWdwXll", &Options::wire_x, "location of lower left window corner"),
    integer("-WireEditWdwYll", &Options::wire_y, "location of lower left window corner"),
    integer("-WireEditWdwOn", &Options::wire_on, "1 = window is visible, 0 = invisible"),
    flag("-Mallinfo", &Options::mallinfo, "trace memory allocation"),
    text("-TextColor", &Options::text_color, "text color"),
    text("-CmdLabelColor", &Options::cmd_label_color, "command button label color"),
    text("-FolderLabelColor", &Options::folder_label_color, "folder label color"),
    text("-ContainerLabelColor", &Options::container_label_color, "container label color"),
    text("-TextArea", &Options::text_area, "background color of text areas"),
    text("-WindowBackground", &Options::window_background, "background color of windows"),
    text("-CircuitBackground", &Options::circuit_background, "background color of circuit window"),
    text("-ButtonInactive", &Options::button_inactive, "color of inactive buttons"),
    text("-ButtonActive", &Options::button_active, "color of active buttons"),
    text("-InactiveHighlight", &Options::inactive_highlight, "highlight color of inactive widgets"),
    text("-ActiveHighlight", &Options::active_highlight, "highlight color of active widgets "),
    text("-BrightRim", &Options::bright_rim, "bright rim color"),
    text("-DarkRim", &Options::dark_rim, "dark rim color"),
    text("-geometry", &Options::geometry, "[currently ignored] "),
    generic("@0=", 0, "generic cmd line var 0"),
    generic("@1=", 1, "generic cmd line var 1"),
    generic("@2=", 2, "generic cmd line var 2"),
    generic("@3=", 3, "generic cmd line var 3"),
    generic("@4=", 4, "generic cmd line var 4"),
    generic("@5=", 5, "generic cmd line var 5"),
    generic("@6=", 6, "generic cmd line var 6"),
    generic("@7=", 7, "generic cmd line var 7"),
    generic("@8=", 8, "generic cmd line var 8"),
    generic("@9=", 9, "generic cmd line var 9"),
};

std::string spec_of(const OptionDef &o) {
    switch (o.kind) {
        case Kind::Flag:
            return std::string(o.name) + " ";
        case Kind::Int:
            return std::string(o.name) + " %d";
        case Kind::Float:
            return std::string(o.name) + " %f";
        case Kind::Text:
            return std::string(o.name) + " %s";
        case Kind::SameWord:
            break;
    }
    return std::string(o.name) + "%s";
}

std::string &text_of(const OptionDef &o, Options &opts) {
    return o.kind == Kind::SameWord ? opts.generic[o.generic] : opts.*(o.sval);
}

/* Scans one option in a word list; a text value lands in buffer first so
 * that it is as long as the word it came from. */
void scan_one(const OptionDef &o, int argc, char *const *argv, std::vector<char> &buffer,
              Options &opts) {
    const std::string spec = spec_of(o);
    switch (o.kind) {
        case Kind::Flag: {
            const int at = ascanf(argc, argv, spec.c_str(), nullptr);
            if (at) opts.*(o.ival) = at;
            break;
        }
        case Kind::Int:
            ascanf(argc, argv, spec.c_str(), &(opts.*(o.ival)));
            break;
        case Kind::Float:
            ascanf(argc, argv, spec.c_str(), &(opts.*(o.fval)));
            break;
        case Kind::Text:
        case Kind::SameWord:
            buffer[0] = '\0';
            if (rux_ascanf_n(argc, argv, spec.c_str(), buffer.data(), buffer.size()))
                text_of(o, opts) = buffer.data();
            break;
    }
}

/* The line of one option in the -H report. */
std::string echo_line(const OptionDef &o, Options &opts) {
    switch (o.kind) {
        case Kind::Flag:
            return printf_text("\n %-21s%s", o.name, opts.*(o.ival) ? "TRUE" : "FALSE");
        case Kind::Int:
            return printf_text("\n %-21s%-8d", o.name, opts.*(o.ival));
        case Kind::Float:
            return printf_text("\n %-21s%-8.3f", o.name, static_cast<double>(opts.*(o.fval)));
        case Kind::Text:
        case Kind::SameWord:
            break;
    }
    return printf_text("\n %-21s%s", o.name, text_of(o, opts).c_str());
}

size_t longest_word(int argc, char *const *argv) {
    size_t n = 0;
    for (int k = 0; k < argc; ++k)
        if (argv[k]) n = std::max(n, std::strlen(argv[k]));
    return n;
}

/* Reads the next word of an init file: white space and "#" comment lines
 * before it are skipped. False at the end of the file. */
bool next_word(FILE *fp, std::string &word) {
    word.clear();
    int c;
    for (;;) {
        c = std::fgetc(fp);
        if (c == EOF) return false;
        if (std::isspace(c)) continue;
        if (c == '#') {
            while (c != EOF && c != '\n') c = std::fgetc(fp);
            continue;
        }
        break;
    }
    while (c != EOF && !std::isspace(c)) {
        word += static_cast<char>(c);
        c = std::fgetc(fp);
    }
    return true;
}

void set_defaults(Options &opts) {
    opts.vyr_home = "$VYRHOME";
    opts.src_template = "vyrsrc/VYR_SRCTEMPLATE.c";
    opts.mak_template = "vyrsrc/VYR_MAKTEMPLATE.mak";
    const char *page = std::getenv("VYR_HTML_MANPAGE");
    opts.html_man_page = page ? page : "$VYRHOME/include/vyr.html";
    opts.text_color = "black";
    opts.cmd_label_color = "blue4";
    opts.folder_label_color = "red4";
    opts.container_label_color = "red4";
    opts.text_area = "rgb:cc/c2/a7";
    opts.window_background = "rgb:db/d3/b6";
    opts.circuit_background = "rgb:b3/af/a1";
    opts.button_inactive = "rgb:db/d3/b6";
    opts.button_active = "rgb:cc/a6/47";
    opts.inactive_highlight = "rgb:fb/f3/d6";
    opts.active_highlight = "rgb:ec/ba/60";
    opts.bright_rim = "white";
}

} // namespace

void WordList::bind() {
    argv.clear();
    for (std::string &w : words) argv.push_back(w.data());
}

bool read_init_file(int argc, char **argv, Options &opts, WordList &list) {
    list.words.assign(1, "");
    std::vector<char> name(longest_word(argc, argv) + 1, '\0');
    const bool named = rux_ascanf_n(argc, argv, "-@%s", name.data(), name.size()) != 0;
    if (named) {
        opts.init_file = name.data();
    } else {
        const char *program = argc > 0 && argv[0] ? argv[0] : "vyr";
        const char *slash = std::strrchr(program, '/');
        opts.init_file = std::string(".") + (slash ? slash + 1 : program);
    }
    FILE *fp = std::fopen(opts.init_file.c_str(), "r");
    if (!fp) {
        const size_t dots = opts.init_file.find_first_not_of('.');
        const bool absolute = dots != std::string::npos && opts.init_file[dots] == '/';
        const char *home = std::getenv("HOME");
        if (!absolute && home) {
            opts.init_file = std::string(home) + "/" + opts.init_file;
            fp = std::fopen(opts.init_file.c_str(), "r");
        }
    }
    if (!fp) {
        list.bind();
        return !named;
    }
    std::string word;
    while (next_word(fp, word)) {
        list.words.push_back(word);
        if (word == "END") break;
    }
    std::fclose(fp);
    list.bind();
    return true;
}

std::string help_text() {
    std::string out = "Options are:\n";
    for (const OptionDef &o : kOptions) {
        const char *letter = " ";
        switch (o.kind) {
            case Kind::Flag:
                break;
            case Kind::Int:
                letter = "d";
                break;
            case Kind::Float:
                letter = "f";
                break;
            case Kind::Text:
                letter = "s";
                break;
            case Kind::SameWord:
                letter = ">s";
                break;
        }
        const int width = o.kind == Kind::SameWord ? 20 : 21;
        out += printf_text(" %-*s%s  %s\n", width, o.name, letter, o.help);
    }
    out += printf_text(" %-20s>s  %s\n", "-@", "init file to set option values");
    out +=
        "(f=float d=int s=string c=char indicate values,\n > don't leave space between flag "
        "and this value)\n";
    return out;
}

int scan_options(int argc, char **argv, WordList &init, Options &opts) {
    set_defaults(opts);
    /* Init-file words: the END word and what follows it are not options. */
    int init_argc = init.argc();
    for (int k = 1; k < init_argc; ++k)
        if (init.words[static_cast<size_t>(k)] == "END") {
            init_argc = k;
            break;
        }
    std::vector<char> buffer(
        std::max(longest_word(init_argc, init.argv.data()), longest_word(argc, argv)) + 1);
    for (const OptionDef &o : kOptions) scan_one(o, init_argc, init.argv.data(), buffer, opts);
    const bool help = ascanf(argc, argv, "-h ", nullptr) != 0;
    const bool values = ascanf(argc, argv, "-H ", nullptr) != 0;
    if (help || values) std::fputs(help_text().c_str(), stderr);
    /* Clears the marks of the init-file words without reporting them. */
    ascanf(1, init.argv.data(), nullptr, nullptr);
    if (help) ascanf(argc, argv, "-h ", nullptr);
    if (values) ascanf(argc, argv, "-H ", nullptr);
    opts.echo.clear();
    for (const OptionDef &o : kOptions) {
        if (!(o.kind == Kind::Flag && opts.*(o.ival))) scan_one(o, argc, argv, buffer, opts);
        opts.echo += echo_line(o, opts);
    }
    opts.echo += printf_text("\n -@     %s", opts.init_file.c_str());
    rux_ascanf_n(argc, argv, "-@%s", buffer.data(), buffer.size());
    if (values) {
        std::printf("\nValues are:\n%s\n\n", opts.echo.c_str());
        std::fflush(stdout);
        return 1;
    }
    if (help) return 1;
    ascanf(argc, argv, nullptr, nullptr);
    return 0;
}

} // namespace vyr
