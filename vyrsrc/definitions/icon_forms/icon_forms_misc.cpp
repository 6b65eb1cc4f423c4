/* Icon forms of the misc folder: grid loops, interleaving mergers and splitters, counters, one-shot operators, sleeps, paths, casts, 3D-to-pixel transforms, Voronoi units, arrays of units, remake units and the remote-procedure unit.
 *
 * Creation forms record their code template first and then call the
 * constructor with the unit's place last; the forms without a template say
 * so. Configuration forms that write a control pin record the line that
 * writes it in generated code. */
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "containers/array_elements.h"
#include "icon_forms/form_values.h"
#include "icon_forms/icon_forms.h"
#include "icon_forms/icon_info.h"
#include "containers/remake_units.h"
#include "icon_forms/screen_forms.h"
#include "remote_icons/vyrrpc_unit.h"

namespace {

constexpr int kMultiRows = 17;     /* record-dimension rows of merge_multi and split_multi */
constexpr int kGridDims = 6;       /* index dimensions of multi_for_op                      */
constexpr int kGridModeEntry = 20; /* its exec+adapt button; adapt1 and adapt2 follow       */
constexpr int kArrayDims = 5;      /* index dimensions of array_of                          */
constexpr size_t kRpcArgLen = 32;  /* characters of a vyrrpc argument                      */

/* The loop option of the mode buttons from first on; the last set wins. */
std::string loop_mode(int first) {
    std::string options;
    if (IVAL(first)) options = "%a";
    if (IVAL(first + 1)) options = "%A";
    if (IVAL(first + 2)) options = "%p";
    return options;
}

/* merge_multi and split_multi: the record dimensions from entry 1 up to
 * the first blank row; no dimensions or no records make no unit. */
unitptr make_interleaver(const char *constructor, unitptr (*make)(int, int, const int *, unitptr)) {
    std::vector<int> dims;
    for (int i = 0; i < kMultiRows && !isBlankField(TVAL(i + 1)); ++i) dims.push_back(IVAL(i + 1));
    const int n = static_cast<int>(dims.size());
    if (n == 0 || IVAL(0) == 0) return nullptr;
    SRCLINE("{ int aiDim[%d]={", n);
    for (int d : dims) SRCLINE("%d,", d);
    SRCLINE("};\n   $ = %s(%d,$0,aiDim,@);\n}\n", constructor, n);
    return make(n, IVAL(0), dims.data(), ROOT);
}

/* The template lines of a grid of d dimensions (1 to 6). */
void record_grid(int d) {
    std::string limits, lows, highs;
    for (int k = 0; k < d; ++k) {
        const char *sep = k ? "," : "";
        limits += vyr::printf_text("%sABS($%d)", sep, 3 * k + 1); /* the steps count as the form counts them */
        lows += vyr::printf_text("%s#%d", sep, 3 * k + 2);
        highs += vyr::printf_text("%s#%d", sep, 3 * k + 3);
    }
    SRCLINE("{ float afMaxIndex[]={%s};\n", limits.c_str());
    if (d <= 4) {
        SRCLINE("  float afMin[]={%s}; float afMax[]={%s};\n", lows.c_str(), highs.c_str());
    } else {
        SRCLINE("  float afMin[]={%s};\n", lows.c_str());
        SRCLINE("  float afMax[]={%s};\n", highs.c_str());
    }
}

/* "   " repeated n times. */
std::string indent(int n) { return std::string(3 * static_cast<size_t>(n), ' '); }

/* The template of an array of d dimensions (1 to 5): its declarations,
 * the constructor line and the loops over the elements but the first. */
void record_array(int d) {
    SRCLINE("\n{  /*** array_of-unit: ***/\n");
    SRCLINE("   int iEl_$=0;\n");
    std::string counters, product, sizes;
    for (int i = 0; i < d; ++i) {
        const char *sep = i ? "," : "";
        counters += vyr::printf_text("%siEl%d_$", sep, i);
        product += vyr::printf_text("%s$%d", i ? "*" : "", i);
        sizes += vyr::printf_text("%s$%d", sep, i);
    }
    SRCLINE("   int %s;\n   #define Dim_$ %s\n   int aiDim_$[%d]%s{%s}; /* array index limits */\n",
            counters.c_str(), product.c_str(), d, d <= 3 ? "=" : " = ", sizes.c_str());
    SRCLINE("   unitptr a$[Dim_$]; /* array element units */\n");
    SRCLINE("   $ = #(%d,aiDim_$,a$,@);\n", d);
    SRCLINE("   /* make all array element units: */\n");
    for (int i = 0; i < d; ++i)
        SRCLINE("%s   for (iEl%d_$=0; iEl%d_$<aiDim_$[%d]; iEl%d_$++) { \n", indent(i).c_str(), i,
                i, i, i);
    SRCLINE("%s   if (iEl_$==0) { iEl_$++; continue; } /* omit el 0 */\n", indent(d).c_str());
}

/* Numeric entry 0 into pin 0 of the control field, and the line that does
 * it in generated code. */
int write_control(unitptr unit) {
    vyr::set_input(unit, -1, 0, FVAL(0));
    SRCLINE("CTL_in($,0) = #0;\n");
    return 1;
}

} // namespace

extern "C" {

unitptr _fun1_merge_multi(int, int, RuxIconDef_ *, unitptr) {
    return make_interleaver("merge_multi", merge_multi);
}

unitptr _fun1_split_multi(int, int, RuxIconDef_ *, unitptr) {
    return make_interleaver("split_multi", split_multi);
}

/* The Further options text is not read. */
unitptr _fun1_multi_for_op(int, int, RuxIconDef_ *, unitptr host) {
    float steps[kGridDims] = {0}, low[kGridDims] = {0}, high[kGridDims] = {0};
    int d = 0;
    while (d < kGridDims && !isBlankField(TVAL(3 * d + 1)) && !isBlankField(TVAL(3 * d + 2)) &&
           !isBlankField(TVAL(3 * d + 3))) {
        steps[d] = static_cast<float>(std::abs(IVAL(3 * d + 1)));
        low[d] = FVAL(3 * d + 2);
        high[d] = FVAL(3 * d + 3);
        ++d;
    }
    const std::string options = loop_mode(kGridModeEntry);
    if (d > 0)
        record_grid(d);
    else
        SRCLINE("{ float *afMaxIndex = NULL, *afMin = NULL, *afMax = NULL;\n");
    SRCLINE("  $ = #($0,%d,afMaxIndex,afMin,afMax,\"%s\",@);\n", d, options.c_str());
    SRCLINE("}\n");
    unitptr u = multi_for_op(IVAL(0), d, steps, low, high, options.c_str(), host);
    INFO_FOR_INP(0, "index limits for iteration loops");
    INFO_FOR_INP(1, "lower limits for\nscaled iteration ranges");
    INFO_FOR_INP(2, "upper limits for scaled iteration ranges");
    INFO_FOR_OUT(0, "iteration index array");
    INFO_FOR_OUT(1, "scaled iteration index values");
    return u;
}

unitptr _fun1_counter(int, int, RuxIconDef_ *, unitptr) {
    SRCLINE("$ = #($0,@);\n");
    return counter(IVAL(0), ROOT);
}

int _fun2_counter(int, int, RuxIconDef_ *, unitptr unit) {
    write_control(unit);
    if (IVAL(1)) ctrl_unit(RESET, unit);
    return 1;
}

unitptr _fun1_one_op(int, int, RuxIconDef_ *, unitptr) {
    SRCLINE("$ = #($0,NULL,@);\n");
    return one_op(IVAL(0), nullptr, ROOT);
}

int _fun2_one_op(int, int, RuxIconDef_ *, unitptr unit) {
    if (IVAL(0)) ctrl_unit(RESET, unit);
    return 1;
}

unitptr _fun1_sleep_unit(int, int, RuxIconDef_ *, unitptr host) {
    SRCLINE("$ = #(0,@);\n");
    return sleep_unit(0, host);
}

/* A negative time skips the graphics flush: the sign is kept. */
int _fun2_sleep_unit(int, int, RuxIconDef_ *, unitptr unit) { return write_control(unit); }

unitptr _fun1_my_path(int, int, RuxIconDef_ *, unitptr host) {
    SRCLINE("$ = #($0,@1,@);\n");
    return my_path(IVAL(0), TVAL(1), host);
}

/* No template: code generation has no cast to rebuild. */
unitptr _fun1_cast_unit(int, int, RuxIconDef_ *, unitptr) {
    SRCLINE("$ = cast_unit(@0,@1,@);\n");
    return cast_unit(TVAL(0), TVAL(1), ROOT);
}

/* A test icon of the area item: it makes a sleep unit, and generated
 * code makes the same, so that wires to it join a unit. */
unitptr _fun1_awid(int, int, RuxIconDef_ *, unitptr host) {
    SRCLINE("$ = sleep_unit(0,@);\n");
    return sleep_unit(0, host);
}

int _fun2_awid(int, int, RuxIconDef_ *, unitptr unit) { return write_control(unit); }

unitptr _fun1_trf3d_to_2d(int, int, RuxIconDef_ *, unitptr host) {
    SRCLINE("$ = #(@0,@);\n");
    return trf3d_to_2d(TVAL(0), host);
}

unitptr _fun1_voronoi_op(int, int, RuxIconDef_ *, unitptr host) {
    SRCLINE("$ = #($0,$1,@2,@);\n");
    return voronoi_unit(IVAL(0), IVAL(1), TVAL(2), host);
}

/* The Further options text is not read; without dimensions no unit. */
unitptr _fun1_array_of(int, int, RuxIconDef_ *, unitptr host) {
    int dims[kArrayDims] = {0};
    int d = 0;
    while (d < kArrayDims && !isBlankField(TVAL(d))) {
        dims[d] = IVAL(d);
        ++d;
    }
    if (d == 0) return nullptr;
    unitptr u = vyr_array_of(d, dims, nullptr, host);
    record_array(d);
    return u;
}

int _fun2_array_of(int, int, RuxIconDef_ *, unitptr unit) {
    if (IVAL(0)) ctrl_unit(RUX_ARRAY_UPDATE, unit);
    return 1;
}

/* The directives of text 0 make the unit; the lines before the template's,
 * which declare the wrapper function and the argument list, are written
 * by code generation. */
unitptr _fun1_remake_unit(int, int, RuxIconDef_ *, unitptr host) {
    SRCLINE("   $ = #(@0,f$,v$,@);\n");
    SRCLINE("}\n");
    return vyr_remake_unit(TVAL(0), host);
}

/* The two arguments, each cut at 32 characters, in buffers the next call
 * reuses. The template cuts them the same way, so that a generated program
 * asks the server for the unit the editor got. */
unitptr _fun1_vyrrpc(int, int, RuxIconDef_ *, unitptr) {
    static_assert(kRpcArgLen == 32, "the template's buffers hold 32 characters");
    SRCLINE("{  char acArg0_$[33], acArg1_$[33], *apcArg_$[2];\n");
    SRCLINE("   snprintf(acArg0_$,sizeof acArg0_$,\"%%s\",@0); apcArg_$[0] = acArg0_$;\n");
    SRCLINE("   snprintf(acArg1_$,sizeof acArg1_$,\"%%s\",@1); apcArg_$[1] = acArg1_$;\n");
    SRCLINE("   $ = vyrrpc(2,apcArg_$,@);\n}\n");
    static char args[2][kRpcArgLen + 1];
    for (int i = 0; i < 2; ++i) {
        const char *text = TVAL(i);
        std::strncpy(args[i], text ? text : "", kRpcArgLen);
        args[i][kRpcArgLen] = '\0';
    }
    char *argv[2] = {args[0], args[1]};
    return vyrrpc(2, argv, ROOT);
}

/* The values go into the pins the first input field has; the generated
 * program writes the same pins. */
int _fun2_vyrrpc(int, int, RuxIconDef_ *, unitptr unit) {
    vyr::set_input(unit, 0, 0, FVAL(0));
    vyr::set_input(unit, 0, 1, FVAL(1));
    for (int j = 0; j < 2; ++j) {
        const field *f = unit && unit->ninp > 0 ? unit->inp[0] : nullptr;
        const pin *p = f && j < f->np ? f->p[j] : nullptr;
        if (p && p->adr && t_of_p(const_cast<pin *>(p)) == 's') SRCLINE("X($,0,%d) = #%d;\n", j, j);
    }
    return 1;
}

int _fun2_merge_multi(int, int, RuxIconDef_ *, unitptr) { return 1; }
int _fun2_split_multi(int, int, RuxIconDef_ *, unitptr) { return 1; }
int _fun2_multi_for_op(int, int, RuxIconDef_ *, unitptr) { return 1; }
int _fun2_my_path(int, int, RuxIconDef_ *, unitptr) { return 1; }
int _fun2_cast_unit(int, int, RuxIconDef_ *, unitptr) { return 1; }
int _fun2_trf3d_to_2d(int, int, RuxIconDef_ *, unitptr) { return 1; }
int _fun2_voronoi_op(int, int, RuxIconDef_ *, unitptr) { return 1; }
int _fun2_remake_unit(int, int, RuxIconDef_ *, unitptr) { return 1; }

} // extern "C"
