#include "engine/render/DirectionalLight.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/data/FieldTable.h"

namespace engine {

ENGINE_COMPONENT(DirectionalLight)

void DirectionalLight::Fields(FieldTable& t) {
    t.Add("color", color);
    t.Add("intensity", intensity);
    t.Add("ambient", ambient);
}

Vec3 DirectionalLight::Direction() const {
    return GetTransform()->Forward();
}

DirectionalLight* DirectionalLight::Main() {
    for (DirectionalLight* light : World::Get().FindObjectsOfType<DirectionalLight>())
        if (light->IsActiveAndEnabled())
            return light;
    return nullptr;
}

} // namespace engine
