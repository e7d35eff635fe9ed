/*
 * Keeps a map from view id to panel, filled once from the authored list at creation, and routes
 * Show and Hide through it. An id that yields no panel there goes to a scene search by component
 * type name, which covers just two ids. Panels found by that search are not added to the map, so
 * they are searched for on every call and are not among the views that Show hides for another id.
 */
#include "puzzle/ui/UIManager.h"

#include "engine/core/World.h"
#include "engine/data/FieldTable.h"
#include "puzzle/ui/BasePanel.h"

namespace Tessary {

namespace {

// The fallback views are found by their registered type name, so this manager does not depend on the
// shop and settings code.
const char* FallbackTypeName(ViewId id) {
    switch (id) {
    case ViewId::Shop:
        return "ShopView";
    case ViewId::Setting:
        return "SettingView";
    default:
        return nullptr;
    }
}

} // namespace

void UIManager::Fields(engine::FieldTable& t) {
    t.Add("views", views);
    t.Add("coinView", coinView);
    t.Add("hideOthersWhenShowing", hideOthersWhenShowing);
    t.Add("defaultView", defaultView);
    t.Add("showDefaultOnAwake", showDefaultOnAwake);
}

void UIManager::OnCreate() {
    _map.clear();
    for (const ViewEntry& entry : views) {
        // Skipped before the insert, so an empty row does not claim its id and a later row for the
        // same id can still fill it.
        if (!entry.view)
            continue;
        _map.try_emplace(entry.id, entry.view);
    }
    // Must follow the loop: Show reads the map, and the default Game view has no scene fallback.
    if (showDefaultOnAwake)
        Show(defaultView);
}

BasePanel* UIManager::GetView(ViewId id) const {
    auto it = _map.find(id);
    return it == _map.end() ? nullptr : it->second.Get();
}

BasePanel* UIManager::GetCoinView() const {
    return coinView.Get();
}

BasePanel* UIManager::FindSceneView(ViewId id, bool createOnNamedObject) {
    const char* typeName = FallbackTypeName(id);
    if (!typeName)
        return nullptr;
    // Searched by component first, so a view on an object with a different name is found before an
    // object's name is considered.
    for (engine::SceneObject* object : engine::World::Get().AllObjects(true))
        if (auto* panel = dynamic_cast<BasePanel*>(object->GetComponentByName(typeName)))
            return panel;
    if (!createOnNamedObject)
        return nullptr;
    engine::SceneObject* named = engine::World::Get().Find(typeName);
    if (!named)
        return nullptr;
    engine::Component* added = named->AddComponentByName(typeName);
    return dynamic_cast<BasePanel*>(added);
}

void UIManager::Show(ViewId id) {
    // Runs before the lookup, so the other views are hidden even when the requested id turns out
    // to have no view.
    if (hideOthersWhenShowing)
        for (auto& [otherId, view] : _map)
            if (otherId != id)
                if (BasePanel* panel = view.Get())
                    panel->Hide();
    if (BasePanel* panel = GetView(id)) {
        panel->Show();
        return;
    }
    if (BasePanel* fallback = FindSceneView(id, true))
        fallback->Show();
}

void UIManager::Hide(ViewId id) {
    if (BasePanel* panel = GetView(id)) {
        panel->Hide();
        return;
    }
    // Passes false, so a request to hide never adds a component to the scene.
    if (BasePanel* fallback = FindSceneView(id, false))
        fallback->Hide();
}
} // namespace Tessary
