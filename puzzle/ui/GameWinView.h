// Tessary::GameWinView — the level-complete popup: the solved level's preview, the win sound, a video
// between levels a moment later, and a Next button that flies the reward coins into the counter and
// then starts the next level.
//
// Previews are pictures in the resource folder: "Images/LevelPreviews/PreviewLevel7" for level 7,
// shown no larger than previewMaxPixels on either side (never enlarged). The video wait is a frame
// task of 1.5 s of game time; hiding the popup before it ends cancels it, so that win neither plays a
// video nor counts towards the ads' one-in-four rule.
#pragma once

#include "engine/core/Ref.h"
#include "engine/tasks/Task.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/TextLabel.h"
#include "puzzle/ui/BasePopup.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace engine {
class Sprite;
}

namespace Tessary {

class GameWinView : public BasePopup {
public:
    static constexpr float AdDelaySeconds = 1.5f; // game time between opening and asking for a video

    GameWinView();

    // ---- authored ------------------------------------------------------------------------------------
    std::string previewResourcesFolder = "Images/LevelPreviews"; // blanks and "/" at both ends are ignored
    bool logPreviewLoad = true;
    float previewMaxPixels = 512.f; // largest side of the shown preview, interface units
    engine::Ref<engine::Image> preview;
    engine::Ref<engine::Image> ribbon;
    engine::Ref<engine::Button> nextButton;
    engine::Ref<engine::Image> rewardIcon;
    engine::Ref<engine::TextLabel> rewardText;
    int rewardCoins = 50; // given on Next, through the coin view's flight

    void Fields(engine::FieldTable& t) override;

    // ---- showing -------------------------------------------------------------------------------------
    using BasePopup::Show;
    void Show() override; // at once, for the current level; starts the video wait
    void Hide() override; // cancels the video wait, then the animated hide
    void CancelDelayedInterstitial();
    bool IsAdWaitPending() const { return _adWaitHandle.IsRunning(); }
    bool IsProcessingNext() const { return _isProcessingNext; }

    // ---- content -------------------------------------------------------------------------------------
    void SetPreview(std::shared_ptr<engine::Sprite> picture); // also sizes it
    void SetPreviewByLevelIndex(int levelIndex);
    void SetRibbon(std::shared_ptr<engine::Sprite> picture);
    void SetRewardIcon(std::shared_ptr<engine::Sprite> picture);
    void SetRewardText(const std::string& text);
    void SetNextClickListener(std::function<void()> action); // replaces the run-time listeners
    engine::Button* NextButton() const { return nextButton.Get(); }

    // The resource path of a level's preview: folder (trimmed) + "/PreviewLevel{N}", N at least 1.
    static std::string PreviewPath(std::string_view folder, int levelIndex);
    // The shown size of a w x h picture: shrunk to fit a max x max square, never enlarged (max >= 1).
    static engine::Vec2 FitPreviewSize(float width, float height, float maxPixels);

    void OnNextLevelClicked();

protected:
    void OnCreate() override;

private:
    engine::Task AdWait();
    void SizePreview();
    void ProceedToNextLevel();

    bool _isProcessingNext = false;
    engine::TaskHandle _adWaitHandle;
};

} // namespace Tessary
