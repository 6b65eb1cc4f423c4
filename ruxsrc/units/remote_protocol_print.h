/* Diagnostic printouts of the remote-unit protocol's records, to standard output. */
#ifndef RUX_REMOTE_PROTOCOL_PRINT_H
#define RUX_REMOTE_PROTOCOL_PRINT_H

#include "remote_protocol.h"

namespace rux {

void print_rpcCreateReqStruc(const rpcCreateReqStruc *req, const char *label);
void print_rpcCreateResStruc(const rpcCreateResStruc *res, const char *label);
void print_rpcTranspStruc(const rpcTranspStruc *req, const char *label);

} // namespace rux

#endif
