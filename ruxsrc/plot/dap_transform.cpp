/* RUXTRAFO: runs any unit as a transform of data pictures, binding or copying their channels to the unit's fields for one call.
 *
 * Bindings by reference move the data address of a packed field's pin to
 * the caller's storage; the address of every packed field is remembered
 * first and put back through set_adr on every way out, so readers joined
 * to the unit follow the pin there and back and never keep an address of
 * the caller's storage after the call. Every bound field is checked to
 * hold exactly as many values as the channel, so no copy or exec writes
 * past a picture's storage. */
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "dap_internal.h"
#include "kernel/kernel_internal.h"

namespace {

constexpr const char *kRoutine = "RUXTRAFO";
// Each letter here needs its own case in do_field; one without a case reaches the default branch
// and takes a Dap_t argument from the list. The four that are meant to do so are i, I, o and O.
constexpr const char *kFieldLetters = "iIoOacelsn";

struct SavedAddress {
    pin *p;
    void *adr;
};

/* The channels of a picture or vector argument. */
struct Channels {
    // count is the number of channels, n the values in each one; data, text and the sizes point
    // into or describe the caller's record and own nothing. For a 4 by 3 colour picture count is 3
    // and n is 12.
    int count = 0;
    int n = 0;
    float *data[3] = {nullptr, nullptr, nullptr};
    bool picture = false;
    int w = 0, h = 0;
    char *text = nullptr;
};

// Tries the picture view first and then the vector view, so that the rest of the code handles both
// alike. A vector looks like a single channel with picture left false. False means the record is
// neither, and c is then unchanged.
bool channels_of(Dap_t *d, Channels &c) {
    rux::dap::PicView pv;
    if (rux::dap::view_pic(d, pv)) {
        c.picture = true;
        c.count = pv.nchan;
        c.w = pv.w;
        c.h = pv.h;
        c.n = pv.w * pv.h;
        c.text = static_cast<char *>(pv.comment->pData);
        for (int k = 0; k < pv.nchan; ++k) c.data[k] = static_cast<float *>(pv.chan[k]->pData);
        return true;
    }
    rux::dap::VecView vv;
    if (rux::dap::view_vec(d, vv)) {
        c.count = 1;
        c.n = vv.n;
        c.text = static_cast<char *>(vv.text->pData);
        c.data[0] = vv.data();
        return true;
    }
    return false;
}

/* Field numbers of the channels from the text between '%' and the letter:
 * parts separated by ':', the last digit of a part counts, an empty part
 * leaves its channel unbound; no text binds channel c to field c. */
void field_numbers(const char *from, const char *to, int channels, int fields[3]) {
    // This presets all three entries, so channels beyond the written parts stay at -1. With three
    // channels, "%0:2i" gives 0, 2, -1 and "%:1i" gives -1, 1, -1, while a plain "%i" gives 0, 1,
    // 2.
    for (int c = 0; c < 3; ++c) fields[c] = c < channels && from == to ? c : -1;
    if (from == to) return;
    int c = 0;
    for (const char *p = from; p < to && c < channels; ++c) {
        const char *end =
            static_cast<const char *>(std::memchr(p, ':', static_cast<size_t>(to - p)));
        if (!end) end = to;
        // Each digit overwrites the one before, so field numbers run from 0 to 9 and "12" selects
        // field 2. Characters that are not digits are skipped.
        for (const char *q = p; q < end; ++q)
            if (*q >= '0' && *q <= '9') fields[c] = *q - '0';
        p = end < to ? end + 1 : to;
    }
}

/* Every pin of an unpacked field is a plain float scalar. */
bool scalar_pins(field *f) {
    for (int j = 0; j < f->np; ++j)
        if (t_of_p(f->p[j]) != 's' || !f->p[j]->adr) return false;
    return true;
}

// The precondition of both copy functions and of moving a pin address: exactly n values, and float
// storage behind them. A packed field may lack an address only when n is 0.
bool field_holds(field *f, int n) {
    if (dim_of(f) != n) return false;
    if (is_packed(f)) return t_of_p(f->p[0]) == 'f' && (n == 0 || f->p[0]->adr);
    return scalar_pins(f);
}

void copy_into_field(field *f, const float *values, int n) {
    if (is_packed(f)) {
        // The test on n matters because field_holds lets a null address through for an empty
        // field, and memcpy must not get a null pointer even for zero bytes.
        if (n > 0) std::memcpy(get_adr(f->p[0]), values, sizeof(float) * static_cast<size_t>(n));
        return;
    }
    // An unpacked field has one pin per value, each with its own address, so the values are stored
    // one by one. The loop over n stays within the pins because field_holds compared the dimension
    // with n.
    for (int j = 0; j < n; ++j) *static_cast<float *>(f->p[j]->adr) = values[j];
}

void copy_from_field(field *f, float *values, int n) {
    if (is_packed(f)) {
        if (n > 0) std::memcpy(values, get_adr(f->p[0]), sizeof(float) * static_cast<size_t>(n));
        return;
    }
    for (int j = 0; j < n; ++j) values[j] = *static_cast<const float *>(f->p[j]->adr);
}

// One object serves one call: the constructor records the pin addresses, run works through the
// format from left to right, and each way out of run puts the addresses back. The unit and the
// format string are borrowed and must outlive the object.
class Transform {
public:
    Transform(unitptr u, const char *format) : u_(u), format_(format) { remember(); }

    /* 0, or 1 after an error (reported). */
    int run(va_list *ap) {
        // Counts every '%' from 1, including fields with an unknown letter, so that messages can
        // name the position in the format.
        int field_no = 0;
        bool operation = false;
        // The loop has no step expression; pc moves at the end of the body, to the next '%' or to
        // null. Text before the first '%' is ignored.
        for (const char *pc = std::strchr(format_, '%'); pc;) {
            ++field_no;
            const char *end = std::strchr(pc + 1, '%');
            if (!end) end = pc + std::strlen(pc);
            // Everything between '%' and the first known letter is skipped here and later read as
            // field numbers. In "%0:1i%e" the first field stops at 'i', and the text handed on is
            // "0:1".
            const char *letter = pc + 1;
            while (letter < end && !std::strchr(kFieldLetters, *letter)) ++letter;
            // An unknown letter is only a warning: no argument is taken from the list and the
            // remaining fields are still processed.
            if (letter == end) {
                error_msg(0, kRoutine, field_no, "format field #%d: unrecognized format char!\n");
            } else {
                const Outcome r = do_field(pc, letter, field_no, ap, operation);
                // The first failing field ends the call. Reported means that bind has already
                // printed all there is to say, so only Failed adds the part of the format reached
                // so far.
                if (r != Outcome::Ok) {
                    restore();
                    if (r == Outcome::Failed) {
                        const std::string text = "error when processing format field at:\n" +
                                                 std::string(format_, letter + 1) + "<<<\n";
                        // The text quotes the caller's format, '%' signs included, so it goes out
                        // verbatim instead of being used as a format itself.
                        rux::error_msg_verbatim(1, kRoutine, 0, text.c_str());
                    }
                    return 1;
                }
            }
            pc = *end ? end : nullptr;
        }
        // Bindings last for the whole format, not for one field, so the addresses go back only
        // here or on the error path above.
        restore();
        if (!operation)
            error_msg(0, kRoutine, 0, "format field specifies no operation (only connections)!\n");
        return 0;
    }

private:
    enum class Outcome { Ok, Failed, Reported };

    // Must run before any field is bound, as it takes the current addresses for the ones to
    // restore. Unpacked fields are left out because they are only ever copied, never redirected.
    void remember() {
        for (int k = 0; k < u_->ninp; ++k)
            if (is_packed(u_->inp[k])) saved_.push_back({u_->inp[k]->p[0], u_->inp[k]->p[0]->adr});
        for (int k = 0; k < u_->nout; ++k)
            if (is_packed(u_->out[k])) saved_.push_back({u_->out[k]->p[0], u_->out[k]->p[0]->adr});
    }

    void restore() {
        for (const SavedAddress &s : saved_)
            if (s.p->adr != s.adr) set_adr(s.p, s.adr);
    }

    // Handles one format field. Arguments are taken through a pointer to the list, so each va_arg
    // advances the same list for the fields that follow; the order of the arguments must therefore
    // match the order of the letters.
    Outcome do_field(const char *pc, const char *letter, int field_no, va_list *ap,
                     bool &operation) {
        switch (*letter) {
            case 'e':
                operation = true;
                return exec_unit(u_) == 0 ? Outcome::Ok : Outcome::Failed;
            case 'a':
                operation = true;
                return adapt_unit(u_) == 0 ? Outcome::Ok : Outcome::Failed;
            case 'c': {
                operation = true;
                const int mode = va_arg(*ap, int);
                ++arg_no_;
                return ctrl_unit(mode, u_) == 0 ? Outcome::Ok : Outcome::Failed;
            }
            case 'l':
            case 's': {
                operation = true;
                FILE *fp = va_arg(*ap, FILE *);
                ++arg_no_;
                const int r = *letter == 'l' ? load_unit(fp, u_) : save_unit(fp, u_);
                return r == 0 ? Outcome::Ok : Outcome::Failed;
            }
            // Does nothing to the unit, but counts as an operation and so silences the warning at
            // the end of run for a format that only makes connections.
            case 'n':
                operation = true;
                return Outcome::Ok;
            default:
                return bind(pc, letter, field_no, va_arg(*ap, Dap_t *));
        }
    }

    // Checks all channels before touching any field, so a rejected argument leaves none of its
    // channels half bound. The number of the argument is counted even when the argument is then
    // refused.
    Outcome bind(const char *pc, const char *letter, int field_no, Dap_t *d) {
        const int arg_no = arg_no_++;
        if (!d) {
            error_msg(1, kRoutine, arg_no, "Argument %d is NULL!\n");
            return Outcome::Failed;
        }
        Channels ch;
        if (!channels_of(d, ch)) {
            error_msg(2, kRoutine, arg_no, nullptr);
            return Outcome::Failed;
        }
        const bool input = *letter == 'i' || *letter == 'I';
        // Small letters redirect the pin to the picture's storage, capital letters copy the
        // values.
        const bool by_reference = *letter == 'i' || *letter == 'o';
        int numbers[3];
        field_numbers(pc + 1, letter, ch.count, numbers);
        field *fields[3] = {nullptr, nullptr, nullptr};
        for (int c = 0; c < ch.count; ++c) {
            // A negative number marks an unbound channel; its entry in fields stays null and the
            // later loops pass over it.
            if (numbers[c] < 0) continue;
            if (numbers[c] >= (input ? u_->ninp : u_->nout)) {
                error_msg(1, kRoutine, numbers[c], "illegal field nr (%d) in format!\n");
                return Outcome::Failed;
            }
            fields[c] = input ? u_->inp[numbers[c]] : u_->out[numbers[c]];
        }
        for (int c = 0; c < ch.count; ++c) {
            if (!fields[c] || field_holds(fields[c], ch.n)) continue;
            if (input) {
                error_msg(1, kRoutine, ch.n, "illegal dimension (%d)\n");
                return Outcome::Failed;
            }
            error_msg(1, kRoutine, ch.n, "illegal dimension (%d)!\n");
            return Outcome::Reported;
        }
        if (input)
            bind_inputs(ch, fields, numbers, by_reference, field_no);
        else
            bind_outputs(d, ch, fields, by_reference, field_no);
        return Outcome::Ok;
    }

    // Expects fields already checked by bind. A redirected packed field reads the picture
    // directly; an unpacked one cannot be redirected as a whole, so even a small letter ends in a
    // copy, with a warning.
    void bind_inputs(const Channels &ch, field *const fields[3], const int numbers[3],
                     bool by_reference, int field_no) {
        if (by_reference && ch.picture && TRACE_ON) {
            int bound = 0;
            for (int c = 0; c < ch.count; ++c) bound += fields[c] != nullptr;
            std::fprintf(stderr, "referencing %d fields: ", bound);
            for (int c = 0; c < ch.count; ++c)
                if (fields[c]) std::fprintf(stderr, "field[%d]=%d ", c, numbers[c]);
            std::fprintf(stderr, "\n");
        }
        for (int c = 0; c < ch.count; ++c) {
            field *f = fields[c];
            if (!f) continue;
            if (is_packed(f) && by_reference) {
                set_adr(f->p[0], ch.data[c]);
                continue;
            }
            if (!is_packed(f) && by_reference)
                error_msg(0, kRoutine, field_no,
                          "input field is unpacked! (format #%d assumes packed field)\n");
            copy_into_field(f, ch.data[c], ch.n);
        }
    }

    // By reference, a packed output must be bound before the unit runs, as in "%i%o%e", so that
    // results land in the picture. Copies are taken at the moment the field is processed, so they
    // belong after the run, as in "%i%e%O".
    void bind_outputs(Dap_t *d, const Channels &ch, field *const fields[3], bool by_reference,
                      int field_no) {
        if (by_reference) {
            for (int c = 0; c < ch.count; ++c) {
                field *f = fields[c];
                if (!f) continue;
                if (is_packed(f)) {
                    set_adr(f->p[0], ch.data[c]);
                    continue;
                }
                error_msg(0, kRoutine, field_no,
                          "output field is unpacked! (format #%d assumes packed field)\n");
                copy_from_field(f, ch.data[c], ch.n);
            }
            return;
        }
        /* Copies become the record's own values; unbound channels keep
         * theirs, and a grey picture gets its one channel three times. */
        std::vector<float> values[3];
        // Starts with the record's own channels and replaces just the bound ones. The vectors
        // above must stay alive until SetVec or SetPic returns, since these pointers lead into
        // them.
        float *from[3] = {ch.data[0], ch.data[1], ch.data[2]};
        for (int c = 0; c < ch.count; ++c) {
            if (!fields[c]) continue;
            values[c].resize(static_cast<size_t>(ch.n));
            copy_from_field(fields[c], values[c].data(), ch.n);
            from[c] = values[c].data();
        }
        if (!ch.picture)
            SetVec(d, ch.n, from[0], ch.text);
        else if (ch.count == 1)
            SetPic(d, ch.w, ch.h, from[0], from[0], from[0], ch.text);
        else
            SetPic(d, ch.w, ch.h, from[0], from[1], from[2], ch.text);
    }

    unitptr u_;
    const char *format_;
    std::vector<SavedAddress> saved_;
    // The unit is argument 1 and the format argument 2, so the first variable argument is number 3
    // in messages.
    int arg_no_ = 3;
};

} // namespace

extern "C" {

// Returns 0 on success and 1 after a reported error. A null unit counts as nothing to do and
// returns 0 without a message, before the format is even looked at.
int RUXTRAFO(unitptr unit, const char *format, ...) {
    if (!unit) return 0;
    if (is_not_unit(unit)) {
        error_msg(2, kRoutine, 1, nullptr);
        return 1;
    }
    if (!format) {
        error_msg(2, kRoutine, 2, nullptr);
        return 1;
    }
    Transform t(unit, format);
    va_list ap;
    va_start(ap, format);
    const int r = t.run(&ap);
    va_end(ap);
    return r;
}

int WPRINT(void) { return 0; }

} // extern "C"
