/*
 * Keeps the choice of outfit and wing as two indices and puts them on the player the follow camera
 * points at. The update step looks for that camera and then replays the stored outfit, so a choice
 * made earlier is not lost. A finished outfit change ends by handing the wing list and wing index
 * to the player's controller.
 */
#include "runner/hub/SkinChanger.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/data/FieldTable.h"
#include "engine/data/Template.h"
#include "engine/input/Input.h"
#include "engine/render/Animator.h"
#include "runner/items/MoveCamera.h"
#include "runner/player/MonkeyMove.h"

namespace runner {

// The remainder takes the sign of `id`, so a negative one is moved up by `count`: with 3 entries,
// 3 gives 0, and -1 gives -1 + 3 = 2.
int WrapIndex(int id, int count) {
    if (count <= 0)
        return 0;
    int r = id % count;
    return r < 0 ? r + count : r;
}

void SkinChanger::Fields(engine::FieldTable& t) {
    t.Add("skins", skins);
    t.Add("wingTemplates", wingTemplates);
    t.Add("index", index);
    t.Add("wingIndex", wingIndex);
    t.Add("cameraManager", cameraManager);
}

void SkinChanger::OnCreate() {
    // A duplicate returns before it touches `Instance`. OnUpdate and OnDestroy test the same
    // identity, so a duplicate neither reacts to input nor clears the survivor's reference on its
    // way out.
    if (Instance && Instance.Get() != this) {
        engine::Destroy(Owner());
        return;
    }
    Instance = this;
    Owner()->DontDestroyOnLoad();
}

void SkinChanger::OnDestroy() {
    if (Instance.Get() == this)
        Instance = {};
}

void SkinChanger::OnUpdate() {
    if (Instance.Get() != this)
        return;
    if (!cameraManager) {
        cameraManager = engine::FindObjectOfType<MoveCamera>();
        if (cameraManager)
            ChangeSkin(index);
    }
    if (engine::Input::GetKeyDown(engine::Key::Q))
        ChangeSkin(index + 1);
}

engine::SceneObject* SkinChanger::Player() const {
    MoveCamera* camera = cameraManager.Get();
    return camera ? camera->player.Get() : nullptr;
}

engine::SceneObject* SkinChanger::CurrentBody() const {
    engine::SceneObject* player = Player();
    if (!player)
        return nullptr;
    for (engine::SceneObject* child : player->Children())
        if (child->Name() == BodyName && !child->IsDestroyPending())
            return child;
    return nullptr;
}

void SkinChanger::ChangeSkin(int id) {
    // Without the follow camera the choice waits: the camera's discovery wears it.
    index = WrapIndex(id, static_cast<int>(skins.size()));
    if (!cameraManager)
        return;
    engine::SceneObject* player = Player();
    if (!player || skins.empty() || !skins[index])
        return;
    // Looked up before the new body joins the same parent, so the search cannot return the new
    // one.
    engine::SceneObject* old = CurrentBody();
    engine::SceneObject* body = engine::Instantiate(skins[index], player);
    // The old body is still untouched here, so a failed creation leaves the player dressed as
    // before, although `index` already names the new outfit.
    if (!body) {
        engine::Log::Error("换装失败：角色模板无法创建");
        return;
    }
    if (old) {
        body->GetTransform()->SetLocalPosition(old->GetTransform()->LocalPosition());
        body->GetTransform()->SetLocalRotation(old->GetTransform()->LocalRotation());
        body->GetTransform()->SetLocalScale(old->GetTransform()->LocalScale());
        body->GetTransform()->SetSiblingIndex(old->GetTransform()->GetSiblingIndex());
        // Out of every lookup at once: the destroy itself waits for the end of the frame.
        old->SetName("Runner (old)");
        old->SetActive(false);
        engine::Destroy(old);
    } else {
        body->GetTransform()->SetLocalPosition({0, 0, 0});
    }
    body->SetName(std::string(BodyName));
    if (MonkeyMove* controller = player->GetComponent<MonkeyMove>()) {
        controller->anim = body->GetComponentInChildren<engine::Animator>(true);
        if (controller->wing) { // worn on the old body: worn again on the new one next frame
            engine::Destroy(controller->wing.Get());
            controller->wing = {};
        }
    }
    GiveWing(player);
}

// Without a player only the index is kept; a later ChangeSkin passes it on through GiveWing.
void SkinChanger::ChangeWing(int id) {
    wingIndex = WrapIndex(id, static_cast<int>(wingTemplates.size()));
    if (engine::SceneObject* player = Player())
        GiveWing(player);
}

// The controller wears the wing while it flies; it takes the wardrobe's list and choice.
void SkinChanger::GiveWing(engine::SceneObject* player) const {
    MonkeyMove* controller = player->GetComponent<MonkeyMove>();
    if (!controller)
        return;
    if (!wingTemplates.empty())
        controller->wingTemplates = wingTemplates;
    // Must run before the index is assigned below. A repeated call with the same choice leaves the
    // worn wing alone.
    if (controller->wingIndex != wingIndex && controller->wing) {
        engine::Destroy(controller->wing.Get());
        controller->wing = {};
    }
    controller->wingIndex = wingIndex;
}

} // namespace runner
