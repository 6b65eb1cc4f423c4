/* The class diffeqn of the package "math": a system of ordinary differential equations that a script function gives, integrated over intervals with adaptive steps by step-doubling Runge-Kutta or by the modified midpoint rule.
 *
 * The interval driver works on a copy of the state, so a failed interval
 * leaves x and t as they were. A derivative function with a float result
 * stops the integration by returning a negative value. */
#include <cmath>
#include <cstdio>
#include <new>
#include <string>
#include <vector>

#include "progexec/math_package_internal.h"

namespace mathpkg {

const char *DiffEqn_c[] = {
    "ma_:",
    "diffeqn(int dim, char *options=NULL)",
    "~diffeqn()",
    "void resize(int dim)",
    "readonly int dim",
    "float t",
    "float dt",
    "float dt0",
    "float *x",
    "float eps",
    "int nok",
    "int nbad",
    "int timestep(void (*F)(float,float*,float*))",
    "int trajectory(void (*F)(float,float*,float*),float *result, int stride=0)",
    "ma_2_:",
    "int timestep(float (*F)(float,float*,float*))",
    "int trajectory(float (*F)(float,float*,float*),float *result, int stride=0)",
    nullptr,
};

} // namespace mathpkg

namespace {

constexpr int kMostSteps = 10000; /* of one interval */
constexpr double kTiny = 1e-10;   /* keeps a scale away from 0 */
constexpr double kSafety = 0.9;
constexpr double kErrCon = 0.0006; /* below it the next step grows fourfold */

const char *kStepTooSmall = "diffeqn(): step size too small (%g) - invalid result!";
const char *kTooManySteps = "diffeqn(): max. limit (%d) of steps exceeded - invalid result!";

struct Equation {
    int n = 0;                               /* dimension                                   */
    std::vector<float> x;                    /* state                                       */
    int nok = 0, nbad = 0;                   /* steps at the trial size, steps shrunk       */
    double h = 0, tw = 0;                    /* working step and working time               */
    double t_end = 0;                        /* end of the current interval                 */
    float dt = 0.1f;                         /* interval of one time step, first trial step */
    float t = 0;                             /* time                                        */
    float dt0 = 0.001f;                      /* smallest allowed step                       */
    float eps = 0.001f;                      /* relative accuracy                           */
    std::vector<float> driver, saved, stage; /* 3n work floats each         */
    std::vector<float> mid;                  /* 2n: state and derivative at a half step     */
    int report = 1;                          /* 0 silent, 1 standard error, else warnings   */
    int midpoint = 0;                        /* 1 modified midpoint, 0 Runge-Kutta          */
    bool busy = false;                       /* an integration runs (its arrays are in use) */

    /* x zeroed and the work arrays made for dim; unchanged on failure. */
    bool make(int dim) {
        const size_t m = static_cast<size_t>(dim);
        try {
            std::vector<float> nx(m), nd(3 * m), ns(3 * m), nt(3 * m), nm(2 * m);
            x.swap(nx);
            driver.swap(nd);
            saved.swap(ns);
            stage.swap(nt);
            mid.swap(nm);
        } catch (const std::bad_alloc &) {
            return false;
        }
        n = dim;
        return true;
    }
};

/* A derivative evaluation: false when F stopped the integration. */
struct Derivative {
    prog_callback_f f;
    bool stoppable; /* F has a float result */
    int n;
    bool operator()(double t, float *y, float *dydx) const {
        const float r = f(t, n, y, n, dydx);
        return !(stoppable && r < 0);
    }
};

/* A report on standard error (mode 1) or as a warning (other non-zero modes). */
void say(const Equation &e, const char *text) {
    if (e.report == 1)
        std::fprintf(stderr, "%s\n", text);
    else
        rux_warning("%s", text);
}

void report(const Equation &e, const char *format, double value) {
    if (e.report == 0) return;
    char text[160];
    std::snprintf(text, sizeof text, format, value);
    say(e, text);
}

void report_steps(const Equation &e) {
    if (e.report == 0) return;
    char text[160];
    std::snprintf(text, sizeof text, kTooManySteps, kMostSteps);
    say(e, text);
}

/* err = max |(a - b) / scale| / eps. */
double error_of(const Equation &e, const float *a, const float *b, const float *scale) {
    double err = 0;
    for (int i = 0; i < e.n; ++i) {
        const double d = std::fabs((static_cast<double>(a[i]) - b[i]) / scale[i]);
        if (d > err || std::isnan(d)) err = d;
    }
    return err / e.eps;
}

/* One classical Runge-Kutta step of h from y (derivative dydx) at t into out. */
bool rk4(const Equation &e, const Derivative &F, const float *y, const float *dydx, double t,
         double h, float *out, float *k2, float *k3, float *yt) {
    const int n = e.n;
    const double hh = h / 2;
    for (int i = 0; i < n; ++i) yt[i] = static_cast<float>(y[i] + hh * dydx[i]);
    if (!F(t + hh, yt, k2)) return false;
    for (int i = 0; i < n; ++i) yt[i] = static_cast<float>(y[i] + hh * k2[i]);
    if (!F(t + hh, yt, k3)) return false;
    for (int i = 0; i < n; ++i) yt[i] = static_cast<float>(y[i] + h * k3[i]);
    if (!F(t + h, yt, out)) return false; /* out holds k4 for a moment */
    for (int i = 0; i < n; ++i)
        out[i] = static_cast<float>(y[i] + h / 6 * (dydx[i] + 2 * k2[i] + 2 * k3[i] + out[i]));
    return true;
}

/* Step doubling: y and *t advance by the step done. */
bool runge_kutta_step(Equation &e, const Derivative &F, float *y, float *dydx, double *t,
                      double htry, const float *scale, double *hdid, double *hnext) {
    const int n = e.n;
    float *ysav = e.saved.data(), *dysav = ysav + n, *y1 = ysav + 2 * n;
    float *k2 = e.stage.data(), *k3 = k2 + n, *yt = k2 + 2 * n;
    float *ymid = e.mid.data(), *dymid = ymid + n;
    const double tsav = *t;
    for (int i = 0; i < n; ++i) ysav[i] = y[i], dysav[i] = dydx[i];
    double h = htry, err = 0;
    for (;;) {
        const double hh = h / 2;
        if (!rk4(e, F, ysav, dysav, tsav, hh, ymid, k2, k3, yt)) return false;
        if (!F(tsav + hh, ymid, dymid)) return false;
        if (!rk4(e, F, ymid, dymid, tsav + hh, hh, y, k2, k3, yt)) return false;
        *t = tsav + h;
        if (*t == tsav) {
            report(e, kStepTooSmall, hh);
            return false;
        }
        if (!rk4(e, F, ysav, dysav, tsav, h, y1, k2, k3, yt)) return false;
        err = error_of(e, y, y1, scale);
        if (!(err > 1)) break;
        h = kSafety * h * std::pow(err, -0.25);
    }
    *hdid = h;
    *hnext = err > kErrCon ? kSafety * h * std::pow(err, -0.2) : 4 * h;
    for (int i = 0; i < n; ++i) y[i] = static_cast<float>(y[i] + (y[i] - y1[i]) / 15.0);
    return true;
}

/* Four modified-midpoint substeps against the trapezoidal estimate. */
bool midpoint_step(Equation &e, const Derivative &F, float *y, float *dydx, double *t, double htry,
                   const float *scale, double *hdid, double *hnext) {
    const int n = e.n;
    float *ysav = e.saved.data(), *dysav = ysav + n, *trap = ysav + 2 * n;
    float *za = e.stage.data(), *zb = za + n, *d = za + 2 * n;
    const double tsav = *t;
    for (int i = 0; i < n; ++i) ysav[i] = y[i], dysav[i] = dydx[i];
    double H = htry, err = 0;
    for (;;) {
        const double h = H / 4;
        /* za = z_{k-1}, zb = z_k; trap accumulates dydx + 2 F(z2) + F(z4) */
        for (int i = 0; i < n; ++i) {
            za[i] = ysav[i];
            zb[i] = static_cast<float>(ysav[i] + h * dysav[i]);
            trap[i] = dysav[i];
        }
        for (int k = 1; k <= 4; ++k) {
            if (!F(tsav + k * h, zb, d)) return false;
            if (k == 2)
                for (int i = 0; i < n; ++i) trap[i] += 2 * d[i];
            if (k == 4) break;
            for (int i = 0; i < n; ++i) {
                const float next = static_cast<float>(za[i] + 2 * h * d[i]);
                za[i] = zb[i];
                zb[i] = next;
            }
        }
        for (int i = 0; i < n; ++i) {
            trap[i] = static_cast<float>(ysav[i] + h * (trap[i] + d[i]));
            y[i] = static_cast<float>((za[i] + zb[i] + h * d[i]) / 2);
        }
        *t = tsav + H;
        if (*t == tsav) {
            report(e, kStepTooSmall, H);
            return false;
        }
        err = error_of(e, y, trap, scale);
        if (!(err >= 1)) break;
        H = kSafety * H * std::pow(err, -0.5);
    }
    *hdid = H;
    *hnext = err > kErrCon ? kSafety * H * std::pow(err, -1.0 / 3) : 4 * H;
    for (int i = 0; i < n; ++i) y[i] = static_cast<float>(y[i] + (y[i] - trap[i]) / 3.0);
    return true;
}

/* Integrates from e.tw over e.h: 0 done, 1 failed, -1 stopped by F at the
 * start of a step. x and e.tw change only on success. */
int drive(Equation &e, const Derivative &F) {
    const int n = e.n;
    const double t1 = e.tw, t2 = e.tw + e.h;
    e.t_end = t2;
    float *y = e.driver.data(), *dydx = y + n, *scale = y + 2 * n;
    for (int i = 0; i < n; ++i) y[i] = e.x[i];
    double t = t1, h = t2 - t1 >= 0 ? std::fabs(e.h) : -std::fabs(e.h);
    for (int step = 0; step < kMostSteps; ++step) {
        if (!F(t, y, dydx)) return -1;
        for (int i = 0; i < n; ++i)
            scale[i] = static_cast<float>(std::fabs(y[i]) + std::fabs(h * dydx[i]) + kTiny);
        if ((t + h - t2) * (t + h - t1) > 0) h = t2 - t;
        double hdid = 0, hnext = 0;
        const bool ok = e.midpoint ? midpoint_step(e, F, y, dydx, &t, h, scale, &hdid, &hnext)
                                   : runge_kutta_step(e, F, y, dydx, &t, h, scale, &hdid, &hnext);
        if (!ok) return 1;
        if (hdid == h)
            ++e.nok;
        else
            ++e.nbad;
        if ((t - t2) * (t2 - t1) >= 0) {
            for (int i = 0; i < n; ++i) e.x[i] = y[i];
            e.tw = t2;
            return 0;
        }
        h = hnext;
        if (std::fabs(h) <= e.dt0) {
            report(e, kStepTooSmall, h);
            return 1;
        }
    }
    report_steps(e);
    return 1;
}

int timestep(Equation *e, prog_callback_f f, bool stoppable) {
    if (e == nullptr || f == nullptr) return 1;
    e->tw = e->t;
    e->h = e->dt;
    e->nok = e->nbad = 0;
    e->busy = true;
    const int r = drive(*e, Derivative{f, stoppable, e->n});
    e->busy = false;
    e->t = static_cast<float>(e->tw);
    e->dt = static_cast<float>(e->h);
    return r;
}

int trajectory(Equation *e, int *dims, void **args, bool stoppable) {
    const auto f = reinterpret_cast<prog_callback_f>(args[0]);
    if (e == nullptr || f == nullptr) return -1;
    const int stride = mathpkg::int_arg(args, 2);
    const int block = stride > e->n ? stride : e->n;
    const int points = block > 0 && args[1] != nullptr ? dims[1] / block : 0;
    auto *result = static_cast<float *>(args[1]);
    const auto keep = [&](int k) {
        for (int i = 0; i < e->n; ++i) result[static_cast<size_t>(k) * block + i] = e->x[i];
    };
    e->tw = e->t;
    e->h = e->dt;
    e->nok = e->nbad = 0;
    const Derivative F{f, stoppable, e->n};
    e->busy = true;
    int r = points - 1;
    for (int k = 0; k + 1 < points; ++k) {
        keep(k);
        if (drive(*e, F) != 0) {
            for (int j = k + 1; j < points; ++j) keep(j);
            r = k;
            break;
        }
    }
    if (r == points - 1 && points > 0) keep(points - 1);
    e->busy = false;
    e->t = static_cast<float>(e->tw);
    e->dt = static_cast<float>(e->h);
    return r;
}

Equation *equation(void *data) { return static_cast<Equation *>(data); }

/* A scalar member: its address, one element. */
void *member(int *count, void *address) {
    if (count != nullptr) *count = address != nullptr ? 1 : 0;
    return address;
}

} // namespace

extern "C" {

void *ma_diffeqn(int *dims, void **args) {
    const int dim = mathpkg::int_arg(args, 0);
    if (dim < 1) {
        prog_throw("badarg:value", "diffeqn(): arg1 (%d) must be > 0!\n", dim);
        return nullptr;
    }
    Equation *e = new (std::nothrow) Equation;
    bool made = e != nullptr && e->make(dim);
    if (made) {
        const std::string options = mathpkg::text_arg(args, dims, 1);
        const char *pos = options.c_str();
        for (;;) {
            int count = 0;
            float a = 0;
            const char *at = rux_options(pos, "MV", &count, &a, nullptr, nullptr, nullptr);
            if (at == nullptr || *at == '\0') break;
            if (*at == 'M') e->midpoint = 1;
            if (*at == 'V') e->report = count > 0 ? static_cast<int>(std::fabs(a)) : -1;
            pos = at + 1;
        }
    } else {
        delete e;
        e = nullptr;
    }
    if (e == nullptr) prog_throw("badarg:value", "diffeqn(): arg1 (%d) must be > 0!\n", dim);
    return e;
}

void ma_FREE_diffeqn(void *data) { delete equation(data); }

void ma_resize(int *dims, void **args, void *self) {
    (void)dims;
    const int dim = mathpkg::int_arg(args, 0);
    if (dim < 1) {
        prog_throw("badarg:value", "diffeqn.resize(): arg1 (%d) must be > 0!\n", dim);
        return;
    }
    Equation *e = equation(self);
    if (e == nullptr) return;
    if (e->busy) { /* a derivative function may not pull the arrays from under its integration */
        prog_throw("badop", "diffeqn.resize(): not allowed while the equation is integrated!\n");
        return;
    }
    e->nok = e->nbad = 0;
    if (!e->make(dim)) {
        prog_throw("badarg:value", "diffeqn.resize(): arg1 (%d) must be > 0!\n", dim);
        return;
    }
    rux_prog_update_class_variables(); /* the script's x now names the new state */
}

void *ma_dim(int *count, void *data) { return member(count, data ? &equation(data)->n : nullptr); }
void *ma_t(int *count, void *data) { return member(count, data ? &equation(data)->t : nullptr); }
void *ma_dt(int *count, void *data) { return member(count, data ? &equation(data)->dt : nullptr); }
void *ma_dt0(int *count, void *data) {
    return member(count, data ? &equation(data)->dt0 : nullptr);
}
void *ma_eps(int *count, void *data) {
    return member(count, data ? &equation(data)->eps : nullptr);
}
void *ma_nok(int *count, void *data) {
    return member(count, data ? &equation(data)->nok : nullptr);
}
void *ma_nbad(int *count, void *data) {
    return member(count, data ? &equation(data)->nbad : nullptr);
}
void *ma_x(int *count, void *data) {
    Equation *e = equation(data);
    if (count != nullptr) *count = e != nullptr ? e->n : 0;
    return e != nullptr ? e->x.data() : nullptr;
}

int ma_timestep(int *dims, void **args, void *self) {
    (void)dims;
    return timestep(equation(self), reinterpret_cast<prog_callback_f>(args[0]), false);
}

int ma_trajectory(int *dims, void **args, void *self) {
    return trajectory(equation(self), dims, args, false);
}

int ma_2_timestep(int *dims, void **args, void *self) {
    (void)dims;
    return timestep(equation(self), reinterpret_cast<prog_callback_f>(args[0]), true);
}

int ma_2_trajectory(int *dims, void **args, void *self) {
    return trajectory(equation(self), dims, args, true);
}

} // extern "C"
