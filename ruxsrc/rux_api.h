/* rux_api.h: the mark that exports a call or variable from librux.
 * The library is built with hidden visibility: only what its public headers
 * declare with RUX_API is seen by programs, plug-ins and packages. */
#ifndef RUX_API_H
#define RUX_API_H

#if defined(__GNUC__)
#define RUX_API __attribute__((visibility("default")))
#else
#define RUX_API
#endif

#endif /* RUX_API_H */
