/* Questions on icons, the selection, path lookup, icon order and the
 * table in which class icon forms register the forms of their methods. */
#include <cstdlib>
#include <cstring>
#include <string>

#include "circuit_files/circuit_files.h"
#include "editor.h"
#include "icons/icons.h"
#include "folders/manual_pages.h"
#include "wires/wires.h"

extern "C" {

// Wire functions are reached through these pointers, and the users below test them for null first;
// with gpVyrIsWireUnit null, no unit counts as a wire.
int (*gpVyrIsWireUnit)(unitptr) = isWireUnit;
unitptr (*gpVyrWireSourceIcon)(unitptr) = VyrWireSourceIcon;
unitptr (*gpVyrWireDestIcon)(unitptr) = VyrWireDestIcon;

// Number of entries in use in the four arrays below. They run in parallel: index i is the same
// method form in each. The strings are heap copies owned by the table until
// VyrInstallFmtsOfMethods moves them into a class's list.
int __giVyrIconForm = 0;
char *gapcVyrClassMethod[VYR_METHOD_FORMS];
char *gapcVyrFmtOfClassMethod[VYR_METHOD_FORMS];
void (*gapVyrParFuncOfClassMethod[VYR_METHOD_FORMS])(void);
char *gapcVyrParFmtOfClassMethod[VYR_METHOD_FORMS];

int giVyrInteractiveMode = 0;
void (*gpVyrEndCall)(unitptr) = nullptr;

} // extern "C"

namespace {

// Null stays null, and a failed allocation gives null as well, so users of the table have to
// expect null entries.
char *copy_or_null(const char *text) {
    if (!text) return nullptr;
    char *copy = static_cast<char *>(std::malloc(std::strlen(text) + 1));
    if (copy) std::strcpy(copy, text);
    return copy;
}

// Goes through the pointer and accepts null, so queue walks can call it on every unit.
bool is_wire(unitptr u) { return gpVyrIsWireUnit && u && gpVyrIsWireUnit(u); }

/* Redraws one icon in the circuit window when that window is open. */
void redraw_in_circuit(unitptr icon) {
    const int window = gasIconWdw[VYR_CIRCUIT_ROW].window;
    if (!gasIconWdw[VYR_CIRCUIT_ROW].visible || window < 0) return;
    // The current drawing window is remembered and set again afterwards, so that drawing which was
    // under way elsewhere goes on in its own window. A negative value means there was none to go
    // back to.
    const int previous = rux_winget();
    rux_winset(window);
    exec_icon_unit(icon);
    if (previous >= 0) rux_winset(previous);
}

} // namespace

extern "C" {

// An icon is recognised by its exec function alone. The is_not_unit test must come before u->exec
// is read.
int isIconUnit(unitptr u) { return u && !is_not_unit(u) && u->exec == exec_icon_unit; }

int VyrIsNamedIcon(unitptr icon) {
    VyrIcon_ *r = VyrIconRecord(icon);
    return r && r->name;
}

// The container kinds are told apart by their exec function: VyrMakeContainer makes this one,
// vyr_enforce_container_type the one below.
int isContainer0(unitptr u) { return u && u->exec == rux_exec_void_unit; }
int isContainer1(unitptr u) { return u && u->exec == rux_exec_container; }
int isContainer(unitptr u) { return isContainer0(u) || isContainer1(u); }
int VyrIsContainerOrThreadBox(unitptr u) { return isContainer(u) || (u && rux_is_thread_box(u)); }

// Returns the masked flag bit, not 1, so test the result only for zero or nonzero.
int VyrIconExportsMethods(unitptr icon) {
    unitptr unit = VyrUnitOfIcon(icon);
    return unit ? static_cast<int>(unit->flags & UNIT_EXPORTS_METHODS) : 0;
}

int getNumIconsInQueue(unitptr u) {
    int n = 0;
    for (unitptr s = u ? u->first : nullptr; s; s = s->succ) n += isIconUnit(s);
    return n;
}

int NumSubiconsOf(unitptr u) { return getNumIconsInQueue(u); }

// Climbs through the hosts to the nearest icon whose record has no def, which can be the icon
// itself. If the chain ends without one, the argument comes back unchanged.
unitptr getTopLevelIcon(unitptr icon) {
    for (unitptr i = icon; isIconUnit(i); i = i->host) {
        VyrIcon_ *r = VyrIconRecord(i);
        if (!r->def) return i;
    }
    return icon;
}

int isVirtualIcon(unitptr icon) {
    unitptr unit = VyrUnitOfIcon(icon);
    return unit && rux_is_virtual_unit(unit);
}

void VyrSelectIcon(unitptr icon) {
    if (VyrIcon_ *r = VyrIconRecord(icon)) r->flags |= VYR_ICON_SELECTED;
}

void VyrDeselectIcon(unitptr icon) {
    if (VyrIcon_ *r = VyrIconRecord(icon)) r->flags &= ~VYR_ICON_SELECTED;
}

// Flips only the flag and leaves guSelectedIcon alone; setIconSelected keeps the two in step.
int toggleIconSelectState(unitptr u) {
    VyrIcon_ *r = VyrIconRecord(u);
    if (!r) return 0;
    r->flags ^= VYR_ICON_SELECTED;
    return 1;
}

// For an icon this is 0 or 1, and guSelectedIcon counts even when its flag is clear. For a wire it
// is the number of selected ends, so 2 means that both of its icons are selected.
int isSelected(unitptr u) {
    if (VyrIcon_ *r = VyrIconRecord(u)) return u == guSelectedIcon || (r->flags & VYR_ICON_SELECTED);
    if (is_wire(u)) {
        int n = 0;
        if (gpVyrWireSourceIcon) n += isSelected(gpVyrWireSourceIcon(u));
        if (gpVyrWireDestIcon) n += isSelected(gpVyrWireDestIcon(u));
        return n;
    }
    return 0;
}

static bool flag_set(unitptr icon) {
    VyrIcon_ *r = VyrIconRecord(icon);
    return r && (r->flags & VYR_ICON_SELECTED);
}

unitptr VyrFirstSelectedIcon(unitptr container) {
    for (unitptr s = container ? container->first : nullptr; s; s = s->succ)
        if (flag_set(s)) return s;
    return nullptr;
}

// Has a side effect: when exactly one icon is selected, it becomes guSelectedIcon. With none or
// several, guSelectedIcon is left as it was.
int VyrNumSelectedIcons(unitptr container) {
    int n = 0;
    unitptr last = nullptr;
    for (unitptr s = container ? container->first : nullptr; s; s = s->succ)
        if (flag_set(s)) ++n, last = s;
    if (n == 1) guSelectedIcon = last;
    return n;
}

// Replaces the selection by the icons that lie wholly inside the region; one that touches the
// border is out, as the comparisons are strict. The last match in queue order becomes
// guSelectedIcon. The result counts icons whose state changed, so 0 means that nothing needs
// redrawing.
int VyrSelectIconsInRegion(float x1, float y1, float x2, float y2, unitptr container) {
    guSelectedIcon = nullptr;
    int changed = 0;
    for (unitptr s = container ? container->first : nullptr; s; s = s->succ) {
        VyrIcon_ *r = VyrIconRecord(s);
        if (!r) continue;
        const float x = VyrIconX(s), y = VyrIconY(s);
        const bool inside = x1 < x && x + VYR_ICON_SIZE < x2 && y1 < y && y + VYR_ICON_SIZE < y2;
        const int before = r->flags & VYR_ICON_SELECTED;
        if (inside) {
            r->flags |= VYR_ICON_SELECTED;
            guSelectedIcon = s;
        } else {
            r->flags &= ~VYR_ICON_SELECTED;
        }
        changed += before != (r->flags & VYR_ICON_SELECTED);
    }
    return changed;
}

// With select nonzero this selects the icons instead. Those already in the wanted state are
// skipped, which is why flipping the flag is enough and why the result counts real changes only.
int deselectSubIcons(int select, unitptr container, int redraw) {
    int changed = 0;
    for (unitptr s = container ? container->first : nullptr; s; s = s->succ) {
        VyrIcon_ *r = VyrIconRecord(s);
        if (!r || (r->flags & VYR_ICON_SELECTED ? 1 : 0) == (select ? 1 : 0)) continue;
        r->flags ^= VYR_ICON_SELECTED;
        ++changed;
        if (!select && guSelectedIcon == s) guSelectedIcon = nullptr;
        if (redraw) redraw_in_circuit(s);
    }
    return changed;
}

// Clears flags without redrawing, so the caller has to refresh the window. With deep set it goes
// down into the icons inside each icon; wires have no icon record and are skipped.
static void deselect_all(unitptr container, bool deep) {
    for (unitptr s = container ? container->first : nullptr; s; s = s->succ) {
        VyrIcon_ *r = VyrIconRecord(s);
        if (!r) continue;
        r->flags &= ~VYR_ICON_SELECTED;
        if (guSelectedIcon == s) guSelectedIcon = nullptr;
        if (deep) deselect_all(s, true);
    }
}

void VyrDeselectSubicons(unitptr icon) { deselect_all(icon, false); }
void VyrDeselectAllSubicons(unitptr icon) { deselect_all(icon, true); }

/* Selecting one icon alone, or none, deselects the container's notes too. */
int setIconSelected(unitptr icon, int toggle, unitptr container) {
    VyrIcon_ *r = VyrIconRecord(icon);
    if (!r) {
        VyrDeselectAnnotations(container, 1);
        return deselectSubIcons(0, container, 1);
    }
    if (!toggle) {
        VyrDeselectAnnotations(container, 0);
        // Has to run before the two assignments below, since it clears the flag of this icon too
        // and resets guSelectedIcon. The icon is not drawn again in its selected state here; that
        // is left to the caller.
        const int n = deselectSubIcons(0, container, 1);
        r->flags |= VYR_ICON_SELECTED;
        guSelectedIcon = icon;
        return n;
    }
    r->flags ^= VYR_ICON_SELECTED;
    // When the toggle deselects the icon, another one still selected in the container takes over,
    // or null if there is none.
    guSelectedIcon = (r->flags & VYR_ICON_SELECTED) ? icon : VyrFirstSelectedIcon(container);
    redraw_in_circuit(icon);
    return 1;
}

static void select_step(unitptr container, bool forward) {
    if (!container) return;
    unitptr candidate = nullptr;
    bool wrapped = false;
    // A selection in another container is ignored, and stepping then starts at the end of this
    // one.
    if (guSelectedIcon && guSelectedIcon->host == container) {
        unitptr next = forward ? guSelectedIcon->succ : guSelectedIcon->pred;
        if (isIconUnit(next)) candidate = next;
    }
    if (!candidate) {
        // Reached when there is no usable neighbour: stepping forward starts again at the first
        // icon, backward at the last.
        wrapped = true;
        if (forward) {
            for (unitptr s = container->first; s && !candidate; s = s->succ)
                if (isIconUnit(s)) candidate = s;
        } else {
            for (unitptr s = container->last; s && !candidate; s = s->pred)
                if (isIconUnit(s)) candidate = s;
        }
    }
    if (!candidate) return;
    // A lone icon wraps round to itself. The wrapped flag forces the redraw even if no flag had to
    // be cleared.
    if (setIconSelected(candidate, 0, container) > 0 || wrapped)
        VyrRedrawIconWdw(&gasIconWdw[VYR_CIRCUIT_ROW]);
}

void VyrSelectNextIcon(unitptr container) { select_step(container, true); }
void VyrSelectPrevIcon(unitptr container) { select_step(container, false); }

unitptr findIconByPath(const char *path, unitptr start) {
    if (!path) return nullptr;
    unitptr current = *path == '/' ? guIconRoot : start;
    const char *p = path;
    for (;;) {
        while (*p == '/') ++p;
        if (!*p) break;
        const char *end = std::strchr(p, '/');
        const size_t len = end ? static_cast<size_t>(end - p) : std::strlen(p);
        if (len == 2 && p[0] == '.' && p[1] == '.' && end) {
            if (current == guRootIcon || !current) return nullptr;
            current = current->host;
            p = end;
            continue;
        }
        unitptr match = nullptr;
        for (unitptr s = current ? current->first : nullptr; s; s = s->succ) {
            VyrIcon_ *r = VyrIconRecord(s);
            if (!r) return nullptr;
            if (r->label && std::strncmp(r->label, p, len) == 0) {
                match = s;
                break;
            }
        }
        if (!match) return nullptr;
        if (!end) return match;
        current = match;
        p = end;
    }
    return current == guIconRoot ? nullptr : current;
}

// Orders icons by column from left to right, and within a column by falling y. Example: (100, 300)
// is prior to (100, 200), and both are prior to (150, 300). Two icons at the same position are
// each prior to the other.
int isPriorIcon(unitptr a, unitptr b) {
    if (!isIconUnit(a) || !isIconUnit(b)) return 0;
    const float ax = VyrIconX(a), bx = VyrIconX(b);
    return bx > ax || (bx == ax && VyrIconY(b) <= VyrIconY(a));
}

// The same order against a bare position, but strict: an icon exactly at (x, y) is not prior to
// it.
int isPriorIcon1(unitptr icon, float x, float y) {
    if (!isIconUnit(icon)) return 0;
    const float ix = VyrIconX(icon);
    return ix < x || (ix == x && VyrIconY(icon) > y);
}

// Hands out the address of the record's own pointer, so the caller can replace the text in place.
// The address is valid only as long as the record.
char **ppcGetIconSourceBuf1(unitptr icon) {
    VyrIcon_ *r = VyrIconRecord(icon);
    return r ? &r->src1 : nullptr;
}

char **ppcGetIconSourceBuf2(unitptr icon) {
    VyrIcon_ *r = VyrIconRecord(icon);
    return r ? &r->src2 : nullptr;
}

// The manual page function serves as help command only while interactive mode is on.
void VyrSetInteractiveMode(int flag) {
    giVyrInteractiveMode = flag ? 1 : 0;
    rux_register_help_cmd(0, flag ? VyrManPage : nullptr);
}
int VyrInteractiveMode(void) { return giVyrInteractiveMode; }

void VyrSetEndCall(void (*fn)(unitptr)) { gpVyrEndCall = fn; }

// The function is good for one call. It is dropped even when icon is null and it was not called.
void VyrEndCall(unitptr icon) {
    if (icon && gpVyrEndCall) gpVyrEndCall(VyrUnitOfIcon(icon));
    gpVyrEndCall = nullptr;
}

void MonitorQueue(unitptr icon) {
    rux_printf("type: icon-adr: orig-adr:  name: \n");
    for (unitptr s = icon ? icon->first : nullptr; s; s = s->succ) {
        if (isIconUnit(s)) {
            unitptr unit = VyrUnitOfIcon(s);
            rux_printf("%c : %p %p %s\n", 'I', static_cast<void *>(s), static_cast<void *>(unit),
                       unit ? unit->name : "");
        } else {
            rux_printf("%c : %p ------ %s\n", 'W', static_cast<void *>(s), "-- wire --");
        }
    }
}

int getNumWiresInQueue(unitptr u) {
    int n = 0;
    for (unitptr s = u ? u->first : nullptr; s; s = s->succ) n += is_wire(s);
    return n;
}

// True when one end of the wire is the container that holds the other end, in either direction.
int isToHost(unitptr wire) {
    if (!is_wire(wire) || !gpVyrWireSourceIcon || !gpVyrWireDestIcon) return 0;
    unitptr from = gpVyrWireSourceIcon(wire), to = gpVyrWireDestIcon(wire);
    return (from && to && (from->host == to || to->host == from)) ? 1 : 0;
}

int vyr_enforce_container_type(unitptr unit) {
    const int result = rux_enforce_void_type(unit);
    // Set after rux_enforce_void_type, so the unit ends up as the isContainer1 kind whatever exec
    // function it had. A name it already has is kept.
    unit->exec = rux_exec_container;
    if (!rux_is_named_unit(unit)) label(unit, "container");
    return result;
}

unitptr VyrMakeContainer(unitptr host) {
    unitptr unit = void_unit(0, 0, host);
    if (unit) unit->exec = rux_exec_void_unit;
    return unit;
}

// Goes down only into units that export methods, so an "_init" nested in any other unit is not run
// from here.
void ExecInitMethods(unitptr unit) {
    if (!unit) return;
    if (std::strcmp(unit->name, "_init") == 0) exec_unit(unit);
    if (unit->flags & UNIT_EXPORTS_METHODS)
        for (unitptr s = unit->first; s; s = s->succ) ExecInitMethods(s);
}

void VyrExecInitMethods0(unitptr icon) {
    unitptr unit = VyrUnitOfIcon(icon);
    if (!unit) return;
    if (!isContainer(unit)) {
        ExecInitMethods(unit);
        return;
    }
    // A container that is itself called "_init" is run as a whole, and its contents are not
    // searched for further ones.
    if (std::strcmp(unit->name, "_init") == 0) {
        exec_unit(unit);
        return;
    }
    // Containers are walked through their icons and not through their units; the walk changes over
    // to units at the first non-container.
    for (unitptr s = icon->first; s; s = s->succ)
        if (isIconUnit(s)) VyrExecInitMethods0(s);
}

int VyrExecInitMethods(unitptr icon) {
    if (!VyrAutoStartEnabled()) return 0;
    VyrSetBusyCursor();
    VyrExecInitMethods0(icon);
    VyrSetNormalCursor();
    return 1;
}

/* The first icon at or below icon that represents unit. */
unitptr getIconFromOrig(unitptr unit, unitptr icon) {
    if (!unit || !icon) return nullptr;
    // The icon itself is tested before its contents, so of several icons for one unit the
    // outermost on the path is found.
    if (VyrUnitOfIcon(icon) == unit) return icon;
    for (unitptr u = icon->first; u; u = u->succ)
        if (isIconUnit(u))
            if (unitptr found = getIconFromOrig(unit, u)) return found;
    return nullptr;
}

void VyrExecInitMethodsForOrig(unitptr unit) {
    if (!unit || !VyrAutoStartEnabled()) return;
    if (!isContainer(unit)) {
        ExecInitMethods(unit);
        return;
    }
    // The counterpart of VyrExecInitMethods0 for a unit without icons at hand. Subunits with an
    // empty name are passed over.
    for (unitptr s = unit->first; s; s = s->succ)
        if (s->name[0]) ExecInitMethods(s);
}

unitptr getUltimateOperandOfVirtualIcon(unitptr icon) {
    unitptr unit = VyrUnitOfIcon(icon);
    if (!unit) return nullptr;
    /* a virtual unit stands for the operand pos places after its host, in
     * the host's queue; the icons mirror that queue */
    while (rux_is_virtual_unit(unit)) {
        const int pos = getOperandPositionOfVirtualUnit(unit);
        // Unit and icon move in step by the same pos, which is read before unit changes. The
        // operand found may be virtual as well, hence the loop; if either side runs out, the
        // result is null.
        unit = unit->host ? nth_successor_of(unit->host, pos) : nullptr;
        icon = icon->host ? nth_successor_of(icon->host, pos) : nullptr;
        if (!unit || !icon) return nullptr;
    }
    return icon;
}

int selectsNoIcon(float x, float y, unitptr container) {
    for (unitptr s = container ? container->first : nullptr; s; s = s->succ) {
        if (!isIconUnit(s)) continue;
        float ix, iy;
        VyrGetIconPos(&ix, &iy, s);
        const int dx = static_cast<int>(x - ix), dy = static_cast<int>(y - iy);
        // The differences are cut to whole numbers and both borders are excluded. Example: for an
        // icon at (100, 100) the point (179, 120) gives 79 and 20 and hits it, while (180, 120)
        // gives 80 and is free.
        if (0 < dx && dx < 80 && 0 < dy && dy < 80) return 0;
    }
    return 1;
}

void VyrInstallFmtsOfMethods(unitptr icon) {
    VyrIcon_ *r = VyrIconRecord(icon);
    // A class definition that already has a method list is left alone, so the forms are installed
    // once and not again for each further icon of the class.
    if (__giVyrIconForm == 0 || !r || !r->unit || !r->def || !r->def->rt || r->def->rt->methods)
        return;
    std::string missing;
    for (int i = 0; i < __giVyrIconForm; ++i) {
        // Empty slots are entries that an earlier call has already moved into a list.
        if (!gapcVyrClassMethod[i]) continue;
        if (!rux_find_referenced_unit(gapcVyrClassMethod[i], r->unit)) {
            // The closing quote of the last name comes from the warning's format. For a and b the
            // string grows to "a", "b without its final quote, which the format then adds.
            missing += missing.empty() ? "\"" : ", \"";
            missing += gapcVyrClassMethod[i];
            continue;
        }
        auto *m = static_cast<VyrMethodIconForm_ *>(std::calloc(1, sizeof(VyrMethodIconForm_)));
        if (!m) continue;
        m->path = gapcVyrClassMethod[i];
        m->format = gapcVyrFmtOfClassMethod[i];
        // The strings now belong to the list entry. Clearing the slots keeps
        // ClearDefsOfIconFormsForClassMethods from freeing them. Entries that were not matched
        // stay in the table and are freed there.
        gapcVyrClassMethod[i] = gapcVyrFmtOfClassMethod[i] = nullptr;
        // A parameter function is taken over only together with a format that is not empty.
        // Otherwise both fields stay null from calloc, and the format remains the table's.
        if (gapVyrParFuncOfClassMethod[i] && gapcVyrParFmtOfClassMethod[i] &&
            *gapcVyrParFmtOfClassMethod[i]) {
            m->par_func = gapVyrParFuncOfClassMethod[i];
            m->par_format = gapcVyrParFmtOfClassMethod[i];
            gapcVyrParFmtOfClassMethod[i] = nullptr;
        }
        // Each entry goes to the front, so the list runs in the reverse order of registration.
        m->next = r->def->rt->methods;
        r->def->rt->methods = m;
    }
    if (!missing.empty()) {
        const char *name = r->name ? r->name : r->label ? r->label : "";
        rux_warning(" Class container \"%s\": Failed to match\n ICONFORM_FOR_METHOD definitions to the"
                    " following methods: \n %s\" \n [check definitions in vyr_xxxx wrapper file!]\n",
                    name, missing.c_str());
    }
}

void vyr_iconform_for_method(const char *name, const char *format, void (*par_func)(void),
                             const char *par_format) {
    // A usable form needs a name and either an icon format or a complete pair of parameter
    // function and format. Anything less is ignored without a warning.
    if (!name || (!format && (!par_func || !par_format))) return;
    if (__giVyrIconForm >= VYR_METHOD_FORMS) {
        rux_warning("vyr_iconform_for_method: more than %d method icon forms; \"%s\" is left out\n",
                    VYR_METHOD_FORMS, name);
        return;
    }
    const int i = __giVyrIconForm++;
    // The texts are copied, so the caller may reuse or free its own afterwards.
    gapcVyrClassMethod[i] = copy_or_null(name);
    gapcVyrFmtOfClassMethod[i] = copy_or_null(format);
    gapVyrParFuncOfClassMethod[i] = par_func;
    gapcVyrParFmtOfClassMethod[i] = copy_or_null(par_format);
}

void ClearDefsOfIconFormsForClassMethods(void) {
    for (int i = 0; i < __giVyrIconForm; ++i) {
        // Slots whose strings were moved into a class's list are null, and free does nothing for
        // them.
        std::free(gapcVyrClassMethod[i]);
        std::free(gapcVyrFmtOfClassMethod[i]);
        std::free(gapcVyrParFmtOfClassMethod[i]);
        gapcVyrClassMethod[i] = gapcVyrFmtOfClassMethod[i] = gapcVyrParFmtOfClassMethod[i] = nullptr;
        gapVyrParFuncOfClassMethod[i] = nullptr;
    }
    // Reset last, because the loop above uses it as its bound. Registration then starts at index 0
    // again.
    __giVyrIconForm = 0;
}

} // extern "C"
