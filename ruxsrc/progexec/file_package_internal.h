/* The package "file" inside the library: the file table shared by its files, formats and images, and the directive rebuilding that its formatted input and output use. */
#ifndef RUX_PROGEXEC_FILE_PACKAGE_INTERNAL_H
#define RUX_PROGEXEC_FILE_PACKAGE_INTERNAL_H

#include <cstdio>
#include <functional>
#include <string>

namespace filepkg {

/* Truncation toward zero, saturated at the int range; NaN gives 0. */
inline int trunc_int(double x) {
    if (x >= 2147483647.0) return 2147483647;
    if (x <= -2147483648.0) return -2147483647 - 1;
    if (x != x) return 0;
    return static_cast<int>(x);
}

/* Prefix of the package's own messages. */
extern const char *const pcPackage;

/* The stream of a script file id (1, 2, 3 the standard streams), or null
 * after the "cannot find file" line on standard error. */
FILE *fp_from_id(float id);

/* Runs write, a write on stream (the stream of the script's file id), with
 * SIGPIPE held off, so that a pipe or FIFO whose reader went away fails the
 * write instead of ending the process. A write that failed is reported on
 * standard error; write's result is returned. */
int guarded_write(FILE *stream, float id, const std::function<int()> &write);

/* A text argument of a package call: up to its element count or its first
 * 0, whichever comes first; "" for a null pointer. */
std::string text_of(const void *arg, int count);

/* The value list of formatted output: each value is a float (count 0) or a
 * float array holding a text (count > 0). */
struct OutValue {
    const float *data;
    int count;
};

/* Writes format with the values to stream, one rebuilt directive at a
 * time; the characters written, or -1. Missing values print as 0. */
int print_values(FILE *stream, const char *format, const OutValue *values, int n_values);

/* The one-float-directive form of a fprintf_vec format: true when format
 * holds exactly one directive out of "eEfgG" (and "%%" literals). */
bool one_float_directive(const char *format);
/* Prints one double with a format that passed one_float_directive. */
int print_one_double(FILE *stream, const char *format, double value);

/* Where formatted input reads from: a stream or a text cursor. */
struct ScanSource {
    FILE *stream;     /* null for a text                      */
    const char *text; /* the text's remaining characters       */
};
/* A target of formatted input: a float array, or none (data null). */
struct ScanTarget {
    float *data;
    int count;
};

/* Reads format from source into the targets; the number of items
 * assigned, or -1 at end of input. Text sources have no second pass and
 * no "#" directive. */
int scan_values(ScanSource *source, const char *format, const ScanTarget *targets, int n_targets);

} // namespace filepkg

#endif
