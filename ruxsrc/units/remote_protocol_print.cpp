/* Diagnostic printouts of the remote-unit protocol's records, to standard output.
 *
 * The records may come from a server: every text is printed only up to its
 * own count, never past it. */
#include "remote_protocol_print.h"

#include <cstring>

#include "units_internal.h"

namespace {

/* An argstr as text: up to its terminating zero or its count. */
void print_argstr(const argstr &a, const char *format) {
    const size_t len = a.argstr_val != nullptr ? strnlen(a.argstr_val, a.argstr_len) : 0;
    const std::string text(a.argstr_val != nullptr ? a.argstr_val : "", len);
    rux_printf(format, text.c_str());
}

const char *text_or_empty(const char *t) { return t != nullptr ? t : ""; }

} // namespace

namespace rux {

void print_rpcCreateReqStruc(const rpcCreateReqStruc *req, const char *label) {
    if (req == nullptr) return;
    rux_printf("%s rpcCreateReqStruc: type=%d clntId=%d -Pid=%d -Name=%s\n { ",
               text_or_empty(label), static_cast<int>(req->type), req->clntId, req->Pid,
               text_or_empty(req->Name));
    for (u_int k = 0; k < req->args.listSU_len; ++k) print_argstr(req->args.listSU_val[k], "%s ");
    rux_printf("}\n");
}

void print_rpcCreateResStruc(const rpcCreateResStruc *res, const char *label) {
    if (res == nullptr) return;
    rux_printf("%s rpcCreateResStruc: req=%d flag=%d id=%d fiN=%d foN=%d\n'%s'",
               text_or_empty(label), static_cast<int>(res->req), static_cast<int>(res->flag),
               res->id, res->fiN, res->foN, text_or_empty(res->comment));
    rux_printf("    inputfields: ");
    for (u_int k = 0; k < res->inFormats.listSU_len; ++k)
        print_argstr(res->inFormats.listSU_val[k], "%s ");
    rux_printf("}\n");
}

void print_rpcTranspStruc(const rpcTranspStruc *req, const char *label) {
    if (req == nullptr) return;
    rux_printf("%s rpcTranspStruc: req=%d flag=%d id=%d com='%s' & %d floats\n",
               text_or_empty(label), static_cast<int>(req->req), req->flag, req->id,
               text_or_empty(req->com), static_cast<int>(req->floats.floats_len));
}

} // namespace rux
