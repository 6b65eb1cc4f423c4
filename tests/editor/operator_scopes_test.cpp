/* The connector of an offset operator's scope, computed without a display;
 * the scopes as drawn are probed with the icons they surround. */
#include <gtest/gtest.h>

#include <vector>

#include "operator_scopes.h"

namespace {

TEST(OperatorScopes, ConnectorLeadsToTheNearerSideOfTheScope) {
    struct Case {
        const char *name;
        int ix, iy;
        VyrScope_ scope;
        int points[4][2];
    };
    const std::vector<Case> cases = {
        /* operator level with the scope's middle: over the top */
        {"middle", 0, 100, {200, 95, 400, 185, 2, 0, 1}, {{40, 185}, {40, 195}, {300, 195}, {300, 185}}},
        /* operator above a low scope: t clears the operator's own top */
        {"above", 0, 300, {200, 95, 400, 185, 2, 0, 1}, {{40, 385}, {40, 390}, {300, 390}, {300, 185}}},
        /* operator below the scope's middle: under the bottom */
        {"below", 0, 0, {200, 95, 400, 185, -1, 0, 1}, {{40, -5}, {40, -10}, {300, -10}, {300, 95}}},
        {"below, low scope", 10, 50, {100, 15, 301, 185, 3, 0, 1}, {{50, 45}, {50, 5}, {200, 5}, {200, 15}}},
    };
    for (const Case &c : cases) {
        int p[4][2];
        vyr::scope_connector(c.ix, c.iy, c.scope, p);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(p[i][0], c.points[i][0]) << c.name << " point " << i;
            EXPECT_EQ(p[i][1], c.points[i][1]) << c.name << " point " << i;
        }
    }
}

} // namespace
