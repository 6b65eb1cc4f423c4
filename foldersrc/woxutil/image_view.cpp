/* The image views the folder "woxutil" exports: float and complex float elements. */
#include "image_view.h"

template class Image<float>;
template class Image<std::complex<float>>;
