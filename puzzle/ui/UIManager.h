// Tessary::UIManager — the puzzle's view registry: which view stands for which ViewId; shows one view
// at a time (optionally hiding the others) and hides views on request.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "puzzle/ui/ViewEntry.h"
#include "puzzle/ui/ViewId.h"

#include <map>
#include <vector>

namespace Tessary {

class BasePanel;

class UIManager : public engine::Component {
public:
    // ---- authored ------------------------------------------------------------------------------------
    std::vector<ViewEntry> views;      // the first entry for an id wins
    engine::Ref<BasePanel> coinView;   // the coin counter view
    bool hideOthersWhenShowing = true; // Show hides every other registered view first
    ViewId defaultView = ViewId::Game; // shown at creation
    bool showDefaultOnAwake = true;

    void Fields(engine::FieldTable& t) override;

    // ---- views ---------------------------------------------------------------------------------------
    // Unregistered Shop and Setting are looked for in the scene (the component, then an object of
    // that name, which gets the component when it lacks one); other unregistered ids show nothing.
    void Show(ViewId id);
    void Hide(ViewId id); // touches no other view
    BasePanel* GetView(ViewId id) const;
    template <class T> T* GetView(ViewId id) const { return dynamic_cast<T*>(GetView(id)); }
    BasePanel* GetCoinView() const;
    BasePanel* GetGameView() const { return GetView(ViewId::Game); }

    // The scene's ShopView (for Shop) or SettingView (for Setting), inactive objects included; with
    // `createOnNamedObject`, else an object of that name gets the component. None for other ids.
    static BasePanel* FindSceneView(ViewId id, bool createOnNamedObject = false);

protected:
    void OnCreate() override;

private:
    std::map<ViewId, engine::Ref<BasePanel>> _map;
};

} // namespace Tessary
