/* Writing data-picture files and pieces of them by option letters, PostScript pictures, and editing the "#@FILE:" line of a picture's comment.
 *
 * WriteDap writes what iReadDap reads back: for a picture its comment as
 * comment lines and a NUL byte, then a binary PNM header and the samples
 * (written by the window layer's PNM writer); for a vector or text the tag,
 * the text and a NUL, then the values. */
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "dap_internal.h"

namespace {

bool has(const char *options, char c) { return std::strchr(options, c) != nullptr; }

/* The comment as comment lines: "# " after every newline that is followed
 * by anything but '#', and after a final newline. */
void write_comment_lines(FILE *fp, const char *text) {
    for (const char *p = text; *p; ++p) {
        std::fputc(*p, fp);
        if (*p == '\n' && p[1] != '#') std::fputs("# ", fp);
    }
}

// Cuts the fraction off instead of rounding, so 254.9 gives 254. Values at or below 0 give 0,
// those from 255 up give 255; a NaN fails the first comparison and also gives 255.
unsigned char colour_sample(float v) {
    if (v < 255.0f) return v <= 0.0f ? 0 : static_cast<unsigned char>(static_cast<int>(v));
    return 255;
}

// Gives the same result as colour_sample: values between 255 and 255.5 pass the second test and
// are cut to 255.
unsigned char grey_sample(float v) {
    if (v <= 0.0f) return 0;
    if (v < 255.5f) return static_cast<unsigned char>(static_cast<int>(v));
    return 255;
}

// Pieces come out in the fixed order of these tests, whatever the order of the letters, with
// nothing between them. If the comment has no usable file line, all three strings are empty and
// nothing is printed.
void write_source_pieces(FILE *fp, const rux::dap::PicView &v, const char *options) {
    std::string dir, name, suffix;
    rux::dap::source_file_of(v.text(), dir, name, suffix, true);
    if (has(options, '/')) std::fputs(dir.c_str(), fp);
    if (has(options, '?')) std::fputs(name.c_str(), fp);
    if (has(options, '!')) std::fputs(suffix.c_str(), fp);
    // For the name "frame012" this is 3: '$' prints "012" and '<' prints "frame".
    const size_t digits = rux::dap::end_digits(name);
    if (has(options, '$')) std::fputs(name.c_str() + name.size() - digits, fp);
    if (has(options, '<')) {
        name.resize(name.size() - digits);
        std::fputs(name.c_str(), fp);
    }
    if (has(options, 'F')) {
        // No separator goes between directory and name, so the directory is expected to end in
        // '/', as SetSourceFile makes it do.
        std::fprintf(fp, "%s%s", dir.c_str(), name.c_str());
        if (!suffix.empty()) std::fprintf(fp, ".%s", suffix.c_str());
    }
}

// Option letters are tested one after another, so the output order is fixed by the code and not by
// the string. 'P' writes comment, NUL and samples, 'D' just the samples with their header, and 'e'
// does the work of 'h', 'p' and 't' together.
void write_picture(FILE *fp, Dap_t *d, const char *options) {
    rux::dap::PicView v;
    if (!rux::dap::view_pic(d, v)) {
        rux_error("FWriteDap: incomplete picture (nothing written)\n");
        return;
    }
    const bool colour = v.code == DAP_RGB;
    const auto *r = static_cast<const float *>(v.chan[0]->pData);
    // A grey picture has one channel, so the other two pointers are set to it and chan[1] and
    // chan[2] are not read.
    const auto *g = colour ? static_cast<const float *>(v.chan[1]->pData) : r;
    const auto *b = colour ? static_cast<const float *>(v.chan[2]->pData) : r;
    // The format is remembered only for a full picture sent to standard output; writing to another
    // stream leaves the variable alone.
    if (has(options, 'P') && fp == stdout) _iLastFmt_ = v.code;
    if (std::strpbrk(options, "!/?$<F")) write_source_pieces(fp, v, options);
    if (has(options, 'T')) std::fputs(v.text(), fp);
    if (has(options, 'P')) {
        write_comment_lines(fp, v.text());
        std::fputc('\0', fp);
    }
    if (has(options, '#')) std::fprintf(fp, "%d", v.w * v.h);
    if (has(options, 'x')) std::fprintf(fp, "%d", v.w);
    if (has(options, 'y')) std::fprintf(fp, "%d", v.h);
    if (has(options, 'z')) std::fprintf(fp, "%d", colour ? 3 : 1);
    if (has(options, 'P') || has(options, 'D')) {
        std::fputc('\n', fp);
        if (colour)
            rux_fprint_float_ppm(fp, nullptr, r, g, b, v.w, v.h);
        else
            rux_fprint_float_pgm(fp, nullptr, r, v.w, v.h);
    }
    const bool eps = has(options, 'e');
    if (has(options, 'h') || eps) open_eps_postscript(fp, XLLCM, YLLCM, DXCM, DYCM);
    if (has(options, 'p') || eps) {
        if (colour)
            write_eps_color_postscript(fp, XLLCM, YLLCM, DXCM, DYCM, r, g, b, v.w, v.h);
        else
            write_eps_postscript(fp, XLLCM, YLLCM, DXCM, DYCM, r, v.w, v.h);
    }
    if (has(options, 't') || eps) std::fputs("\nshowpage\n", fp);
}

// 'P' writes tag, text and closing NUL; 'D' writes the same without the NUL, and 'T' the bare
// text. The length printed by '#' counts bytes without the NUL and comes before the text.
void write_text(FILE *fp, Dap_t *d, int code, const char *options) {
    Dap_t *t = rux::dap::text_element(d);
    if (!t) {
        rux_error("FWriteDap: text without its element (nothing written)\n");
        return;
    }
    const char *text = static_cast<const char *>(t->pData);
    if (has(options, 'P') && fp == stdout) _iLastFmt_ = code;
    if (has(options, 'P') || has(options, 'D')) std::fprintf(fp, "%s\n", rux::dap::tag_of(code));
    if (has(options, '#')) std::fprintf(fp, "%d", static_cast<int>(std::strlen(text)));
    if (has(options, 'P') || has(options, 'T') || has(options, 'D')) std::fputs(text, fp);
    if (has(options, 'P')) std::fputc('\0', fp);
}

void write_vector(FILE *fp, Dap_t *d, const char *options) {
    rux::dap::VecView v;
    if (!rux::dap::view_vec(d, v)) {
        rux_error("FWriteDap: incomplete vector (nothing written)\n");
        return;
    }
    if (has(options, 'P') && fp == stdout) _iLastFmt_ = DAP_VEC;
    if (has(options, 'P')) std::fputs("V1\n", fp);
    if (has(options, 'P') || has(options, 'T'))
        std::fputs(static_cast<const char *>(v.text->pData), fp);
    if (has(options, 'P')) std::fputc('\0', fp);
    if (has(options, '#')) std::fprintf(fp, "%d", v.n);
    if (has(options, 'P') || has(options, 'D')) {
        // The count comes before the values so that a reader knows how many follow. Values are
        // printed with six decimals, so finer digits are lost: 0.12345678 is written as 0.123457.
        std::fprintf(fp, " %d", v.n);
        for (int i = 0; i < v.n; ++i) std::fprintf(fp, " %12.6f", v.data()[i]);
    }
}

/* The comment element of a picture when the record owns its text. */
Dap_t *own_comment(Dap_t *d) {
    rux::dap::PicView v;
    if (!rux::dap::view_pic(d, v) || v.comment->pData != v.comment->pcBuf) return nullptr;
    return v.comment;
}

// The text must be a separate string and not a pointer into the comment, because the reallocation
// may move the buffer before the copy is made. The extra byte holds the closing NUL, which memcpy
// brings along.
Dap_t *replace_comment(Dap_t *d, Dap_t *comment, const std::string &text) {
    if (!psReallocListEl(comment, 'c', static_cast<int>(text.size()) + 1)) return nullptr;
    std::memcpy(comment->pcBuf, text.c_str(), text.size() + 1);
    return d;
}

// The editing functions search for the marker with its trailing blank, while source_file_of looks
// for it without and then skips any blanks or tabs.
constexpr const char *kMarker = "#@FILE: ";

} // namespace

namespace rux::dap {

// Counts decimal digits backwards from the end: "img12" gives 2, "12img" gives 0, and a name made
// of digits alone gives its full length.
size_t end_digits(const std::string &s) {
    size_t n = 0;
    while (n < s.size() && s[s.size() - 1 - n] >= '0' && s[s.size() - 1 - n] <= '9') ++n;
    return n;
}

// Splits the marker line into three words: "#@FILE: /data/ img12 ppm" gives "/data/", "img12" and
// "ppm". need_marker decides only whether a missing marker is worth a warning; an incomplete line
// is warned about either way.
bool source_file_of(const char *comment, std::string &dir, std::string &name, std::string &suffix,
                    bool need_marker) {
    dir.clear();
    name.clear();
    suffix.clear();
    const char *at = comment ? std::strstr(comment, "#@FILE:") : nullptr;
    if (!at) {
        if (need_marker) rux_warning("Warning: could not find location info in pnm-header!\n");
        return false;
    }
    std::string *words[3] = {&dir, &name, &suffix};
    const char *p = at + std::strlen("#@FILE:");
    int found = 0;
    for (; found < 3; ++found) {
        while (*p == ' ' || *p == '\t') ++p;
        const size_t len = std::strcspn(p, " \t\n");
        // Newlines are not skipped above, so a line that ends early gives a length of 0 here and
        // the words of the next line are not taken by mistake.
        if (len == 0) break;
        words[found]->assign(p, len);
        p += len;
    }
    // The result is all or nothing: words already found are cleared again, so callers that ignore
    // the return value see three empty strings.
    if (found < 3) {
        rux_warning("Warning: could not find location info in pnm-header!\n");
        dir.clear();
        name.clear();
        suffix.clear();
        return false;
    }
    return true;
}

} // namespace rux::dap

extern "C" {

// Writes one byte per sample without any header, last stored row first. For w = 4 and h = 3 the
// first byte comes from index 8 and the last from index 3. Returns 0, with nothing written, for a
// missing pointer or a size below 1.
int WritePgmData(FILE *fp, int w, int h, const float *grey) {
    if (!fp || !grey || w <= 0 || h <= 0) return 0;
    for (int64_t y = h - 1; y >= 0; --y)
        for (int64_t x = 0; x < w; ++x) std::fputc(grey_sample(grey[y * w + x]), fp);
    return 1;
}

int WritePpmData(FILE *fp, int w, int h, const float *r, const float *g, const float *b) {
    if (!fp || !r || !g || !b || w <= 0 || h <= 0) return 0;
    // The 64-bit counters keep y * w + x from overflowing an int in large pictures.
    for (int64_t y = h - 1; y >= 0; --y)
        for (int64_t x = 0; x < w; ++x) {
            const int64_t i = y * w + x;
            std::fputc(colour_sample(r[i]), fp);
            std::fputc(colour_sample(g[i]), fp);
            std::fputc(colour_sample(b[i]), fp);
        }
    return 1;
}

// Chooses the writer by the record's type. Missing options count as an empty string, and letters
// that a type does not know are ignored.
void FWriteDap(FILE *fp, Dap_t *d, const char *options) {
    if (!fp || !d) {
        rux_error("FWriteDap: no stream or data picture (nothing written)\n");
        return;
    }
    if (!options) options = "";
    const int code = iGetDapType(d);
    // Comes before the switch, so the format is printed for every type code, even one that the
    // default branch then rejects.
    if (has(options, 'M')) fprintFmt(fp, code);
    switch (code) {
        case DAP_RGB:
        case DAP_MONO:
            write_picture(fp, d, options);
            break;
        case DAP_VEC:
            write_vector(fp, d, options);
            break;
        case DAP_TXT:
        case DAP_HDR1:
            write_text(fp, d, code, options);
            break;
        case DAP_HDR2:
        case DAP_HDR3:
            if (has(options, 'P') && fp == stdout) _iLastFmt_ = code;
            if (has(options, 'P') || has(options, 'D'))
                std::fprintf(fp, "%s\n", rux::dap::tag_of(code));
            break;
        default:
            rux_error("FWriteDap: not a data picture (format %d)\n", code);
            break;
    }
}

void WriteDap(FILE *fp, Dap_t *d) {
    FWriteDap(fp, d, "P");
    // FWriteDap has already reported a null stream, but returns normally, so the stream must be
    // tested again before the newline.
    if (fp) std::fputc('\n', fp);
}

// With a directory given, everything from an existing marker to the end of the comment is replaced
// by the new line; without a marker the line is added at the end. Returns d, or null if the
// comment cannot be edited.
Dap_t *SetSourceFile(Dap_t *d, const char *dir, const char *name, const char *suffix) {
    Dap_t *comment = own_comment(d);
    if (!comment) return nullptr;
    std::string text = static_cast<const char *>(comment->pData);
    const size_t at = text.find(kMarker);
    if (!dir) {
        if (at != std::string::npos) text.resize(at + 1);
        return replace_comment(d, comment, text);
    }
    text.resize(at == std::string::npos ? text.size() : at);
    text += kMarker;
    text += dir;
    // Adds the slash only when it is missing: "/data" and "/data/" both become "/data/".
    if (text.back() != '/') text += '/';
    text += ' ';
    text += name ? name : "";
    text += ' ';
    text += suffix ? suffix : "";
    return replace_comment(d, comment, text);
}

// Each non-null buffer must have room for PATH_MAX bytes; longer words are cut to fit. A picture
// without a complete file line sets the buffers to empty strings and returns 0, whereas a record
// that is no picture leaves them untouched.
int GetSourceFile(Dap_t *d, char *dir, char *name, char *suffix) {
    rux::dap::PicView v;
    if (!rux::dap::view_pic(d, v)) return 0;
    std::string words[3];
    const bool found = rux::dap::source_file_of(v.text(), words[0], words[1], words[2], false);
    char *out[3] = {dir, name, suffix};
    for (int i = 0; i < 3; ++i)
        if (out[i]) std::snprintf(out[i], PATH_MAX, "%s", words[i].c_str());
    return found ? 3 : 0;
}

Dap_t *AppendComment(Dap_t *d, const char *text) {
    Dap_t *comment = own_comment(d);
    if (!comment || !text) return nullptr;
    std::string s = static_cast<const char *>(comment->pData);
    const size_t at = s.find(kMarker);
    // New text goes in front of the marker, so the file line stays last and a later SetSourceFile,
    // which cuts from the marker on, does not remove it. No newline is added; the caller supplies
    // it.
    s.insert(at == std::string::npos ? s.size() : at, text);
    return replace_comment(d, comment, s);
}

Dap_t *StripComments(Dap_t *d) {
    Dap_t *comment = own_comment(d);
    if (!comment) return nullptr;
    const std::string s = static_cast<const char *>(comment->pData);
    const size_t at = s.find(kMarker);
    // Keeps the comment from the marker to its end and drops what precedes it; without a marker
    // the comment becomes empty.
    return replace_comment(d, comment, at == std::string::npos ? std::string() : s.substr(at));
}

} // extern "C"
