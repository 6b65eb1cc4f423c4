/* Vectors and matrices indexed from an arbitrary lower bound (v[low] .. v[high]).
 *
 * The returned pointer is the allocation moved back by low elements. It is
 * computed on the integer value of the address, since pointer arithmetic
 * outside an allocation is undefined; only the elements low .. high are ever
 * dereferenced. Matrices are a vector of row pointers, each row a vector of
 * its own (views share their rows and own only the row array). */
#include <cstdint>
#include <cstdlib>

#include "rux_kernel.h"

namespace {

/* The element count of [low, high], or 0 for an empty or absurd range. */
size_t span(int low, int high) {
    const long long n = static_cast<long long>(high) - low + 1;
    return n > 0 ? static_cast<size_t>(n) : 0;
}

template <typename T>
T *shift(T *base, long long by) {
    return reinterpret_cast<T *>(reinterpret_cast<uintptr_t>(base) +
                                 static_cast<uintptr_t>(by * static_cast<long long>(sizeof(T))));
}

/* n elements of T, zeroed when asked; null for n == 0 or on failure. */
template <typename T>
T *allocate(size_t n, bool zeroed) {
    if (n == 0) return nullptr;
    return static_cast<T *>(zeroed ? std::calloc(n, sizeof(T)) : std::malloc(n * sizeof(T)));
}

/* An index-offset vector over [low, high], or null. */
template <typename T>
T *offset_vector(int low, int high, bool zeroed) {
    T *base = allocate<T>(span(low, high), zeroed);
    return base ? shift(base, -static_cast<long long>(low)) : nullptr;
}

template <typename T>
void free_offset_vector(T *v, int low) {
    if (v != nullptr) std::free(shift(v, low));
}

/* A matrix of separately allocated rows; failure 1 is the row array,
 * failure 2 a row, after which everything made so far is freed. */
template <typename T>
T **offset_matrix(int row_low, int row_high, int col_low, int col_high, bool zeroed, int &failure) {
    failure = 0;
    T **m = offset_vector<T *>(row_low, row_high, false);
    if (m == nullptr) {
        failure = 1;
        return nullptr;
    }
    for (long long i = row_low; i <= row_high; ++i) {
        m[i] = offset_vector<T>(col_low, col_high, zeroed);
        if (m[i] == nullptr) {
            for (long long k = row_low; k < i; ++k) free_offset_vector(m[k], col_low);
            free_offset_vector(m, row_low);
            failure = 2;
            return nullptr;
        }
    }
    return m;
}

template <typename T>
void free_offset_matrix(T **m, int row_low, int row_high, int col_low) {
    if (m == nullptr) return;
    for (long long i = row_high; i >= row_low; --i) free_offset_vector(m[i], col_low);
    free_offset_vector(m, row_low);
}

/* A matrix that is not zeroed; a failure is an error naming the routine. */
template <typename T>
T **matrix_or_error(const char *routine, int row_low, int row_high, int col_low, int col_high) {
    int failure;
    T **m = offset_matrix<T>(row_low, row_high, col_low, col_high, false, failure);
    if (failure != 0) rux_error("allocation failure %d in %s()\n", failure, routine);
    return m;
}

} // namespace

extern "C" {

float *rux_vector(int low, int high) {
    float *v = offset_vector<float>(low, high, true);
    if (v == nullptr) error_msg(0, "vector", 0, "allocation failure!");
    return v;
}

double *rux_dvector(int low, int high) {
    double *v = offset_vector<double>(low, high, true);
    if (v == nullptr) error_msg(0, "dvector", 0, "allocation failure!");
    return v;
}

int *rux_ivector(int low, int high) {
    int *v = offset_vector<int>(low, high, false);
    if (v == nullptr) rux_error("allocation failure in ivector()\n");
    return v;
}

float **rux_matrix(int row_low, int row_high, int col_low, int col_high) {
    int failure;
    float **m = offset_matrix<float>(row_low, row_high, col_low, col_high, true, failure);
    if (failure == 1) error_msg(0, "matrix", 0, "allocation failure 1!");
    if (failure == 2) error_msg(0, "matrix", 0, "allocation failure 2!");
    return m;
}

double **rux_dmatrix(int row_low, int row_high, int col_low, int col_high) {
    return matrix_or_error<double>("dmatrix", row_low, row_high, col_low, col_high);
}

int **rux_imatrix(int row_low, int row_high, int col_low, int col_high) {
    return matrix_or_error<int>("imatrix", row_low, row_high, col_low, col_high);
}

float **rux_submatrix(float **matrix, int old_row_low, int old_row_high, int old_col_low,
                      int old_col_high, int new_row_low, int new_col_low) {
    (void)old_col_high; /* the rows keep their own ends */
    const long long rows = static_cast<long long>(old_row_high) - old_row_low + 1;
    const long long new_row_high = new_row_low + rows - 1;
    float **m = nullptr;
    if (matrix != nullptr && rows > 0 && new_row_high <= INT32_MAX)
        m = offset_vector<float *>(new_row_low, static_cast<int>(new_row_high), false);
    if (m == nullptr) {
        rux_error("allocation failure in submatrix()\n");
        return nullptr;
    }
    const long long col_shift = static_cast<long long>(old_col_low) - new_col_low;
    for (long long k = 0; k < rows; ++k)
        m[new_row_low + k] = shift(matrix[old_row_low + k], col_shift);
    return m;
}

float **rux_convert_matrix(float *array, int row_low, int row_high, int col_low, int col_high) {
    const size_t cols = span(col_low, col_high);
    float **m =
        array != nullptr && cols > 0 ? offset_vector<float *>(row_low, row_high, false) : nullptr;
    if (m == nullptr) {
        rux_error("allocation failure in convert_matrix()\n");
        return nullptr;
    }
    for (long long i = row_low; i <= row_high; ++i)
        m[i] = shift(array, (i - row_low) * static_cast<long long>(cols) - col_low);
    return m;
}

void rux_free_vector(float *v, int low) { free_offset_vector(v, low); }
void rux_free_dvector(double *v, int low) { free_offset_vector(v, low); }
void rux_free_ivector(int *v, int low) { free_offset_vector(v, low); }

void rux_free_matrix(float **m, int row_low, int row_high, int col_low) {
    free_offset_matrix(m, row_low, row_high, col_low);
}
void rux_free_dmatrix(double **m, int row_low, int row_high, int col_low) {
    free_offset_matrix(m, row_low, row_high, col_low);
}
void rux_free_imatrix(int **m, int row_low, int row_high, int col_low) {
    free_offset_matrix(m, row_low, row_high, col_low);
}

void rux_free_submatrix(float **m, int row_low) { free_offset_vector(m, row_low); }
void rux_free_convert_matrix(float **m, int row_low) { free_offset_vector(m, row_low); }
}
