/*
 * Registers enabled lights in one shared live list and picks the main light from it. OnEnable and
 * OnDisable keep the list current, Enabled exposes it, and Main compares scene positions, so the
 * order of enabling does not decide between lights at different places.
 */
#include "engine/render/DirectionalLight.h"

#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/data/FieldTable.h"
#include "engine/render/LiveList.h"

namespace engine {
void DirectionalLight::Fields(FieldTable& t) {
    t.Add("color", color);
    t.Add("intensity", intensity);
    t.Add("ambient", ambient);
    t.Add("shadows", shadows);
    t.Add("shadowStrength", shadowStrength);
    t.Add("shadowDistance", shadowDistance);
}

Vec3 DirectionalLight::Direction() const {
    return GetTransform()->Forward();
}

namespace {
LiveList<DirectionalLight>& LiveLights() {
    static LiveList<DirectionalLight> live;
    return live;
}
} // namespace

const std::vector<DirectionalLight*>& DirectionalLight::Enabled() {
    return LiveLights().Items();
}

void DirectionalLight::OnEnable() {
    LiveLights().Add(this);
}

void DirectionalLight::OnDisable() {
    LiveLights().Remove(this);
}

DirectionalLight* DirectionalLight::Main() {
    // Scenes have a light or two: comparing where they are costs less than a scene walk.
    DirectionalLight* best = nullptr;
    // Stays empty until a second active light appears, so a single light needs no order key.
    std::vector<int> bestOrder;
    for (DirectionalLight* light : LiveLights().Items()) {
        if (!light->IsActiveAndEnabled())
            continue;
        if (!best) {
            best = light;
            continue;
        }
        if (bestOrder.empty())
            bestOrder = World::Get().SceneOrderKey(best->Owner());
        auto order = World::Get().SceneOrderKey(light->Owner());
        // The comparison is strict, so on equal keys the light met first in the list stays.
        if (order < bestOrder) {
            best = light;
            bestOrder = std::move(order);
        }
    }
    return best;
}

} // namespace engine
