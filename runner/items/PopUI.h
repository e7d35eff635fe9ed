// runner::PopUI — the level's four item buttons (health, stamina, fly, time freeze), their stock in the
// key-value store and the remaining-time bars of running items.
//
// A button with stock spends one and publishes the item's effect at once; a button without stock asks
// for a rewarded video whose reward adds one to the stock in memory. The count shown and stored is
// taken before the video answers, so a stock gained by video shows at the next refresh and is written
// at the next use of that item.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/data/FieldTable.h"
#include "runner/items/ItemEvents.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {
class Button;
class Image;
class TextLabel;
} // namespace engine

namespace runner {

class DatDictionary;

struct PopButtonData {
    engine::Ref<engine::Button> button;
    engine::Ref<engine::TextLabel> buttonText;  // the stock count
    engine::Ref<engine::Image> buttonImage;     // the video marker, shown with no stock
    engine::Ref<engine::Image> useTimeImage;    // remaining time of a running item, horizontal fill
    engine::Ref<engine::TextLabel> useTimeText; // remaining whole seconds
    std::int32_t quantity = 0;
    std::string playerPrefsKey;
    std::function<void(const DatDictionary&)> useAction;
    std::function<void()> addAction;

    void Fields(engine::FieldTable& t);
};

class PopUI : public engine::Component, public ItemEvents<PopUI> {
public:
    PopButtonData healthButtonData;
    PopButtonData staminaButtonData;
    PopButtonData flyButtonData;
    PopButtonData timeFreezeButtonData;
    std::vector<std::shared_ptr<DatDictionary>> datDictionaries; // 0 health, 1 stamina, 2 fly, 3 freeze

    void Fields(engine::FieldTable& t) override;

    // The click of every item button.
    void UsePopItem(PopButtonData& buttonData, const std::shared_ptr<DatDictionary>& datDictionary);
    void ShowAllUseTimeText(const DatDictionary* datDictionary, float time, bool isShow);
    static std::int32_t GetPopQuantity(const PopButtonData& buttonData);
    PopButtonData& Data(int index); // 0 health .. 3 time freeze

protected:
    void OnCreate() override;
    void OnDestroy() override;

private:
    void Refresh(PopButtonData& data);
    void RefreshAll();
    void ShowUseTime(PopButtonData& data, int index, float time, bool isShow);
    std::shared_ptr<DatDictionary> ItemAt(int index) const;

    engine::EventToken _timeToken = 0;
};

} // namespace runner
