/* A view of a caller's block of dimx x dimy elements as an image, row by row, with row and column walks; the data stay the caller's. */
#ifndef VYR_WOXUTIL_IMAGE_VIEW_H
#define VYR_WOXUTIL_IMAGE_VIEW_H

#include <complex>
#include <vector>

template <typename T> class Image {
public:
    Image(T *data, int dimx, int dimy) : data_(data), dimx_(dimx), dimy_(dimy) {
        rows_.reserve(dimy > 0 ? static_cast<size_t>(dimy) : 0);
        for (int y = 0; y < dimy; ++y) rows_.push_back(data + static_cast<long>(y) * dimx);
    }
    /* Row y, walked with an increment of 1. */
    T *Row(int y) {
        inc_ = 1;
        return rows_[static_cast<size_t>(y)];
    }
    /* Column x from row 0, walked with an increment of dimx. */
    T *Col(int x) {
        inc_ = dimx_;
        return rows_[0] + x;
    }
    int Ptr_inc() const { return inc_; }
    T *operator()(int x, int y) { return rows_[static_cast<size_t>(y)] + x; }
    T *operator()(int i) { return data_ + i; }
    int dimx() const { return dimx_; }
    int dimy() const { return dimy_; }
    void Divide(T d) {
        for (long i = 0, n = static_cast<long>(dimx_) * dimy_; i < n; ++i) data_[i] /= d;
    }
    void clear() {
        for (long i = 0, n = static_cast<long>(dimx_) * dimy_; i < n; ++i) data_[i] = T(0);
    }

private:
    T *data_;
    int dimx_, dimy_;
    int inc_ = 1;
    std::vector<T *> rows_; /* the row starts, owned */
};

extern template class Image<float>;
extern template class Image<std::complex<float>>;

#endif
