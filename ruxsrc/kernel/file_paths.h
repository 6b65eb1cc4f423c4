/* Helpers shared by the modules that expand, search and open files. */
#ifndef RUX_KERNEL_FILE_PATHS_H
#define RUX_KERNEL_FILE_PATHS_H

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace rux {

/* The entries of a colon-separated list; an empty list has no entries, an
 * empty entry between two colons is kept. */
std::vector<std::string> split_list(const std::string &list, char separator = ':');

/* The full expansion of a file name, or nothing (already reported) when it
 * is longer than RUX_FILENAME_MAX - 1 characters. */
std::optional<std::string> expand_file_name(const char *name);

/* A stream that reads the decompressed contents of path from a gzip child,
 * or NULL (reported) when the child cannot be started. */
FILE *gzip_read_pipe(const std::string &path);

/* A stream whose text a gzip child compresses into path: appended as a new
 * gzip member when append is set, else replacing the file. NULL (reported)
 * when the file cannot be opened or the child cannot be started. */
FILE *gzip_write_pipe(const std::string &path, bool append);

/* Closes a stream; when it is one of our gzip pipes, also waits for its
 * child. Returns fclose's result. */
int close_stream(FILE *stream);

} // namespace rux

#endif
