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

extern int giVyrScopePickDist; /* a pointer this near a side grabs it (5) */

VyrScope_ *getScopeFromIcon(unitptr icon);
void VyrDrawScope(int colour, unitptr icon);
void VyrDrawAllScopes(int colour, unitptr host);
/* The first sub-icon whose unit is a virtual operator, or null. */
unitptr VyrHasVirtualOp(unitptr icon);
/* The operand count, negative for an operator addressed by an offset. */
int VyrOperandsOf(unitptr icon);
void VyrSetScope(int unused_a, int unused_b, unitptr icon);
/* mode != 0 erases the scopes first and draws them after; mode >= 0
 * updates the operators from the old scopes, mode < 0 from the new ones. */
void VyrUpdateScopes(int mode, unitptr host);
void VyrMinimizeScopeChanges(unitptr host);
/* 1 near the right side, -1 near the left side, else 0. */
int VyrSelectsScope(int x, int y, unitptr icon);
void VyrAdjustScope(int x, int y, unitptr icon);
int VyrQueryScope(int *offset, int *count, unitptr icon);
void VyrUpdateOperator(unitptr icon);
void VyrUpdateAllOperators(unitptr host);
void SetOperandsOfAllVirtualOperatorsInside(unitptr icon, int n);
}

namespace vyr {

/* The four points of the connector from the operator icon at (ix, iy) to
 * the nearer side of its scope: from the icon's top up and over to the
 * scope's top middle, or from its bottom down and over to the bottom. */
void scope_connector(int ix, int iy, const VyrScope_ &scope, int out[4][2]);

} // namespace vyr

#endif
