/*
 * Sets up one selectable level entry and handles its two buttons. OnCreate takes the level number
 * from the sibling position first, because the unlock key, the scene name and the availability
 * check are built from it. Choosing an entry passes its scene name to New_UIManager and moves a
 * shared frame under it, while the video button records the unlock in Prefs. The handlers hold
 * Refs, so a click or video that outlasts the entry does not reach a destroyed object.
 */
#include "runner/hub/ChoiceLevel.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/data/FieldTable.h"
#include "engine/data/Prefs.h"
#include "engine/data/SceneCatalog.h"
#include "engine/render/Texture.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/TextLabel.h"
#include "runner/flow/FlowScenes.h"
#include "runner/hub/New_UIManager.h"
#include "shell/Constant.h"

namespace runner {

namespace {
// The list shares one frame, so moving it marks the new entry and unmarks the old one at once.
// Without a manager or a frame nothing happens.
void MoveFrameUnder(engine::SceneObject* entry) {
    New_UIManager* ui = New_UIManager::instance.Get();
    engine::SceneObject* frame = ui ? ui->choiceBg.Get() : nullptr;
    if (!frame)
        return;
    frame->GetTransform()->SetParent(entry->GetTransform(), false);
    frame->GetTransform()->SetAsFirstSibling();
    // Clears the offset from the new parent so that the frame sits alike in each entry; a UI
    // transform is placed by its anchored position, another kind by its local position.
    if (auto* rect = dynamic_cast<engine::RectTransform*>(frame->GetTransform()))
        rect->SetAnchoredPosition({0, 0});
    else
        frame->GetTransform()->SetLocalPosition({0, 0, 0});
}

} // namespace

void ChoiceLevel::Fields(engine::FieldTable& t) {
    t.Add("adBtn", adBtn);
    t.Add("levelIndex", levelIndex);
    t.Add("levelImg", levelImg);
    t.Add("levelNameText", levelNameText);
    t.Add("levelName", levelName);
    t.Add("levelSprite", levelSprite);
}

bool ChoiceLevel::Available() const {
    // Either catalog lookup is enough: an index of 0 or above, or a positive Has.
    return engine::SceneCatalog::IndexOf(SceneName()) >= 0 || engine::SceneCatalog::Has(SceneName());
}

void ChoiceLevel::OnCreate() {
    if (engine::TextLabel* label = levelNameText.Get())
        label->SetText(levelName);
    if (engine::Image* image = levelImg.Get(); image && levelSprite)
        image->SetSprite(levelSprite);
    // Replaces the value from the field: the third sibling has index 2 and becomes level 3 with
    // "RunningScene3". Reordering the entries therefore changes which stored unlock belongs to
    // which entry.
    levelIndex = GetTransform()->GetSiblingIndex() + 1;
    if (engine::Prefs::GetInt(UnlockKey(levelIndex), 0) == 1 || levelIndex == 1)
        if (engine::SceneObject* video = adBtn.Get())
            video->SetActive(false);
    // The first entry carries the frame from the start. This moves the frame alone and does not
    // set New_UIManager::sceneName.
    if (levelIndex == 1)
        MoveFrameUnder(Owner());
    if (engine::SceneObject* soon = Owner()->FindChild("Soon"))
        soon->SetActive(!Available());
    engine::Ref<ChoiceLevel> self = this;
    if (auto* button = GetComponent<engine::Button>())
        button->onClick.AddListener([self] {
            if (ChoiceLevel* c = self.Get())
                c->ChoiceTheLevel();
        });
    if (engine::SceneObject* video = adBtn.Get())
        if (auto* button = video->GetComponent<engine::Button>())
            button->onClick.AddListener([self] {
                if (ChoiceLevel* c = self.Get())
                    c->Ad_UnclockLevel();
            });
}

void ChoiceLevel::ChoiceTheLevel() {
    // Returning here keeps the previously chosen scene name and leaves the frame where it is.
    if (!Available()) {
        engine::Log::Warning("关卡尚未开放：" + SceneName());
        return;
    }
    if (New_UIManager* ui = New_UIManager::instance.Get())
        ui->sceneName = SceneName();
    MoveFrameUnder(Owner());
}

void ChoiceLevel::Ad_UnclockLevel() {
    shell::Constant* bridge = shell::Constant::instance.Get();
    if (!bridge)
        return;
    engine::Ref<ChoiceLevel> self = this;
    // Copied so that the unlock can be stored even if this entry is destroyed before the video
    // ends; just hiding the button needs the entry.
    int level = levelIndex;
    bridge->openVideo([self, level] {
        engine::Prefs::SetInt(UnlockKey(level), 1);
        if (ChoiceLevel* c = self.Get())
            if (engine::SceneObject* video = c->adBtn.Get())
                video->SetActive(false);
    });
}

} // namespace runner
