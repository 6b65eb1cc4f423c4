/* Shared helpers of the linear algebra tests: seeded random matrices, norms,
 * and Eigen views of the library's flat row-major float matrices. */
#ifndef RUX_TEST_LINEAR_ALGEBRA_TESTING_H
#define RUX_TEST_LINEAR_ALGEBRA_TESTING_H

#include <eigen3/Eigen/Dense>

#include <cmath>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace latest {

using RowMatrixXd = Eigen::Matrix<double, Eigen::Dynamic, Eigen::Dynamic, Eigen::RowMajor>;

/* rows x cols values uniform in [-1, 1], row-major. */
inline std::vector<float> random_matrix(int rows, int cols, unsigned seed) {
    std::mt19937 gen(seed);
    std::uniform_real_distribution<float> dist(-1.0f, 1.0f);
    std::vector<float> a(static_cast<size_t>(rows) * cols);
    for (float &v : a) v = dist(gen);
    return a;
}

inline std::vector<float> random_symmetric(int n, unsigned seed) {
    std::vector<float> a = random_matrix(n, n, seed);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < i; ++j) a[i * n + j] = a[j * n + i];
    return a;
}

/* The float matrix widened to double for reference computations. */
inline RowMatrixXd to_eigen(const std::vector<float> &a, int rows, int cols) {
    RowMatrixXd m(rows, cols);
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < cols; ++j) m(i, j) = a[static_cast<size_t>(i) * cols + j];
    return m;
}

/* The message of a routine that returns an allocated text, freed; "" for
 * success. */
inline std::string take_message(char *msg) {
    if (!msg) return "";
    std::string s = msg;
    std::free(msg);
    return s;
}

} // namespace latest

#endif
