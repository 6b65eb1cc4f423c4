/* The file selector of list widgets: one step that follows the line at the list's cursor, lists a directory with the filter field's pattern or reports a chosen file, and the path a list delivers.
 *
 * A listing is the directory (ending in "/") on its first line and one
 * entry per further line, directories marked by a trailing "/" and the
 * parent shown as "../". The target and filter fields are found by
 * counting text fields ("t", "T", "m", "M") from the list in creation
 * order. */
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "dialog_control.h"

namespace {

constexpr const char *kTrailing = " \t\n\r";

bool is_plain_text_field(const widget_t *w) { return w && w->type && std::strchr("tTmM", w->type); }

std::string trimmed_right(std::string s) {
    const size_t end = s.find_last_not_of(kTrailing);
    s.erase(end == std::string::npos ? 0 : end + 1);
    return s;
}

std::string trimmed(const std::string &s) {
    const size_t start = s.find_first_not_of(kTrailing);
    return start == std::string::npos ? std::string() : trimmed_right(s.substr(start));
}

std::string line_text(const textline *l) {
    return l ? std::string(l->text, l->len) : std::string();
}

/* The k-th text field after the list (k > 0) or |k|-th before it (k < 0). */
widget_t *field_at_offset(const widget_t *list, int k) {
    if (k == 0) return nullptr;
    widget_t *w = const_cast<widget_t *>(list);
    while (k != 0) {
        w = k > 0 ? w->newer : w->older;
        if (w == nullptr) return nullptr;
        if (is_plain_text_field(w)) k += k > 0 ? -1 : 1;
    }
    return w;
}

int offset_of(float v) { return std::isfinite(v) ? static_cast<int>(v) : 0; }

bool opens_as_directory(const std::string &path) {
    DIR *d = opendir(path.c_str());
    if (d == nullptr) return false;
    closedir(d);
    return true;
}

/* A file the step may report as chosen: it opens for reading. Opened
 * without blocking, so that choosing a pipe never hangs the dialog. */
bool opens_for_reading(const std::string &path) {
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    close(fd);
    return true;
}

bool names_existing_non_directory(const std::string &path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

std::string working_directory() {
    std::vector<char> buffer(512);
    while (getcwd(buffer.data(), buffer.size()) == nullptr) {
        if (errno != ERANGE || buffer.size() > (1u << 20)) return "/";
        buffer.resize(buffer.size() * 2);
    }
    std::string dir = buffer.data();
    if (dir.empty() || dir.back() != '/') dir += '/';
    return dir;
}

/* The directory without its last component: the text after the last "/"
 * before its final character goes; "/" stays "/". */
std::string parent_of(const std::string &dir) {
    if (dir.size() < 2) return dir;
    const size_t slash = dir.rfind('/', dir.size() - 2);
    return slash == std::string::npos ? dir : dir.substr(0, slash + 1);
}

std::string list_directory(const std::string &dir, const std::string &filter) {
    std::vector<std::string> names;
    if (DIR *d = opendir(dir.c_str())) {
        while (const dirent *e = readdir(d)) names.emplace_back(e->d_name);
        closedir(d);
    }
    std::sort(names.begin(), names.end(), [](const std::string &a, const std::string &b) {
        return listcmp(a.c_str(), b.c_str()) < 0;
    });
    std::string listing = dir;
    for (const std::string &name : names) {
        if (name == "." || name == "./") continue;
        if (opens_as_directory(dir + "/" + name))
            listing += "\n" + name + "/";
        else if (filter.empty() || rux_strmatch(name.c_str(), filter.c_str()))
            listing += "\n" + name;
    }
    return listing;
}

/* The listing becomes the list's text, the view and cursor go home and
 * the buffer grows to hold it. */
void show_listing(widget_t *list, const std::string &listing) {
    textwinstate *ts = list->textstate;
    int lines = 1, longest = 0, run = 0;
    for (char c : listing) {
        if (c == '\n') {
            ++lines;
            run = 0;
        } else {
            longest = std::max(longest, ++run);
        }
    }
    ts->cols = std::max(longest, ts->vcols + 1);
    ts->rows = std::max(lines, std::abs(ts->vrows));
    std::string text = listing;
    mktextwinstate(text.data(), ts);
    ts->cl = findfirstline(ts);
    ts->cxt = ts->cyt = ts->cxw = ts->cyw = 0;
    ts->marked = 0;
    ts->redraw = -1;
    list->redraw = 1;
    if (list->newer && list->newer->type == '^') list->newer->redraw = 1;
}

} // namespace

namespace rux::dialogs {

void wait_for_buttons_released() {
    if (rux_XDisplay() == nullptr) return;
    for (;;) {
        int buttons[3] = {0, 0, 0};
        rux_query_buttons(buttons);
        if (!buttons[0] && !buttons[1] && !buttons[2]) return;
        rux_usleep(20000);
    }
}

} // namespace rux::dialogs

extern "C" {

int listcmp(const char *a, const char *b) { return std::strcmp(a ? a : "", b ? b : ""); }

char *read_filter_str(const widget_t *list) {
    std::string filter;
    if (list) {
        const widget_t *field = field_at_offset(list, offset_of(list->value));
        if (field && field->textstate) {
            const textline *first = findfirstline(field->textstate);
            filter = line_text(first);
        } else if (list->label) {
            filter = list->label;
        }
    }
    return strdup(trimmed(filter).c_str());
}

void update_textfield(const widget_t *list, const char *text) {
    if (list == nullptr) return;
    widget_t *field = field_at_offset(list, offset_of(list->max));
    if (field == nullptr || field->textstate == nullptr) return;
    std::string value = trimmed_right(text ? text : "");
    mktextwinstate(value.data(), field->textstate);
    field->textstate->redraw = -1;
    field->redraw = 1;
}

void cpy_selected_path(char *dst, int size, const textwinstate *state) {
    if (dst == nullptr || size <= 0) return;
    std::string path;
    if (state && state->cl) {
        path = trimmed_right(line_text(findfirstline(state))) + "/" +
               trimmed_right(line_text(state->cl));
    }
    const size_t n = std::min(path.size(), static_cast<size_t>(size - 1));
    std::memcpy(dst, path.data(), n);
    dst[n] = '\0';
}

int rux_read_dir(widget_t *list, int update) {
    if (list == nullptr || list->textstate == nullptr || list->textstate->cl == nullptr) return 0;
    textwinstate *ts = list->textstate;
    for (int attempt = 0; attempt < 2; ++attempt) {
        std::string dir = trimmed_right(line_text(findfirstline(ts)));
        if (dir.empty() || dir == "." || dir == "./") dir = working_directory();
        const std::string chosen = trimmed_right(line_text(ts->cl));
        std::string path = dir;
        if (chosen == "../") {
            path = parent_of(dir);
        } else if (ts->cl->num != 0) {
            if (path.back() != '/') path += '/';
            path += chosen;
        }
        if (!opens_as_directory(path)) {
            /* a listing of a directory that is gone or unreadable starts
             * again from the working directory */
            if (!names_existing_non_directory(path) && ts->last < 2 && chosen != "./") {
                std::string fresh = "./";
                mktextwinstate(fresh.data(), ts);
                ts->cl = findfirstline(ts);
                ts->cxt = ts->cyt = ts->cxw = ts->cyw = 0;
                continue;
            }
            if (update) update_textfield(list, path.c_str());
            return opens_for_reading(path) ? 1 : 0;
        }
        if (path.back() != '/') path += '/';
        char *filter = read_filter_str(list);
        const std::string listing = list_directory(path, filter);
        std::free(filter);
        if (update) {
            update_textfield(list, path.c_str());
            rux::dialogs::wait_for_buttons_released();
        }
        show_listing(list, listing);
        return 2;
    }
    return 0;
}

} // extern "C"
