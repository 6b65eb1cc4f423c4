/* The manual page maker: one page source of a unit kind becomes its text page (man/cat3/<kind>.3) and its HTML page (man/html3/<kind>.html).
 *
 * A page source is plain text. Its first line is the page's title line,
 * "kind - what it does". A line "= HEADING" opens a section. Inside a
 * section, lines separated by blank lines form paragraphs, a line
 * beginning "- " starts a list item (following lines that begin with
 * blanks continue it), and a line beginning with four blanks is kept as
 * it is (a table or an example). Both pages carry the same sections in the
 * same order; the text page is wrapped to the width of the editor's page
 * viewer. */
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr size_t kIndent = 7;  /* the body's left margin in the text page */
constexpr size_t kWidth = 66;  /* the viewer shows 70 columns            */

enum class Kind { paragraph, item, verbatim };

struct Block {
    Kind kind;
    std::string text; /* paragraph and item: words joined by blanks; verbatim: lines */
};

struct Section {
    std::string heading;
    std::vector<Block> blocks;
};

struct Page {
    std::string name, title;
    std::vector<Section> sections;
};

bool blank(const std::string &line) { return line.find_first_not_of(" \t\r") == std::string::npos; }

std::string trimmed(const std::string &s) {
    const size_t a = s.find_first_not_of(" \t\r"), b = s.find_last_not_of(" \t\r");
    return a == std::string::npos ? "" : s.substr(a, b - a + 1);
}

/* Reads a source; false with a message for a source without a title or
 * with text outside a section. */
bool read_page(const std::filesystem::path &source, Page &page) {
    std::ifstream in(source);
    if (!in) {
        std::cerr << "page_maker: cannot read " << source << "\n";
        return false;
    }
    page.name = source.stem().string();
    std::string line;
    if (!std::getline(in, page.title) || blank(page.title)) {
        std::cerr << "page_maker: " << source << ": no title line\n";
        return false;
    }
    page.title = trimmed(page.title);
    Block *open = nullptr;
    for (int number = 2; std::getline(in, line); ++number) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.rfind("= ", 0) == 0) {
            page.sections.push_back({trimmed(line.substr(2)), {}});
            open = nullptr;
            continue;
        }
        if (blank(line)) {
            open = nullptr;
            continue;
        }
        if (page.sections.empty()) {
            std::cerr << "page_maker: " << source << ":" << number << ": text before the first section\n";
            return false;
        }
        std::vector<Block> &blocks = page.sections.back().blocks;
        if (line.rfind("    ", 0) == 0) {
            if (!open || open->kind != Kind::verbatim) {
                blocks.push_back({Kind::verbatim, ""});
                open = &blocks.back();
            }
            open->text += line.substr(4) + "\n";
        } else if (line.rfind("- ", 0) == 0) {
            blocks.push_back({Kind::item, trimmed(line.substr(2))});
            open = &blocks.back();
        } else if (open && (open->kind == Kind::paragraph || (open->kind == Kind::item && line[0] == ' '))) {
            open->text += " " + trimmed(line);
        } else {
            blocks.push_back({Kind::paragraph, trimmed(line)});
            open = &blocks.back();
        }
    }
    if (page.sections.empty()) {
        std::cerr << "page_maker: " << source << ": no section\n";
        return false;
    }
    return true;
}

/* Words wrapped into lines of at most width columns after the margin;
 * later lines get the hanging indent. */
std::string wrapped(const std::string &text, size_t margin, size_t hanging) {
    std::istringstream words(text);
    std::string word, out, line(margin, ' ');
    size_t start = margin;
    while (words >> word) {
        if (line.size() > start && line.size() + 1 + word.size() > kWidth) {
            out += line + "\n";
            line = std::string(margin + hanging, ' ');
            start = line.size();
        }
        if (line.size() > start) line += ' ';
        line += word;
    }
    return out + line + "\n";
}

std::string text_page(const Page &page) {
    const std::string head = page.name + "(3)", middle = "vyr unit kinds";
    const size_t gap = kWidth > 2 * head.size() + middle.size() ? kWidth - 2 * head.size() - middle.size() : 2;
    std::string out = head + std::string(gap / 2, ' ') + middle + std::string(gap - gap / 2, ' ') + head + "\n\n";
    out += "NAME\n" + wrapped(page.title, kIndent, 0);
    for (const Section &s : page.sections) {
        out += "\n" + s.heading + "\n";
        for (size_t k = 0; k < s.blocks.size(); ++k) {
            const Block &b = s.blocks[k];
            if (k > 0 && !(b.kind == Kind::item && s.blocks[k - 1].kind == Kind::item)) out += "\n";
            if (b.kind == Kind::paragraph) out += wrapped(b.text, kIndent, 0);
            if (b.kind == Kind::item) out += wrapped("- " + b.text, kIndent, 2);
            if (b.kind == Kind::verbatim) {
                std::istringstream lines(b.text);
                for (std::string l; std::getline(lines, l);) out += std::string(kIndent, ' ') + l + "\n";
            }
        }
    }
    return out;
}

std::string escaped(const std::string &text) {
    std::string out;
    for (char c : text) {
        if (c == '&') out += "&amp;";
        else if (c == '<') out += "&lt;";
        else if (c == '>') out += "&gt;";
        else if (c == '"') out += "&quot;";
        else out += c;
    }
    return out;
}

std::string html_page(const Page &page) {
    std::string out = "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>" + escaped(page.name) +
                      "(3)</title></head>\n<body>\n<h1>" + escaped(page.name) + "(3)</h1>\n";
    out += "<h2>NAME</h2>\n<p>" + escaped(page.title) + "</p>\n";
    for (const Section &s : page.sections) {
        out += "<h2>" + escaped(s.heading) + "</h2>\n";
        bool in_list = false;
        for (const Block &b : s.blocks) {
            if (b.kind == Kind::item && !in_list) out += "<ul>\n";
            if (b.kind != Kind::item && in_list) out += "</ul>\n";
            in_list = b.kind == Kind::item;
            if (b.kind == Kind::paragraph) out += "<p>" + escaped(b.text) + "</p>\n";
            if (b.kind == Kind::item) out += "<li>" + escaped(b.text) + "</li>\n";
            if (b.kind == Kind::verbatim) out += "<pre>" + escaped(b.text) + "</pre>\n";
        }
        if (in_list) out += "</ul>\n";
    }
    return out + "</body></html>\n";
}

bool write(const std::filesystem::path &path, const std::string &text) {
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    const std::filesystem::path part = path.string() + ".part";
    {
        std::ofstream out(part, std::ios::binary);
        if (!(out << text) || !out.flush()) {
            std::cerr << "page_maker: cannot write " << path << "\n";
            return false;
        }
    }
    std::filesystem::rename(part, path, ec);
    if (ec) std::cerr << "page_maker: cannot write " << path << ": " << ec.message() << "\n";
    return !ec;
}

} // namespace

/* page_maker SOURCE MAN_DIR: writes MAN_DIR/cat3/<kind>.3 and MAN_DIR/html3/<kind>.html. */
int main(int argc, char **argv) {
    if (argc != 3) {
        std::cerr << "usage: page_maker SOURCE MAN_DIR\n";
        return 2;
    }
    Page page;
    if (!read_page(argv[1], page)) return 1;
    const std::filesystem::path dir = argv[2];
    const bool ok = write(dir / "cat3" / (page.name + ".3"), text_page(page)) &&
                    write(dir / "html3" / (page.name + ".html"), html_page(page));
    return ok ? 0 : 1;
}
