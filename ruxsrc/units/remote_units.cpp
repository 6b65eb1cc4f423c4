/* Remote units: local proxies of units that a unit server runs, one request per behaviour.
 *
 * Connections are kept per host and program and counted by their users;
 * a proxy holds one reference from its creation to its removal. Every
 * reply is outside input: counts, selection entries and stream lengths are
 * checked against the proxy's own fields before anything is written, so a
 * bad reply fails the request and leaves the pins as they were. The
 * request buffers are per proxy and reused; requests of proxies must not
 * run on several threads at once. */
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "remote_protocol.h"
#include "remote_protocol_print.h"
#include "rpc_lookup.h"
#include "kernel/pipe_signals.h"
#include "units_internal.h"

namespace {

// A saved section is framed as kDataMark, unit name, kMarkTail, then the body, then kEndMark with
// the same name and tail. Writer and reader share these texts, so changing one makes sections
// already on disk unreadable.
constexpr const char *kDataMark = "****DATA-OF-REMOTE-";
constexpr const char *kEndMark = "****END-OF-REMOTE-";
constexpr const char *kMarkTail = "****";
constexpr int kHostNameLen = 100;            /* this machine's name: 99 characters */
constexpr int kCommentLen = 255;             /* kept reply comment: 254 characters */
constexpr int kOperandLimit = 100000;        /* operand ids a request may carry   */
constexpr long kFormatCountLimit = 1L << 20; /* a count in a server's field type */

/* Transport codes: even ones set the input side, odd ones the output side.
 * -80/-81 all pins; -82/-83 connected pins only (an input with a writer,
 * an output with readers); -84/-85 connected pins and unconnected scalar
 * pins, the default. */
constexpr int kAllIn = -80, kConnectedOrScalarIn = -84;
// ctrl_rpc_unit takes the whole range from -80 down to -85 as transport codes and picks the
// direction from the lowest bit, so a new code must keep this numbering.
constexpr int kAllOut = -81, kConnectedOrScalarOut = -85;

// One open connection, found again by host text and program number. untaken never exceeds users,
// and the connection is closed when users reaches zero. A pointer to an entry is good only until
// the list gains or loses an element.
struct HostEntry {
    CLIENT *client;
    std::string host;
    unsigned long program;
    int users;   /* references held                         */
    int untaken; /* references of opens no proxy took over */
};

/* Newest first. */
std::vector<HostEntry> gpRpcHostList;

long glRpcPortNum = RUX_RPC_DEFAULT_PROGRAM;
// Serves both as a level (above 0 and above 1 give more messages) and as a bit mask, where
// RPC_EXIT_ON_ERROR makes a failed call end the program.
int iDbx = 1;
// Counts create requests, including ones that fail. The first request carries clntId 0, and its
// proxy is labelled rpc_unit.1 because the label reads the counter after the increment.
int createId = 0;
// Comment of the latest reply, shared by all proxies. It must be read right after the request it
// belongs to, as remove_rpc_unit does, because the next reply that has a comment replaces it.
char acReturnComment[kCommentLen] = "";

/* The four value streams of one direction. */
struct Streams {
    // Types 's' and 'f' share the floats stream, an 'i' element takes two entries in ints, and a
    // 't' pin adds one zero-terminated string to texts. Values carry no pin names, so both ends
    // must walk the pins in the same order.
    std::vector<unsigned char> bytes;
    std::vector<short> ints;
    std::vector<float> floats;
    std::vector<char> texts;
    void clear() {
        bytes.clear();
        ints.clear();
        floats.clear();
        texts.clear();
    }
};

/* The record of one proxy, held through its first vqueue block. */
struct RemoteRecord {
    // The server's id for the unit, sent with each request and listed in the operand ids of other
    // proxies.
    int remoteId = 0;
    int isVirtual = 0;
    int virtualPos = 0;
    // Value of glRuxQueueChanges when the operand ids were last put into a request. A difference
    // means the unit queue has changed since, and the list has to be sent again.
    int32_t queueStamp = 0;
    int inCode = kConnectedOrScalarIn;
    int outCode = kConnectedOrScalarOut;
    // Borrowed from gpRpcHostList, which owns the handle. It may have been closed meanwhile, so
    // do_rpcunit looks it up in the list before using it.
    CLIENT *client = nullptr;
    // This and the vectors below back the pointers in a request, so they must not be changed
    // between filling the request and the return of the call. They keep their capacity from one
    // request to the next.
    Streams out;              /* values sent                       */
    std::vector<int> inPins;  /* selection of the inputs sent      */
    std::vector<int> outPins; /* selection of the outputs wanted   */
    std::vector<int> opIds;   /* operand ids of the last request   */
    std::vector<char> com, body;
};

// Declared early because record_of uses the address of this function as the mark of a remote
// proxy.
int exec_rpc_unit(unitptr u);

/* A server that went away makes the next write of a call raise SIGPIPE,
 * which would end the program: for the time of a call the signal is held
 * off, so the call fails with an error instead. */
using SigpipeGuard = rux::PipeSignalGuard;

// Gives null for anything that is not a proxy, and also for a proxy whose record is already gone.
// The vqueue block holds a pointer to the record, not the record itself, hence the double
// indirection.
RemoteRecord *record_of(unitptr u) {
    if (!rux::is_unit(u) || u->exec != exec_rpc_unit || u->vq == nullptr || u->vq->data == nullptr)
        return nullptr;
    return *static_cast<RemoteRecord **>(u->vq->data);
}

// Compares the pointer value only and never looks into the handle, so it can be asked about a
// connection that has already been destroyed.
HostEntry *entry_of(CLIENT *client) {
    if (client == nullptr) return nullptr;
    for (HostEntry &e : gpRpcHostList)
        if (e.client == client) return &e;
    return nullptr;
}

/* A writable copy with its terminating zero (the encoder may write back). */
std::vector<char> writable(const char *text) {
    const char *t = text != nullptr ? text : "";
    return std::vector<char>(t, t + strlen(t) + 1);
}

// Gives back one reference and closes the connection with the last one. open_reference tells
// whether it came from an open rather than from a proxy, and then untaken falls too. With users 2
// and untaken 1, such a call leaves 1 and 0 and the connection stays open.
void drop_reference(CLIENT *client, bool open_reference) {
    for (auto it = gpRpcHostList.begin(); it != gpRpcHostList.end(); ++it) {
        if (it->client != client) continue;
        if (it->users > 0) --it->users;
        if (open_reference && it->untaken > 0) --it->untaken;
        // Keeps untaken within users, since otherwise a later proxy would take over a reference
        // that no longer exists.
        if (it->untaken > it->users) it->untaken = it->users;
        if (it->users > 0) return;
        rux_message(0, "\nClosing connection to port #%ld of host\"%s\"\n", (long)it->program,
                    it->host.c_str());
        // The credentials go first: they are reached through the handle, which clnt_destroy frees,
        // and clnt_destroy does not release them itself.
        auth_destroy(it->client->cl_auth);
        clnt_destroy(it->client);
        gpRpcHostList.erase(it);
        return;
    }
}

/* ---- pin selections and value streams ---------------------------------- */

bool selects_input(pin *p, int code) {
    // A code other than -80 and -84 falls through to the connected pins only, which is the meaning
    // of -82.
    if (code == kAllIn) return true;
    if (rux_is_connected_inp_p(p)) return true;
    return code == kConnectedOrScalarIn && t_of_p(p) == 's';
}

bool selects_output(pin *p, int code) {
    if (code == kAllOut) return true;
    if (rux_is_connected_out_p(p)) return true;
    return code == kConnectedOrScalarOut && t_of_p(p) == 's';
}

/* {n, entries}: pin indices, and -k to move on by k fields. */
template <typename Pred>
void build_selection(field **fields, int nfields, Pred selected, std::vector<int> *sel) {
    // Slot 0 is reserved for the count and filled in at the end. With two selected pins in field
    // 0, none in field 1 and pin 0 selected in field 2, the result is {4, 0, 1, -2, 0}.
    sel->assign(1, 0);
    int cursor = 0;
    for (int i = 0; i < nfields; ++i) {
        field *f = fields[i];
        if (f == nullptr) continue;
        for (int j = 0; j < f->np; ++j) {
            if (!selected(f->p[j])) continue;
            // The jump is written only when a selected pin is found, so skipped fields, null ones
            // included, merge into one entry and no jump trails at the end.
            if (i > cursor) {
                sel->push_back(cursor - i);
                cursor = i;
            }
            sel->push_back(j);
        }
    }
    (*sel)[0] = static_cast<int>(sel->size()) - 1;
}

/* The pins a selection names, in order; false when an entry leaves the
 * fields or names a pin that is not there. */
bool pins_of_selection(unitptr u, bool outputs, const int *sel, unsigned len,
                       std::vector<pin *> *pins) {
    pins->clear();
    // An empty list is valid and names no pins, so a reply without a selection changes nothing.
    if (len == 0) return true;
    const int n = sel[0];
    // The sign is tested before the cast, as a negative count would turn into a huge unsigned one.
    // len - 1 cannot wrap because zero was handled above.
    if (n < 0 || static_cast<unsigned>(n) > len - 1) return false;
    field **fields = outputs ? u->out : u->inp;
    const int nfields = outputs ? u->nout : u->ninp;
    long cursor = 0;
    for (int k = 1; k <= n; ++k) {
        const int e = sel[k];
        if (e < 0) {
            cursor -= static_cast<long>(e);
            // A jump may land just past the last field, but a pin entry there fails the test
            // below. The cursor only moves forward and is checked after each jump, so it cannot
            // run away.
            if (cursor > nfields) return false;
            continue;
        }
        if (cursor >= nfields || fields[cursor] == nullptr || e >= fields[cursor]->np) return false;
        pins->push_back(fields[cursor]->p[e]);
    }
    return true;
}

void pack_values(const std::vector<pin *> &pins, Streams *s) {
    s->clear();
    for (pin *p : pins) {
        const int n = dim_of_p(p);
        void *adr = get_adr(p);
        // Pins without an address or with no elements add nothing. unpack_values skips pins by the
        // same test, which keeps packing and unpacking in step.
        if (adr == nullptr || n <= 0) continue;
        switch (t_of_p(p)) {
            case 's':
                s->floats.push_back(*static_cast<float *>(adr));
                break;
            case 'f': {
                const float *v = static_cast<const float *>(adr);
                s->floats.insert(s->floats.end(), v, v + n);
                break;
            }
            case 'c': {
                const unsigned char *v = static_cast<const unsigned char *>(adr);
                s->bytes.insert(s->bytes.end(), v, v + n);
                break;
            }
            case 'i': {
                const int32_t *v = static_cast<const int32_t *>(adr);
                for (int k = 0; k < n; ++k) {
                    // Each 32-bit value travels as two shorts, high half first: 65538 is
                    // 0x00010002 and becomes 1, 2. Working on the unsigned pattern keeps negative
                    // values intact, so -1 becomes -1, -1.
                    const uint32_t w = static_cast<uint32_t>(v[k]);
                    s->ints.push_back(static_cast<short>(static_cast<uint16_t>(w >> 16)));
                    s->ints.push_back(static_cast<short>(static_cast<uint16_t>(w & 0xffffu)));
                }
                break;
            }
            case 't': {
                const char *t = static_cast<const char *>(adr);
                // The text may fill its pin without a terminating zero, so the search stops at the
                // pin's size. The zero is then always added, and an empty text still takes one
                // byte in the stream.
                const size_t len = strnlen(t, static_cast<size_t>(n));
                s->texts.insert(s->texts.end(), t, t + len);
                s->texts.push_back('\0');
                break;
            }
            default:
                break;
        }
    }
}

/* Read-only views of the four streams of a reply. */
struct StreamView {
    const unsigned char *bytes;
    unsigned nbytes;
    const short *ints;
    unsigned nints;
    const float *floats;
    unsigned nfloats;
    const char *texts;
    unsigned ntexts;
};

/* Checks that the streams hold every value the pins need (dry run), then,
 * when write is set, unpacks them. False when a stream falls short. */
bool unpack_values(const std::vector<pin *> &pins, const StreamView &v, bool write) {
    // Read positions in bytes, ints, floats and texts. Each advances only after its check has
    // passed, so none goes beyond the length of its stream.
    size_t b = 0, i = 0, f = 0, t = 0;
    for (pin *p : pins) {
        const int n = dim_of_p(p);
        void *adr = get_adr(p);
        if (adr == nullptr || n <= 0) continue;
        const size_t un = static_cast<size_t>(n);
        switch (t_of_p(p)) {
            case 's':
            case 'f': {
                const size_t m = t_of_p(p) == 's' ? 1 : un;
                if (v.nfloats - f < m || f > v.nfloats) return false;
                if (write) memcpy(adr, v.floats + f, m * sizeof(float));
                f += m;
                break;
            }
            case 'c':
                if (b > v.nbytes || v.nbytes - b < un) return false;
                if (write) memcpy(adr, v.bytes + b, un);
                b += un;
                break;
            case 'i':
                // The remaining shorts are halved instead of doubling the element count, which
                // avoids overflow. Five shorts left are enough for two elements but not for three.
                if (i > v.nints || (v.nints - i) / 2 < un) return false;
                if (write) {
                    int32_t *dst = static_cast<int32_t *>(adr);
                    for (size_t k = 0; k < un; ++k) {
                        // The cast to 16 bits unsigned stops sign extension. A low half of 0xffff
                        // arrives as the short -1 and would otherwise set all the upper bits of
                        // the result.
                        const uint32_t hi = static_cast<uint16_t>(v.ints[i + 2 * k]);
                        const uint32_t lo = static_cast<uint16_t>(v.ints[i + 2 * k + 1]);
                        dst[k] = static_cast<int32_t>((hi << 16) | lo);
                    }
                }
                i += 2 * un;
                break;
            case 't': {
                if (t >= v.ntexts) return false;
                // The terminator must lie inside the stream before the text is handed on as a C
                // string. The position then moves just behind it, to the start of the next text.
                const void *end = memchr(v.texts + t, '\0', v.ntexts - t);
                if (end == nullptr) return false;
                if (write && RuxPinStrCpy(p, v.texts + t) == nullptr) return false;
                t = static_cast<size_t>(static_cast<const char *>(end) - v.texts) + 1;
                break;
            }
            default:
                break;
        }
    }
    return true;
}

// The first pass only measures. The second starts only when each stream was long enough, so a
// short reply is refused before the first pin is written.
bool unpack_checked(const std::vector<pin *> &pins, const StreamView &v) {
    return unpack_values(pins, v, false) && unpack_values(pins, v, true);
}

/* ---- operand ids ------------------------------------------------------- */

int units_after(unitptr u) {
    int n = 0;
    for (unitptr s = u->succ; s != nullptr && n < INT_MAX; s = s->succ) ++n;
    return n;
}

// A virtual proxy sends just one id, that of the unit virtualPos places after its host. Other
// proxies send the ids of the units that follow them in the queue, in queue order.
void operand_ids(unitptr u, RemoteRecord *r, std::vector<int> *ids) {
    ids->clear();
    if (r->isVirtual) {
        ids->push_back(remote_id_of(nth_successor_of(u->host, r->virtualPos)));
        return;
    }
    const int after = units_after(u);
    // Starts from the unit's own operand count and grows to the highest position a virtual unit of
    // the list refers to, but never beyond the units that exist. With count 2, a virtual unit at
    // position 5 and 8 units following, 5 ids are sent; with 3 following, 3.
    int n = std::min(rux::operand_count(u->nops), after);
    for (unitptr s = u->first; s != nullptr; s = s->succ) {
        const int pos =
            rux_is_virtual_unit(s) ? getOperandPositionOfVirtualUnit(s) : iOpndOfVirtualRpcUnit(s);
        if (pos > n) n = std::min(pos, after);
    }
    n = std::min(n, kOperandLimit);
    // A unit with no remote counterpart still gets an entry, with id 0, so that the place of an id
    // in the list remains the operand's position.
    rux::for_each_operand(u->succ, n, [ids](unitptr s) { ids->push_back(remote_id_of(s)); });
}

/* ---- one request ------------------------------------------------------- */

void report_bad_reply(const char *routine, unitptr u) {
    rux_error("%s: bad reply from the server for %s: ignored\n", routine, u->name);
}

/* One request of kind req; text_out, when given, receives a copy of the
 * reply body when the server flags one (the caller frees it). */
int do_rpcunit(unitptr u, int req, const char *com, int flag, const char *body, char **text_out) {
    // The usual path is: check the connection, fill the request from the record's buffers, call,
    // check the reply, unpack the outputs, copy the texts and free the reply. The result is the
    // server's flag, or RUX_RPC_REQUEST_FAILED when the call failed or its values were refused.
    RemoteRecord *r = record_of(u);
    if (r == nullptr || entry_of(r->client) == nullptr) {
        rux_error("do_rpcunit: %s has no connection to its server\n",
                  rux::is_unit(u) ? u->name : "?");
        return RUX_RPC_REQUEST_FAILED;
    }
    rpcTranspStruc q;
    // Parts not filled below go out as zero counts with null pointers. Without this the encoder
    // would follow leftover stack contents.
    memset(&q, 0, sizeof q);
    q.req = static_cast<REQ_TYPES>(req);
    q.flag = flag;
    q.id = r->remoteId;
    r->com = writable(com);
    q.com = r->com.data();
    if (r->isVirtual || isOperator(u)) {
        if (iDbx > 1) rux_message(0, "rpc %d----is operator/virtual unit\n", r->remoteId);
        // Operand ids are costly to gather, so they are sent only when the queue changed since the
        // last time, with opFlag set to mark them as present.
        if (glRuxQueueChanges != r->queueStamp) {
            r->queueStamp = glRuxQueueChanges;
            if (iDbx > 1) rux_message(0, "rpc %d---- and needs oplist update\n", r->remoteId);
            q.opFlag = 1;
            operand_ids(u, r, &r->opIds);
            q.opIds.opIds_len = static_cast<u_int>(r->opIds.size());
            q.opIds.opIds_val = r->opIds.data();
        }
    }
    if (body != nullptr) {
        r->body = writable(body);
        // The size includes the terminating zero that writable adds. Without a body the length
        // stays zero.
        q.body.body_len = static_cast<u_int>(r->body.size());
        q.body.body_val = r->body.data();
    }
    const int incode = r->inCode, outcode = r->outCode;
    // The selections are rebuilt for each request because pins can be connected or released
    // between calls, which changes what -82 to -85 select.
    build_selection(
        u->inp, u->ninp, [incode](pin *p) { return selects_input(p, incode); }, &r->inPins);
    build_selection(
        u->out, u->nout, [outcode](pin *p) { return selects_output(p, outcode); }, &r->outPins);
    std::vector<pin *> pins;
    // The result needs no test here: the selection was built just above from the same fields.
    pins_of_selection(u, false, r->inPins.data(), static_cast<unsigned>(r->inPins.size()), &pins);
    pack_values(pins, &r->out);
    q.inPins = {static_cast<u_int>(r->inPins.size()), r->inPins.data()};
    q.outPins = {static_cast<u_int>(r->outPins.size()), r->outPins.data()};
    q.bytes = {static_cast<u_int>(r->out.bytes.size()), r->out.bytes.data()};
    q.ints = {static_cast<u_int>(r->out.ints.size()), r->out.ints.data()};
    q.floats = {static_cast<u_int>(r->out.floats.size()), r->out.floats.data()};
    q.texts = {static_cast<u_int>(r->out.texts.size()), r->out.texts.data()};

    rpcTranspStruc *reply;
    {
        // The braces limit the guard to the call itself, so the normal SIGPIPE handling is back
        // before the reply is worked on.
        SigpipeGuard guard;
        reply = rruxc_1(&q, r->client);
    }
    if (reply == nullptr) {
        if (iDbx & RPC_EXIT_ON_ERROR) {
            rux_printf("RPC_EXIT_ON_ERROR: server request failed:\n");
            rux::print_rpcTranspStruc(&q, "do_rpcunit");
            rux_printf("called from %s:%d\n", ERROR_FILE ? ERROR_FILE : "---", ERROR_LINE);
            exit(1);
        }
        rux_error("do_rpcunit: server rruxc_1() returned NULL\a\n");
        return RUX_RPC_REQUEST_FAILED;
    }
    int result = reply->flag;
    const bool values =
        req == RUX_REQ_EXEC || req == RUX_REQ_ADAPT || req == RUX_REQ_CTRL || req == RUX_REQ_LOAD;
    // Save and remove requests leave the output pins alone, whatever value streams their replies
    // carry.
    if (values) {
        const StreamView v{reply->bytes.bytes_val,   reply->bytes.bytes_len,
                           reply->ints.ints_val,     reply->ints.ints_len,
                           reply->floats.floats_val, reply->floats.floats_len,
                           reply->texts.texts_val,   reply->texts.texts_len};
        // The server's own selection decides which outputs are written, and it need not equal the
        // one requested. The vector of input pins is reused, as the inputs are already packed.
        if (!pins_of_selection(u, true, reply->outPins.outPins_val, reply->outPins.outPins_len,
                               &pins) ||
            !unpack_checked(pins, v)) {
            report_bad_reply("do_rpcunit", u);
            result = RUX_RPC_REQUEST_FAILED;
        }
    }
    if (reply->com != nullptr) snprintf(acReturnComment, sizeof acReturnComment, "%s", reply->com);
    // The body is copied when the server raised its flag, when tracing is on, or when the reply
    // names another request kind. Otherwise the caller's pointer keeps its old value, so callers
    // must set it to null first.
    if (text_out != nullptr && result != RUX_RPC_REQUEST_FAILED &&
        (reply->flag != 0 || TRACE_ON || static_cast<int>(reply->req) != req) &&
        reply->body.body_len > 0) {
        const size_t len = strnlen(reply->body.body_val, reply->body.body_len);
        *text_out = strndup(reply->body.body_val, len);
    }
    // Releases the memory that decoding attached to the reply. The comment and body were copied
    // above for this reason, and nothing of the reply may be used from here on.
    xdr_free(reinterpret_cast<xdrproc_t>(xdr_rpcTranspStruc), reinterpret_cast<char *>(reply));
    return result;
}

/* ---- behaviours -------------------------------------------------------- */

int exec_rpc_unit(unitptr u) {
    return do_rpcunit(u, RUX_REQ_EXEC, "execCall", 0, nullptr, nullptr);
}

int adapt_rpc_unit(unitptr u) {
    return do_rpcunit(u, RUX_REQ_ADAPT, "adaptCall", 0, nullptr, nullptr);
}

int ctrl_rpc_unit(int mode, unitptr u) {
    RemoteRecord *r = record_of(u);
    if (r == nullptr) return RUX_RPC_REQUEST_FAILED;
    // Transport codes are settled locally without a call and take effect with the next request.
    // -84 is even and sets the input side, -85 is odd and sets the output side; other modes go to
    // the server.
    if (mode <= kAllIn && mode >= kConnectedOrScalarOut) {
        if ((mode & 1) == 0)
            r->inCode = mode;
        else
            r->outCode = mode;
        return 0;
    }
    return do_rpcunit(u, RUX_REQ_CTRL, "ctrlCall", mode, nullptr, nullptr);
}

int remove_rpc_unit(unitptr u) {
    RemoteRecord *r = record_of(u);
    if (r != nullptr) {
        // Sent first, while record and connection still exist. The result is ignored on purpose: a
        // server that is gone must not keep the local proxy from being removed.
        do_rpcunit(u, RUX_REQ_REMOVE, "removeCall", 0, nullptr, nullptr);
        if (iDbx > 0) rux_message(0, "Server %s\n", acReturnComment);
        if (entry_of(r->client) != nullptr) drop_reference(r->client, false);
        *static_cast<RemoteRecord **>(u->vq->data) = nullptr;
        // The pointer in the vqueue block was cleared just before, so record_of gives null rather
        // than a freed record if rux_remove0 asks for it.
        delete r;
    }
    return rux_remove0(u);
}

int save_rpc_unit(FILE *fp, unitptr u) {
    // The proxy's own fields are written first and the server's data section after them;
    // load_rpc_unit reads in the same order.
    const int rc = ivwrite(fp, FFMT, u);
    if (rc < 0) return rc;
    header_of_rpcunit_save(fp, u);
    char *text = nullptr;
    const int result = do_rpcunit(u, RUX_REQ_SAVE, "saveCall", 0, nullptr, &text);
    if (text != nullptr) fprintf(fp, "%s\n", text);
    free(text);
    // Written even when the request failed or returned no text, so the section stays closed and a
    // reader finds its end.
    fprintf(fp, "\n%s%s%s\n", kEndMark, u->name, kMarkTail);
    return result == RUX_RPC_REQUEST_FAILED ? result : rc;
}

int load_rpc_unit(FILE *fp, unitptr u) {
    const int rc = ivread(fp, FFMT, u);
    if (rc < 0) return rc;
    char *body = read_data_body(fp);
    if (body == nullptr) return -1;
    const int result = do_rpcunit(u, RUX_REQ_LOAD, "loadCall", 0, body, nullptr);
    free(body);
    // A flag from the server other than the failure code counts as success and is reported as 1.
    return result == RUX_RPC_REQUEST_FAILED ? result : 1;
}

/* No count in a field type from a server may ask for more than
 * kFormatCountLimit pins or elements. */
bool counts_within_limit(const char *format) {
    // Each run of digits is judged by itself, and other characters reset it. In "f16" the count
    // goes 0, 1, 16. The test after each digit keeps the count at or below 1048576 before the next
    // multiplication, so a long run cannot overflow.
    long count = 0;
    for (const char *c = format; *c != '\0'; ++c) {
        if (*c < '0' || *c > '9') {
            count = 0;
            continue;
        }
        count = 10 * count + (*c - '0');
        if (count > kFormatCountLimit) return false;
    }
    return true;
}

/* Reads what the format strings of a creation reply promise: one
 * zero-terminated text per field, with counts within the limit. */
bool formats_of(const listSU &list, int n, std::vector<const char *> *out) {
    // The announced field count must be in range and equal the length of the list. The range is
    // tested first so that the cast sees no negative number.
    if (n < 0 || n > RUX_MAX_FIELDS || list.listSU_len != static_cast<u_int>(n)) return false;
    out->clear();
    for (int k = 0; k < n; ++k) {
        const argstr &a = list.listSU_val[k];
        if (a.argstr_len == 0 || memchr(a.argstr_val, '\0', a.argstr_len) == nullptr ||
            !counts_within_limit(a.argstr_val))
            return false;
        // These pointers lead into the reply, so it must not be freed before the unit has been
        // built from them.
        out->push_back(a.argstr_val);
    }
    return true;
}

} // namespace

extern "C" {

// Returns the previous number so that a caller can put it back. Connections already open keep the
// program they were made with.
long rpc_portnum(long number) {
    const long old = glRpcPortNum;
    glRpcPortNum = number;
    return old;
}

void setRpcDbx(int level) { iDbx = level; }
int getRpcDbx(void) { return iDbx; }

rux_rpc_client *rpc_clnt_init(const char *host) {
    if (host == nullptr || *host == '\0') {
        rux_error("rpc_clnt_init: no host given\n");
        return nullptr;
    }
    const unsigned long program = static_cast<unsigned long>(glRpcPortNum);
    // Hosts are compared as text, so two spellings of one machine get separate connections. Reuse
    // adds a reference that the next proxy on this connection may take over.
    for (HostEntry &e : gpRpcHostList) {
        if (e.host == host && e.program == program) {
            ++e.users;
            ++e.untaken;
            return e.client;
        }
    }
    CLIENT *client = rux::rpc_tcp_client(host, program, RRUXVERS);
    if (client == nullptr) {
        rux_error("%s\n", clnt_spcreateerror(host));
        return nullptr;
    }
    /* calls carry this process's Unix credentials, which a server can check */
    if (AUTH *credentials = authunix_create_default()) {
        // The handle's first credentials are released before being replaced, as nothing else would
        // refer to them afterwards.
        auth_destroy(client->cl_auth);
        client->cl_auth = credentials;
    }
    if (TRACE_ON) rux_message(0, "rpc_clnt_init() created server handle\n");
    SigpipeGuard guard;
    int *number = rruxinit_1(nullptr, client);
    if (number == nullptr) {
        error_msg(0, "rpc_clnt_init", 0,
                  "failure to initialize server (rruxinit_1 returned NULL)\a\n");
        // The handle is not in the list yet, so drop_reference cannot close it and it is destroyed
        // here by hand.
        auth_destroy(client->cl_auth);
        clnt_destroy(client);
        return nullptr;
    }
    const int clientNumber = *number;
    if (TRACE_ON) rux_message(0, "rpc_clnt_init() returned from server %d\n", clientNumber);
    assurePulsed();
    int three = 3;
    rruxctrl_1(&three, client);
    // Entered only after the server has answered, so the list holds no half-opened connection.
    // Inserting at the front moves the other entries and makes earlier pointers to them invalid.
    gpRpcHostList.insert(gpRpcHostList.begin(), HostEntry{client, host, program, 1, 1});
    if (iDbx >= 1) rux_message(0, "contacted server %s (%d. client)\n", host, clientNumber);
    return client;
}

rux_rpc_client *rpc_clnt_init_byNum(const char *host, long program) {
    const long old = rpc_portnum(program);
    CLIENT *c = rpc_clnt_init(host);
    // Restored on failure too, so the program number chosen for other connections is unaffected.
    rpc_portnum(old);
    return c;
}

int rpc_clnt_attach(rux_rpc_client *client) {
    HostEntry *e = entry_of(client);
    if (e == nullptr) return 0;
    // Returns the count before the increment. An unknown connection gives 0 and nothing is
    // counted.
    return e->users++;
}

void rpc_clnt_detach(rux_rpc_client *client) { drop_reference(client, true); }

// The unit is first created on the server; its reply gives the fields, operands and initial values
// from which the local proxy is built. The behaviours are installed last, so the failure paths
// before that never send a request through a half-built proxy.
unitptr rpc_unit(rux_rpc_client *client, int type, int argc, char **argv, unitptr host) {
    HostEntry *entry = entry_of(client);
    if (entry == nullptr) {
        rux_error("rpc_unit: not a connection made by rpc_clnt_init\n");
        return nullptr;
    }
    if (argc < 0 || argc > RUX_WIRE_MAX_LIST) {
        rux_error("rpc_unit: bad argument count %d\n", argc);
        return nullptr;
    }
    char hostname[kHostNameLen] = "";
    if (gethostname(hostname, sizeof hostname - 1) != 0) hostname[0] = '\0';
    // gethostname need not terminate a name that it had to cut, so the last byte is set here in
    // any case.
    hostname[sizeof hostname - 1] = '\0';

    std::vector<std::vector<char>> texts;
    // A null argument is sent as an empty text instead of being dropped, which keeps the positions
    // of the arguments behind it.
    for (int k = 0; k < argc; ++k) {
        if (argv == nullptr || argv[k] == nullptr) {
            if (TRACE_ON) rux_message(0, "WARNING: rpc_unit(..,av[%d]==NULL,..), salvaged.\n", k);
            texts.push_back(writable(""));
        } else {
            texts.push_back(writable(argv[k]));
        }
    }
    // The entries point into texts, which therefore has to outlive the call and stay unchanged
    // until it returns.
    std::vector<argstr> args(texts.size());
    for (size_t k = 0; k < texts.size(); ++k)
        args[k] = {static_cast<u_int>(texts[k].size()), texts[k].data()};
    int zero = 0;
    std::vector<char> name = writable(hostname);
    rpcCreateReqStruc q;
    memset(&q, 0, sizeof q);
    q.type = static_cast<UNIT_TYPES>(type);
    q.args = {static_cast<u_int>(args.size()), args.data()};
    q.clntId = createId++;
    q.Pid = static_cast<int>(getpid());
    q.ints = {1, &zero};
    q.Name = name.data();

    rpcCreateResStruc *res;
    {
        SigpipeGuard guard;
        res = rruxcreate_1(&q, client);
    }
    if (res == nullptr) {
        rux_error("%s\n", clnt_sperror(client, "rruxcreate_1"));
        error_msg(1, "rpc_unit", 0, "create request on server failed.\n");
        if (iDbx & RPC_EXIT_ON_ERROR) exit(1);
        return nullptr;
    }
    // Each return path from here on has to call this once, and only after the last use of the
    // formats and value streams.
    auto free_res = [res] {
        xdr_free(reinterpret_cast<xdrproc_t>(xdr_rpcCreateResStruc), reinterpret_cast<char *>(res));
    };
    if (iDbx > 0) rux_message(0, "Server created %s\n", res->comment ? res->comment : "");
    if (TRACE_ON) {
        rux::print_rpcCreateReqStruc(&q, "rpc_unit");
        rux::print_rpcCreateResStruc(res, "rpc_unit");
    }
    std::vector<const char *> in, out;
    // INT_MIN operands are refused because negating them for virtualPos below would overflow.
    if (!formats_of(res->inFormats, res->fiN, &in) ||
        !formats_of(res->outFormats, res->foN, &out) || res->operands == INT_MIN) {
        rux_error("rpc_unit: bad reply from the server to a create request\n");
        free_res();
        return nullptr;
    }
    unitptr u = primitive_unit3(res->fiN, in.data(), res->foN, out.data(), host);
    if (u == nullptr) {
        free_res();
        return nullptr;
    }
    auto *r = new RemoteRecord;
    r->remoteId = res->id;
    r->client = client;
    // One less than the current value, so the stamps differ and the first request of an operator
    // or virtual unit carries its operand ids.
    r->queueStamp = glRuxQueueChanges - 1;
    // The sign tells the kind of unit: 3 makes an operator over three operands, -2 a virtual unit
    // standing for position 2, and 0 a plain unit.
    if (res->operands > 0) {
        u->nops = res->operands;
    } else if (res->operands < 0) {
        r->isVirtual = 1;
        r->virtualPos = -res->operands;
        u->nops = 0;
    }
    char label_text[RUX_NAME_LEN + 20];
    snprintf(label_text, sizeof label_text, "%s.%d", "rpc_unit", createId);
    label(u, label_text);

    // Initial values are expected for all inputs, since connections play no part yet. inPins only
    // serves as scratch space here and is rebuilt by the next request.
    build_selection(
        u->inp, u->ninp, [](pin *) { return true; }, &r->inPins);
    std::vector<pin *> pins;
    pins_of_selection(u, false, r->inPins.data(), static_cast<unsigned>(r->inPins.size()), &pins);
    const StreamView v{res->bytes.bytes_val, res->bytes.bytes_len,   res->ints.ints_val,
                       res->ints.ints_len,   res->floats.floats_val, res->floats.floats_len,
                       res->texts.texts_val, res->texts.texts_len};
    const bool values_ok = unpack_checked(pins, v);
    free_res();
    if (!values_ok) {
        rux_error("rpc_unit: bad initial values from the server\n");
        // The record is not yet in the vqueue and the remove behaviour is not installed, so record
        // and unit are released separately.
        delete r;
        rux_remove0(u);
        return nullptr;
    }
    // Stores the pointer value, which is what record_of reads back. It has to be in place before
    // exec marks the unit as a proxy.
    v_put(u, sizeof r, &r);
    u->exec = exec_rpc_unit;
    u->adapt = adapt_rpc_unit;
    u->ctrl = ctrl_rpc_unit;
    u->load = load_rpc_unit;
    u->save = save_rpc_unit;
    u->remove = remove_rpc_unit;
    /* The first proxy on an open takes over its reference. */
    if (entry->untaken > 0)
        --entry->untaken;
    else
        rpc_clnt_attach(client);
    if (r->isVirtual) rux_message(0, "rpc %d: MADE RPC VIRTUAL!!\n", r->remoteId);
    if (u->nops > 0) rux_message(0, "rpc %d: MADE OPERATOR!!\n", r->remoteId);
    ctrl_unit(kConnectedOrScalarIn, u);
    ctrl_unit(kConnectedOrScalarOut, u);
    return u;
}

int rux_is_rpc_unit(unitptr u) { return rux::is_unit(u) && u->exec == exec_rpc_unit; }

int remote_id_of(unitptr u) {
    // Follows virtual units to their operands until a proxy turns up. A virtual proxy answers with
    // its own id because its record is tried first. The depth limit and the test for a unit naming
    // itself end circular references with 0, which means no remote unit.
    for (int depth = 0; depth < 1000 && rux::is_unit(u); ++depth) {
        if (RemoteRecord *r = record_of(u)) return r->remoteId;
        if (!rux_is_virtual_unit(u)) return 0;
        unitptr next = getOperandOf(u);
        if (next == u) return 0;
        u = next;
    }
    return 0;
}

int iOpndOfVirtualRpcUnit(unitptr u) {
    const RemoteRecord *r = record_of(u);
    // 0 stands for not virtual; operand_ids relies on this, as 0 can never raise its operand
    // count.
    return r != nullptr && r->isVirtual ? r->virtualPos : 0;
}

int isRpcOperator(unitptr u) { return rux::is_unit(u) && u->nops != 0; }

void header_of_rpcunit_save(FILE *stream, unitptr u) {
    if (stream == nullptr || !rux::is_unit(u)) return;
    fprintf(stream, "\n\n%s%s%s\n", kDataMark, u->name, kMarkTail);
}

int datasection_of_rpcunit(FILE *stream) {
    if (stream == nullptr) return 0;
    return fstrstr(stream, kDataMark) > 0 && fstrstr(stream, kMarkTail) > 0;
}

char *read_data_body(FILE *stream) {
    char token[256];
    // The width leaves room for the terminating zero in token, and the leading blank lines written
    // by the header are skipped by the conversion.
    if (stream == nullptr || fscanf(stream, "%255s", token) != 1 ||
        strncmp(token, kDataMark, strlen(kDataMark)) != 0) {
        error_msg(0, "load_rpc_unit", 0, "illegal file format!");
        return nullptr;
    }
    // The name and tail are taken over from the opening mark, so ****DATA-OF-REMOTE-arm**** waits
    // for ****END-OF-REMOTE-arm****. An end mark with another name counts as part of the body.
    const std::string mark = std::string(kEndMark) + (token + strlen(kDataMark));
    /* The body runs up to the mark: read it with the mark, then cut it. */
    std::string text;
    // c must be an int: in a char, a byte of 0xff could not be told from EOF.
    for (int c; (c = getc(stream)) != EOF;) {
        text.push_back(static_cast<char>(c));
        if (text.size() >= mark.size() &&
            text.compare(text.size() - mark.size(), mark.size(), mark) == 0) {
            text.resize(text.size() - mark.size());
            // Only the line end after the opening mark is removed. A body x saved by save_rpc_unit
            // comes back as x with two line ends behind it. The caller frees the returned copy.
            if (!text.empty() && text.front() == '\n') text.erase(0, 1);
            return strdup(text.c_str());
        }
    }
    error_msg(0, "load_rpc_unit", 0, "missing end mark in data section!");
    return nullptr;
}

/* The count made negative asks for one packed single field; the router
 * writes it back positive, and the caller's value is restored. */
unitptr merger2(int *dims, unitptr host) {
    // Null and INT_MIN are passed on unchanged, since the absolute value of INT_MIN cannot be
    // represented.
    if (dims == nullptr || dims[0] == INT_MIN) return merger1(dims, host);
    const int keep = dims[0];
    dims[0] = -std::abs(keep);
    unitptr u = merger1(dims, host);
    dims[0] = keep;
    return u;
}

unitptr splitter2(int *dims, unitptr host) {
    // Works as merger2 does: a count of 3 or -3 is passed as -3, and the caller finds its own
    // value again afterwards.
    if (dims == nullptr || dims[0] == INT_MIN) return splitter1(dims, host);
    const int keep = dims[0];
    dims[0] = -std::abs(keep);
    unitptr u = splitter1(dims, host);
    dims[0] = keep;
    return u;
}

/* A diagnostic printout of a robot-arm proxy: the requested pose, speed
 * and waits, the pose and joints reached, and the motion status. */
void print_puma(unitptr u) {
    static int count = 0;
    if (!rux::is_unit(u)) return;
    rux_printf("print_puma1(%s)[%d]: requested T_Object\n", u->name, count++);
    // Gives the first pin's data only if it is a float array of at least n elements. Otherwise it
    // gives null, and the caller leaves that block out of the printout.
    auto values = [](field **fields, int nfields, int i, int n) -> const float * {
        if (i >= nfields || fields[i] == nullptr || fields[i]->np < 1) return nullptr;
        pin *p = fields[i]->p[0];
        if (t_of_p(p) != 'f' || dim_of_p(p) < n) return nullptr;
        return static_cast<const float *>(get_adr(p));
    };
    // A missing pin or one that is not scalar prints as 0 rather than stopping the printout.
    auto scalar = [u](int i) -> float {
        if (i >= u->ninp || u->inp[i] == nullptr || u->inp[i]->np < 1) return 0.0f;
        pin *p = u->inp[i]->p[0];
        return t_of_p(p) == 's' ? *static_cast<const float *>(get_adr(p)) : 0.0f;
    };
    if (const float *t = values(u->inp, u->ninp, 0, 16))
        for (int row = 0; row < 4; ++row) {
            // Elements are stored row by row: row 1, column 2 is t[6].
            for (int col = 0; col < 4; ++col) rux_printf(" %7.2f", t[4 * row + col]);
            rux_printf("\n");
        }
    rux_printf("  speed=%5.2f, waitFlag=%d, handMotionDelay=%f\n", scalar(1),
               static_cast<int>(scalar(2)), scalar(3));
    rux_printf("  actual T6\n");
    if (const float *t = values(u->out, u->nout, 0, 16))
        for (int row = 0; row < 4; ++row) {
            for (int col = 0; col < 4; ++col) rux_printf("%7.2f ", t[4 * row + col]);
            rux_printf("\n");
        }
    rux_printf("  actual J6[deg]\n");
    if (const float *j = values(u->out, u->nout, 1, 6)) {
        for (int k = 0; k < 6; ++k) rux_printf("  %7.3f", j[k]);
        rux_printf("\n");
    }
    int motion = 0;
    if (u->nout > 2 && u->out[2] != nullptr && u->out[2]->np > 0 && t_of_p(u->out[2]->p[0]) == 's')
        motion = static_cast<int>(*static_cast<const float *>(get_adr(u->out[2]->p[0])));
    static const char *const kStatus[] = {"", "outside save box", "kinematic impossible",
                                          "joint limits exceeded"};
    // Negative values index the table by their size, so -2 gives "kinematic impossible". Values
    // below -3 print an empty text, and entry 0 is only a filler because 0 already counts as
    // passed.
    const char *status = motion >= 0 ? "checks passed" : (motion >= -3 ? kStatus[-motion] : "");
    rux_printf("\n  MotionId=%d `%s'\n", motion, status);
}

} // extern "C"
