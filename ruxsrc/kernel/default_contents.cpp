/* The default contents of a unit data section: the format line, the field
 * formats and the values of scalar and text input pins, written by ivwrite
 * and read back by ivread in the current and the first layout. */
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "data_reader.h"
#include "field_formats.h"
#include "growable_text.h"
#include "kernel_internal.h"
#include "unit_records.h"

namespace {

using rux::kWordEof;
using rux::kWordRead;
using rux::report_at_line;
using rux::WordResult;

/* A field format of fmt_of_f as an owned string. */
std::string format_of(field *f) {
    char *text = fmt_of_f(f);
    std::string s = text != nullptr ? text : "";
    free(text);
    return s;
}

/* Writes a text into a text input pin; the text-pin routines grow the
 * buffer and pass a moved one on to the pin's readers. */
bool store_input_text(pin *p, const std::string &text) {
    return RuxPinStrCpy(p, text.c_str()) != nullptr;
}

int64_t leading_int(const char *word, bool *ok) {
    char *end = nullptr;
    const long long v = std::strtoll(word, &end, 10);
    *ok = end != word;
    return v;
}

/* Reads the default contents of one section; shared steps of both layouts. */
class ContentsReader {
public:
    ContentsReader(FILE *fp, unitptr u) : fp_(fp), u_(u) {}

    int current();
    int first();

private:
    int fail(int n) {
        report_at_line(n, "load_unit", 0);
        return -1;
    }

    /* A word of at most 255 characters: 0, or the error to report when the
     * stream ended (eof_error) or the word was missing (other_error). */
    int word(int eof_error, int other_error) {
        const WordResult r = rux::read_word(fp_, word_, rux::kWordMax);
        if (r == kWordRead) return 0;
        return r == kWordEof ? eof_error : other_error;
    }

    /* A count of fields: a word holding an integer from 0 to 251. */
    int count(int64_t *n) {
        if (int e = word(18, 18)) return e;
        bool ok = false;
        *n = leading_int(word_, &ok);
        return ok && *n >= 0 && *n <= RUX_MAX_FIELDS ? 0 : 18;
    }

    /* m field format words; a negative number "-10" becomes "f10". */
    int formats(int64_t m, std::vector<std::string> &out) {
        for (int64_t k = 0; k < m; ++k) {
            if (int e = word(17, 18)) return e;
            bool ok = false;
            if (leading_int(word_, &ok) < 0) word_[0] = 'f';
            out.emplace_back(word_);
        }
        return 0;
    }

    int input_values(const std::vector<std::string> &fmts);
    int output_part();

    FILE *fp_;
    unitptr u_;
    char word_[rux::kWordMax + 1] = {};
};

int ContentsReader::current() {
    if (TRACE_ON)
        rux::trace_line("loading data for unit %s\n", rux::reading_state().section.c_str());
    if (word(18, 18)) return fail(18);
    int64_t n = 0;
    if (std::strcmp(word_, "Format=RUX5") == 0) {
        if (word(18, 18) || word(18, 18)) return fail(18); /* "Flags:" and the bits */
        char *end = nullptr;
        const unsigned long flags = std::strtoul(word_, &end, 10);
        if (end == word_) return fail(18);
        u_->flags = (u_->flags & ~UNIT_TRACE_MASK) | static_cast<uint32_t>(flags & UNIT_TRACE_MASK);
        if (int e = count(&n)) return fail(e);
    } else {
        const size_t len = std::strlen(word_);
        const bool format_word = std::strncmp(word_, "Format=", len < 7 ? len : 7) == 0;
        if (format_word) {
            if (int e = count(&n)) return fail(e);
        } else {
            /* Sections older than the format line begin with the count. */
            bool ok = false;
            n = leading_int(word_, &ok);
            if (!ok || n < 0 || n > RUX_MAX_FIELDS) return fail(18);
        }
    }
    if (int e = word(17, 13)) return fail(e);
    if (std::strcmp(word_, "ifields") != 0) return fail(13);
    std::vector<std::string> fmts;
    if (n > 0) {
        if (word(18, 18) || word(18, 18)) return fail(18); /* "of dim:" */
        if (n != u_->ninp)
            rux_warning(
                "%S:\ndata file specifies different nr (%d) of input fields \nthan current unit %s "
                "(%d) [excess data ignored] \n",
                "load_unit", static_cast<int>(n), u_->name, u_->ninp);
        if (int e = formats(n, fmts)) return fail(e);
    }
    if (TRACE_ON) {
        rux::trace_line("\n   %d ifields of dim: ", static_cast<int>(n));
        for (const std::string &f : fmts) rux::trace_line("\"%s\" ", f.c_str());
    }
    for (int k = 0; k < n && k < u_->ninp; ++k)
        if (!is_compatible_fmt(u_->inp[k], fmts[k].c_str()))
            rux_warning(
                "%S:\ninput field %d (fmt=%s) of current unit %s incompatible\nwith data file "
                "(fmt=%s) [data ignored]\n",
                "load_unit", k, format_of(u_->inp[k]).c_str(), u_->name, fmts[k].c_str());
    if (int r = input_values(fmts); r < 0) return r;
    return output_part();
}

int ContentsReader::input_values(const std::vector<std::string> &fmts) {
    bool any = false;
    for (size_t k = 0; k < fmts.size(); ++k) {
        const char *fmt = fmts[k].c_str();
        if (!has_scalar_or_string_pin(fmt)) continue;
        if (!any) {
            if (int e = word(17, 18)) return fail(e); /* "values:" */
            any = true;
        }
        if (int e = word(17, 18)) return fail(e); /* "inp_%d:" */
        const rux::PinCounts counts = rux::count_pins(fmt);
        if (TRACE_ON)
            rux::trace_line("\nreading %d scalar and %d text variables for field %d..",
                            static_cast<int>(counts.scalars), static_cast<int>(counts.texts),
                            static_cast<int>(k));
        field *uf = static_cast<int64_t>(k) < u_->ninp ? u_->inp[k] : nullptr;
        bool warned = false;
        rux::FormatPins walk(fmt);
        char type;
        int64_t run;
        int64_t j = 0;
        while (walk.next(&type, &run)) {
            for (int64_t r = 0; r < run; ++r, ++j) {
                if (type != 's' && type != 't') continue;
                pin *target = uf != nullptr && j < uf->np ? uf->p[j] : nullptr;
                const bool take = target != nullptr && t_of_p(target) == type;
                if (!take && uf != nullptr && !warned) {
                    warned = true;
                    if (target == nullptr)
                        rux_warning(
                            "%S:\ninput field %d: data file has %d scalar pins, unit %s only %d "
                            "pins [excess data ignored]\n",
                            "load_unit()", static_cast<int>(k), static_cast<int>(counts.scalars),
                            u_->name, uf->np);
                    else
                        rux_warning(
                            "%S:\ninput field %d: types '%c' and '%c' of pin %d of data file\nand "
                            "unit %s differ! [data ignored]\n",
                            "load_unit()", static_cast<int>(k), type, t_of_p(target),
                            static_cast<int>(j), u_->name);
                }
                if (type == 's') {
                    double v = 0;
                    const WordResult wr = rux::read_value(fp_, &v);
                    if (wr == kWordEof) return fail(17);
                    if (wr != kWordRead) return -1;
                    if (take && target->adr != nullptr)
                        *static_cast<float *>(target->adr) = rux::double_to_float(v);
                } else {
                    std::string text;
                    if (rux::read_text_value(fp_, text) < 0) return -1;
                    if (take) store_input_text(target, text);
                }
            }
        }
    }
    if (!fmts.empty() && !any)
        if (int e = word(17, 18)) return fail(e); /* "(only_vector_inputs)" */
    return 1;
}

/* The output part of the current layout: count, "ofields", formats. */
int ContentsReader::output_part() {
    int64_t m = 0;
    if (int e = count(&m)) return fail(e);
    if (int e = word(17, 18)) return fail(e); /* "ofields" */
    if (m != u_->nout)
        rux_warning(
            "%S:\ndata file specified a different nr (%d) of output fields\nthan unit %s (%d) "
            "[ignored]\n",
            "load_unit()", static_cast<int>(m), u_->name, u_->nout);
    std::vector<std::string> fmts;
    if (m > 0) {
        if (int e = word(17, 18)) return fail(e);
        if (int e = word(17, 18)) return fail(e);
        if (int e = formats(m, fmts)) return fail(e);
    }
    if (TRACE_ON) {
        rux::trace_line("   %d ofields of dim: ", static_cast<int>(m));
        for (const std::string &f : fmts) rux::trace_line("\"%s\" ", f.c_str());
        rux::trace_line("\n");
    }
    if (u_->flags & UNIT_HAS_VQUEUE) u_->vcur = u_->vq;
    return 1;
}

int ContentsReader::first() {
    if (TRACE_ON)
        rux::trace_line("loading data for unit %s\n", rux::reading_state().section.c_str());
    int64_t n = 0;
    if (int e = count(&n)) return fail(e);
    if (int e = word(17, 18)) return fail(e); /* "ifields" */
    std::vector<std::string> ignored;
    if (n > 0) {
        if (word(17, 18) || word(17, 18)) return fail(18); /* "of dim:" */
        if (int e = formats(n, ignored)) return fail(e);
    }
    if (TRACE_ON) rux::trace_line("   %d ifields of dim: ", static_cast<int>(n));
    if (n != u_->ninp) report_at_line(21, "load_unit", static_cast<int>(n));

    int64_t m = 0;
    if (int e = count(&m)) return fail(e);
    if (int e = word(17, 18)) return fail(e); /* "ofields" */
    std::vector<std::string> fmts;
    if (m > 0) {
        if (word(17, 18) || word(17, 18)) return fail(18);
        if (int e = formats(m, fmts)) return fail(e);
    }
    if (TRACE_ON) rux::trace_line("\n   %d ofields of dim: ", static_cast<int>(m));
    bool warned = false;
    for (int k = 0; k < m; ++k) {
        if (k >= u_->nout) {
            if (!warned)
                rux::error_msg_verbatim(22, "load_unit", static_cast<int>(m),
                                        (std::string(u_->name) + ":\n").c_str());
            warned = true;
            continue;
        }
        if (!is_compatible_fmt(u_->out[k], fmts[k].c_str())) {
            if (TRACE_ON)
                rux::trace_line("\nOutput field %d: expected fmt=%s incompatible with read fmt=%s ",
                                k, format_of(u_->out[k]).c_str(), fmts[k].c_str());
            return fail(23);
        }
    }
    /* Values of the scalar pins of the output fields both sides have. */
    bool any = false;
    for (int k = 0; k < m && k < u_->nout; ++k) {
        field *f = u_->out[k];
        int scalars = 0;
        for (int j = 0; j < f->np; ++j) scalars += t_of_p(f->p[j]) == 's';
        if (scalars == 0) continue;
        if (!any) {
            if (int e = word(17, 18)) return fail(e);
            any = true;
        }
        if (int e = word(17, 18)) return fail(e);
        if (TRACE_ON) rux::trace_line("\nreading %d variables for field %d..", scalars, k);
        for (int j = 0; j < f->np; ++j) {
            if (t_of_p(f->p[j]) != 's') continue;
            double v = 0;
            const WordResult wr = rux::read_value(fp_, &v, true);
            if (wr == kWordEof) return fail(17);
            if (wr != kWordRead) return -1;
            if (f->p[j]->adr != nullptr)
                *static_cast<float *>(f->p[j]->adr) = rux::double_to_float(v);
        }
    }
    if (m >= 1 && !any)
        if (int e = word(17, 18)) return fail(e);
    if (TRACE_ON) rux::trace_line("\n");
    if (u_->flags & UNIT_HAS_VQUEUE) u_->vcur = u_->vq;
    return 1;
}

bool valid(FILE *fp, unitptr u, const char *routine) {
    if (fp != nullptr && !is_not_unit(u)) return true;
    error_msg(2, routine, fp == nullptr ? 1 : 3, nullptr);
    return false;
}

} // namespace

extern "C" {

int ivwrite(FILE *fp, const char *float_format, unitptr u) {
    if (!valid(fp, u, "ivwrite")) return -1;
    if (!rux::format_prints_kind(float_format, rux::ValueKind::kFloat)) {
        rux_error("%S: \"%s\" is no format of one float!\n", "ivwrite",
                  float_format != nullptr ? float_format : "(null)");
        return -1;
    }
    fprintf(fp, "\nFormat=RUX5 Flags: %lu\n",
            static_cast<unsigned long>(u->flags & UNIT_TRACE_MASK));
    std::vector<std::string> fmts;
    for (int i = 0; i < u->ninp; ++i) fmts.push_back(format_of(u->inp[i]));
    if (u->ninp >= 1) {
        fprintf(fp, "\n%d ifields of dim:", u->ninp);
        for (const std::string &f : fmts) fprintf(fp, " %s", f.c_str());
    } else {
        fputs("\n0 ifields\n", fp);
    }

    bool any = false;
    for (int i = 0; i < u->ninp; ++i) {
        if (!has_scalar_or_string_pin(fmts[static_cast<size_t>(i)].c_str())) continue;
        if (!any) fputs("\nvalues:", fp);
        any = true;
        fprintf(fp, "\ninp_%d:", i);
        /* A text starts on a new line unless a line has just been opened. */
        bool line_open = false;
        int scalars = 0;
        field *f = u->inp[i];
        for (int j = 0; j < f->np; ++j) {
            pin *p = f->p[j];
            const int t = t_of_p(p);
            if (t == 's') {
                line_open = scalars % 5 == 0;
                if (line_open) fputs("\n   ", fp);
                const float v = p->adr != nullptr ? *static_cast<const float *>(p->adr) : 0.0f;
                fprintf(fp, float_format, static_cast<double>(v));
                fputc(' ', fp);
                ++scalars;
            } else if (t == 't') {
                if (!line_open) fputc('\n', fp);
                const char *text = p->adr != nullptr ? static_cast<const char *>(p->adr) : "";
                const size_t len = std::strlen(text);
                fprintf(fp, "%u {\"", static_cast<unsigned>(len));
                fwrite(text, 1, len, fp);
                fputs("\"}\n", fp);
                line_open = true;
            }
        }
    }
    if (u->ninp >= 1 && !any) fputs("\n(only_vector_inputs)", fp);

    if (u->nout >= 1) {
        fprintf(fp, "\n%d ofields of dim:", u->nout);
        for (int i = 0; i < u->nout; ++i) fprintf(fp, " %s", format_of(u->out[i]).c_str());
    } else {
        fputs("\n0 ofields\n", fp);
    }
    if (u->flags & UNIT_HAS_VQUEUE) u->vcur = u->vq;
    return 1;
}

int rux_read_datafile(FILE *fp, unitptr u) {
    if (!valid(fp, u, "rux_read_datafile")) return -1;
    return ContentsReader(fp, u).current();
}

int rux_read_datafile0(FILE *fp, unitptr u) {
    if (!valid(fp, u, "rux_read_datafile0")) return -1;
    return ContentsReader(fp, u).first();
}

int ivread(FILE *fp, const char *float_format, unitptr u) {
    (void)float_format; /* values are read by their own words */
    if (!valid(fp, u, "ivread")) return -1;
    skip_comments(fp, '#');
    if (rux::reading_state().layout == 1) return rux_read_datafile(fp, u);
    if (u->nvq > 0 || u->nout > 0) return rux_read_datafile0(fp, u);
    return 0;
}

int rux_save0(FILE *fp, unitptr u) { return ivwrite(fp, FFMT, u); }

int rux_load0(FILE *fp, unitptr u) { return ivread(fp, FFMT, u); }

} // extern "C"
