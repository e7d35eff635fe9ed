/*
 * Lays a pool of arrow objects between this component's object and a target, as long as a stored
 * preference still asks for them. Creation prepares the canvas, and each update then either
 * re-lays the whole pool or hides it, so nothing about the trail is remembered between frames
 * except the arrow list. Touching the target only clears the preference; the next update sees that
 * and hides the arrows.
 */
#include "runner/tips/Hint.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/data/FieldTable.h"
#include "engine/data/Prefs.h"
#include "engine/render/Texture.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace runner {

void Hint::Fields(engine::FieldTable& t) {
    t.Add("arrow", arrow);
    t.Add("target", target);
    t.Add("worldCanvas", worldCanvas);
    t.Add("arrowList", arrowList);
    t.Add("arrowSpacing", arrowSpacing);
}

bool Hint::hint() {
    // A key that was never stored reads as 1, and a stored value other than 1 counts as off.
    return engine::Prefs::GetInt(Key, 1) == 1;
}

void Hint::hint(bool on) {
    engine::Prefs::SetInt(Key, on ? 1 : 0);
}

void Hint::OnCreate() {
    // Creation stops here without a sprite, and OnUpdate asks for the sprite as well, so the
    // component then does nothing but hide arrows.
    if (!arrow) {
        engine::Log::Warning("Arrow sprite is not assigned!");
        return;
    }
    engine::SceneObject* holder = engine::SceneObject::Create("HintCanvas", nullptr, "RectTransform");
    auto* canvas = holder->AddComponent<engine::Canvas>();
    canvas->SetRenderMode(engine::RenderMode::WorldSpace);
    canvas->SetSortingOrder(100);
    static_cast<engine::RectTransform*>(holder->GetTransform())->SetSizeDelta({1000, 1000});
    worldCanvas = canvas;
}

void Hint::OnUpdate() {
    if (hint() && target && arrow && worldCanvas)
        UpdateArrows();
    else
        HideArrows();
}

void Hint::OnDestroy() {
    // MakeArrow parents its arrows to this canvas, so they need no destruction of their own.
    if (engine::Canvas* canvas = worldCanvas.Get())
        engine::Destroy(canvas->Owner());
}

void Hint::OnTriggerEnter(engine::Component* otherCollider) {
    engine::SceneObject* goal = target.Get();
    if (!goal || !otherCollider)
        return;
    // A collider deeper in the target's hierarchy counts as reaching it, so the target object need
    // not carry one itself.
    if (otherCollider->GetTransform()->IsChildOf(goal->GetTransform()))
        hint(false);
}

int Hint::ShownArrows() const {
    int n = 0;
    for (const auto& ref : arrowList)
        if (engine::SceneObject* o = ref.Get(); o && o->ActiveSelf())
            ++n;
    return n;
}

void Hint::HideArrows() {
    for (const auto& ref : arrowList)
        if (engine::SceneObject* o = ref.Get())
            o->SetActive(false);
}

engine::SceneObject* Hint::MakeArrow(int index) {
    engine::SceneObject* made =
        engine::SceneObject::Create("Arrow_" + std::to_string(index), worldCanvas->Owner(), "RectTransform");
    auto* rect = static_cast<engine::RectTransform*>(made->GetTransform());
    rect->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
    rect->SetPivot({0.5f, 0.5f});
    rect->SetSizeDelta({500, 500});
    // 500 units scaled by 0.001 make an arrow half a unit wide in the canvas's space.
    rect->SetLocalScale({0.001f, 0.001f, 0.001f});
    auto* image = made->AddComponent<engine::Image>();
    image->SetColor(engine::Color::White());
    image->SetSprite(arrow);
    image->SetPreserveAspect(true);
    image->SetRaycastTarget(false);
    return made;
}

void Hint::UpdateArrows() {
    const engine::Vec3 from = GetTransform()->Position();
    const engine::Vec3 to = target->GetTransform()->Position();
    const float spacing = arrowSpacing > 0 ? arrowSpacing : 1;
    const double wanted = std::ceil(static_cast<double>(glm::length(to - from)) / spacing);
    // A distance of 7.2 with spacing 2 gives ceil(3.6) = 4 arrows. The cap of 1e6 comes before the
    // cast because converting a double too large for int is undefined. A distance of 0 gives 0,
    // which the clamp raises to 1.
    const int n =
        std::clamp(std::isfinite(wanted) ? static_cast<int>(std::min(wanted, 1e6)) : 1, 1, MaxArrows);

    // Dead references go first, so that the size counts live arrows and Get() in the placing loop
    // does not return null.
    std::erase_if(arrowList, [](const engine::Ref<engine::SceneObject>& ref) { return !ref; });
    while (static_cast<int>(arrowList.size()) < n)
        arrowList.emplace_back(MakeArrow(static_cast<int>(arrowList.size())));
    while (static_cast<int>(arrowList.size()) > n) {
        engine::Destroy(arrowList.back().Get());
        arrowList.pop_back();
    }
    // Every arrow faces along the line (the last one sits on the target, where "towards it" has no
    // direction of its own).
    const engine::Vec3 along = to - from;
    const engine::Quat facing =
        glm::length(along) > 1e-5f ? engine::LookRotation(along) : GetTransform()->Rotation();
    for (int i = 0; i < n; ++i) {
        engine::SceneObject* a = arrowList[static_cast<std::size_t>(i)].Get();
        a->SetActive(true);
        // Four arrows get u = 0, 1/3, 2/3 and 1. A single one would divide by zero here, hence its
        // own case.
        const float u = n == 1 ? 0.5f : static_cast<float>(i) / static_cast<float>(n - 1);
        engine::Transform* t = a->GetTransform();
        t->SetPosition(from + (to - from) * u + engine::Vec3{0, 0.5f, 0});
        t->SetRotation(facing);
        // The quarter turn that lays the arrow flat must follow SetRotation, which would overwrite
        // it.
        t->Rotate({90, 0, 0});
    }
}

} // namespace runner
