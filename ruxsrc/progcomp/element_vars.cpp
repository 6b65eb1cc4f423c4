/* Element variables of class variables: the statics "name.member" that show an instance's members to the script.
 *
 * The members of one holder are consecutive statics, the first at the
 * holder's first member index and each next one below it; they are bound to
 * the instance's storage through the class's member accessors. */
#include <string>

#include "progcomp/comp_internal.h"
#include "progexec/object_internal.h"

namespace {

bool is_member(const function_def_t *def) {
    return def != nullptr && (def->accessor != nullptr || def->location_accessor != nullptr);
}

/* Defines one static of size 0 per member of c under "name.member"; the
 * first index, or VAR_NOT_FOUND when none was made. */
int define_members(const char *name, const class_def_t *c) {
    if (name == nullptr || c == nullptr) return VAR_NOT_FOUND;
    int first = VAR_NOT_FOUND;
    for (int k = 0; k < c->n_functions; ++k) {
        const function_def_t *def = c->functions[k];
        if (!is_member(def)) continue;
        const std::string member = std::string(name) + "." + def->name;
        int error = 0;
        explicit_static_define(member.c_str(), 0, def->result_type, &error, gpCurrentFunction);
        if (error != 0) {
            rux_warning("element variable \"%s\" is already defined [ignored]\n", member.c_str());
            continue;
        }
        if (first == VAR_NOT_FOUND) first = index_of_previous_static_define();
    }
    return first;
}

/* Element pins keep the slots of the member variables, so an array member
 * must be reachable through a location accessor; a plain accessor only hands
 * out a copy of the address. False, with the error reported, when one is not. */
bool pin_members_reachable(const class_def_t *c) {
    for (int k = 0; k < c->n_functions; ++k) {
        const function_def_t *def = c->functions[k];
        if (!is_member(def) || def->location_accessor != nullptr) continue;
        if ((def->result_type & (VAR_ARRAY | PKG_T_MEMBER_ARR)) == 0) continue;
        if (c->struct_def != nullptr)
            rux_error("struct %s: missing function \"%s_INIT()\" \n",
                      static_cast<const struct_def *>(c->struct_def)->name, def->name);
        else
            rux_error("#import library %s: missing function \"%s_INIT()\" \n",
                      c->package != nullptr && c->package->name != nullptr ? c->package->name : "",
                      def->name);
        return false;
    }
    return true;
}

} // namespace

int RegisterElementVarNames(const char *name, class_def_t *c) { return define_members(name, c); }

int RegisterElementVarsFor(const char *name, int is_input, int v) {
    (void)is_input;
    class_var_t *var = progexec::class_var(v);
    if (var == nullptr) return VAR_NOT_FOUND;
    if (var->connector != 0 && var->class_def != nullptr && !pin_members_reachable(var->class_def))
        return VAR_NOT_FOUND;
    if (name != nullptr) {
        const int first = define_members(name, var->class_def);
        if (first != VAR_NOT_FOUND) var->first_member = first;
    }
    if (var->first_member >= 0) return VAR_NOT_FOUND;
    void *const previous = rux_set_current_classvar(var);
    prog_update_all_class_variables();
    rux_set_current_classvar(previous);
    return var->first_member;
}
