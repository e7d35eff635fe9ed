/*
 * Runs the popup from win to next level. Show resets the Next button, loads the level's preview,
 * plays the sound, opens the popup and starts the video wait, while Hide cancels that wait. A
 * press on Next goes through OnNextLevelClicked, which may first send coins to the coin view, and
 * ends in ProceedToNextLevel, which rebuilds the board and hides the popup. The flag
 * _isProcessingNext spans that whole path, so a second press cannot start it twice.
 */
#include "puzzle/ui/GameWinView.h"

#include "engine/core/Format.h"
#include "engine/core/Log.h"
#include "engine/data/FieldTable.h"
#include "engine/data/Resources.h"
#include "engine/render/Texture.h"
#include "engine/ui/RectTransform.h"
#include "puzzle/core/BoardManager.h"
#include "puzzle/core/CoinView.h"
#include "puzzle/core/GameAudio.h"
#include "puzzle/core/GameManager.h"
#include "puzzle/ui/AdsControl.h"

#include <algorithm>

namespace Tessary {

namespace {

// Works on a view of the caller's text, so nothing is copied and the result is valid only while
// that text lives. Blanks go first, then slashes: " /Images/LevelPreviews/ " becomes
// "Images/LevelPreviews".
std::string_view TrimFolder(std::string_view folder) {
    auto blank = [](char c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
    };
    while (!folder.empty() && blank(folder.front()))
        folder.remove_prefix(1);
    while (!folder.empty() && blank(folder.back()))
        folder.remove_suffix(1);
    while (!folder.empty() && folder.front() == '/')
        folder.remove_prefix(1);
    while (!folder.empty() && folder.back() == '/')
        folder.remove_suffix(1);
    return folder;
}

// Levels count from 1, so 0 or a negative index gives "PreviewLevel1".
std::string PreviewFileName(int levelIndex) {
    return engine::Format("PreviewLevel{0}", std::max(levelIndex, 1));
}

} // namespace

// These members belong to a base class, so they are assigned in the body; an initializer list
// cannot set them.
GameWinView::GameWinView() {
    fadeDuration = 0.25f;
    scaleDuration = 0.35f;
    scaleEase = SimpleEase::OutBounce;
}

void GameWinView::Fields(engine::FieldTable& t) {
    BasePopup::Fields(t);
    t.Add("previewResourcesFolder", previewResourcesFolder);
    t.Add("logPreviewLoad", logPreviewLoad);
    t.Add("previewMaxPixels", previewMaxPixels);
    t.Add("preview", preview);
    t.Add("ribbon", ribbon);
    t.Add("nextButton", nextButton);
    t.Add("rewardIcon", rewardIcon);
    t.Add("rewardText", rewardText);
    t.Add("rewardCoins", rewardCoins);
}

void GameWinView::OnCreate() {
    BasePopup::OnCreate();
    if (engine::Button* next = nextButton.Get()) {
        // The listener captures a Ref instead of a bare this and looks the view up at click time,
        // doing nothing when the lookup gives null.
        engine::Ref<GameWinView> self = this;
        next->onClick.AddListener([self] {
            if (GameWinView* view = self.Get())
                view->OnNextLevelClicked();
        });
    }
}

// ---- showing and hiding --------------------------------------------------------------------------------

void GameWinView::Show() {
    // The last press on Next left the button disabled, and nothing but Show enables it again.
    _isProcessingNext = false;
    if (engine::Button* next = nextButton.Get())
        next->SetInteractable(true);
    // A popup shown twice without a hide would otherwise have two waits running, with a handle to
    // only the later one.
    CancelDelayedInterstitial();
    GameManager* gm = GameManager::Instance();
    SetPreviewByLevelIndex(gm ? std::max(gm->CurrentLevelIndex(), 1) : 1);
    GameAudio::PlayWinGame();
    BasePopup::Show(true);
    _adWaitHandle = StartTask(AdWait());
}

void GameWinView::Hide() {
    // Stops the wait before the hide begins, so the video cannot be asked for while the popup is
    // on its way out.
    CancelDelayedInterstitial();
    BasePopup::Hide();
}

void GameWinView::CancelDelayedInterstitial() {
    StopTask(_adWaitHandle);
    _adWaitHandle = {};
}

engine::Task GameWinView::AdWait() {
    co_await engine::Delay(AdDelaySeconds);
    // Cleared before the ad call, so IsAdWaitPending already answers false and a Hide from inside
    // that call finds no wait to stop.
    _adWaitHandle = {};
    if (AdsControl* ads = AdsControl::Instance())
        ads->ShowInterstital();
}

// ---- content ----------------------------------------------------------------------------------------------

std::string GameWinView::PreviewPath(std::string_view folder, int levelIndex) {
    std::string_view trimmed = TrimFolder(folder);
    std::string file = PreviewFileName(levelIndex);
    return trimmed.empty() ? file : std::string(trimmed) + "/" + file;
}

engine::Vec2 GameWinView::FitPreviewSize(float width, float height, float maxPixels) {
    // Keeps the limit at 1 or more; a zero or negative limit would otherwise give an empty or
    // mirrored size.
    float m = std::max(maxPixels, 1.f);
    // The smallest ratio wins, and the 1 in the list rules out enlarging. With a limit of 512,
    // 1024 x 768 gives min(1, 0.5, 0.67) = 0.5 and so 512 x 384, while 300 x 200 stays as it is.
    // Both sides must be above zero, which SizePreview checks before calling.
    float s = std::min({1.f, m / width, m / height});
    return {width * s, height * s};
}

void GameWinView::SetPreviewByLevelIndex(int levelIndex) {
    int level = std::max(levelIndex, 1);
    if (!preview) {
        if (logPreviewLoad)
            engine::Log::Warning(
                "[GameWinView] The preview image field is not assigned; no preview is shown.");
        return;
    }
    std::string path = PreviewPath(previewResourcesFolder, level);
    std::shared_ptr<engine::Sprite> picture = engine::Resources::Load<engine::Sprite>(path);
    if (!picture) {
        // The same path is tried again as a plain texture. The sprite made from it covers the full
        // texture with its pivot in the middle, and it takes over the texture's name because the
        // log line at the end prints it.
        if (auto texture = engine::Resources::Load<engine::Texture>(path)) {
            picture = engine::Sprite::Create(
                texture, {0, 0, static_cast<float>(texture->width), static_cast<float>(texture->height)},
                {0.5f, 0.5f}, 100.f);
            picture->name = texture->name;
            if (logPreviewLoad)
                engine::Log::Info(engine::Format(
                    "[GameWinView] Preview '{0}' is a plain texture ({1} x {2}); made a sprite of the whole "
                    "texture. Import the file as a sprite to skip this step.",
                    path, texture->width, texture->height));
        }
    }
    // Reached when both loads failed. This warning does not depend on logPreviewLoad, unlike the
    // other messages here.
    if (!picture) {
        std::string_view folder = TrimFolder(previewResourcesFolder);
        engine::Log::Warning(engine::Format("[GameWinView] Could not load preview.\n"
                                            "  Path: '{0}' (level {1}, file '{2}')\n"
                                            "  Folder: '{3}'\n"
                                            "  The picture must lie in a resources folder at '{0}.png'.",
                                            path, level, PreviewFileName(level), folder));
        return;
    }
    engine::Image* image = preview.Get();
    image->SetSprite(picture);
    image->SetEnabled(true);
    SizePreview();
    if (logPreviewLoad)
        engine::Log::Info(engine::Format("[GameWinView] Preview OK: '{0}' → sprite '{1}' (level {2}).", path,
                                         picture->name, level));
}

void GameWinView::SetPreview(std::shared_ptr<engine::Sprite> picture) {
    engine::Image* image = preview.Get();
    // A null picture leaves the present preview in place instead of clearing it.
    if (!image || !picture)
        return;
    // The pointer is moved away here, so SizePreview reads the sprite back from the image and not
    // from the parameter.
    image->SetSprite(std::move(picture));
    SizePreview();
}

void GameWinView::SizePreview() {
    engine::Image* image = preview.Get();
    if (!image || !image->GetSprite())
        return;
    image->SetPreserveAspect(true);
    const engine::PixelRect& rect = image->GetSprite()->rect;
    // An empty rect would make FitPreviewSize divide by zero, so the box keeps its size.
    if (rect.width <= 0 || rect.height <= 0)
        return;
    // Only a RectTransform has a size to set; with another kind of transform the sprite is shown
    // unsized.
    auto* box = dynamic_cast<engine::RectTransform*>(image->GetTransform());
    if (!box)
        return;
    engine::Vec2 size = FitPreviewSize(rect.width, rect.height, previewMaxPixels);
    box->SetSizeWithCurrentAnchors(engine::RectTransform::Axis::Horizontal, size.x);
    box->SetSizeWithCurrentAnchors(engine::RectTransform::Axis::Vertical, size.y);
}

void GameWinView::SetRibbon(std::shared_ptr<engine::Sprite> picture) {
    if (engine::Image* image = ribbon.Get(); image && picture)
        image->SetSprite(std::move(picture));
}

void GameWinView::SetRewardIcon(std::shared_ptr<engine::Sprite> picture) {
    if (engine::Image* image = rewardIcon.Get(); image && picture)
        image->SetSprite(std::move(picture));
}

void GameWinView::SetRewardText(const std::string& text) {
    if (engine::TextLabel* label = rewardText.Get())
        label->SetText(text);
}

void GameWinView::SetNextClickListener(std::function<void()> action) {
    engine::Button* next = nextButton.Get();
    if (!next)
        return;
    // This also drops the listener added in OnCreate, so OnNextLevelClicked no longer runs on a
    // click. The given action has to call it, or start the next level in its own way; a null
    // action leaves the button without run-time listeners.
    next->onClick.RemoveAllListeners();
    if (action)
        next->onClick.AddListener(std::move(action));
}

// ---- next level -------------------------------------------------------------------------------------------

void GameWinView::OnNextLevelClicked() {
    // Drops presses that arrive while coins are flying or the level is being built, so the reward
    // is given once per win.
    if (_isProcessingNext)
        return;
    GameAudio::PlayUiButtonClick();
    GameManager* gm = GameManager::Instance();
    if (!gm) {
        engine::Log::Warning("[GameWinView] GameManager.Instance is null, cannot go to next level.");
        return;
    }
    // Set only after the manager was found, so a press that fails above leaves the button ready
    // for another try.
    _isProcessingNext = true;
    if (engine::Button* next = nextButton.Get())
        next->SetInteractable(false);
    auto* coinView = dynamic_cast<CoinView*>(gm->GetCoinView());
    // With coins to give, the next level waits for the coin view's callback. Without a coin view,
    // or with a reward of 0 or less, the level starts at once and no coins are handed over.
    if (coinView && rewardCoins > 0) {
        engine::Ref<GameWinView> self = this;
        // The callback comes later, so it too checks that the view can still be reached before
        // going on.
        coinView->ReceiveCoin(rewardCoins, coinView->targetTransform.Get(), [self] {
            if (GameWinView* view = self.Get())
                view->ProceedToNextLevel();
        });
        return;
    }
    ProceedToNextLevel();
}

void GameWinView::ProceedToNextLevel() {
    GameManager* gm = GameManager::Instance();
    if (!gm) {
        _isProcessingNext = false;
        return;
    }
    // Asked for before OnLevelLoaded switches the level, because the answer may depend on the
    // level that is current now.
    int next = gm->GetNextLevelIndex();
    gm->CleanBoardAndTray();
    gm->OnLevelLoaded(std::max(next, 1));
    if (BoardManager* board = gm->GetBoardManager()) {
        // The old board was emptied above and the new level announced, so both generators start
        // from a clean board with the new level set. Keep this order.
        board->GenerateTiles();
        board->GenerateBlocks();
    }
    // Play resumes only once the board is filled.
    gm->SetPlaying();
    Hide();
    // Released last, so presses during the rebuild are still ignored. The button itself stays
    // disabled until the next Show.
    _isProcessingNext = false;
}
} // namespace Tessary
