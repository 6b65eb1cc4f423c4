/* Operator scopes: the dashed rectangle around an operator icon's operands
 * and, for an operator that addresses its operands by an offset, the
 * dashed connector from the operator to it. */
#ifndef VYR_OPERATOR_SCOPES_H
#define VYR_OPERATOR_SCOPES_H

#include "rux_all.h"

extern "C" {

/* The scope of one operator icon, held by its record and made on demand. */
typedef struct VyrScope_ {
    int left, bottom, right, top; /* world units                           */
    int offset;                   /* operand offset of an offset operator  */
    int count;                    /* operand count of a fixed-scope unit   */
    int computed;                 /* 1 once computed                       */
} VyrScope_;

VyrScope_ *getScopeFromIcon(unitptr icon);
void VyrDrawScope(int colour, unitptr icon);
void VyrDrawAllScopes(int colour, unitptr host);
}

namespace vyr {

/* The four points of the connector from the operator icon at (ix, iy) to
 * the nearer side of its scope: from the icon's top up and over to the
 * scope's top middle, or from its bottom down and over to the bottom. */
void scope_connector(int ix, int iy, const VyrScope_ &scope, int out[4][2]);

} // namespace vyr

#endif
