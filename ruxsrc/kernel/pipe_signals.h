/* A scope in which writing to a pipe or FIFO that has lost its reader fails with EPIPE instead of ending the process by SIGPIPE. */
#ifndef RUX_PIPE_SIGNALS_H
#define RUX_PIPE_SIGNALS_H

#include <signal.h>

namespace rux {

/* While alive, SIGPIPE is blocked on the calling thread; a SIGPIPE that the
 * scope's writes raised is taken before the old mask comes back, so the
 * writes just fail (errno EPIPE). One that was pending before is left. */
class PipeSignalGuard {
public:
    PipeSignalGuard();
    ~PipeSignalGuard();
    PipeSignalGuard(const PipeSignalGuard &) = delete;
    PipeSignalGuard &operator=(const PipeSignalGuard &) = delete;

private:
    sigset_t pipe_, old_;
    bool was_pending_ = false;
};

} // namespace rux

#endif
