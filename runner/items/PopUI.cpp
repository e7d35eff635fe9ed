/*
 * Runs four item buttons through one shared path; they differ in their data and in the action
 * assigned on creation. A click either spends stock and raises the item's event or asks for a
 * video that adds to the stock in memory. The controller reports running items through one event,
 * which drives the remaining-time displays. One index links the button data, the store keys and
 * the item list, so all three must keep the same order.
 */
#include "runner/items/PopUI.h"

#include "engine/core/Format.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/data/Prefs.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/TextLabel.h"
#include "runner/player/DatDictionary.h"
#include "runner/player/GameCanvas.h"
#include "runner/player/MonkeyMove.h"
#include "shell/Constant.h"

#include <array>
#include <cmath>

namespace runner {

namespace {

// The saved stock is found by these strings: under a changed key the count starts again at 0.
const std::array<const char*, 4> Keys{"HealthPopQuantity", "StaminaPopQuantity", "FlyPopQuantity",
                                      "TimeFreezePopQuantity"};

// Switches the whole object that owns the component; an unset reference is skipped.
void SetShown(engine::Component* c, bool shown) {
    if (c)
        c->Owner()->SetActive(shown);
}

} // namespace

void PopButtonData::Fields(engine::FieldTable& t) {
    t.Add("button", button);
    t.Add("buttonText", buttonText);
    t.Add("buttonImage", buttonImage);
    t.Add("useTimeImage", useTimeImage);
    t.Add("useTimeText", useTimeText);
}

void PopUI::Fields(engine::FieldTable& t) {
    t.Add("healthButtonData", healthButtonData);
    t.Add("staminaButtonData", staminaButtonData);
    t.Add("flyButtonData", flyButtonData);
    t.Add("timeFreezeButtonData", timeFreezeButtonData);
    t.Add("datDictionaries", datDictionaries);
}

// Whatever is not 0, 1 or 2 ends at the time freeze data, so callers must keep to 0 to 3.
PopButtonData& PopUI::Data(int index) {
    switch (index) {
    case 0:
        return healthButtonData;
    case 1:
        return staminaButtonData;
    case 2:
        return flyButtonData;
    default:
        return timeFreezeButtonData;
    }
}

// A list shorter than four gives null for the missing items, which both UsePopItem and ShowUseTime
// check for. The index must not be negative, as only the upper end is tested.
std::shared_ptr<DatDictionary> PopUI::ItemAt(int index) const {
    return index < static_cast<int>(datDictionaries.size()) ? datDictionaries[index] : nullptr;
}

void PopUI::OnCreate() {
    // The amount comes from the item's data here, unlike a pickup lying in the level, which gives
    // a fixed amount.
    healthButtonData.useAction = [](const DatDictionary& d) { OnHealthChange.Raise(d.health); };
    staminaButtonData.useAction = [](const DatDictionary& d) {
        OnStaminaChange.Raise(d.staminaRecoverRate, d.staminaRecoverRateDuration);
    };
    flyButtonData.useAction = [](const DatDictionary& d) { OnFlyChange.Raise(d.flyDuration); };
    timeFreezeButtonData.useAction = [](const DatDictionary& d) {
        OnTimeFreezeChange.Raise(d.timeFreezesReduceRate, d.timeFreezesDuration);
    };
    engine::Ref<PopUI> self(this);
    for (int i = 0; i < 4; ++i) {
        PopButtonData& data = Data(i);
        data.playerPrefsKey = Keys[i];
        // Finds the data again through the Ref and the index, so a reward that arrives after this
        // component is gone is dropped.
        data.addAction = [self, i] {
            if (PopUI* ui = self.Get())
                ++ui->Data(i).quantity;
        };
        if (engine::Button* b = data.button.Get()) {
            b->onClick.AddListener([self, i] {
                if (PopUI* ui = self.Get())
                    ui->UsePopItem(ui->Data(i), ui->ItemAt(i));
            });
        }
        if (!engine::Prefs::Has(data.playerPrefsKey))
            engine::Prefs::SetInt(data.playerPrefsKey, 0);
        data.quantity = engine::Prefs::GetInt(data.playerPrefsKey, 0);
    }
    RefreshAll();
    _timeToken = MonkeyMove::OnUsePopTime.Subscribe([self](const DatDictionary* d, float time, bool isShow) {
        if (PopUI* ui = self.Get())
            ui->ShowAllUseTimeText(d, time, isShow);
    });
}

void PopUI::OnDestroy() {
    MonkeyMove::OnUsePopTime.Unsubscribe(_timeToken);
}

// Reads the stored count, which can be lower than `quantity` after a video reward that has not
// been written yet.
std::int32_t PopUI::GetPopQuantity(const PopButtonData& buttonData) {
    return engine::Prefs::GetInt(buttonData.playerPrefsKey, 0);
}

void PopUI::UsePopItem(PopButtonData& buttonData, const std::shared_ptr<DatDictionary>& datDictionary) {
    engine::Log::Info(engine::Format("使用道具: {0}", datDictionary ? datDictionary->health : 0));
    if (buttonData.quantity <= 0) {
        // The button shows and stores the stock as it was before the video: a reward (which may come
        // at once off the device) adds to the stock in memory only, seen at the next refresh and
        // written at the next use.
        Refresh(buttonData);
        engine::Prefs::SetInt(buttonData.playerPrefsKey, buttonData.quantity);
        if (shell::Constant* bridge = shell::Constant::instance.Get()) {
            // Copied into the callback because the answer may come after this call has returned,
            // when the `buttonData` reference can no longer be relied on.
            auto add = buttonData.addAction;
            bridge->openVideo([add] {
                if (add)
                    add();
            });
        }
        return;
    }
    // Lowered before the action runs, so a refresh set off by the raised event already shows the
    // new count.
    --buttonData.quantity;
    if (buttonData.useAction && datDictionary)
        buttonData.useAction(*datDictionary);
    Refresh(buttonData);
    engine::Prefs::SetInt(buttonData.playerPrefsKey, buttonData.quantity);
}

// The count and the video marker exclude each other: a stock of 2 shows "2" without the marker, a
// stock of 0 shows the marker alone.
void PopUI::Refresh(PopButtonData& data) {
    bool empty = data.quantity <= 0;
    SetShown(data.buttonText.Get(), !empty);
    SetShown(data.buttonImage.Get(), empty);
    if (!empty)
        if (engine::TextLabel* text = data.buttonText.Get())
            text->SetText(std::to_string(data.quantity));
}

void PopUI::RefreshAll() {
    for (int i = 0; i < 4; ++i)
        Refresh(Data(i));
}

// Health has no case because its effect carries no duration. A null item or a negative time
// changes no time display.
void PopUI::ShowAllUseTimeText(const DatDictionary* datDictionary, float time, bool isShow) {
    if (datDictionary && time >= 0) {
        switch (datDictionary->GetKind()) {
        case DatDictionary::Kind::Stamina:
            ShowUseTime(staminaButtonData, 1, time, isShow);
            break;
        case DatDictionary::Kind::Fly:
            ShowUseTime(flyButtonData, 2, time, isShow);
            break;
        case DatDictionary::Kind::TimeFreeze:
            ShowUseTime(timeFreezeButtonData, 3, time, isShow);
            break;
        default:
            break;
        }
    }
    // Runs on every report, so a reward held only in memory becomes visible here while an item is
    // running.
    RefreshAll();
}

void PopUI::ShowUseTime(PopButtonData& data, int index, float time, bool isShow) {
    if (!isShow) {
        if (engine::SceneObject* canvas = engine::World::Get().Find(GameCanvas::ObjectName))
            if (GameCanvas* gc = canvas->GetComponent<GameCanvas>())
                gc->HideFlyToggle();
        SetShown(data.useTimeImage.Get(), false);
        SetShown(data.useTimeText.Get(), false);
        SetShown(data.buttonImage.Get(), true);
        return;
    }
    SetShown(data.useTimeImage.Get(), true);
    SetShown(data.useTimeText.Get(), true);
    if (std::shared_ptr<DatDictionary> item = ItemAt(index)) {
        float duration = item->Duration();
        // The fill is the share still left: 3 of 12 seconds gives 0.25. A duration of 0 would
        // divide by zero, so the bar then keeps its fill.
        if (engine::Image* bar = data.useTimeImage.Get(); bar && duration > 0)
            bar->SetFillAmount(time / duration);
    }
    // The cast cuts the fraction off, so 2.9 seconds reads 2 and the last second reads 0.
    if (engine::TextLabel* text = data.useTimeText.Get())
        text->SetText(std::to_string(static_cast<int>(time)));
    if (GetPopQuantity(data) == 0)
        SetShown(data.buttonImage.Get(), false);
}

} // namespace runner
