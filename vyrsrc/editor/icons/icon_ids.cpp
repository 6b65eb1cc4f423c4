/* Icon ids, unique per unit kind and circuit buffer, and the circuit statistics of units by their numbers of fields.
 *
 * Each icon definition's run-time record keeps one bit set of used ids per
 * circuit buffer: 100 zero bytes (ids 1 to 800) at first use, doubled with
 * a zeroed new half whenever every bit is set. A freed id is handed out
 * again, lowest first; the sets never shrink. */
#include "icons/icon_ids.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "editor.h"
#include "icons/icons.h"
#include "vyr_icondefs.h"

namespace {

constexpr int kFirstIdBytes = 100;  /* ids 1 to 800 before the first growth   */
constexpr int kMaxClaimedId = 1 << 20; /* ids read from files are kept up to
                                           here (a 128 KiB set); a larger one
                                           is replaced by a free id          */
constexpr int kStatEntries = 300;   /* field counts the statistics tabulate   */

int gaiInp[kStatEntries];  /* units by number of input fields            */
int gaiOut[kStatEntries];  /* units by number of output fields           */
int giMaxEntry = 0;        /* largest field count seen, plus one          */

bool valid_circuit(int circuit) { return circuit >= 0 && circuit < VYR_CIRCUITS; }

/* The run-time record of the icon's definition, or null. */
VyrIconDefRuntime_ *runtime_of(const VyrIcon_ *r) { return r && r->def ? r->def->rt : nullptr; }

/* The first clear bit of the set as an id, growing the set when it is
 * full; 0 when memory runs out. */
int take_first_free(VyrIconDefRuntime_ *rt, int circuit) {
    unsigned char *&set = rt->ids[circuit];
    int &bytes = rt->id_bytes[circuit];
    if (!set) {
        set = static_cast<unsigned char *>(std::calloc(kFirstIdBytes, 1));
        if (!set) return 0;
        bytes = kFirstIdBytes;
    }
    for (int i = 0; i < bytes; ++i) {
        if (set[i] == 0xff) continue;
        for (int b = 0; b < 8; ++b)
            if (!(set[i] & (1u << b))) {
                set[i] = static_cast<unsigned char>(set[i] | (1u << b));
                return 8 * i + b + 1;
            }
    }
    auto *grown = static_cast<unsigned char *>(std::realloc(set, 2 * static_cast<size_t>(bytes)));
    if (!grown) return 0;
    std::memset(grown + bytes, 0, static_cast<size_t>(bytes));
    set = grown;
    const int id = 8 * bytes + 1;
    set[bytes] = 1;
    bytes *= 2;
    return id;
}

/* Marks id k as used when it is free, growing the set to hold it; false
 * when it is taken or too large to keep. */
bool claim(VyrIconDefRuntime_ *rt, int circuit, int k) {
    if (k < 1 || k > kMaxClaimedId) return false;
    unsigned char *&set = rt->ids[circuit];
    int &bytes = rt->id_bytes[circuit];
    if (!set) {
        set = static_cast<unsigned char *>(std::calloc(kFirstIdBytes, 1));
        if (!set) return false;
        bytes = kFirstIdBytes;
    }
    int wanted = bytes;
    while (k > 8 * wanted) wanted *= 2;
    if (wanted != bytes) {
        auto *grown = static_cast<unsigned char *>(std::realloc(set, static_cast<size_t>(wanted)));
        if (!grown) return false;
        std::memset(grown + bytes, 0, static_cast<size_t>(wanted - bytes));
        set = grown;
        bytes = wanted;
    }
    unsigned char &byte = set[(k - 1) / 8];
    const unsigned bit = 1u << ((k - 1) % 8);
    if (byte & bit) return false;
    byte = static_cast<unsigned char>(byte | bit);
    return true;
}

/* Counts the icon and every icon below it, depth first. */
void count_fields(unitptr icon) {
    if (unitptr unit = VyrUnitOfIcon(icon)) {
        const int i = unit->ninp, o = unit->nout;
        if (i >= 0 && i < kStatEntries) ++gaiInp[i];
        if (o >= 0 && o < kStatEntries) ++gaiOut[o];
        if (i + 1 > giMaxEntry) giMaxEntry = i + 1;
        if (o + 1 > giMaxEntry) giMaxEntry = o + 1;
    }
    for (unitptr s = icon->first; s; s = s->succ)
        if (isIconUnit(s)) count_fields(s);
}

} // namespace

extern "C" {

int VyrSetIconIdFor(unitptr icon, int circuit) {
    if (!valid_circuit(circuit)) return 0;
    VyrIcon_ *r = VyrIconRecord(icon);
    VyrIconDefRuntime_ *rt = runtime_of(r);
    if (!rt) return 0;
    const int id = take_first_free(rt, circuit);
    if (id == 0) {
        error_msg(30, "VyrSetIconId", 0, nullptr);
        return 0;
    }
    r->id = id;
    return id;
}

int VyrSetIconId(unitptr icon) { return VyrSetIconIdFor(icon, giCurrentCircuit); }

int VyrClaimIconId(unitptr icon) {
    VyrIcon_ *r = VyrIconRecord(icon);
    VyrIconDefRuntime_ *rt = runtime_of(r);
    if (!rt || !valid_circuit(giCurrentCircuit)) return r ? r->id : 0;
    if (r->id != 0 && claim(rt, giCurrentCircuit, r->id)) return r->id;
    return VyrSetIconId(icon);
}

void VyrReleaseIdFor(unitptr icon, int circuit) {
    if (!valid_circuit(circuit)) return;
    const VyrIcon_ *r = VyrIconRecord(icon);
    VyrIconDefRuntime_ *rt = runtime_of(r);
    if (!rt || !rt->ids[circuit]) return;
    const int k = r->id;
    if (k < 1 || k > 8 * rt->id_bytes[circuit]) return;
    rt->ids[circuit][(k - 1) / 8] = static_cast<unsigned char>(rt->ids[circuit][(k - 1) / 8] & ~(1u << ((k - 1) % 8)));
}

void VyrReleaseId(unitptr icon) { VyrReleaseIdFor(icon, giCurrentCircuit); }

void VyrAdaptIconIdsForNewCircuit(unitptr icon, int from, int to) {
    if (!icon) return;
    if (runtime_of(VyrIconRecord(icon))) {
        VyrReleaseIdFor(icon, from);
        VyrSetIconIdFor(icon, to);
    }
    if (VyrIconExportsMethods(icon)) return;
    for (unitptr s = icon->first; s; s = s->succ)
        if (isIconUnit(s)) VyrAdaptIconIdsForNewCircuit(s, from, to);
}

void VyrStatistics(const char *path, unitptr icon) {
    std::memset(gaiInp, 0, sizeof gaiInp);
    std::memset(gaiOut, 0, sizeof gaiOut);
    giMaxEntry = 0;
    if (icon) count_fields(icon);
    FILE *out = path ? std::fopen(path, "w") : nullptr;
    if (!out) {
        rux_error("cannot write file %s\n", path ? path : "");
        return;
    }
    rux_fprintf(stderr, "generating statistics: 0..%d (%d)\n", giMaxEntry, kStatEntries);
    if (giMaxEntry > kStatEntries) giMaxEntry = kStatEntries;
    for (int k = 0; k < giMaxEntry; ++k) std::fprintf(out, "%d %d %d %d\n", k, k, gaiInp[k], gaiOut[k]);
    std::fclose(out);
}

} // extern "C"
