// Transform's authored fields. They live with the field tables, so the core never includes engine/data.
#include "engine/core/Transform.h"
#include "engine/data/FieldTable.h"

namespace engine {

void Transform::Fields(FieldTable& table) {
    Vec3 position = _localPosition;
    Vec3 rotation = LocalEulerAngles();
    Vec3 scale = _localScale;
    table.Add("position", position);
    table.Add("rotation", rotation);
    table.Add("scale", scale);
    if (table.GetMode() == FieldTable::Mode::Read) {
        _localPosition = position;
        _localRotation = EulerToQuat(rotation);
        _localScale = scale;
        _dirty = false;
        MarkDirty();
    }
}

} // namespace engine
