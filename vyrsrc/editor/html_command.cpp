/* The Html command: its dialog, the frameset and index of a circuit's documentation, the walk over the icons, the log of versions and the move of obsolete files.
 *
 * Author and version are escaped wherever a page shows them; the log
 * message is the user's own HTML and stays as written. Nothing here runs a
 * program: files move with rename(2). */
#include <dirent.h>
#include <sys/stat.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "circuit_files.h"
#include "dialog_fields.h"
#include "html_doc.h"
#include "icon_ids.h"
#include "icon_moves.h"
#include "icons.h"
#include "main_loop.h"

using vyr::html::file_base;
using vyr::html::two_frames;

int (*gpVyrRunHtmlDialog)(unitptr dialog) = nullptr;

namespace {

const char *const kDialogFormat =
    " Generate/update HTML documentation in directory: %n %72t %n Version: %12t Author: %25t "
    "%0:3b%lFull~update|Only~containers|Only~texts|Statistics %n Log message: %n "
    "%70:-10:0:100t%2^ %n %[%d%l`Cancel %d%l`Ok%]%H ";

/* texts and values of the dialog */
enum { kTextDir = 1, kTextVersion = 2, kTextAuthor = 3, kTextMessage = 4 };
enum { kValueMode = 0, kValueCancel = 1, kValueOk = 2 };
enum { kModeFull = 0, kModeContainers = 1, kModeTexts = 2, kModeStatistics = 3 };

const char *const kFont = "<font face=\"Arial,Swiss,Helvetica,Sans-Serif\" SIZE=\"2\">";

const char *const kIndexHeader =
    "<html>\n<head>\n<title>Index</title>\n<script type=\"text/javascript\">\n<!--\n"
    "function TwoFrames(URI1,F1,URI2,F2) {\n  Frame1=eval(\"parent.\"+F1);\n"
    "  Frame2=eval(\"parent.\"+F2);\n  Frame1.location.href = URI1;\n  Frame2.location.href = URI2;\n}\n"
    "function TwoFramesBack(F1,F2) {\n  Frame1=eval(\"parent.\"+F1);\n  Frame2=eval(\"parent.\"+F2);\n"
    "  Frame1.history.back();\n  if (!window.opera) window.setTimeout(\"Frame2.history.back()\",10);\n}\n"
    "function TwoFramesForward(F1,F2) {\n  Frame1=eval(\"parent.\"+F1);\n  Frame2=eval(\"parent.\"+F2);\n"
    "  Frame1.history.forward();\n  if (!window.opera) window.setTimeout(\"Frame2.history.forward()\",10);\n}\n"
    "//-->\n</script>\n</head>\n<body bgcolor=\"%s\" alink=\"#990000\">\n"
    "<font face=\"Arial,Swiss,Helvetica,Sans-Serif\" SIZE=\"2\">\n</div>\n"
    "<a href=\"javascript:TwoFramesBack('UPPER','LOWER')\"><b>[BACK]</b></a>\n<b>|</b>\n"
    "<a href=\"javascript:TwoFramesForward('UPPER','LOWER')\"><b>[FORWARD]</b></a>\n"
    "<hr width=\"100%%\">\n</div>\n";

unitptr g_dialog = nullptr;
int (*g_dialog_remove)(unitptr) = nullptr; /* the dialog's own remove slot */

/* The dialog is kept for the next run; whoever removes it makes the next
 * run build it anew. */
int remove_dialog(unitptr u) {
    if (u == g_dialog) g_dialog = nullptr;
    return g_dialog_remove ? g_dialog_remove(u) : rux_remove0(u);
}

bool pressed(unitptr dialog, int v) {
    const float *cell = vyr::value_cell(dialog, 0, v);
    return cell && *cell != 0;
}

void release(unitptr dialog, int v) {
    if (float *cell = vyr::value_cell(dialog, 0, v)) *cell = 0;
}

/* The dialog's own loop: runs until Cancel or Ok; 1 for Ok. */
int run_dialog(unitptr dialog) {
    rux_warp_pointer_to_button("Cancel", dialog);
    ctrl_unit(W_OPEN, dialog);
    do {
        exec_unit(dialog);
    } while (!pressed(dialog, kValueCancel) && !pressed(dialog, kValueOk) && dialog->self == dialog);
    return pressed(dialog, kValueOk) ? 1 : 0;
}

std::string text_of(unitptr dialog, int t) {
    const char *text = vyr::text_of_field(dialog, t);
    return text ? text : "";
}

std::string skip_leading_space(const std::string &s) {
    size_t at = 0;
    while (at < s.size() && std::isspace(static_cast<unsigned char>(s[at]))) ++at;
    return s.substr(at);
}

std::string escaped(const std::string &s) {
    char *e = VyrStrToHTMLStr(s.c_str(), 0);
    std::string out = e ? e : "";
    std::free(e);
    return out;
}

bool has_icons(unitptr icon) {
    for (unitptr u = icon ? icon->first : nullptr; u; u = u->succ)
        if (isIconUnit(u)) return true;
    return false;
}

/* Opens a directory, creating it when the user agrees; false refused. */
bool open_directory(const std::string &path) {
    DIR *d = OpenDir(path.c_str(), "c");
    if (!d) return false;
    ::closedir(d);
    return true;
}

/* The part of the directory name from its last "/" on. */
std::string title_of_dir(const char *dir) {
    const char *slash = std::strrchr(dir, '/');
    return slash ? slash : dir;
}

std::string trailing_digits_id(const std::string &base) {
    size_t at = base.size();
    while (at > 0 && std::isdigit(static_cast<unsigned char>(base[at - 1]))) --at;
    return base.substr(at);
}

bool holds_suspicious(const std::string &name) {
    for (char c : name)
        if (std::strchr("^!$%&()[]{}?,;<>|\"`", c) || static_cast<unsigned char>(c) == 0xB4) return true;
    return false;
}

std::vector<std::string> names_in(const std::string &dir) {
    std::vector<std::string> names;
    if (DIR *d = ::opendir(dir.c_str())) {
        while (const dirent *e = ::readdir(d)) names.emplace_back(e->d_name);
        ::closedir(d);
    }
    return names;
}

bool ends_with(const std::string &s, const char *tail) {
    const size_t n = std::strlen(tail);
    return s.size() >= n && s.compare(s.size() - n, n, tail) == 0;
}

} // namespace

extern "C" {

unitptr VyrHtmlDocDialog(void) {
    if (g_dialog) return g_dialog;
    const int y = giRuxScreenDy - 11 * static_cast<int>(gfRuxCurrentFontDy + 4);
    const int width = static_cast<int>(gfRuxCurrentFontDx * 65);
    char spec[128];
    std::snprintf(spec, sizeof spec, "Enter: %d %d %d %d ", 115, y, width, findWdwHeight(kDialogFormat));
    const vyr::KeepSourcePosition keep;
    g_dialog = E_input_window(__LINE__, __FILE__, 0, spec, kDialogFormat, ROOT);
    if (g_dialog) {
        g_dialog_remove = g_dialog->remove;
        g_dialog->remove = remove_dialog;
    }
    return g_dialog;
}

int VyrGenerateHtmlDoc(unitptr icon) {
    if (!giCircuitWdwOn) return 0;
    unitptr dialog = VyrHtmlDocDialog();
    if (!dialog) return 0;
    const int remembered = rux_winget();
    auto finish = [&](int result) {
        ctrl_unit(W_CLOSE, dialog);
        if (remembered >= 0) rux_winset(remembered);
        return result;
    };
    release(dialog, kValueCancel);
    release(dialog, kValueOk);
    rux_set_widgets(dialog);
    const int ok = gpVyrRunHtmlDialog ? gpVyrRunHtmlDialog(dialog) : run_dialog(dialog);
    release(dialog, kValueCancel);
    release(dialog, kValueOk);
    if (!ok) return finish(0);
    /* a blank typed before the name would put the pages elsewhere than
     * the frameset, so the directory loses it from the start */
    const std::string dir = skip_leading_space(text_of(dialog, kTextDir));
    if (dir.find_first_not_of(" \t\n") == std::string::npos) {
        rux_error("no directory name for output!\n");
        finish(0);
        VyrDisableErrorReport();
        return 0;
    }
    const float *mode_cell = vyr::value_cell(dialog, 0, kValueMode);
    const int mode = mode_cell ? static_cast<int>(*mode_cell) : kModeFull;
    if (mode == kModeStatistics) {
        VyrStatistics(dir.c_str(), icon);
        return finish(1);
    }
    if (!open_directory(dir)) {
        rux_error("command cancelled [no directory created]\n");
        return finish(0);
    }
    for (const char *sub : {"auto", "html"})
        if (!open_directory(dir + "/" + sub)) {
            rux_error("command cancelled [could not create subdirectory \"%s\"]\n", sub);
            return finish(0);
        }
    if (!has_icons(icon)) {
        rux_warning(" No documentation generated! (circuit is empty) \n");
        return finish(1);
    }
    if (!CreateTopLevelFrameset(dir.c_str(), VYR_HTML_BG, icon)) return finish(1);

    char date[64];
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    std::strftime(date, sizeof date, "%b %d %Y %H:%M\n", &local);
    const std::string version = skip_leading_space(text_of(dialog, kTextVersion));
    const std::string author = skip_leading_space(text_of(dialog, kTextAuthor));
    const std::string message = skip_leading_space(text_of(dialog, kTextMessage));
    const bool bottom_menu = VyrBottomMenuActive() != 0;
    if (bottom_menu) VyrDisableBottomMenu();
    VyrIconWdw_ *previous = gpsCurrentIconWdw;
    gpsCurrentIconWdw = &gasIconWdw[VYR_CIRCUIT_ROW];
    CreateHtmlDoc(dir.c_str(), mode, date, version.c_str(), author.c_str(), VYR_HTML_BG, icon);
    gpsCurrentIconWdw = previous;
    if (bottom_menu) VyrEnableBottomMenu();
    PrependLogMessage(dir.c_str(), date, VYR_HTML_BG, version.c_str(), author.c_str(), message.c_str());
    CheckAndMoveUnusedFiles(dir.c_str(), icon);
    return finish(1);
}

int CreateTopLevelFrameset(const char *dir, const char *bg, unitptr icon) {
    const std::string base = file_base(icon);
    if (base.empty()) return 0;
    const std::string start = std::string(dir) + "/START.html";
    FILE *f = std::fopen(start.c_str(), "w");
    if (!f) {
        rux_error("could not open file \"%s\" for writing!\n", start.c_str());
        return 0;
    }
    const std::string upper = "auto/" + base + "-wrapper.html", lower = "auto/" + base + "-main.html";
    std::fprintf(f,
                 "<html>\n<head>\n<meta http-equiv=\"Content-Type\" content=\"text/html; "
                 "charset=iso-8859-1\">\n</head>\n<frameset cols=25%%,*>\n   <frame "
                 "src=\"%s/INDEX.html\" name=LEFT>\n   <frameset rows=60%%,*>\n      <frame "
                 "src=\"%s\" name=UPPER>\n      <frame src=\"%s\" name=LOWER>\n   </frameset>\n"
                 "</frameset><body bgcolor = \"%s\"></body>\n</html>\n",
                 "auto", upper.c_str(), lower.c_str(), bg);
    std::fclose(f);
    const std::string index = std::string(dir) + "/auto/INDEX.html";
    f = std::fopen(index.c_str(), "w");
    if (!f) {
        rux_error("could not open file \"%s\" for writing!\n", index.c_str());
        return 0;
    }
    VyrCreateIndex(f, title_of_dir(dir).c_str(), bg, icon);
    std::fclose(f);
    return 1;
}

int VyrCreateIndex(FILE *stream, const char *title, const char *bg, unitptr icon) {
    std::fprintf(stream, kIndexHeader, bg);
    std::fprintf(stream,
                 "<h2>%s:</h2>\n<font size\"+1\">\n<p><a href=\"%s\" target=\"LOWER\"><b>Logfile</b></a><p>\n"
                 "<b>INDEX:</b><p>\n</font>\n<table BORDER=\"0\" WIDTH=\"100%%\">\n",
                 title, "LOG.html");
    AddIndexEntry(stream, 0, icon);
    std::fputs("</table>\n</p>\n</font>\n</body>\n</html>\n", stream);
    return 1;
}

void AddIndexEntry(FILE *stream, int depth, unitptr icon) {
    if (!vyr::html::documents_subunits(icon)) return;
    const std::string base = file_base(icon);
    if (!base.empty()) {
        std::fprintf(stream, "<tr><td>%s\n", kFont);
        for (int k = 0; k < depth; ++k) std::fputs("&nbsp;&middot;&nbsp;", stream);
        char shown[200];
        BaseNameForIcon(shown, '!', icon);
        std::fprintf(stream, "<a href=\"%s\"><b>\n", two_frames(base).c_str());
        std::fprintf(stream, "%s</b></a></td><td>%s[%d]</td></tr>\n", shown, kFont,
                     vyr::html::icon_id(icon));
    }
    for (unitptr u = icon->first; u; u = u->succ)
        if (isIconUnit(u)) AddIndexEntry(stream, depth + 1, u);
}

int CreateHtmlDoc(const char *dir, int mode, const char *date, const char *version,
                  const char *author, const char *bg, unitptr icon) {
    const std::string base = file_base(icon);
    if (!base.empty()) {
        if (!UpdateMainDocumentationFile(dir, base.c_str(), date, version, author, bg, icon)) return 0;
        int height = 0;
        if (!isDummyIcon(icon) && mode != kModeTexts &&
            !GenerateImageFiles(dir, base.c_str(), bg, &height, icon))
            return 0;
    }
    if (!vyr::html::documents_subunits(icon)) return 1;
    if (!base.empty()) GenerateDocumentationFromAnnotations(dir, base.c_str(), bg, icon);
    for (unitptr u = icon->first; u; u = u->succ) {
        if (!isIconUnit(u)) continue;
        if (mode == kModeContainers && !vyr::html::documents_subunits(u)) continue;
        if (!CreateHtmlDoc(dir, mode, date, version, author, bg, u)) return 0;
    }
    return 1;
}

int PrependLogMessage(const char *dir, const char *date, const char *bg, const char *version,
                      const char *author, const char *message) {
    const std::string path = std::string(dir) + "/auto/LOG.html";
    FILE *in = std::fopen(path.c_str(), "r");
    if (!in) {
        FILE *made = std::fopen(path.c_str(), "w");
        if (!made) {
            rux_error("could not create logfile \"%s\"\n", path.c_str());
            return 0;
        }
        std::fprintf(made,
                     "<html>\n<head>\n<title>Logfile</title>\n</head>\n<body bgcolor=\"%s\" "
                     "alink=\"#990000\">\n<font face=\"Arial,Swiss,Helvetica,Sans-Serif\" "
                     "SIZE=\"2\">\n</body>\n</html>\n",
                     bg);
        std::fclose(made);
        in = std::fopen(path.c_str(), "r");
        if (!in) {
            rux_error("??? could not open newly created logfile \"%s\"\n", path.c_str());
            return 0;
        }
    }
    char tmp[RUX_FILENAME_MAX + 16];
    std::snprintf(tmp, sizeof tmp, "%s/%s/%s.new", dir, "auto", "LOG.html");
    FILE *out = std::fopen(tmp, "w");
    if (!out) {
        std::fclose(in);
        rux_error("could not create tmp logfile \"%s\"\n", tmp);
        return 0;
    }
    std::vector<char> line(VYR_HTML_LINE_MAX);
    bool entered = false;
    const std::string shown_version = *version ? escaped(version) : "update";
    while (std::fgets(line.data(), static_cast<int>(line.size()), in)) {
        std::fputs(line.data(), out);
        if (entered || (!std::strstr(line.data(), "<body") && !std::strstr(line.data(), "<BODY"))) continue;
        entered = true;
        if (*author)
            std::fprintf(out, "<p><b>Version %s</b> (%s by %s):<br>\n", shown_version.c_str(), date,
                         escaped(author).c_str());
        else
            std::fprintf(out, "<p><b>Version %s</b> (%s):<br>\n", shown_version.c_str(), date);
        std::fprintf(out, "%s<br>\n", *message ? message : "[empty log message]");
    }
    std::fclose(in);
    const bool written = std::fclose(out) == 0;
    if (!written || std::rename(tmp, path.c_str()) != 0) {
        rux_error("could not create tmp logfile \"%s\"\n", tmp);
        std::remove(tmp);
        return 0;
    }
    return 1;
}

int HasAssociatedUnit(int id, const char *base, unitptr icon) {
    if (!isIconUnit(icon)) return 0;
    char own[200];
    if (vyr::html::icon_id(icon) == id && std::strcmp(BaseNameForIcon(own, '-', icon), base) == 0) return 1;
    for (unitptr u = icon->first; u; u = u->succ)
        if (isIconUnit(u) && HasAssociatedUnit(id, base, u)) return 1;
    return 0;
}

void CheckAndMoveUnusedFiles(const char *dir, unitptr icon) {
    const std::string html = std::string(dir) + "/html", autodir = std::string(dir) + "/auto";
    const std::string obsolete = std::string(dir) + "/obsolete";
    DIR *probe = ::opendir(html.c_str());
    if (!probe) return;
    ::closedir(probe);
    bool have_obsolete = false;
    const std::vector<std::string> generated = names_in(autodir);
    for (const std::string &name : names_in(html)) {
        const size_t end = name.find(".html");
        if (end == std::string::npos || !ends_with(name, ".html")) continue;
        const std::string base = name.substr(0, end);
        const std::string digits = trailing_digits_id(base);
        const int id = digits.empty() ? 0 : std::atoi(digits.c_str());
        if (HasAssociatedUnit(id, base.c_str(), icon)) continue;
        std::vector<std::string> files{name};
        for (const std::string &g : generated)
            if (g.compare(0, base.size() + 1, base + "-") == 0 && (ends_with(g, ".html") || ends_with(g, ".png")))
                files.push_back(g);
        std::string listed;
        bool suspicious = !vyr::html::safe_base(base);
        for (const std::string &f : files) {
            listed += f + "\n";
            suspicious |= holds_suspicious(f);
        }
        if (suspicious) {
            rux_error("did not mv files: suspicious chars in system() cmd:\n%s\n", listed.c_str());
            continue;
        }
        if (!have_obsolete) {
            DIR *d = OpenDir(obsolete.c_str(), "c");
            if (!d) {
                rux_error("no directory %s: did not move obsolete files!\n", obsolete.c_str());
                return;
            }
            ::closedir(d);
            have_obsolete = true;
        }
        for (size_t k = 0; k < files.size(); ++k) {
            const std::string from = (k == 0 ? html : autodir) + "/" + files[k];
            const std::string to = obsolete + "/" + files[k];
            if (std::rename(from.c_str(), to.c_str()) != 0)
                rux_error("could not move \"%s\" to \"%s\"\n", from.c_str(), to.c_str());
        }
    }
}

} // extern "C"
