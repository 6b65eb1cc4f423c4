/* What a piece of code writes to a stream, as a string. */
#ifndef RUX_TEST_STREAM_CAPTURE_H
#define RUX_TEST_STREAM_CAPTURE_H

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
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

/* Runs run with the process's standard error (file descriptor 2) sent to
 * a file, and returns what was written there. */
template <class Run>
std::string stderr_of(Run run) {
    std::fflush(stderr);
    char name[] = "/dev/shm/stderr_captureXXXXXX";
    const int fd = mkstemp(name);
    const int saved = dup(2);
    dup2(fd, 2);
    run();
    std::fflush(stderr);
    dup2(saved, 2);
    close(saved);
    close(fd);
    std::ifstream in(name, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    unlink(name);
    return text;
}

} // namespace ruxtest

#endif
