/* Calling script package entries from tests as a program calls them: the arguments in their calling shape, a returned block taken over, and what an entry raised caught at an armed throw point. */
#ifndef RUX_TEST_PACKAGE_CALL_SUPPORT_H
#define RUX_TEST_PACKAGE_CALL_SUPPORT_H

#include <csetjmp>
#include <cstdlib>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "progexec/exec_internal.h"

namespace pkgcall {

/* The arguments of one package call: element counts (0 for scalars, the
 * slot before the first receives a returned array's count, -1 until an
 * entry sets it) and pointers to the values. Copies share the values. */
class Args {
public:
    Args() { dims_.push_back(-1); }
    Args &f(float v) { return put(0, &values_->floats.emplace_back(v)); }
    Args &i(int v) { return put(0, &values_->ints.emplace_back(v)); }
    /* A text with its terminator counted, as script texts arrive. */
    Args &s(const char *text) {
        if (!text) return put(0, nullptr);
        std::string &t = values_->texts.emplace_back(text);
        return put(static_cast<int>(t.size()) + 1, t.data());
    }
    /* Arrays the caller keeps. */
    Args &fa(std::vector<float> &v) { return put(static_cast<int>(v.size()), v.data()); }
    Args &ia(std::vector<int> &v) { return put(static_cast<int>(v.size()), v.data()); }
    Args &bytes(std::vector<unsigned char> &b) { return put(static_cast<int>(b.size()), b.data()); }
    /* An array kept with the arguments (an empty one passed as a null pointer). */
    Args &v(std::vector<float> values) {
        std::vector<float> &a = values_->arrays.emplace_back(std::move(values));
        return put(static_cast<int>(a.size()), a.empty() ? nullptr : a.data());
    }
    Args &none() { return put(0, nullptr); }
    int *dims() { return dims_.data() + 1; }
    void **args() { return args_.data(); }
    int n() const { return static_cast<int>(args_.size()); }
    int returned() const { return dims_[0]; }

private:
    struct Values {
        std::deque<float> floats;
        std::deque<int> ints;
        std::deque<std::string> texts;
        std::deque<std::vector<float>> arrays;
    };
    Args &put(int dim, void *arg) {
        dims_.push_back(dim);
        args_.push_back(arg);
        return *this;
    }
    std::vector<int> dims_;
    std::vector<void *> args_;
    std::shared_ptr<Values> values_ = std::make_shared<Values>();
};

/* The exception type and text a call raised. */
struct Thrown {
    std::string type, text;
};

/* A returned block as a vector, freed. */
template <class T>
std::vector<T> taken(T *block, int n) {
    std::vector<T> out(block, block + (block != nullptr && n > 0 ? n : 0));
    std::free(block);
    return out;
}

/* f called as a package call of program p is called: while p runs. */
template <class F>
auto while_running(prog_data *p, F f) {
    rux_begin_prog(0, p);
    auto result = f();
    rux_end_prog(0, p);
    return result;
}

/* What call raised through the program's throw point, armed here as a
 * script run arms it ("none" when it raised nothing). The caller sets up
 * the running program the entry needs. */
inline Thrown raised_by(const std::function<void()> &call) {
    rux_set_prog_error("none", "none");
    jmp_buf here;
    jmp_buf *outer = gpReturnForProgThrow;
    gpReturnForProgThrow = &here;
    if (setjmp(here) == 0) call();
    gpReturnForProgThrow = outer;
    return {rux_prog_errtype(), rux_prog_errtext()};
}

} // namespace pkgcall

#endif
