/* The keyboard state of the server: keys held down, accelerator commands made from them, and the wait until every key is up.
 *
 * Keys are read from the server's keyboard map (one bit per key code,
 * scanned from code 0 upwards); a key's keysym is the first column of its
 * current mapping, asked of the server so that a changed mapping counts at
 * once. */
#include <X11/keysym.h>

#include <atomic>

#include "events_internal.h"

namespace {

using namespace rux::win;

/* Pending accelerator commands, each read and cleared by its query. */
std::atomic<int> giFKeyCmd{0};   /* 1 to 12 for F1 to F12, 0 none          */
std::atomic<int> giCancelCmd{0}; /* Escape, or Control_L with Return       */
std::atomic<int> giReturnCmd{0}; /* Alt_L or Meta_L with Return            */
std::atomic<int> giAltCmd{0};    /* keysym struck with Alt_L or Meta_L     */

/* The key codes held down, lowest first, at most max of them; the count. */
int held_key_codes(int *codes, int max) {
    if (!pDisplay) return 0;
    char map[32];
    XQueryKeymap(pDisplay, map);
    int n = 0;
    for (int code = 0; code < 256 && n < max; ++code)
        if (map[code / 8] & (1 << (code % 8))) codes[n++] = code;
    return n;
}

KeySym first_column(int code) {
    int per_code = 0;
    KeySym *syms = XGetKeyboardMapping(pDisplay, static_cast<KeyCode>(code), 1, &per_code);
    const KeySym sym = syms && per_code > 0 ? syms[0] : NoSymbol;
    if (syms) XFree(syms);
    return sym;
}

bool is_alt(KeySym k) { return k == XK_Alt_L || k == XK_Meta_L; }

int take(std::atomic<int> &command) { return command.exchange(0); }

} // namespace

extern "C" {

int rux_XGetKeyPair(unsigned long *first, unsigned long *second) {
    int codes[2];
    const int n = held_key_codes(codes, 2);
    if (first) *first = n > 0 ? first_column(codes[0]) : NoSymbol;
    if (second) *second = n > 1 ? first_column(codes[1]) : NoSymbol;
    return n;
}

unsigned long rux_XGetKey(void) {
    unsigned long key = NoSymbol;
    rux_XGetKeyPair(&key, nullptr);
    return key;
}

unsigned long rux_XQueryKeys(int n, const int *keysyms) {
    if (!keysyms || n <= 0) return 0;
    const unsigned long key = rux_XGetKey();
    if (key == NoSymbol) return 0;
    for (int i = 0; i < n; ++i)
        if (static_cast<unsigned long>(keysyms[i]) == key) return key;
    return 0;
}

int rux_accelerator_cmd(XEvent *) {
    giReturnCmd = 0;
    giCancelCmd = 0;
    giAltCmd = 0;
    KeySym a = NoSymbol, b = NoSymbol;
    const int n = rux_XGetKeyPair(&a, &b);
    auto pair = [&](KeySym x, KeySym y) { return (a == x && b == y) || (a == y && b == x); };
    if (n == 1) {
        if (a == XK_Escape)
            giCancelCmd = 1;
        else
            giFKeyCmd = a >= XK_F1 && a <= XK_F12 ? static_cast<int>(a - XK_F1) + 1 : 0;
    } else if (n == 2) {
        if (pair(XK_Control_L, XK_Return))
            giCancelCmd = 1;
        else if (pair(XK_Alt_L, XK_Return) || pair(XK_Meta_L, XK_Return))
            giReturnCmd = 1;
        else if (is_alt(a))
            giAltCmd = static_cast<int>(b);
        else if (is_alt(b))
            giAltCmd = static_cast<int>(a);
    }
    return giFKeyCmd || giCancelCmd || giReturnCmd || giAltCmd ? 1 : 0;
}

int rux_function_key(void) { return take(giFKeyCmd); }
int rux_cancel_key(void) { return take(giCancelCmd); }
int rux_return_key(void) { return take(giReturnCmd); }
int rux_alt_cmd(void) { return take(giAltCmd); }

/* Polls the keyboard state, pausing between polls. */
void rux_wait_until_no_key_pressed(void) {
    int code;
    while (held_key_codes(&code, 1) > 0) report_round(WaitKind::NoKey, pause_for_input());
}

} // extern "C"
