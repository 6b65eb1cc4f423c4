/* Redrawing what a move touched: the cleared area around the moved icon
 * with the icons in and near it, every wire (those of the moved icon
 * erased at their old place first), the notes and the scopes on top; the
 * operator marks of an icon and the wires of one icon.
 *
 * The cost is that of the icons near the area plus one polyline per wire,
 * so a move in a large circuit does not redraw every icon: the operator
 * marks of an icon away from the area are drawn again only when they
 * changed, since nothing else there was touched. */
#include <cmath>
#include <vector>

#include "circuit_files/circuit_files.h"
#include "editor.h"
#include "icons/icon_geometry.h"
#include "pointer/icon_moves.h"
#include "icons/icons.h"
#include "wires/operator_scopes.h"
#include "circuit_windows/popups.h"
#include "wires/wires.h"

extern "C" {

int giNoMarkings = 0;

} // extern "C"

namespace {

bool unmodifiable() { return gpVyrCircuitIsNotModifyable && gpVyrCircuitIsNotModifyable(); }

/* Puts an icon at another place for the scope and back exactly where it was. */
class AtPlace {
public:
    AtPlace(unitptr icon, float x, float y) : icon_(icon) {
        if (!icon_) return;
        x_ = VyrIconX(icon_), y_ = VyrIconY(icon_);
        VyrSetIconXY(icon_, x, y);
    }
    ~AtPlace() {
        if (icon_) VyrSetIconXY(icon_, x_, y_);
    }
    AtPlace(const AtPlace &) = delete;
    AtPlace &operator=(const AtPlace &) = delete;

private:
    unitptr icon_;
    float x_ = 0, y_ = 0;
};

/* The operator and operand marks of an icon. */
struct Marks {
    int op, operand;
    bool operator==(const Marks &) const = default;
};

Marks marks_of_icon(unitptr icon) {
    const VyrIcon_ *r = VyrIconRecord(icon);
    return r ? Marks{r->operator_mark, r->operand} : Marks{0, 0};
}

/* The marks of the container's icons in queue order. */
std::vector<Marks> marks_of(unitptr container) {
    std::vector<Marks> m;
    for (unitptr u = container->first; u; u = u->succ)
        if (isIconUnit(u)) m.push_back(marks_of_icon(u));
    return m;
}

bool is_note(unitptr u) { return gpVyrIsNoteUnit && gpVyrIsNoteUnit(u); }

void draw_wires(unitptr container, unitptr icon, int colour) {
    for (unitptr u = container ? container->first : nullptr; u; u = u->succ) {
        if (!isWireUnit(u) || (icon && !VyrWireConnectedToIcon(u, icon))) continue;
        draw_wire_unit(u, u == guSelectedWire ? 7 : colour, 0);
    }
}

} // namespace

extern "C" {

void RedrawOperMarkings(unitptr icon) {
    VyrIcon_ *r = VyrIconRecord(icon);
    if (!r) return;
    float x = 0, y = 0;
    VyrGetIconPos(&x, &y, icon);
    const vyr::IconRow &op = vyr::kIconRows[8], &operand = vyr::kIconRows[9];
    auto frame = [&](const vyr::IconRow &row, int colour, int dashed) {
        const float x0 = x + static_cast<float>(row.x), y0 = y + static_cast<float>(row.y);
        VyrDrawNonintersectingFrame(x0, y0, x0 + static_cast<float>(row.w), y0 + static_cast<float>(row.h),
                                    colour, dashed, icon->host);
    };
    if (r->operator_mark) frame(op, op.colour, 0);
    if (r->operand) frame(operand, operand.colour, 1);
    else frame(operand, 13, 0);
}

void RedrawWiresOf(unitptr container, unitptr icon, int colour) { draw_wires(container, icon, colour); }

void UndrawWiresOf(unitptr container, unitptr icon) { draw_wires(container, icon, 13); }

void VyrRedrawAfterIconMove(unitptr icon, float old_x, float old_y, const float box[4], int row_index) {
    if (row_index < 0 || row_index >= VYR_NROWS || !box) return;
    VyrIconWdw_ &row = gasIconWdw[row_index];
    if (!vyr::row_on_screen(row)) return;
    const int b = unmodifiable() ? 14 : 13;
    unitptr const circuit_shown = gasIconWdw[VYR_CIRCUIT_ROW].icon;
    VyrIconWdw_ *const previous_row = gpsCurrentIconWdw;
    vyr::KeepWindow keep(row.window);
    gpsCurrentIconWdw = &row;

    /* the marks before they are worked out anew: a far icon whose marks
     * stay keeps those on the screen */
    std::vector<Marks> before_marks;
    if (icon && icon->host && icon->host == circuit_shown) {
        before_marks = marks_of(icon->host);
        markOperatorsAndOperands(icon->host);
        AtPlace before(icon, old_x, old_y);
        VyrDrawAllScopes(b, icon->host);
    }
    rux_color(b);
    if (b == 14) VyrGridf(box[0] - 20, box[2] - 20, box[1] + 100, box[3] + 100);
    else VyrRectf(box[0] - 20, box[2] - 20, box[1] + 100, box[3] + 100);
    if (row_index == VYR_CIRCUIT_ROW && row.icon) vyr::draw_unit(row.icon);

    const float cx = icon ? std::trunc(VyrIconX(icon)) : 0, cy = icon ? std::trunc(VyrIconY(icon)) : 0;
    const bool moved = cx != old_x || cy != old_y;
    const bool marks = row.icon == circuit_shown && !giNoMarkings;
    unitptr notes = nullptr;
    size_t k = 0;
    for (unitptr u = row.icon ? row.icon->first : nullptr; u; u = u->succ) {
        if (isIconUnit(u)) {
            const float ux = std::trunc(VyrIconX(u)), uy = std::trunc(VyrIconY(u));
            const bool near = ux >= box[0] - 100 && ux <= box[1] + 100 && uy >= box[2] - 100 && uy <= box[3] + 100;
            if (near) vyr::draw_unit(u);
            const bool changed = k < before_marks.size() && !(before_marks[k] == marks_of_icon(u));
            if (marks && (near || changed)) RedrawOperMarkings(u);
            ++k;
        } else if (isWireUnit(u)) {
            /* without an icon every wire is erased; the moved icon's at its old place */
            const bool connected = !icon || VyrWireConnectedToIcon(u, icon);
            if (connected) {
                AtPlace before(icon, old_x, old_y);
                draw_wire_unit(u, b, 0);
            }
            draw_wire_unit(u, u == guSelectedWire ? 7 : 0, icon && moved && connected);
        } else if (is_note(u)) {
            notes = u;
        }
    }
    if (icon) vyr::draw_unit(icon);
    if (notes) vyr::draw_unit(notes);
    VyrDrawAllScopes(giScopeColor, circuit_shown);
    gpsCurrentIconWdw = previous_row;
}

void VyrRedrawArea(float x0, float y0, float x1, float y1) {
    const int saved = giNoMarkings;
    giNoMarkings = 1;
    const float box[4] = {x0, x1, y0, y1};
    VyrRedrawAfterIconMove(nullptr, 0, 0, box, VYR_CIRCUIT_ROW);
    giNoMarkings = saved;
}

} // extern "C"
