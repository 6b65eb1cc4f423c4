/* Writes that may meet a pipe without a reader: SIGPIPE blocked for their time and the signal they raised taken. */
#include "pipe_signals.h"

#include <pthread.h>

#include <ctime>

namespace rux {

PipeSignalGuard::PipeSignalGuard() {
    sigemptyset(&pipe_);
    sigaddset(&pipe_, SIGPIPE);
    sigset_t pending;
    sigemptyset(&pending);
    sigpending(&pending);
    was_pending_ = sigismember(&pending, SIGPIPE) == 1;
    pthread_sigmask(SIG_BLOCK, &pipe_, &old_);
}

PipeSignalGuard::~PipeSignalGuard() {
    if (!was_pending_) {
        const timespec zero{0, 0};
        while (sigtimedwait(&pipe_, nullptr, &zero) == SIGPIPE) {
        }
    }
    pthread_sigmask(SIG_SETMASK, &old_, nullptr);
}

} // namespace rux
