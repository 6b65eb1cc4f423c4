/* Raw, non-blocking reading of standard input, and the printable-key test.
 *
 * Raw mode changes the user's terminal and the open file description that
 * the shell shares with us, so the attributes and descriptor flags in force
 * before are saved once and put back by rux_normal_stdin and, should the
 * program end without it, by an exit handler. Without a terminal on standard
 * input (a pipe, a file, a closed descriptor) nothing is changed at all. */
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "rux_kernel.h"

namespace {

constexpr int kStdin = 0;

bool g_raw = false;          /* raw mode is on                          */
struct termios g_saved_attr; /* terminal attributes before raw mode     */
int g_saved_flags = 0;       /* descriptor flags before raw mode        */
bool g_exit_hook = false;    /* restore_at_exit is registered           */

void restore_at_exit() { rux_normal_stdin(); }

} // namespace

extern "C" {

void rux_cfmakeraw(struct termios *t) {
    t->c_iflag &=
        ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
    t->c_oflag &= ~static_cast<tcflag_t>(OPOST);
    t->c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    t->c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
    t->c_cflag |= CS8;
}

int rux_noblock_stdin(void) {
    if (g_raw) return 1;
    int flags = fcntl(kStdin, F_GETFL);
    if (flags == -1) {
        std::fputs("rux_noblock_stdin: unable to get fcntl flags!\n", stderr);
        return 0;
    }
    struct termios saved;
    if (tcgetattr(kStdin, &saved) != 0) return 0; /* no terminal: leave it */

    struct termios raw = saved;
    rux_cfmakeraw(&raw);
    raw.c_oflag = saved.c_oflag; /* output processing stays on */

    g_saved_attr = saved;
    g_saved_flags = flags;
    if (!g_exit_hook) {
        std::atexit(restore_at_exit);
        std::at_quick_exit(restore_at_exit);
        g_exit_hook = true;
    }
    g_raw = true;
    fcntl(kStdin, F_SETFL, flags | O_NONBLOCK);
    tcsetattr(kStdin, TCSANOW, &raw);
    return 1;
}

int rux_normal_stdin(void) {
    if (g_raw) {
        tcsetattr(kStdin, TCSANOW, &g_saved_attr);
        fcntl(kStdin, F_SETFL, g_saved_flags & ~O_NONBLOCK);
        g_raw = false;
    }
    return 1;
}

int rux_keystroke(void) {
    /* Poll first so that a blocking standard input never stalls the caller. */
    struct pollfd p = {kStdin, POLLIN, 0};
    if (poll(&p, 1, 0) != 1 || !(p.revents & (POLLIN | POLLHUP))) return 0;
    unsigned char c;
    if (read(kStdin, &c, 1) != 1) return 0;
    return static_cast<signed char>(c);
}

int rux_isprint(int character) {
    /* A plain char holding a Latin-1 letter arrives negative. */
    const int c = character < 0 ? character & 0xFF : character;
    switch (c) {
        case 0xA7: /* section sign */
        case 0xB5: /* micro sign   */
        case 0xC4: /* A umlaut     */
        case 0xD6: /* O umlaut     */
        case 0xDC: /* U umlaut     */
        case 0xDF: /* sharp s      */
        case 0xE4: /* a umlaut     */
        case 0xF6: /* o umlaut     */
        case 0xFC: /* u umlaut     */
            return 1;
        default:
            /* Plain ASCII, independent of the process's locale. */
            return c >= 0x20 && c < 0x7F;
    }
}
}
