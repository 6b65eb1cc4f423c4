/* The wrapper object of a 3D unit kept at the head of its vqueue, and integer inputs read from float pins. */
#include "unit_objects.h"

#include <climits>
#include <cmath>

void *vtk_unit_object(unitptr u) {
    if (is_not_unit(u) || !u->vq || !u->vq->data) return nullptr;
    return *static_cast<void **>(u->vq->data);
}

bool vtk_set_unit_object(unitptr u, void *object) {
    if (is_not_unit(u)) return false;
    if (u->vq && u->vq->data) {
        *static_cast<void **>(u->vq->data) = object;
        return true;
    }
    return v_put(u, static_cast<int>(sizeof object), &object) != nullptr;
}

/* Only heads holding the object are cleared: method slots keep their own
 * records at the head of their vqueues. */
void vtk_clear_unit_objects(unitptr u, const void *object) {
    if (is_not_unit(u)) return;
    if (object && vtk_unit_object(u) == object) *static_cast<void **>(u->vq->data) = nullptr;
    for (unitptr s = u->first; s; s = s->succ) vtk_clear_unit_objects(s, object);
}

int vtk_truncated(float v) {
    if (std::isnan(v)) return 0;
    if (v >= static_cast<float>(INT_MAX)) return INT_MAX;
    if (v <= static_cast<float>(INT_MIN)) return INT_MIN;
    return static_cast<int>(v);
}
