/* What a piece of code writes to a stream, as a string. */
#ifndef RUX_TEST_STREAM_CAPTURE_H
#define RUX_TEST_STREAM_CAPTURE_H

#include <cstdio>
#include <cstdlib>
#include <string>

namespace ruxtest {

/* Runs write on a memory stream and returns what it wrote. */
template <class Write>
std::string written_by(Write write) {
    char *buffer = nullptr;
    size_t size = 0;
    FILE *fp = open_memstream(&buffer, &size);
    write(fp);
    std::fclose(fp);
    std::string out(buffer, size);
    std::free(buffer);
    return out;
}

} // namespace ruxtest

#endif
